// The connection, general and account panes as drawn: which rows show and close their card,
// the controls acting on the model, the launch-at-login error, and the e-mail line.
#include <gtest/gtest.h>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "app/harness/qml_view.h"
#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "app/ui/frame_setup.h"
#include "core/l10n.h"
#include "design/look.h"
#include "ui/settings/general_pane.h"

namespace {

using namespace Qt::StringLiterals;
using model::testing::ModelBench;

// A login item the desktop refuses every time.
class RefusingLogin final : public core::LoginService {
 public:
  // Both requests fail, so a click on the switch can change nothing on the desktop's side.
  std::expected<void, Error> registerApp() override { return std::unexpected(Error{u"no"_s}); }
  std::expected<void, Error> unregisterApp() override { return std::unexpected(Error{u"no"_s}); }
  // Matches the refusals: the item stays unregistered, and a switch that shows the real state has
  // to fall back to off.
  [[nodiscard]] Status status() const override { return Status::notRegistered; }
  void openSystemSettingsLoginItems() override {}
};

class PanesView : public ::testing::Test {
 protected:
  // The window types are registered over this test's model, which exists by now because members
  // are built before SetUp runs.
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    design::Look::shared().setStyle(design::AppStyle::pulse);
    ui::testing::registerWindowTypes(*m);
  }
  // The item leaves the window before the view that holds it is destroyed. The installed services
  // are shared by all panes, so they are emptied to keep a refusing login item out of the next
  // test.
  void TearDown() override {
    if (root) root->setParentItem(nullptr);
    view.reset();
    ui::GeneralPaneServices::install({});
    core::L10n::shared().setLang(u"en"_s);
    design::Look::shared().setStyle(design::AppStyle::pulse);
  }
  void atHome() {
    m->setOnboarded(true);
    m->setAcceptedPrivacy(model::kCurrentPrivacyVersion);
    m->setUser(model::testing::someUser());
    m->setVpnExplained(true);
  }

