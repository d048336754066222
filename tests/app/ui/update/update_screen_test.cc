// What the update screens share: the values derived from the model, the sentence with a
// version, the percentage, and the update buttons, decided without a window and as drawn; and
// the update-required screen's buttons and the update sheet's plain-text body as drawn.
#include "ui/update/update_screen.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "app/harness/qml_view.h"
#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "app/ui/view_setup.h"
#include "design/look.h"
#include "design/system_traits.h"
#include "illustration/hero_canvas.h"
#include "ui/onboarding/privacy_screen.h"
#include "ui/screen_types.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using model::testing::ModelBench;

const QString kLRI = QString(QChar(0x2066));
const QString kPDI = QString(QChar(0x2069));

// A critical offer with a deadline, one build above the bench's. It carries a file for download,
// so that a tap on the update button has something to fetch.
core::AppUpdate offer(core::LocalizedText notes) {
  core::AppUpdate u;
  u.build = ModelBench::kBuild;
  u.status = u"available"_s;
  u.critical = true;
  u.forceAt = QDateTime(QDate(2027, 3, 1), QTime(0, 0), Qt::UTC);
  core::AppRelease r;
  r.version = u"2.4.1"_s;
  r.build = ModelBench::kBuild + 1;
  r.notes = std::move(notes);
  core::AppUpdateFile file;
  file.arch = u"universal"_s;
  file.path = u"/dl/TolvoVPN.dmg"_s;
  // 64 hexadecimal digits, the length of a SHA-256 sum in text.
  file.sha256 = QString(64, u'a');
  file.size = 10;
  r.files = {file};
  u.latest = r;
  return u;
}

