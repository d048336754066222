// The one-time code input as a view: it takes focus by itself, cleans a paste, completes
// on the sixth digit and on Return with six, highlights the next box, keeps its boxes left
// to right in Persian, and neither takes input nor focus while disabled.
#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/harness/qml_view.h"
#include "app/harness/qt_printers.h"
#include "app/ui/view_setup.h"
#include "core/l10n.h"
#include "design/theme.h"

namespace {

using namespace Qt::StringLiterals;
using design::Palette;
using design::SystemTraits;

// Drives a one-time code input in a real window through keys, mouse and clipboard, and reads back
// its code, focus, signals and box colours. Each test gets a new window; its parts are found by
// name in the item tree, and colours are compared with palette tokens under the current look.
// Focus is taken some time after loading, so tests that type or check focus wait for it first. The
// tear-down drops the view before restoring the shared language and motion settings, so no live
// input reacts to that.
class OtpView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ui::testing::registerViewTypes(); }
  void SetUp() override {
    view_ = std::make_unique<harness::QmlView>(ui::testing::writeQml(dir_, R"(import QtQuick
import Tolvo.Ui
Window {
  width: 420; height: 120; visible: true
  property alias input: input
  Localized {
    anchors.fill: parent
    OTPInput { id: input; x: 20; y: 20 }
  }
})"));
    ASSERT_NE(view_->root(), nullptr);
    window_ = qobject_cast<QQuickWindow*>(view_->root());
    input_ = view_->root()->property("input").value<QQuickItem*>();
    ASSERT_TRUE(window_ && input_);
    ASSERT_TRUE(view_->waitForFrame());
  }
  void TearDown() override {
    view_.reset();
    core::L10n::shared().setLang(u"en"_s);
    SystemTraits::shared().overrideReduceMotion(std::nullopt);
  }
  // By name, through the item tree (a repeater's items are no object children).
  QQuickItem* child(const QString& name) {
    // Depth first and returns the first match; the return type is spelled out because the branches
    // return both an item and nullptr.
    const std::function<QQuickItem*(QQuickItem*)> search = [&](QQuickItem* item) -> QQuickItem* {
      if (item->objectName() == name) return item;
      for (QQuickItem* c : item->childItems())
        if (QQuickItem* found = search(c)) return found;
      return nullptr;
    };
    QQuickItem* found = search(input_);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }
  QColor border(int box) {
    // A missing box has already been recorded as a failure; the invalid colour returned then
    // matches no token.
    QQuickItem* item = child(u"box%1"_s.arg(box));
    if (item == nullptr) return {};
    // The border is a grouped property: QObject::property can't follow the dotted path,
    // QQmlProperty can.
    return QQmlProperty::read(item, u"border.color"_s).value<QColor>();
  }
  static QColor token(const char* name) {
    return Palette::shared().color(QString::fromLatin1(name), design::Look::shared().style(),
                                   SystemTraits::shared().traits());
  }
  // Goes through the clipboard and the key shortcut, so the input handles it as a user's paste and
  // not as a value set from code. It needs the input to have focus.
  void paste(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(window_, Qt::Key_V, Qt::ControlModifier);
  }
  bool focused() { return input_->property("focused").toBool(); }

  QTemporaryDir dir_;
  std::unique_ptr<harness::QmlView> view_;
  QQuickWindow* window_ = nullptr;
  QQuickItem* input_ = nullptr;
};

TEST_F(OtpView, TakesFocusCleansAPasteAndCompletes) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return focused(); }, 2000));
  EXPECT_EQ(border(0), token("accent")) << "the next box to fill";
  // The string form, because these signals are declared in QML and have no C++ member to point to.
  QSignalSpy edited(input_, SIGNAL(edited()));
  QSignalSpy completed(input_, SIGNAL(completed()));

  // The space and the hyphen are dropped and the five digits stay; "edited" comes twice for this
  // one paste, so it does not count digits.
  paste(u"12 34-5"_s);
  EXPECT_EQ(input_->property("code").toString(), u"12345"_s);
  EXPECT_EQ(edited.count(), 2);
  QTest::keyClick(window_, Qt::Key_Return);
  EXPECT_EQ(completed.count(), 0) << "Return with five does nothing";
  // Five digits fill boxes 0 to 4, so the next one to fill is box 5.
  EXPECT_EQ(border(5), token("accent"));

  QTest::keyClick(window_, Qt::Key_6);
  EXPECT_EQ(input_->property("code").toString(), u"123456"_s);
  EXPECT_EQ(completed.count(), 1);
  EXPECT_EQ(border(5), token("accent")) << "all full: the sixth box stays highlighted";
  EXPECT_EQ(border(4), token("borderStrong"));
  // Return with a full code completes again, so a listener can get "completed" twice for the same
  // digits.
  QTest::keyClick(window_, Qt::Key_Return);
  EXPECT_EQ(completed.count(), 2);

  // An error overrides the highlight: all six boxes turn to the danger colour, the current one
  // included.
  input_->setProperty("error", true);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(border(i), token("danger")) << i;
}

TEST_F(OtpView, BoxesRunLeftToRightInPersian) {
  core::L10n::shared().setLang(u"fa"_s);
  input_->setProperty("code", u"۱۲"_s);
  QQuickItem* first = child(u"box0"_s);
  QQuickItem* second = child(u"box1"_s);
  // Compared in scene coordinates, so a mirrored parent can't hide a reversed order.
  EXPECT_LT(first->mapToScene({0, 0}).x(), second->mapToScene({0, 0}).x());
}

TEST_F(OtpView, DisabledTakesNeitherInputNorFocus) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return focused(); }, 2000));
  input_->setProperty("disabled", true);
  EXPECT_FALSE(focused());
  EXPECT_EQ(child(u"boxes"_s)->opacity(), 0.5);
  QTest::keyClick(window_, Qt::Key_1);
  // With the input at 20, 20 this clicks at 50, 48 in the window, a point inside the input, which
  // would normally ask for focus.
  QTest::mouseClick(window_, Qt::LeftButton, {}, input_->mapToScene({30, 28}).toPoint());
  // Something that must not happen can't be waited for, so a delayed focus request gets a fixed
  // time to show itself.
  QTest::qWait(200);
  EXPECT_FALSE(focused());
  EXPECT_EQ(input_->property("code").toString(), u""_s);

  input_->setProperty("disabled", false);
  EXPECT_TRUE(QTest::qWaitFor([&] { return focused(); }, 2000)) << "enabled again, it asks again";
}

TEST_F(OtpView, NoShakeUnderReduceMotion) {
  QQuickItem* boxes = child(u"boxes"_s);
  // Measured against the input, so it is the shift of the boxes inside it and is zero at rest.
  const auto offset = [&] {
    return boxes->mapToScene({0, 0}).x() - input_->mapToScene({0, 0}).x();
  };
  SystemTraits::shared().overrideReduceMotion(true);
  input_->setProperty("shakeTrigger", 1);
  QTest::qWait(120);
  EXPECT_EQ(offset(), 0);
  SystemTraits::shared().overrideReduceMotion(false);
  // The trigger needs a new value to act, hence 2 after 1.
  input_->setProperty("shakeTrigger", 2);
  // Polled, as the boxes swing through zero and a single reading could hit just that moment.
  EXPECT_TRUE(QTest::qWaitFor([&] { return offset() != 0; }, 400)) << "it shakes otherwise";
}

}  // namespace
