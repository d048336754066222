// A language change reaches views at once: texts change without reloading, a localized
// root mirrors its layout in a right-to-left language, and a left-to-right container
// keeps its own.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include "app/harness/qml_view.h"
#include "app/harness/qt_printers.h"
#include "core/l10n.h"
#include "ui/common/l10n_binding.h"

// Writes an English and a Persian string table to a temporary directory, loads a QML fixture
// against them, and checks texts and positions in English, in Persian and in English again. The
// items are looked up once and read after every switch, so a passing check means the live bindings
// followed the language. The strings are exposed to QML before the view is built, because the
// fixture's texts are already checked on the first frame.
Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace {

using namespace Qt::StringLiterals;

// The assertion ends this helper alone, not the calling test; a table that can't be written shows
// up as a failure here and then as wrong texts below.
void write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// A function that returns a value can't use ASSERT, so a missing item is recorded and null is
// returned; the test stops at its own check of the six pointers.
QQuickItem* item(QObject* root, const char* name) {
  auto* found = root->findChild<QQuickItem*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

TEST(Localized, MirrorsAndRetextsOnALanguageChange) {
  QTemporaryDir resources;
  QTemporaryDir store;
  write(QDir(resources.path()).filePath(u"en.json"_s),
        R"js({"test.greeting": "Hello, {name}", "test.items.one": "{count} item",
              "test.items.other": "{count} items", "unit.mb": "{value} MB",
              "common.none": "None"})js");
  // The Persian table has no "unit.mb" and no "common.none", so those two must fall back to the
  // English strings while the number inside them still takes Persian digits.
  write(QDir(resources.path()).filePath(u"fa.json"_s),
        R"js({"test.greeting": "سلام {name}", "test.items.one": "{count} مورد",
              "test.items.other": "{count} موارد"})js");
  core::Defaults defaults(store.path());
  core::L10n l10n(defaults, resources.path());
  ui::exposeL10n(l10n);

  harness::QmlView view(QUrl::fromLocalFile(TOLVO_FIXTURES "/qml/mirroring.qml"_L1));
  ASSERT_NE(view.root(), nullptr);
  ASSERT_TRUE(view.waitForFrame());
  QQuickItem* greeting = item(view.root(), "greeting");
  QQuickItem* box = item(view.root(), "box");
  QQuickItem* flag = item(view.root(), "flag");
  QQuickItem* count = item(view.root(), "count");
  QQuickItem* formats = item(view.root(), "formats");
  QQuickItem* isolates = item(view.root(), "isolates");
  ASSERT_TRUE(greeting && box && flag && count && formats && isolates);
  // Views wrap through the same helper as C++: a whole isolate stays one.
  EXPECT_EQ(isolates->property("text").toString(),
            u"\u20661.4.2\u2069|\u2068Sam\u2069|\u2066\u2069|\u2066a\u2069"_s);

  auto expectEnglish = [&] {
    EXPECT_EQ(greeting->property("text").toString(), u"Hello, Sam"_s);
    EXPECT_EQ(count->property("text").toString(), u"3 items"_s);
    EXPECT_EQ(formats->property("text").toString(), u"\u206601:01:01\u2069 1.5 MB None"_s);
    EXPECT_EQ(greeting->x(), 0);
    // The box starts where the greeting ends, with no gap, whatever width the font gives the text.
    EXPECT_EQ(box->x(), greeting->width());
    EXPECT_EQ(flag->x(), 0);
    EXPECT_EQ(count->x(), 30);
  };
  expectEnglish();

  l10n.setLang(u"fa"_s);
  EXPECT_EQ(greeting->property("text").toString(), u"\u200Fسلام Sam"_s);
  EXPECT_EQ(count->property("text").toString(), u"\u200F۳ موارد"_s);
  EXPECT_EQ(formats->property("text").toString(),
            u"\u2066۰۱:۰۱:۰۱\u2069 \u200F۱٫۵ MB \u200FNone"_s);
  // The row runs from the right edge; the left-to-right row is as it was.
  EXPECT_EQ(greeting->x(), 400 - greeting->width());
  // The row is 400 wide and the box 50, so a greeting 80 wide would sit at 320 and the box at 270.
  EXPECT_EQ(box->x(), 400 - greeting->width() - 50);
  EXPECT_EQ(flag->x(), 0);
  EXPECT_EQ(count->x(), 30);

  l10n.setLang(u"en"_s);
  expectEnglish();
}

}  // namespace