TEST(UpdateInfoTest, FromTheKeptAnswer) {
  const core::LocalizedText en{{u"en"_s, u"- Faster\n- Fixed"_s}};
  // The Persian entry exists but is empty. It has to fall back to English just as a missing entry
  // does, or the screen would show no notes.
  const core::LocalizedText faEmpty{{u"en"_s, u"- Faster"_s}, {u"fa"_s, u""_s}};
  const core::LocalizedText fa{{u"en"_s, u"- Faster"_s}, {u"fa"_s, u"- سریع‌تر"_s}};
  // Neither the asked language nor English is there, so the notes come out empty and the German
  // text is not used in their place.
  const core::LocalizedText none{{u"de"_s, u"Schneller"_s}};
  const QDateTime forceAt(QDate(2027, 3, 1), QTime(0, 0), Qt::UTC);
  // `want` gives the running version and the one offered, the note rows without their dashes, the
  // deadline and whether the update is critical. So "- Faster\n- Fixed" must become the two rows
  // "Faster" and "Fixed".
  const struct Case {
    const char* name;
    std::optional<core::AppUpdate> update;
    QString lang;
    bool whatsNew;
    UpdateInfo want;
  } cases[] = {
      {"nothing kept",
       std::nullopt,
       u"en"_s,
       false,
       {{u"2.0"_s, u"2.0"_s}, {}, std::nullopt, false}},
      {"an offer",
       offer(en),
       u"en"_s,
       false,
       {{u"2.0"_s, u"2.4.1"_s}, {u"Faster"_s, u"Fixed"_s}, forceAt, true}},
      {"English only, in Persian",
       offer(en),
       u"fa"_s,
       false,
       {{u"2.0"_s, u"2.4.1"_s}, {u"Faster"_s, u"Fixed"_s}, forceAt, true}},
      {"an empty Persian text",
       offer(faEmpty),
       u"fa"_s,
       false,
       {{u"2.0"_s, u"2.4.1"_s}, {u"Faster"_s}, forceAt, true}},
      {"Persian",
       offer(fa),
       u"fa"_s,
       false,
       {{u"2.0"_s, u"2.4.1"_s}, {u"سریع‌تر"_s}, forceAt, true}},
      {"neither language",
       offer(none),
       u"fa"_s,
       false,
       {{u"2.0"_s, u"2.4.1"_s}, {}, forceAt, true}},
      // What is new is this build: no deadline, nothing critical, one version.
      {"what's new",
       offer(en),
       u"en"_s,
       true,
       {{u"2.0"_s, u"2.0"_s}, {u"Faster"_s, u"Fixed"_s}, std::nullopt, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UpdateInfo::make(c.update, u"2.0"_s, c.lang, c.whatsNew), c.want);
  }
  // An answer without a release. The running version takes both places and there are no notes, but
  // the deadline and the critical mark belong to the answer itself and stay.
  core::AppUpdate bare = offer(en);
  bare.latest.reset();
  EXPECT_EQ(UpdateInfo::make(bare, u"2.0"_s, u"en"_s, false),
            (UpdateInfo{{u"2.0"_s, u"2.0"_s}, {}, forceAt, true}));
}

// A localisation table in memory.
class Table final : public core::Localizing {
 public:
  // Can be set, so one table serves as any language; it decides the direction and the number form
  // the tests below expect.
  QString language = u"en"_s;
  QHash<QString, QString> texts;
  [[nodiscard]] QString lang() const override { return language; }
  [[nodiscard]] std::optional<QString> entry(const QString& key,
                                             const QString& /*language*/) const override {
    // Tells a missing key from one whose text is empty: value() alone would give an empty string
    // for both.
    if (!texts.contains(key)) return std::nullopt;
    return texts.value(key);
  }
};

TEST(WithVersionTest, TheVersionKeepsItsOrderAndIsNeverMarkup) {
  Table fa;
  fa.language = u"fa"_s;
  fa.texts = {{u"one"_s, u"نسخهٔ {version} آماده است."_s},
              {u"none"_s, u"آماده است."_s},
              {u"two"_s, u"{version} و {version}"_s}};
  // The right-to-left mark, expected at the head of each Persian sentence. It keeps the sentence's
  // direction even when it opens with the version, as "two" does. The English result further down
  // has none.
  const QString rlm = QString(QChar(0x200F));

  VersionSentence one = withVersion(fa, u"one"_s, u"2.4.1"_s);
  // With exactly one placeholder the sentence comes in three parts, so the view can give the
  // version its own face. The isolates belong to the version part, and the spaces around it to the
  // text before and after.
  EXPECT_TRUE(one.split);
  EXPECT_EQ(one.before, rlm + u"نسخهٔ "_s);
  EXPECT_EQ(one.version, kLRI + u"2.4.1"_s + kPDI);
  EXPECT_EQ(one.after, u" آماده است."_s);
  EXPECT_EQ(one.text(), one.before + one.version + one.after);
  // An index into text(): the version starts where the first part ends, here after the mark and
  // the first word with its space.
  EXPECT_EQ(one.versionStart(), one.before.size());

  // Without the placeholder, or with it twice, the version still shows, in the
  // caller's face.
  const VersionSentence none = withVersion(fa, u"none"_s, u"2.4.1"_s);
  EXPECT_FALSE(none.split);
  EXPECT_EQ(none.before, rlm + u"آماده است."_s);
  const VersionSentence two = withVersion(fa, u"two"_s, u"2.4.1"_s);
  EXPECT_FALSE(two.split);
  // Both placeholders are filled, each with its own pair of isolates, and the whole sentence goes
  // into the first part. With no single place to point to, versionStart() is -1.
  EXPECT_EQ(two.before, rlm + kLRI + u"2.4.1"_s + kPDI + u" و "_s + kLRI + u"2.4.1"_s + kPDI);
  EXPECT_EQ(two.text(), two.before);
  EXPECT_EQ(two.versionStart(), -1);

  // A version from the service is kept as written: the view shows it as plain text.
  Table en;
  en.texts = {{u"one"_s, u"<i>Version</i> {version}"_s}};
  EXPECT_EQ(withVersion(en, u"one"_s, u"<b>1</b>"_s).text(),
            u"<i>Version</i> "_s + kLRI + u"<b>1</b>"_s + kPDI);
}

TEST(PercentTest, InTheLanguagesForm) {
  Table l;
  // Covers both ends of the range, the cut to whole percent (0.123 gives 12%), Persian digits with
  // their own sign, and Turkish, where the sign goes before the figure.
  const struct {
    const char* lang;
    double fraction;
    QString want;
  } cases[] = {
      {"en", 0.5, u"50%"_s},   {"en", 0, u"0%"_s},    {"en", 1, u"100%"_s},
      {"en", 0.123, u"12%"_s}, {"fa", 0.5, u"۵۰٪"_s}, {"tr", 0.5, u"%50"_s},
  };
  for (const auto& c : cases) {
    l.language = QString::fromLatin1(c.lang);
    // Letters of direction around the figure differ by ICU version: compare without them.
    QString got = l.percent(c.fraction);
    // The left-to-right, right-to-left and Arabic letter marks, none of which can be seen in a
    // failure message.
    got.remove(QChar(0x200E)).remove(QChar(0x200F)).remove(QChar(0x061C));
    EXPECT_EQ(got, c.want) << c.lang << " " << c.fraction;
  }
}

class UpdatePrimaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    // The download is replaced by one that counts the call and fails at once as if the host were
    // not found. A test can then see whether a tap started it, without a network. It is set before
    // the model is made from the bench.
    bench.fetchFile = [this](QString, shared::FileSink) -> QCoro::Task<shared::Result> {
      ++fetched;
      co_return std::unexpected(shared::TransportError::url(shared::UrlCode::CannotFindHost));
    };
    model = bench.make();
    model->setAppUpdate(offer({}));
    state.setModel(model.get());
  }

  ModelBench bench;
  int fetched = 0;
  std::unique_ptr<model::AppModel> model;
  // Declared after `model`, whose pointer it holds, so it is destroyed first.
  UpdatePrimaryState state;
};

