// The sign-in code step as drawn, with the real code entry: a paste goes through the entry's
// cleaning, and only a complete new code signs in, once.
#include <gtest/gtest.h>

#include <functional>

#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include "app/harness/qml_view.h"
#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "app/ui/signin/sign_in_fake.h"
#include "app/ui/view_setup.h"
#include "core/compat.h"
#include "core/l10n.h"
#include "design/look.h"
#include "design/palette.h"
#include "design/system_traits.h"
#include "ui/onboarding/privacy_screen.h"
#include "ui/screen_types.h"
#include "ui/signin/sign_in_flow.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using testing::FakeSignIn;

// Keeps the clipboard in memory, so the tests neither read nor change the desktop's own. An empty
// optional means that there is no text at all, which is different from an empty string.
class HeldClipboard final : public core::Clipboard {
 public:
  [[nodiscard]] std::optional<QString> text() const override { return held; }
  void clear() override { held.reset(); }
  void setText(const QString& text) override { held = text; }
  std::optional<QString> held;
};

class CodeFormView : public ::testing::Test {
 protected:
  // Type registration is needed once, before the first QML that imports these modules is loaded,
  // so it runs for the suite and not for each test.
  static void SetUpTestSuite() {
    ui::testing::registerViewTypes();
    ui::registerScreens();
  }
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    flow.setPort(&port);
    flow.setPasteboard(&pasteboard);
    // The flow is brought into the code step before the view exists, so the form is drawn in its
    // final state from the first frame. This uses up request 0.
    flow.setEmail(u"a@b.co"_s);
    flow.sendCode();
    port.succeed(0);
    view = std::make_unique<harness::QmlView>(ui::testing::writeQml(dir, R"(import QtQuick
import Tolvo.Ui
import Tolvo.Screens
Window {
  id: window
  width: 480; height: 480; visible: true
  required property SignInFlow flow
  Localized {
    anchors.fill: parent
    SignInCodeForm { x: 16; y: 16; width: 440; flow: window.flow }
  }
})"),
                                              QVariantMap{{u"flow"_s, QVariant::fromValue(&flow)}});
    // A mistake in the QML or a missing required property leaves no root object; stopping here
    // gives a clearer failure than the checks that depend on it.
    ASSERT_NE(view->root(), nullptr);
    ASSERT_TRUE(view->waitForFrame());
  }
  // The QML reads the flow through its bindings, so the view has to go while the flow is still
  // alive.
  void TearDown() override { view.reset(); }

  // Pastes `text` (none: the pasteboard holds no text) and lets the entry answer.
  void paste(std::optional<QString> text) {
    clipboard.held = std::move(text);
    flow.paste();
    // The pasted text goes to the entry, and the cleaned code comes back while events are
    // processed. Without this, the checks after a paste could run too early.
    model::testing::drainEvents();
  }

  FakeSignIn port;
  HeldClipboard clipboard;
  core::UIPasteboard pasteboard{clipboard};
  SignInFlow flow;
  QTemporaryDir dir;
  std::unique_ptr<harness::QmlView> view;
};

// The rows build on one another. "12" stays when a paste holds no digit or there is no text. The
// last paste holds seven digits, 1234567, and is cut to six; it replaces the earlier text, since
// adding to it would have given 121234. Six digits are complete, so the sign-in goes out without a
// button.
TEST_F(CodeFormView, APasteIsCleanedAndACompleteCodeSignsInOnce) {
  const struct {
    std::optional<QString> pasted;
    const char* code;
    int signIns;
  } cases[] = {
      {u"12"_s, "12", 0},
      {u"abc"_s, "12", 0},
      {std::nullopt, "12", 0},
      {u"12-34 56x7"_s, "123456", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pasted.value_or(u"(nothing)"_s).toStdString());
    paste(c.pasted);
    EXPECT_EQ(flow.code(), QString::fromLatin1(c.code));
    EXPECT_EQ(port.count(u"code"_s), c.signIns);
  }
  EXPECT_EQ(port.requests.back()->secondary, u"123456"_s);
  // The same six again, once the first try failed and kept them: nothing new.
  port.refuse(1, u"NETWORK"_s);
  paste(u"123456"_s);
  EXPECT_EQ(port.count(u"code"_s), 1);
}

// The two strings are the digits 1 to 6 in the Arabic-Indic and the extended, Persian forms. Both
// must reach the flow and the request as "123456".
TEST_F(CodeFormView, ArabicAndPersianDigitsArriveAsAsciiDigits) {
  for (const QString& digits :
       {u"\u0661\u0662\u0663\u0664\u0665\u0666"_s, u"\u06f1\u06f2\u06f3\u06f4\u06f5\u06f6"_s}) {
    paste(digits);
    EXPECT_EQ(flow.code(), u"123456"_s);
    ASSERT_FALSE(port.requests.empty());
    EXPECT_EQ(port.requests.back()->secondary, u"123456"_s);
    // This also makes the second round possible: both strings clean to the same six digits, and
    // pasting a code that already stands there would send nothing.
    port.refuse(port.requests.size() - 1, u"OTP_INVALID"_s);  // clears the code
    EXPECT_EQ(flow.code(), u""_s);
  }
  EXPECT_EQ(port.count(u"code"_s), 2);
}

