// The direct-route list: its members, the offer rule against what the file holds, the
// file's place, and the direct-sites preference.
#include "shared/direct_routes.h"

#include <functional>

#include <QDir>
#include <QFile>

#include "app/core/record_checks.h"
#include "app/shared/stores.h"

namespace shared {
namespace {

using records::Json;
using testing::at;
using testing::TempDefaults;

Json example() { return records::fixture("app/shared/direct-routes.json"); }

DirectRoutes routes(qint64 version, qsizetype v4 = 2, qsizetype v6 = 1) {
  DirectRoutes r;
  r.version = version;
  r.countryCode = QStringLiteral("IR");
  r.builtAt = at("2026-03-01T10:20:30Z");
  for (qsizetype i = 0; i < v4; ++i) r.ipv4.push_back(QStringLiteral("10.%1.0.0/16").arg(i));
  for (qsizetype i = 0; i < v6; ++i) r.ipv6.push_back(QStringLiteral("2001:db8:%1::/48").arg(i));
  return r;
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TEST(DirectRoutes, Members) {
  records::checkMembers<DirectRoutes>(
      example(), {.required = {"/version", "/countryCode", "/builtAt", "/ipv4", "/ipv6"}});
  records::checkDates<DirectRoutes>(example(), {"/builtAt"});
  records::checkIntegers<DirectRoutes>(example(), {"/version"});
}

TEST(DirectRoutes, OfferAgainstWhatTheFileHolds) {
  const QByteArray notAList = R"({"v":3,"hosts":[]})";
  struct Case {
    const char* name;
    std::optional<QByteArray> file;  // what the file holds before; none: no file
    std::function<DirectRoutes()> offered;
    bool written;
  };
  const auto stored7 = [] {
    const auto text = core::JSONEncoder::api().encode(routes(7));
    return text.value_or(QByteArray());
  };
  const Case cases[] = {
      {"lower-case country", std::nullopt,
       [] {
         auto r = routes(1);
         r.countryCode = QStringLiteral("ir");
         return r;
       },
       false},
      {"other country", std::nullopt,
       [] {
         auto r = routes(1);
         r.countryCode = QStringLiteral("TR");
         return r;
       },
       false},
      {"version 0", std::nullopt, [] { return routes(0); }, false},
      {"negative version", std::nullopt, [] { return routes(-1); }, false},
      {"at the limits", std::nullopt, [] { return routes(1, 4000, 1000); }, true},
      {"one IPv4 prefix too many", std::nullopt, [] { return routes(1, 4001, 0); }, false},
      {"one IPv6 prefix too many", std::nullopt, [] { return routes(1, 0, 1001); }, false},
      {"no file", std::nullopt, [] { return routes(1); }, true},
      {"file of other text", QByteArray("not json"), [] { return routes(1); }, true},
      {"file of another record", notAList, [] { return routes(1); }, true},
      {"same version, other prefixes", stored7(), [] { return routes(7, 3, 0); }, false},
      {"lower version built later", stored7(),
       [] {
         auto r = routes(6);
         r.builtAt = at("2027-01-01T00:00:00Z");
         return r;
       },
       false},
      {"higher version", stored7(), [] { return routes(8); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("direct-routes.json"));
    if (c.file) writeFile(file, *c.file);
    const DirectRoutes offered = c.offered();

    EXPECT_EQ(DirectRoutes::offer(offered, file), c.written);
    if (c.written) {
      EXPECT_EQ(DirectRoutes::stored(file), offered);
    } else if (c.file) {
      EXPECT_EQ(readFile(file), *c.file) << "a refused offer leaves the file as it was";
    } else {
      EXPECT_FALSE(QFile::exists(file));
    }
  }
}

TEST(DirectRoutes, ShippedListThenTheServicesNewerOnes) {
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("direct-routes.json"));
  EXPECT_TRUE(DirectRoutes::offer(routes(3), file)) << "first launch stores the shipped list";
  EXPECT_FALSE(DirectRoutes::offer(routes(3, 1, 1), file)) << "the service's same version";
  EXPECT_TRUE(DirectRoutes::offer(routes(4, 5, 0), file));
  EXPECT_FALSE(DirectRoutes::offer(routes(3), file)) << "the next launch's shipped list";
  EXPECT_EQ(DirectRoutes::stored(file), routes(4, 5, 0));
  // The file holds the encoder's text, whole.
  EXPECT_EQ(readFile(file), core::JSONEncoder::api().encode(routes(4, 5, 0)).value());
}

TEST(DirectRoutes, CreatesMissingFoldersAndFailsWithoutHarm) {
  QTemporaryDir folder;
  const QString nested = folder.filePath(QStringLiteral("a/b/direct-routes.json"));
  EXPECT_TRUE(DirectRoutes::offer(routes(1), nested));
  EXPECT_EQ(DirectRoutes::stored(nested), routes(1));

  // A folder that cannot be made: a plain file stands where it should be.
  writeFile(folder.filePath(QStringLiteral("blocked")), "x");
  const QString blocked = folder.filePath(QStringLiteral("blocked/direct-routes.json"));
  EXPECT_FALSE(DirectRoutes::offer(routes(1), blocked));
  EXPECT_EQ(readFile(folder.filePath(QStringLiteral("blocked"))), QByteArray("x"));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("blocked")})
      << "no temporary file is left behind";
}

TEST(DirectRoutes, FileLiesInTheGroupContainerElseInApplicationSupport) {
  EXPECT_EQ(DirectRoutes::fileURL(QStringLiteral("/g/group.org.tolvo"), QStringLiteral("/u/as")),
            QStringLiteral("/g/group.org.tolvo/direct-routes.json"));
  EXPECT_EQ(DirectRoutes::fileURL(std::nullopt, QStringLiteral("/u/as")),
            QStringLiteral("/u/as/direct-routes.json"));
}

TEST(DirectSites, OnUnlessTheKeyHoldsFalse) {
  const QString key = QStringLiteral("directSites");
  struct Case {
    const char* name;
    std::function<void(core::Defaults&)> store;
    bool on;
  };
  const Case cases[] = {
      {"missing", [](core::Defaults&) {}, true},
      {"text", [&](core::Defaults& d) { d.setText(key, QStringLiteral("false")); }, true},
      {"integer 0", [&](core::Defaults& d) { d.setInteger(key, 0); }, true},
      {"true", [&](core::Defaults& d) { d.setBoolean(key, true); }, true},
      {"false", [&](core::Defaults& d) { d.setBoolean(key, false); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDefaults defaults;
    c.store(*defaults);
    EXPECT_EQ(DirectSites::on(*defaults), c.on);
  }
}

}  // namespace
}  // namespace shared