TEST_F(UpdatePrimaryTest, ReadyDownloadingAndTitled) {
  QSignalSpy changed(&state, &UpdatePrimaryState::changed);
  EXPECT_FALSE(state.downloading());
  EXPECT_EQ(state.label(), core::L(u"update.action.update"_s));

  // Zero is a progress like any other: the optional holds a value, so the button counts as
  // downloading from the very start and shows 0%.
  model->setUpdateProgress(0.0);
  // One change in the model gives exactly one signal, so bindings are not run twice for it.
  EXPECT_EQ(changed.size(), 1);
  EXPECT_TRUE(state.downloading());
  EXPECT_EQ(state.fraction(), 0.0);
  EXPECT_EQ(state.label(), core::L(u"update.download.progress"_s, {{u"percent"_s, u"0%"_s}}));
  state.tap();  // ignored while downloading
  // Lets work that the tap may have queued run first; otherwise a count of 0 could only mean that
  // it had not started yet.
  QCoreApplication::processEvents();
  EXPECT_EQ(fetched, 0);

  model->setUpdateProgress(0.5);
  EXPECT_EQ(state.fraction(), 0.5);
  EXPECT_TRUE(state.label().contains(u"50%"_s));

  // A titled button has another purpose: it never follows a download.
  state.setTitled(true);
  EXPECT_FALSE(state.downloading());
  // The state gives no text of its own for a titled button; the title comes from whoever uses it.
  EXPECT_EQ(state.label(), QString());
  // The model still stands at 0.5, but what keeps this tap from fetching is the title, since the
  // state no longer counts as downloading.
  state.tap();
  QCoreApplication::processEvents();
  EXPECT_EQ(fetched, 0);

  state.setTitled(false);
  // Neither a title nor a download is left, so the tap goes through. This also shows that the
  // earlier zeros came from ignored taps and not from a fetch that is never reached.
  model->setUpdateProgress(std::nullopt);
  state.tap();
  QCoreApplication::processEvents();
  EXPECT_EQ(fetched, 1);
}

TEST(UpdateSecondaryLookTest, PerDesign) {
  // The fifth values, 14 here and 8 for the other design, equal the primary button's radius in
  // pulse and in signal, checked as drawn further down.
  EXPECT_EQ(updateSecondaryLook(illustration::UpdateDesign::H),
            (UpdateSecondaryLook{16, QFont::DemiBold, u"accentText"_s, 52, 14, 1.25}));
  EXPECT_EQ(updateSecondaryLook(illustration::UpdateDesign::I),
            (UpdateSecondaryLook{15, QFont::Medium, u"accent"_s, 48, 8, 1}));
}