// The address line: plain text whatever the address holds, with the address alone in the
// text colour.
TEST_F(CodeFormView, TheAddressIsPlainTextSetApartInTheTextColour) {
  view.reset();
  SignInFlow marked;
  marked.setPort(&port);
  marked.setEmail(u"<b>x</b>@y.co"_s);
  marked.sendCode();
  // The port is shared with the fixture's flow, whose request comes first, so the one to answer is
  // the last.
  port.succeed(port.requests.size() - 1);
  view = std::make_unique<harness::QmlView>(ui::testing::writeQml(dir, R"(import QtQuick
import Tolvo.Ui
import Tolvo.Screens
Window {
  id: window
  width: 480; height: 480; visible: true
  required property SignInFlow flow
  property alias form: form
  Localized {
    anchors.fill: parent
    SignInCodeForm { id: form; x: 16; y: 16; width: 440; flow: window.flow }
  }
})"),
                                            QVariantMap{{u"flow"_s, QVariant::fromValue(&marked)}});
  ASSERT_TRUE(view->waitForFrame());
  auto* form = view->root()->property("form").value<QQuickItem*>();
  ASSERT_NE(form, nullptr);
  QQuickTextDocument* document = nullptr;
  const std::function<void(QQuickItem*)> search = [&](QQuickItem* item) {
    // A type extended in QML carries a suffix after its C++ class name, so only the beginning is
    // compared. The search goes through the whole item tree, because the text sits somewhere below
    // the form.
    if (QByteArrayView(item->metaObject()->className()).startsWith("QQuickTextEdit"))
      document = item->property("textDocument").value<QQuickTextDocument*>();
    for (QQuickItem* c : item->childItems()) search(c);
  };
  search(form);
  ASSERT_NE(document, nullptr);
  QTextDocument* doc = document->textDocument();
  const QString text = doc->toPlainText();
  // Read as rich text, the tags would vanish from the plain text and the two would differ.
  EXPECT_EQ(text, marked.sentToText());
  const qsizetype at = text.indexOf(u"<b>x</b>@y.co"_s);
  ASSERT_GE(at, 0);
  const auto colourAt = [doc](qsizetype position) {
    QTextCursor cursor(doc);
    cursor.setPosition(int(position) + 1);  // the format of the character before
    return cursor.charFormat().foreground().color();
  };
  // The expected colour is looked up with the current style and traits, so the test does not
  // depend on a fixed colour value.
  const QColor text_ = design::Palette::shared().color(u"text"_s, design::Look::shared().style(),
                                                       design::SystemTraits::shared().traits());
  EXPECT_EQ(colourAt(at), text_);
  // "<b>x</b>@y.co" has 13 characters, so an offset of 12 is its last one. Together with the first
  // it covers both ends of the coloured range, and position 0 lies in the sentence before it.
  EXPECT_EQ(colourAt(at + 12), text_);
  EXPECT_NE(colourAt(0), text_);
  view.reset();  // before the flow it shows
}

// The password step frames its password field as an unfocused field even while it has the
// keyboard; the address field above it shows its focus (the accent border and, in the pulse
// look, the soft ring).
TEST(PasswordFormView, ThePasswordFieldIsDrawnUnfocused) {
  ui::testing::registerViewTypes();
  ui::registerScreens();
  core::L10n::shared().setLang(u"en"_s);
  // The ring is drawn for a focused field outside the signal look, so another look is needed to
  // see a difference between the two fields.
  design::Look::shared().setStyle(design::AppStyle::pulse);
  FakeSignIn port;
  SignInFlow flow;
  flow.setPort(&port);
  flow.choosePassword();
  QTemporaryDir dir;
  auto view =
      std::make_unique<harness::QmlView>(ui::testing::writeQml(dir, R"(import QtQuick
import Tolvo.Ui
import Tolvo.Screens
Window {
  id: window
  width: 480; height: 480; visible: true
  required property SignInFlow flow
  property alias form: form
  Localized {
    anchors.fill: parent
    SignInPasswordForm { id: form; x: 16; y: 16; width: 440; flow: window.flow; takesFocus: false }
  }
})"),
                                         QVariantMap{{u"flow"_s, QVariant::fromValue(&flow)}});
  ASSERT_NE(view->root(), nullptr);
  ASSERT_TRUE(view->waitForFrame());
  auto* form = view->root()->property("form").value<QQuickItem*>();
  ASSERT_NE(form, nullptr);
  // Searches depth first and keeps the first item with the name, or gives null if there is none.
  const auto named = [form](const QString& name) {
    QQuickItem* found = nullptr;
    const std::function<void(QQuickItem*)> search = [&](QQuickItem* item) {
      if (found == nullptr && item->objectName() == name) found = item;
      for (QQuickItem* c : item->childItems()) search(c);
    };
    search(form);
    return found;
  };
  // Looks at direct children only: both fields have parts called "input", "halo" and "border", and
  // each must be read from its own field.
  const auto child = [](QQuickItem* field, const QString& name) {
    for (QQuickItem* c : field->childItems())
      if (c->objectName() == name) return c;
    return static_cast<QQuickItem*>(nullptr);
  };
  for (const QString& field : {u"emailField"_s, u"passwordField"_s}) {
    QQuickItem* frame = named(field);
    ASSERT_NE(frame, nullptr) << field.toStdString();
    child(frame, u"input"_s)->forceActiveFocus();
    // The field must know that it has the keyboard. Otherwise the unfocused drawing of the
    // password field would prove nothing.
    ASSERT_TRUE(frame->property("focused").toBool()) << field.toStdString();
    const bool showsFocus = field == u"emailField"_s;
    EXPECT_EQ(child(frame, u"halo"_s)->isVisible(), showsFocus) << field.toStdString();
    // The border is a grouped property, an object of its own, so the width is read in two steps.
    // The values 2 and 1 are the focused and unfocused widths of a valid field.
    EXPECT_EQ(child(frame, u"border"_s)
                  ->property("border")
                  .value<QObject*>()
                  ->property("width")
                  .toDouble(),
              showsFocus ? 2 : 1)
        << field.toStdString();
  }
  view.reset();
}

}  // namespace
}  // namespace ui
