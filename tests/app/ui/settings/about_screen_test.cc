// The About page's decisions without a window: the version text, the disclosure row's
// subtitle as the model changes, and where each row leads, through a recording opener.
#include "ui/settings/about_screen.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QUrlQuery>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "core/bundle_info.h"
#include "core/compat.h"
#include "core/l10n.h"
#include "ui/settings/settings_texts.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using model::testing::ModelBench;

// Runs the About page's logic over a bench-made model, a core::UIApplication and an opener that
// keeps each address in `opened` instead of opening it. The fixture's make() joins model and
// application to the screen; a test then calls activate() with a row's action and looks at the
// recorded addresses or at the model's path. Row contents are read back through rows(), as maps
// keyed by name. The plain tests at the top need no model and call the text helpers directly. The
// language is shared state, so the fixture sets English before each test.
class RecordingOpener : public core::URLOpener {
 public:
  void openURL(const QUrl& url) override { opened.push_back(url); }
  QList<QUrl> opened;
};

// Decodes the percent-escapes fully, so that a test can search the body for plain text; a mail
// without a body gives an empty string.
QString body(const QUrl& mail) {
  return QUrlQuery(mail).queryItemValue(u"body"_s, QUrl::FullyDecoded);
}

// A missing part only empties its own place: the space and the brackets stay, so build 812 alone
// gives " (812)" with the space in front.
TEST(VersionText, ShortVersionAndBuildWithMissingPartsLeftEmpty) {
  const struct {
    std::optional<QString> shortVersion;
    std::optional<QString> build;
    QString text;
  } cases[] = {
      {u"1.4.2"_s, u"812"_s, u"1.4.2 (812)"_s},
      {std::nullopt, u"812"_s, u" (812)"_s},
      {u"1.4.2"_s, std::nullopt, u"1.4.2 ()"_s},
      {std::nullopt, std::nullopt, u" ()"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(SettingsView::version({.shortVersion = c.shortVersion, .version = c.build}), c.text);
  }
}

TEST(AboutTexts, VersionsStayLeftToRightInsideAnyLanguage) {
  for (const QString& lang : {u"en"_s, u"fa"_s}) {
    core::L10n::shared().setLang(lang);
    SCOPED_TRACE(lang.toStdString());
    // U+2066 and U+2069 open and close a left-to-right isolate. Without them the digits and
    // brackets could be reordered inside a Persian sentence.
    EXPECT_TRUE(aboutVersionLine(u"1.4.2 (812)"_s).contains(u"\u20661.4.2 (812)\u2069"_s));
    const std::optional<QString> accepted = acceptedOnText(u"2026-03"_s);
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(accepted->contains(u"\u20662026-03\u2069"_s));
  }
  core::L10n::shared().setLang(u"en"_s);
  // No accepted version gives no text at all, not a sentence with a gap in it.
  EXPECT_EQ(acceptedOnText(std::nullopt), std::nullopt);
}

TEST(AboutTexts, TheWebPageAppendsThePathAsItIs) {
  const struct {
    QString webURL;
    std::optional<QString> page;
  } cases[] = {
      {u"https://tolvo.test"_s, u"https://tolvo.test/privacy"_s},
      // Nothing is removed between the two.
      {u"https://tolvo.test/"_s, u"https://tolvo.test//privacy"_s},
      // No web address: the bare path parses as a relative address.
      {QString(), u"/privacy"_s},
      {u"https://[bad"_s, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.webURL.toStdString());
    const std::optional<QUrl> url = webPage(c.webURL, u"/privacy");
    // Whether there is an address is compared first; the texts are compared only when both sides
    // have one, so an empty optional is never read.
    EXPECT_EQ(url.has_value(), c.page.has_value());
    if (url && c.page) {
      EXPECT_EQ(url->toString(), *c.page);
    }
  }
}

class AboutScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { core::L10n::shared().setLang(u"en"_s); }

  // The caller has to keep the returned model, because the screen is given only a raw pointer to
  // it. The web address goes on the bench first, so that the model is made with it.
  std::unique_ptr<model::AppModel> make(const QString& webURL = u"https://tolvo.test"_s) {
    bench.webURL = webURL;
    auto m = bench.make();
    screen.setModel(m.get());
    screen.setApplication(&application);
    return m;
  }

  // Reads rows() anew on each call, so it sees the latest state of the model. An action that no
  // row has gives an empty map, and each value read from that is a null QVariant.
  [[nodiscard]] QVariantMap row(const QString& action) const {
    for (const QVariant& r : screen.rows())
      if (r.toMap().value(u"action"_s) == action) return r.toMap();
    return {};
  }

  ModelBench bench;
  // Must be declared before `application`, whose initializer takes it. The fixture keeps its own
  // share, so the tests can read what was opened.
  std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
  core::UIApplication application{opener};
  AboutScreen screen;
};

TEST_F(AboutScreenTest, RowsInOrderWithTheSeparatorOmittedUnderTheLastOnly) {
  const auto m = make();
  // The three lists are filled in one pass, so that the same position in each speaks of the same
  // row. `leaves` is true for the rows whose activation opens an address and false for the two
  // that push a route.
  QStringList actions;
  QList<bool> last;
  QList<bool> leaves;
  for (const QVariant& r : screen.rows()) {
    actions << r.toMap().value(u"action"_s).toString();
    last << r.toMap().value(u"last"_s).toBool();
    leaves << r.toMap().value(u"leaves"_s).toBool();
  }
  EXPECT_EQ(actions,
            (QStringList{u"support"_s, u"privacy"_s, u"terms"_s, u"disclosure"_s, u"licences"_s}));
  EXPECT_EQ(last, (QList<bool>{false, false, false, false, true}));
  EXPECT_EQ(leaves, (QList<bool>{true, true, true, false, false}));
  EXPECT_EQ(row(u"licences"_s).value(u"title"_s), core::L(u"about.licenses"_s));
}