// ---- as drawn ----

model::AppModel* current = nullptr;

class UpdateButtonsView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::registerViewTypes();
    // QML types are registered for the whole process. The static makes this run only once, even
    // when the suite is set up again, as in a repeated run.
    static const bool once = [] {
      registerScreens();
      illustration::registerQmlTypes();
      qmlRegisterUncreatableMetaObject(model::staticMetaObject, "Tolvo.Model", 1, 0, "Model",
                                       u"The model's enumerations only"_s);
      // The function runs when QML first asks for the singleton and hands out whatever `current`
      // holds then, so SetUp() must have set it before a view is loaded.
      qmlRegisterSingletonType<model::AppModel>(
          "Tolvo.Model", 1, 0, "AppModel", [](QQmlEngine*, QJSEngine*) -> QObject* {
            // The engine would otherwise take the returned object as its own and delete it, while
            // the fixture's unique_ptr owns the model.
            QQmlEngine::setObjectOwnership(current, QQmlEngine::CppOwnership);
            return current;
          });
      return true;
    }();
    (void)once;
  }
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    model_ = bench.make();
    current = model_.get();
  }
  void TearDown() override {
    design::Look::shared().setStyle(design::AppStyle::pulse);
    // The fixture's model is destroyed after this, so the global must not go on pointing to it.
    // The views are locals of the tests and are already gone.
    current = nullptr;
  }

  // Writes `body` into a Window of the given size and returns the file's URL. Each call takes a
  // new name, Probe1.qml, then Probe2.qml, so a test can load several windows without overwriting
  // the earlier ones.
  QUrl window(const QString& body, int width = 400, int height = 200) {
    const QString path = dir.filePath(u"Probe%1.qml"_s.arg(++files));
    QFile file(path);
    const QString text =
        uR"(import QtQuick
import Tolvo.Ui
Window {
  width: %1; height: %2; visible: true
%3
})"_s.arg(width)
            .arg(height)
            .arg(body);
    // A failure is recorded but does not stop the test; the URL is returned either way. The file
    // is closed, and so written out, when `file` goes out of scope, before the caller can load it.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
      ADD_FAILURE() << "cannot write " << path.toStdString();
    return QUrl::fromLocalFile(path);
  }
  // The update sheet alone, at its size.
  QUrl sheetWindow() {
    // The alias makes the sheet a property of the window, which is how sheetBody() reaches it from
    // C++.
    return window(
        uR"(property alias sheet: sheet
  UpdateSheet { id: sheet; anchors.fill: parent })"_s,
        420, 560);
  }
  // The sheet's body text, or null when the view or the sheet did not load.
  static QQuickItem* sheetBody(const harness::QmlView& view) {
    if (view.root() == nullptr) return nullptr;
    auto* sheet = view.root()->property("sheet").value<QQuickItem*>();
    return sheet == nullptr ? nullptr : find(sheet, u"body"_s);
  }
  // Goes depth first through the items drawn below `root` and returns the first with that object
  // name, or null. `root` itself is not compared, so searching the outer button for "button" finds
  // the one inside it.
  static QQuickItem* find(QQuickItem* root, const QString& name) {
    for (QQuickItem* child : root->childItems()) {
      if (child->objectName() == name) return child;
      if (QQuickItem* found = find(child, name)) return found;
    }
    return nullptr;
  }

  ModelBench bench;
  std::unique_ptr<model::AppModel> model_;
  QTemporaryDir dir;
  int files = 0;
};

