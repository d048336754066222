// The status item: the state its icon shows, the four drawings as rendered, its name, the
// reveal for a sheet or an alert, the language change, and a desktop without a tray.
#include "mac/status_item.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWindow>

#include "app/mac/fakes.h"
#include "core/keys.h"
#include "core/l10n.h"
#include "core/login_item.h"
#include "model/stop_notices.h"
#include "ui/status/home_state.h"

namespace mac {
namespace {

using namespace Qt::StringLiterals;
using model::Conn;
using model::testing::ModelBench;
using model::testing::spinUntil;
using testing::FakeShell;

// Stands in for the desktop's tray. Icons and names are appended, so a test can count the updates
// as well as read the last one, while entries holds only the latest menu.
class FakeTray final : public StatusTray {
 public:
  bool availableValue = true;
  QList<QIcon> icons;
  QStringList names;
  QList<Entry> entries;

  [[nodiscard]] bool available() const override { return availableValue; }
  void setIcon(const QIcon& icon) override { icons.append(icon); }
  void setName(const QString& name) override { names.append(name); }
  void setEntries(QList<Entry> value) override { entries = std::move(value); }
  void click() { Q_EMIT triggered(); }
};

// The template's alpha at a point of the 18-point image, rendered at 36 pixels.
int alphaAt(MenuBarState state, double x, double y) {
  // The image has two pixels to the point, hence the doubling; the cast then drops the fraction.
  // Point (9.0, 2.75) reads pixel (18, 5).
  const QImage image = MenuBarImages::of(state).pixmap(QSize(36, 36)).toImage();
  return qAlpha(image.pixel(int(x * 2), int(y * 2)));
}

TEST(MenuBarState, FollowsTheHomeConnection) {
  struct Case {
    Conn conn;
    MenuBarState state;
  };
  // Both error rows give the error icon, one with a code and one with an empty code, so the kind
  // decides and not the code.
  const Case cases[] = {
      {Conn::disconnected(), MenuBarState::off},
      {Conn::connecting(), MenuBarState::busy},
      {Conn::reasserting(), MenuBarState::busy},
      {Conn::disconnecting(), MenuBarState::busy},
      {Conn::connected(), MenuBarState::on},
      {Conn::error(u"SERVER_UNREACHABLE"_s), MenuBarState::error},
      {Conn::error(u""_s), MenuBarState::error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.conn.kind()));
    EXPECT_EQ(menuBarState(c.conn), c.state);
  }
}

TEST(MenuBarImages, DrawTheFourForms) {
  // The middle of the arch's band, straight above the centre.
  const double archX = 9.0;
  const double archY = 2.75;
  // Inside the arch's outer edge: the outline's visible half.
  const double edgeY = 1.75;
  EXPECT_EQ(alphaAt(MenuBarState::off, archX, archY), 0);
  EXPECT_GT(alphaAt(MenuBarState::off, archX, edgeY), 200);
  EXPECT_EQ(alphaAt(MenuBarState::error, archX, archY), 0);
  // 0.45 * 255 is 114.75, so with the tolerance of 3 the alpha values 112 to 117 pass.
  EXPECT_NEAR(alphaAt(MenuBarState::busy, archX, archY), 0.45 * 255, 3);
  EXPECT_EQ(alphaAt(MenuBarState::on, archX, archY), 255);

  // Tip and stem: apart at rest, the tip lower when busy, one form when on.
  const double tipX = 9.0;
  EXPECT_EQ(alphaAt(MenuBarState::off, tipX, 10.25), 0);
  EXPECT_EQ(alphaAt(MenuBarState::off, tipX, 8.0), 255);
  EXPECT_EQ(alphaAt(MenuBarState::busy, tipX, 9.75), 255);
  // These points fall on pixel rows 20, 21, 22 and 23, which touch, so a gap of a single pixel
  // between tip and stem would fail. Row 20 is the one that is clear in the off form.
  for (const double y : {10.25, 10.75, 11.25, 11.75})
    EXPECT_EQ(alphaAt(MenuBarState::on, tipX, y), 255) << y;

  // The badge of the error form.
  EXPECT_EQ(alphaAt(MenuBarState::error, 14, 9.2), 0);
  EXPECT_EQ(alphaAt(MenuBarState::error, 12, 13.5), 255);
  EXPECT_EQ(alphaAt(MenuBarState::error, 14, 12.5), 0);
  EXPECT_EQ(alphaAt(MenuBarState::error, 14, 15.1), 0);
  // The ring is punched out of the leg's outline, which the off form keeps.
  EXPECT_GT(alphaAt(MenuBarState::off, 14, 9.2), 50);

  // Only black is drawn.
  const QImage on = MenuBarImages::of(MenuBarState::on).pixmap(QSize(36, 36)).toImage();
  // No channel can be negative, so a sum of 0 means that all three are 0.
  EXPECT_EQ(qRed(on.pixel(18, 10)) + qGreen(on.pixel(18, 10)) + qBlue(on.pixel(18, 10)), 0);
}

TEST(MenuBarImages, AreTheSameObjectsOnEveryLookup) {
  for (const MenuBarState state :
       {MenuBarState::off, MenuBarState::busy, MenuBarState::on, MenuBarState::error}) {
    // The lookup hands out a reference. Equal addresses show that no new icon is made for each
    // call, and equal cache keys that its contents are not replaced either.
    EXPECT_EQ(&MenuBarImages::of(state), &MenuBarImages::of(state));
    EXPECT_EQ(MenuBarImages::of(state).cacheKey(), MenuBarImages::of(state).cacheKey());
  }
  EXPECT_NE(&MenuBarImages::of(MenuBarState::off), &MenuBarImages::of(MenuBarState::on));
}

TEST(MenuBarImages, NeedAPainterThatPaints) {
  EXPECT_FALSE(drawMenuBarState(MenuBarState::on, nullptr, QRectF(0, 0, 18, 18)));
  // A painter that was not begun on a device is inactive. Drawing has to report false for it, just
  // as for a null pointer.
  QPainter idle;
  EXPECT_FALSE(drawMenuBarState(MenuBarState::on, &idle, QRectF(0, 0, 18, 18)));
}

TEST(MenuBarImages, TintKeepsTheAlpha) {
  const QColor tint(200, 100, 50);
  const QIcon icon = tintedIcon(MenuBarImages::of(MenuBarState::busy), tint);
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(18, 18), QSize(36, 36)}));
  const QImage image = icon.pixmap(QSize(36, 36)).toImage().convertToFormat(QImage::Format_ARGB32);
  // Pixel (18, 5) is the point of the arch's band that DrawTheFourForms reads as (9.0, 2.75), so
  // the same 0.45 alpha is expected here.
  const QRgb arch = image.pixel(18, 5);
  EXPECT_NEAR(qAlpha(arch), 0.45 * 255, 3);
  EXPECT_NEAR(qRed(arch), 200, 3);
  EXPECT_NEAR(qGreen(arch), 100, 3);
  EXPECT_NEAR(qBlue(arch), 50, 3);
  // The corner lies outside the drawing and must stay clear: the tint colours what is drawn and
  // does not fill the square.
  EXPECT_EQ(qAlpha(image.pixel(0, 35)), 0);
}

class StatusItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    delegate = std::make_unique<AppDelegate>(testing::homeModel(bench, false), shell);
    // The openers only add a line to the shell's log, so one list shows both the calls to the
    // shell and the opening, in their order.
    delegate->openMainWindow = [this] { shell.log.append(u"open"_s); };
    delegate->openSettingsWindow = [this] { shell.log.append(u"settings"_s); };
  }
  void TearDown() override {
    // The item goes first, because it listens for language changes and refers to the delegate.
    // Were it still there, setting the language back would run its handlers once more. The
    // language is shared by the whole process, so it has to be put back for later tests.
    item.reset();
    core::L10n::shared().setLang(u"en"_s);
  }

  // Kept out of SetUp so that a test can first set the tray's availability or replace the
  // delegate, which the item is given as a reference.
  void make() {
    item = std::make_unique<StatusItem>(
        *delegate, tray,
        StatusItem::Environment{.syncMenuLanguage = [this] { shell.log.append(u"sync"_s); }});
  }

  // Worked out afresh from the current language and model on each call, so the same check serves
  // before and after a change of either.
  [[nodiscard]] QString expectedName() const {
    return core::L(u"app.name"_s) + u", "_s + ui::HomeState(delegate->model()).headline;
  }

  ModelBench bench;
  FakeShell shell;
  FakeTray tray;
  std::unique_ptr<AppDelegate> delegate;
  std::unique_ptr<StatusItem> item;
};