TEST_F(AboutScreenTest, TheDisclosureSubtitleFollowsTheAcceptedVersion) {
  const auto m = make();
  // No subtitle is a null value, not an empty string.
  EXPECT_TRUE(row(u"disclosure"_s).value(u"subtitle"_s).isNull()) << "title alone";
  for (const QString& action : {u"support"_s, u"privacy"_s, u"terms"_s, u"licences"_s})
    EXPECT_TRUE(row(action).value(u"subtitle"_s).isNull()) << action.toStdString();

  QSignalSpy changed(&screen, &AboutScreen::changed);
  m->setAcceptedPrivacy(u"3"_s);
  // One signal is enough: what counts is that the view is told to read the rows again, not how
  // often.
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(row(u"disclosure"_s).value(u"subtitle"_s).toString(),
            core::L(u"privacy.acceptedOn"_s, {{u"version"_s, u"\u20663\u2069"_s}}));
  m->setAcceptedPrivacy(u"4"_s);
  EXPECT_TRUE(row(u"disclosure"_s).value(u"subtitle"_s).toString().contains(u"\u20664\u2069"_s));
  m->setAcceptedPrivacy(std::nullopt);
  EXPECT_TRUE(row(u"disclosure"_s).value(u"subtitle"_s).isNull());
}

TEST_F(AboutScreenTest, SupportMailCarriesTheDeviceIdReadWhenActivated) {
  const auto m = make();
  // Activated once before the model has a device id and once after. The same row must give two
  // different mails, which shows that the id is read at the click and not when the model was set.
  screen.activate(u"support"_s);
  m->setDeviceID(u"dev-7f3a"_s);
  screen.activate(u"support"_s);
  ASSERT_EQ(opener->opened.size(), 2);
  for (const QUrl& mail : opener->opened) EXPECT_EQ(mail.scheme(), u"mailto"_s);
  EXPECT_EQ(opener->opened[0], model::AppModel::supportMail(std::nullopt));
  EXPECT_FALSE(body(opener->opened[0]).contains(u"dev-7f3a"_s));
  EXPECT_TRUE(body(opener->opened[1]).contains(u"dev-7f3a"_s))
      << body(opener->opened[1]).toStdString();
}

TEST_F(AboutScreenTest, WebRowsOpenThePolicyAndTheTerms) {
  const auto m = make();
  screen.activate(u"privacy"_s);
  screen.activate(u"terms"_s);
  EXPECT_EQ(opener->opened, (QList<QUrl>{QUrl(u"https://tolvo.test/privacy"_s),
                                         QUrl(u"https://tolvo.test/terms"_s)}));
  // Opening a web page must not push a page inside the app as well.
  EXPECT_TRUE(m->path().isEmpty());
}

TEST_F(AboutScreenTest, WithoutAWebAddressTheBarePathReachesTheShimWhichOpensNothing) {
  const auto m = make(QString());
  // An empty web address and "/privacy" make a relative address that parses, so address() does
  // give a value here. The opener still records nothing, so the path is stopped before it.
  EXPECT_EQ(screen.address(AboutAction::privacy), QUrl(u"/privacy"_s));
  EXPECT_EQ(screen.address(AboutAction::terms), QUrl(u"/terms"_s));
  screen.activate(u"privacy"_s);
  screen.activate(u"terms"_s);
  EXPECT_TRUE(opener->opened.isEmpty());
}

TEST_F(AboutScreenTest, AnAddressThatDoesNotParseIsDropped) {
  // The bracket opens an IPv6 host that is never closed, so QUrl finds the text invalid and
  // address() gives no value, unlike the bare path in the test before.
  const auto m = make(u"https://[bad"_s);
  EXPECT_EQ(screen.address(AboutAction::privacy), std::nullopt);
  screen.activate(u"privacy"_s);
  screen.activate(u"terms"_s);
  EXPECT_TRUE(opener->opened.isEmpty());
}

TEST_F(AboutScreenTest, PageRowsPushTheirRouteAndOpenNothing) {
  const auto m = make();
  // Starting with About on the path shows that the route is appended, [about] becoming [about,
  // disclosure], and does not replace what is there.
  m->setPath({model::Route::about});
  screen.activate(u"disclosure"_s);
  EXPECT_EQ(m->path(), (QList<model::Route>{model::Route::about, model::Route::disclosure}));
  m->setPath({});
  screen.activate(u"licences"_s);
  EXPECT_EQ(m->path(), QList<model::Route>{model::Route::licences});
  // An action that no row has is ignored: the path keeps the route pushed just before.
  screen.activate(u"unknown"_s);
  EXPECT_EQ(m->path(), QList<model::Route>{model::Route::licences});
  EXPECT_TRUE(opener->opened.isEmpty());
}

TEST_F(AboutScreenTest, WithoutAModelNothingHappens) {
  // The application is set on purpose, so that the missing model is the one reason nothing is
  // opened.
  screen.setApplication(&application);
  screen.activate(u"support"_s);
  screen.activate(u"licences"_s);
  EXPECT_TRUE(opener->opened.isEmpty());
  EXPECT_TRUE(row(u"disclosure"_s).value(u"subtitle"_s).isNull());
}

}  // namespace
}  // namespace ui