TEST_F(UpdateButtonsView, TheBarFollowsTheDownloadAndTheCornersTheLook) {
  // Set before the view exists, so the button has to read a running download when it is made and
  // not only follow changes.
  model_->setUpdateProgress(0.5);
  design::Look::shared().setStyle(design::AppStyle::signal);
  harness::QmlView view(
      window(uR"(property alias button: button
  UpdatePrimary { id: button; width: 300; height: 52 })"_s));
  ASSERT_NE(view.root(), nullptr);
  auto* button = view.root()->property("button").value<QQuickItem*>();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->property("radius").toDouble(), 8);
  QQuickItem* bar = find(button, u"bar"_s);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->height(), 3);
  // The bar is 3 high and ends with the button: 52 less 3 puts its top at 49.
  EXPECT_EQ(bar->y(), 52 - 3);
  // Reduce motion is off here: the fill moves over 0.2 s from where it stood.
  QQuickItem* fill = find(button, u"fill"_s);
  ASSERT_NE(fill, nullptr);
  // Half of the button's width of 300. The fill may still be moving, so the value is waited for
  // and not read once.
  QTRY_COMPARE_WITH_TIMEOUT(fill->width(), 150.0, 2000);
  // The button keeps its face and takes no clicks.
  EXPECT_TRUE(find(button, u"button"_s)->isEnabled());
  EXPECT_TRUE(find(button, u"blocker"_s)->property("enabled").toBool());

  // The look changes under the loaded button, whose corners must follow from 8 to 14 without a new
  // view.
  design::Look::shared().setStyle(design::AppStyle::pulse);
  EXPECT_EQ(button->property("radius").toDouble(), 14);
  model_->setUpdateProgress(std::nullopt);
  EXPECT_FALSE(bar->isVisible());
  // The blocker must go with the bar, or it would keep taking the clicks once the download has
  // ended.
  EXPECT_FALSE(find(button, u"blocker"_s)->property("enabled").toBool());
}

TEST_F(UpdateButtonsView, ATitledButtonStaysTappableWhileADownloadRuns) {
  // The same kind of running download as in the test before; only the title below keeps the bar
  // hidden and the blocker off.
  model_->setUpdateProgress(0.3);
  harness::QmlView view(
      window(uR"(property alias button: button
  property int taps: 0
  UpdatePrimary { id: button; width: 300; height: 52; title: "Contact"; onTriggered: taps++ })"_s));
  ASSERT_NE(view.root(), nullptr);
  auto* button = view.root()->property("button").value<QQuickItem*>();
  EXPECT_FALSE(find(button, u"bar"_s)->isVisible());
  QQuickItem* inner = find(button, u"button"_s);
  EXPECT_FALSE(find(button, u"blocker"_s)->property("enabled").toBool());
  // Sends the signal directly and not through the mouse, so it checks only that a click reaches
  // `triggered`. A blocker in the way would not show here, which is why it is checked by itself
  // above.
  QMetaObject::invokeMethod(inner, "clicked");
  EXPECT_EQ(view.root()->property("taps").toInt(), 1);
  EXPECT_EQ(find(button, u"label"_s)->property("text").toString(), u"Contact"_s);
}

TEST_F(UpdateButtonsView, ASystemTooOldGetsContactSupportAloneElseUpdateAndSupport) {
  model_->setAppUpdate(offer(core::LocalizedText{{u"en"_s, u"- One\n- Two"_s}}));
  // Each pass loads a new window with the flag written into its QML, so the second does not
  // inherit anything from the first screen.
  for (const bool tooOld : {true, false}) {
    SCOPED_TRACE(tooOld);
    harness::QmlView view(
        window(uR"(property alias screen: screen
  UpdateRequiredView { id: screen; anchors.fill: parent; osTooOld: %1 })"_s.arg(
                   tooOld ? u"true"_s : u"false"_s),
               420, 560));
    ASSERT_NE(view.root(), nullptr);
    auto* screen = view.root()->property("screen").value<QQuickItem*>();
    ASSERT_NE(screen, nullptr);
    QQuickItem* primary = find(screen, u"primary"_s);
    QQuickItem* secondary = find(screen, u"secondary"_s);
    ASSERT_NE(primary, nullptr);
    ASSERT_NE(secondary, nullptr);
    // The title makes the primary button the one for support. An empty title leaves it as the
    // plain update button, and only then is the second button shown.
    EXPECT_EQ(primary->property("title").toString(),
              tooOld ? core::L(u"common.contactSupport"_s) : QString());
    EXPECT_EQ(secondary->isVisible(), !tooOld);
  }
}