  // Writes the given QML into a file with its imports, loads it and puts its root into a real
  // window, since clicks and visibility need one. A failed ASSERT leaves only this function, so
  // callers wrap it in ASSERT_NO_FATAL_FAILURE.
  void load(const QString& body) {
    const QString path = dir.filePath(u"Probe.qml"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((u"import QtQuick\nimport Tolvo.Ui\n"_s + body).toUtf8());
    file.close();
    view = std::make_unique<harness::QmlView>(QUrl::fromLocalFile(path));
    root = qobject_cast<QQuickItem*>(view->root());
    // QML that does not compile gives no root item; the collected warnings then say why.
    ASSERT_NE(root, nullptr) << view->takeWarnings().join(u'\n').toStdString();
    window.resize(640, 760);
    root->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  [[nodiscard]] QQuickItem* item(const QString& name) const { return find(root, name); }
  // Walks the visual children depth first and returns the first match. Items made by a Repeater
  // are not QObject children of the item they appear in, so findChild from the root could miss
  // them.
  static QQuickItem* find(QQuickItem* from, const QString& name) {
    if (from == nullptr) return nullptr;
    if (from->objectName() == name) return from;
    for (QQuickItem* child : from->childItems())
      if (QQuickItem* hit = find(child, name)) return hit;
    return nullptr;
  }
  // True only if the item and all its parents are visible. An item that does not exist counts as
  // not shown, so a misspelt name would also pass an EXPECT_FALSE.
  [[nodiscard]] bool shown(const char* name) const {
    QQuickItem* it = item(QString::fromUtf8(name));
    return it != nullptr && it->isVisible();
  }
  // The row must exist, as the result of the search is used without a check.
  [[nodiscard]] bool last(const char* name) const {
    return item(QString::fromUtf8(name))->property("last").toBool();
  }
  void click(QQuickItem* target) {
    ASSERT_NE(target, nullptr);
    // Pending changes are handled first, because they may move the target before its centre is
    // worked out. The second round below lets the click take effect before the caller looks.
    QCoreApplication::processEvents();
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    QCoreApplication::processEvents();
  }
  // No QML warnings; the login item's own log line of a refusal is expected.
  void expectNoWarnings() {
    QStringList warnings = view->takeWarnings();
    warnings.removeIf([](const QString& w) { return w.startsWith(u"Login item:"_s); });
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
  }

  ModelBench bench;
  // Built from the bench, so the bench has to be declared above it.
  std::unique_ptr<model::AppModel> m = bench.make();
  QTemporaryDir dir;
  QQuickWindow window;
  std::unique_ptr<harness::QmlView> view;
  // Belongs to the view and is only borrowed here; it must be cleared whenever the view is
  // destroyed before TearDown.
  QQuickItem* root = nullptr;
};

TEST_F(PanesView, ConnectionRowsAndTheirControls) {
  atHome();
  core::Entitlement e = model::testing::servingEntitlement();
  e.features = core::Features{.autoServerType = true};
  m->setEntitlement(e);
  m->setClientCountry(u"IR"_s);
  ASSERT_NO_FATAL_FAILURE(load(u"ConnectionPane { width: 640; height: 760 }"_s));
  EXPECT_TRUE(shown("serverType"));
  EXPECT_FALSE(shown("stealth"));
  EXPECT_FALSE(shown("onDemand"));
  EXPECT_TRUE(shown("directSites"));
  // For "IR" the direct sites row follows, so the kill switch must not close the card.
  EXPECT_FALSE(last("killSwitch"));

  // The kill switch adds its sentence to the direct-sites note at once.
  click(item(u"killSwitch"_s)->findChild<QQuickItem*>(u"switch"_s));
  EXPECT_TRUE(m->killSwitch());
  EXPECT_TRUE(item(u"directSites"_s)
                  ->property("note")
                  .toString()
                  .contains(core::L(u"settings.directSites.killSwitch"_s)));

  // The pick is checked twice: in the model, and in the option's own mark, which has to follow the
  // model.
  click(item(u"option.vless-reality"_s));
  EXPECT_EQ(m->protocolPref(), u"vless-reality"_s);
  EXPECT_EQ(item(u"option.vless-reality"_s)
                ->findChild<QQuickItem*>(u"selection"_s)
                ->property("on")
                .toBool(),
            true);

  click(item(u"serverType"_s));
  EXPECT_TRUE(m->openServerType());

  // The offer withdrawn: the stealth switch and on demand come back; on demand does not
  // close the card, as the direct route still follows it.
  m->setEntitlement(model::testing::servingEntitlement());
  QCoreApplication::processEvents();
  EXPECT_TRUE(shown("stealth"));
  EXPECT_TRUE(shown("onDemand"));
  EXPECT_FALSE(last("onDemand"));
  expectNoWarnings();
}

TEST_F(PanesView, GeneralBeforeHomeTheLockedThemeAndAFailedLoginItem) {
  ui::GeneralPaneServices::install({.login = std::make_shared<RefusingLogin>()});
  // Set before the look changes, so that the picker can show further down that the stored theme
  // survived being locked.
  m->setTheme(u"dark"_s);
  ASSERT_NO_FATAL_FAILURE(load(u"GeneralPane { width: 640; height: 760 }"_s));
  EXPECT_FALSE(shown("recents"));
  // The recents row is hidden before home, which leaves the login row to close the card.
  EXPECT_TRUE(last("launchAtLogin"));

  design::Look::shared().setStyle(design::AppStyle::signal);
  QCoreApplication::processEvents();
  EXPECT_TRUE(shown("themeLocked"));
  EXPECT_FALSE(shown("theme"));
  design::Look::shared().setStyle(design::AppStyle::pulse);
  QCoreApplication::processEvents();
  EXPECT_TRUE(shown("theme"));
  EXPECT_EQ(item(u"themePicker"_s)->property("current").toString(), u"dark"_s);

  EXPECT_FALSE(shown("loginError"));
  // The click asks for on and is refused: the error appears and the switch returns to off.
  click(item(u"launchAtLogin"_s)->findChild<QQuickItem*>(u"switch"_s));
  EXPECT_TRUE(shown("loginError"));
  EXPECT_FALSE(item(u"launchAtLogin"_s)->property("isOn").toBool());

  // The pane is already on screen when the model reaches home, so the recents row has to appear,
  // and the login row has to give up its last place, without a reload.
  atHome();
  QCoreApplication::processEvents();
  EXPECT_TRUE(shown("recents"));
  EXPECT_FALSE(last("launchAtLogin"));
  expectNoWarnings();
}

TEST_F(PanesView, AccountShowsTheAddressAsTypedAndCutInTheMiddle) {
  atHome();
  core::User user = model::testing::someUser();
  // Markup in the address must come through as plain characters, with only the direction marks put
  // around it.
  user.email = u"<b>x</b>"_s;
  m->setUser(user);
  ASSERT_NO_FATAL_FAILURE(load(u"AccountPane { width: 640; height: 760 }"_s));
  const QString lri(QChar(0x2066)), pdi(QChar(0x2069));
  EXPECT_EQ(item(u"email"_s)->property("text").toString(), lri + u"<b>x</b>"_s + pdi);
  EXPECT_FALSE(shown("pill"));
  EXPECT_TRUE(shown("deviceCode"));

  user.email = u"someone.with.a.very.long.address.indeed.for.this.row@mail.subdomain.example.com"_s;
  m->setUser(user);
  QCoreApplication::processEvents();
  // The text property itself holds the shortened address, with the ellipsis in the middle and both
  // direction marks kept outside. Eliding done only while drawing would leave the full address
  // here.
  const QString shownText = item(u"email"_s)->property("text").toString();
  EXPECT_TRUE(shownText.contains(QChar(0x2026))) << shownText.toStdString();
  EXPECT_TRUE(shownText.startsWith(lri + u"some"_s)) << shownText.toStdString();
  EXPECT_TRUE(shownText.endsWith(u"com"_s + pdi)) << shownText.toStdString();

  // The signal is declared in QML, so it has no C++ member to point at and is named by its
  // signature.
  QSignalSpy asked(root, SIGNAL(signOutRequested()));
  click(item(u"signOut"_s));
  EXPECT_EQ(asked.count(), 1);
  EXPECT_TRUE(root->property("confirmSignOut").toBool());
  // The request opens the sign-out sheet; closing it clears the request.
  auto* sheet = root->findChild<QObject*>(u"signOutSheet"_s);
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->property("opened").toBool() || sheet->property("visible").toBool());
  QMetaObject::invokeMethod(sheet, "close");
  // Closing may take some time, so the cleared request is awaited. The sheet has to be gone before
  // the next click, or it would cover the row.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !root->property("confirmSignOut").toBool(); }));

  click(item(u"password"_s));
  EXPECT_EQ(m->path(), QList<model::Route>{model::Route::password});
  expectNoWarnings();
}

// The sign-out sheet's corners are round: at each corner of its box the window shows through
// (dimmed, as beside the sheet), in both looks.
TEST_F(PanesView, TheSignOutSheetDrawsNothingPastItsRoundedCorners) {
  atHome();
  for (const design::AppStyle style : {design::AppStyle::pulse, design::AppStyle::signal}) {
    design::Look::shared().setStyle(style);
    ASSERT_NO_FATAL_FAILURE(
        load(uR"(Item {
    width: 640; height: 760
    SignOutSheet { objectName: "sheet" }
})"_s));
    auto* sheet = root->findChild<QObject*>(u"sheet"_s);
    ASSERT_NE(sheet, nullptr);
    QMetaObject::invokeMethod(sheet, "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }));
    auto* box = sheet->property("background").value<QQuickItem*>();
    ASSERT_NE(box, nullptr);
    // Leaves time for a frame to be drawn after the sheet reports that it is open; the picture is
    // taken from the window itself.
    QTest::qWait(100);
    const QImage shot = window.grabWindow();
    const QPoint topLeft = box->mapToScene(QPointF(0, 0)).toPoint();
    // One less than the width and height gives the last pixel inside the box, not the first one
    // outside it.
    const QPoint bottomRight =
        box->mapToScene(QPointF(box->width() - 1, box->height() - 1)).toPoint();
    // A box of 420 by 300 gives a difference of 419 and 299. With another size the corner points
    // could not be relied on, so the test stops here.
    ASSERT_EQ(bottomRight - topLeft, QPoint(419, 299));
    // Beside the sheet, a few points out, at the height of each corner.
    for (const auto& [corner, beside] :
         {std::pair{topLeft, topLeft - QPoint(4, 0)},
          std::pair{QPoint(bottomRight.x(), topLeft.y()), QPoint(bottomRight.x() + 4, topLeft.y())},
          std::pair{QPoint(topLeft.x(), bottomRight.y()), QPoint(topLeft.x() - 4, bottomRight.y())},
          std::pair{bottomRight, bottomRight + QPoint(4, 0)}})
      EXPECT_EQ(QColor(shot.pixel(corner)).name(), QColor(shot.pixel(beside)).name())
          << "corner " << corner.x() << "," << corner.y()
          << (style == design::AppStyle::signal ? " signal" : " pulse");
    // Read while the view still exists, as the next lines destroy it.
    expectNoWarnings();
    root->setParentItem(nullptr);
    view.reset();
    // Cleared so that TearDown, or a load that fails in the next round, does not leave a pointer
    // to the destroyed item in use.
    root = nullptr;
  }
}

}  // namespace
