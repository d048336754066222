// The QML loader fails a test on load errors and warnings, and lets a clean file pass.
#include "app/harness/qml_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/harness/qt_printers.h"

namespace harness {
namespace {

QUrl fixture(const char* name) {
  return QUrl::fromLocalFile(QStringLiteral(TOLVO_FIXTURES "/app/qml/") + QLatin1String(name));
}

std::vector<std::string> texts(const QStringList& list) {
  std::vector<std::string> out;
  for (const QString& s : list) out.push_back(s.toStdString());
  return out;
}

TEST(QmlView, LoadsACleanFileWithoutWarnings) {
  QmlView view(fixture("Clean.qml"));
  ASSERT_NE(view.root(), nullptr);
  EXPECT_EQ(view.root()->property("height").toInt(), 42);
  EXPECT_THAT(texts(view.takeWarnings()), testing::IsEmpty());
}

TEST(QmlView, CollectsEveryKindOfWarning) {
  struct Case {
    const char* file;
    const char* expected;  // part of the collected warning
    bool loads;
  } cases[] = {
      {"Broken.qml", "Broken.qml", false},
      {"Warns.qml", "TypeError", true},
      {"Logs.qml", "careful", true},
  };
  for (const auto& c : cases) {
    QmlView view(fixture(c.file));
    EXPECT_EQ(view.root() != nullptr, c.loads) << c.file;
    EXPECT_THAT(texts(view.takeWarnings()), testing::Contains(testing::HasSubstr(c.expected)))
        << c.file;
  }
}

TEST(QmlView, MissingFileIsAnError) {
  QmlView view(fixture("NoSuchView.qml"));
  EXPECT_EQ(view.root(), nullptr);
  EXPECT_THAT(texts(view.takeWarnings()), testing::Not(testing::IsEmpty()));
}

TEST(QmlView, FailsTheTestOnAWarningLeftUntaken) {
  EXPECT_NONFATAL_FAILURE({ const QmlView view(fixture("Logs.qml")); }, "careful");
}

TEST(QmlView, WindowDrawsAFrameOffscreen) {
  QmlView view(fixture("Window.qml"));
  ASSERT_NE(view.root(), nullptr);
  EXPECT_TRUE(view.waitForFrame());
}

}  // namespace
}  // namespace harness