TEST_F(UpdateButtonsView, TheSheetsBodyIsPlainTextWithTheVersionInItsOwnFace) {
  core::AppUpdate update = offer(core::LocalizedText{{u"en"_s, u"- Line 1"_s}});
  // A version that looks like markup. If the body were read as rich text, the tags would vanish
  // from the text and the search below would not find them.
  update.latest->version = u"<b>2</b>"_s;
  model_->setAppUpdate(update);
  harness::QmlView view(sheetWindow());
  QQuickItem* body = sheetBody(view);
  ASSERT_NE(body, nullptr);
  const QString text = body->property("text").toString();
  // The isolates are part of the search, so this also checks that the drawn sentence still holds
  // them around the version.
  const QString version = kLRI + u"<b>2</b>"_s + kPDI;
  const qsizetype at = text.indexOf(version);
  ASSERT_GE(at, 0) << text.toStdString();
  auto* document = body->property("textDocument").value<QQuickTextDocument*>();
  ASSERT_NE(document, nullptr);
  const auto familyAt = [&](qsizetype position) {
    QTextCursor cursor(document->textDocument());
    // A cursor gives the format of the character before it, so it is set one further to read the
    // character at `position`.
    cursor.setPosition(int(position) + 1);
    return cursor.charFormat().fontFamilies().toStringList().value(0);
  };
  // `at` is the isolate itself, so the first character of the version is one further on.
  const QString mono = familyAt(at + 1);
  // A character without a family of its own gives an empty name. Without this check, an empty name
  // here would differ from the view's face and let the next check pass.
  EXPECT_FALSE(mono.isEmpty());
  EXPECT_NE(familyAt(0), mono) << "the rest of the sentence keeps the view's face";
}

// The body's lines are 21 points apart, and the version in it stays at 14 points when the
// text size grows.
TEST_F(UpdateButtonsView, TheSheetsBodyKeepsItsLineHeightAndTheVersionItsSize) {
  model_->setAppUpdate(offer(core::LocalizedText{{u"en"_s, u"- Line 1"_s}}));
  harness::QmlView view(sheetWindow());
  QQuickItem* body = sheetBody(view);
  ASSERT_NE(body, nullptr);
  auto* document = body->property("textDocument").value<QQuickTextDocument*>();
  ASSERT_NE(document, nullptr);
  const QTextBlockFormat lines = document->textDocument()->begin().blockFormat();
  EXPECT_EQ(lines.lineHeightType(), QTextBlockFormat::FixedHeight);
  // The space between lines may be adjusted a little to the font, so the fixed height only has to
  // be near 21.
  EXPECT_NEAR(lines.lineHeight(), 21, 1.5);

  const QString text = body->property("text").toString();
  // Searches for the bare figure without its isolates, so `at` is already the version's first
  // digit; the cursor below goes one further to read that digit's format.
  const qsizetype at = text.indexOf(u"2.4.1"_s);
  ASSERT_GE(at, 0) << text.toStdString();
  // Makes a new cursor at each call, so the second reading sees the format as it is after the text
  // size has changed. QFontInfo gives the size in pixels of the font really used, however the size
  // was set.
  const auto versionPixels = [&] {
    QTextCursor cursor(document->textDocument());
    cursor.setPosition(int(at) + 1);
    return QFontInfo(cursor.charFormat().font()).pixelSize();
  };
  EXPECT_EQ(versionPixels(), 14);
  design::SystemTraits::shared().overrideTypeSize(design::TypeSize::accessibility2);
  const int grown = versionPixels();
  // The size is kept in a local and the override lifted before the check. TearDown() resets the
  // look but not the text size, so a later test would otherwise run with large text.
  design::SystemTraits::shared().overrideTypeSize(std::nullopt);
  EXPECT_EQ(grown, 14);
}

}  // namespace
}  // namespace ui