TEST_F(StatusItemTest, IconAndNameFollowStateAndLanguage) {
  make();
  EXPECT_EQ(item->state(), MenuBarState::off);
  // Construction sets the icon once, and the change to connected below adds the second.
  EXPECT_EQ(tray.icons.size(), 1);
  EXPECT_EQ(item->name(), expectedName());
  EXPECT_TRUE(item->name().startsWith(u"TolvoVPN, "_s));
  EXPECT_EQ(tray.names.last(), item->name());

  delegate->model().setConn(Conn::connected());
  EXPECT_EQ(item->state(), MenuBarState::on);
  EXPECT_EQ(tray.icons.size(), 2);
  EXPECT_EQ(item->name(), expectedName());
  // A normal-server try on stealth reads as reasserting.
  delegate->model().setTrying(true);
  // The connection itself is still connected here; the try alone turns the icon to busy. setTrying
  // has to come after setConn, since assigning a connection derives the try anew.
  EXPECT_EQ(item->state(), MenuBarState::busy);
  delegate->model().setTrying(false);
  delegate->model().setConn(Conn::error(u""_s));
  EXPECT_EQ(item->state(), MenuBarState::error);

  const QString english = item->name();
  core::L10n::shared().setLang(u"fa"_s);
  EXPECT_NE(item->name(), english);
  EXPECT_EQ(item->name(), expectedName());
  EXPECT_EQ(tray.names.last(), item->name());
  // The menu's entries are titled in the new language.
  ASSERT_EQ(tray.entries.size(), 3);
  EXPECT_EQ(tray.entries[0].title, core::L(u"mac.menu.open"_s));
  EXPECT_EQ(tray.entries[1].title, core::L(u"settings.title"_s));
  EXPECT_EQ(tray.entries[2].title, core::L(u"mac.menu.quit"_s));
}

TEST_F(StatusItemTest, TheClickAndTheMenuReachTheWindows) {
  make();
  tray.click();
  EXPECT_EQ(shell.log, (QStringList{u"regular"_s, u"activate"_s, u"open"_s}));
  shell.log.clear();
  tray.entries[0].action();
  EXPECT_EQ(shell.log, (QStringList{u"regular"_s, u"activate"_s, u"open"_s}));
  shell.log.clear();
  tray.entries[1].action();
  EXPECT_EQ(shell.log, (QStringList{u"regular"_s, u"activate"_s, u"settings"_s}));
}

