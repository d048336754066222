// The table of lazily loaded views: every view it names compiles offscreen without a warning,
// QML reads the same URLs as C++, and no view of the module names another by its file.
#include "ui/views.h"

#include <gtest/gtest.h>
#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlExtensionPlugin>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/harness/qml_view.h"
#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "app/ui/frame_setup.h"
#include "app/ui/view_setup.h"

Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using model::testing::ModelBench;

class ViewTable : public ::testing::Test {
 protected:
  void SetUp() override { testing::registerWindowTypes(*m); }

  ModelBench bench;
  std::unique_ptr<model::AppModel> m = bench.make();
  QTemporaryDir dir;
};

TEST_F(ViewTable, EveryViewOfTheTableLoadsWithoutAWarning) {
  harness::QmlView probe(testing::writeQml(dir, R"(import QtQuick
import Tolvo.App
QtObject {
    property url home: Views.url("MacMain")
    property url sheet: Views.url("DetailsSheet")
    property url unknown: Views.url("NoSuchView")
})"));
  ASSERT_NE(probe.root(), nullptr);
  // The loaders read the table through QML.
  EXPECT_EQ(probe.root()->property("home").toUrl(), Views::url(u"MacMain"_s));
  EXPECT_EQ(probe.root()->property("sheet").toUrl(), Views::url(u"DetailsSheet"_s));
  EXPECT_TRUE(probe.root()->property("unknown").toUrl().isEmpty());

  const QStringList names = Views::names();
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const QUrl url = Views::url(name);
    ASSERT_TRUE(url.isValid());
    EXPECT_TRUE(url.path().endsWith(u"/"_s + name + u".qml"_s)) << url.toString().toStdString();
    QQmlComponent component(&probe.engine(), url);
    EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    for (const QString& warning : probe.takeWarnings()) ADD_FAILURE() << warning.toStdString();
  }
}

TEST(ViewSources, NoViewNamesAFileOfTheModule) {
  // A relative file name breaks once the file or its loader moves to another folder: loaders
  // take the table's URLs.
  const QRegularExpression fileName(uR"((resolvedUrl\s*\(|"[A-Za-z0-9_/]+\.qml"))"_s);
  int files = 0;
  QDirIterator it(u":/qt/qml/Tolvo/Ui"_s, {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    ++files;
    const QString text = QString::fromUtf8(file.readAll());
    const QRegularExpressionMatch match = fileName.match(text);
    EXPECT_FALSE(match.hasMatch())
        << file.fileName().toStdString() << ": " << match.captured().toStdString();
  }
  EXPECT_GT(files, 100) << "the module's QML sources are compiled in";
}

}  // namespace
}  // namespace ui