TEST_F(StatusItemTest, ASheetOrAlertRevealsOnlyAnActiveApplicationWithoutMain) {
  make();
  auto& model = delegate->model();
  // Each call assigns an alert with the same content, so the differing outcomes below come from
  // the shell, the sheet and the window.
  const auto raise = [&] { model.setAlert(model::AlertInfo(u"title"_s, std::nullopt, {})); };
  const QStringList reveal{u"regular"_s, u"activate"_s, u"open"_s};

  // Another application in front: the main window shows it when next shown.
  shell.active = false;
  raise();
  EXPECT_TRUE(shell.log.isEmpty());
  model.setAlert(std::nullopt);

  // Active, main window out of view: one reveal; closing it opens nothing.
  shell.active = true;
  raise();
  EXPECT_EQ(shell.log, reveal);
  model.setAlert(std::nullopt);
  EXPECT_EQ(shell.log, reveal);
  shell.log.clear();

  // A sheet as well.
  model.setSheet(model::SheetKind::details);
  EXPECT_EQ(shell.log, reveal);
  // Already raised: an alert over the sheet changes nothing.
  raise();
  EXPECT_EQ(shell.log, reveal);
  model.setAlert(std::nullopt);
  model.setSheet(std::nullopt);
  shell.log.clear();

  // The main window in view presents it itself.
  QWindow window;
  window.show();
  ASSERT_TRUE(spinUntil([&] { return window.isExposed(); }));
  // The delegate learns of the main window only through this call. The window is exposed by then,
  // so it counts as in view when the alert is raised.
  delegate->mainWindowAppeared(&window);
  raise();
  EXPECT_TRUE(shell.log.isEmpty());
  model.setAlert(std::nullopt);
}

TEST_F(StatusItemTest, ALanguageChangeSyncsAtOnceAndSilencesOnTheNextTurn) {
  make();
  auto& model = delegate->model();
  // Something else writes the notice texts while the change is under way.
  QObject::connect(&core::L10n::shared(), &core::L10n::langChanged, item.get(),
                   [&model] { model.publishNotices(); });
  // Counts the stop reasons whose notice text is in the store, from 0 to 7.
  const auto stored = [&] {
    int n = 0;
    for (const QString& code : model::stopReasons())
      if (bench.defaults->contains(core::keys::tunnelNoticeBody(code))) ++n;
    return n;
  };
  // Pins the number of reasons, so that 7 below means every notice and not just some of them.
  ASSERT_EQ(model::stopReasons().size(), 7U);

  core::L10n::shared().setLang(u"ar"_s);
  // The menu's sync has already run when setLang returns. The notices are still all there, because
  // removing them inside the change would let a handler that runs later in the same signal write
  // them again. The removal therefore waits for the next turn of the event loop, which
  // processEvents gives it.
  EXPECT_EQ(shell.log, QStringList{u"sync"_s});
  EXPECT_EQ(stored(), 7);
  QCoreApplication::processEvents();
  EXPECT_EQ(stored(), 0);
}

TEST_F(StatusItemTest, WithoutATrayAHiddenLaunchShowsTheMainWindow) {
  struct Case {
    const char* name;
    bool tray;
    bool loginItem;
    bool reveals;
  };
  const Case cases[] = {
      {"no tray, login item", false, true, true},
      {"no tray, plain launch", false, false, false},
      {"tray, login item", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tray.availableValue = c.tray;
    delegate = std::make_unique<AppDelegate>(testing::homeModel(bench, false), shell);
    delegate->openMainWindow = [this] { shell.log.append(u"open"_s); };
    make();
    QStringList args{u"TolvoVPN"_s};
    if (c.loginItem) args << QString::fromLatin1(core::kAutostartFlag);
    delegate->launch(args);
    // What launch() itself logs is dropped, so the list then shows only what launched() does.
    shell.log.clear();
    item->launched();
    EXPECT_EQ(!shell.log.isEmpty(), c.reveals) << shell.log.join(u", ").toStdString();
    // With a login item the application stays hidden unless the window was revealed. The first
    // case gives true && !true, so not hidden; the third gives true && !false, so hidden.
    EXPECT_EQ(delegate->hidden(), c.loginItem && !c.reveals);
    // The item refers to the delegate, which the next pass replaces, so it has to go before that.
    item.reset();
    bench.daemonReady = true;
    // Lets the launch finish before the next pass replaces the delegate.
    EXPECT_TRUE(spinUntil([&] { return delegate->started(); }));
  }
  // The setting belongs to the whole application and outlives the fixture, so the test ends on
  // Qt's default.
  QGuiApplication::setQuitOnLastWindowClosed(true);
}

}  // namespace
}  // namespace mac
