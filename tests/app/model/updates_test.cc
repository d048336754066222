// The update state of an answer, version order and release-note lines.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include "app/harness/qt_printers.h"
#include "app/shared/stores.h"
#include "model/updates.h"

namespace model {
namespace {

using shared::testing::at;

constexpr qint64 kBuild = 42;
const QString kSystem = QStringLiteral("14.5.0");

core::AppUpdate answer(const char* status, std::optional<const char*> minOs,
                       std::optional<QDateTime> forceAt = std::nullopt, bool latest = true) {
  core::AppUpdate update;
  update.channel = QStringLiteral("macos-unsigned");
  update.build = kBuild;
  update.status = QString::fromUtf8(status);
  if (latest) {
    core::AppRelease release;
    release.version = QStringLiteral("2.0");
    release.build = kBuild + 1;
    if (minOs) release.minOs = QString::fromUtf8(*minOs);
    update.latest = release;
  }
  update.forceAt = std::move(forceAt);
  return update;
}

TEST(UpdatesTest, TheStateFollowsStatusDeadlineAndSystem) {
  const QDateTime now = at("2026-12-01T12:00:00Z");
  struct Case {
    const char* name;
    std::optional<core::AppUpdate> update;
    std::optional<QString> system = kSystem;
    UpdateState state;
  };
  core::AppUpdate otherBuild = answer("required", std::nullopt);
  otherBuild.build = kBuild + 1;
  const Case cases[] = {
      {"no answer", std::nullopt, kSystem, UpdateState::none},
      {"required, needs a newer system", answer("required", "99.0"), kSystem,
       UpdateState::osTooOld},
      {"required, this system exactly", answer("required", "14.5"), kSystem, UpdateState::required},
      {"required without a release", answer("required", "99.0", std::nullopt, false), kSystem,
       UpdateState::required},
      {"available", answer("available", "14.0"), kSystem, UpdateState::available},
      {"available, forced a second ago", answer("available", std::nullopt, now.addSecs(-1)),
       kSystem, UpdateState::required},
      {"available, forced in a second", answer("available", std::nullopt, now.addSecs(1)), kSystem,
       UpdateState::available},
      {"available, forced now", answer("available", std::nullopt, now), kSystem,
       UpdateState::required},
      {"available, needs a newer system", answer("available", "99.0"), kSystem, UpdateState::none},
      {"available, needs a newer system, forced", answer("available", "99.0", now.addSecs(-1)),
       kSystem, UpdateState::osTooOld},
      {"letter case differs", answer("Available", std::nullopt), kSystem, UpdateState::none},
      {"another status", answer("none", std::nullopt), kSystem, UpdateState::none},
      {"answer for another build", otherBuild, kSystem, UpdateState::none},
      // Without a system version nothing is too new: Debian's "12" must not block.
      {"required on a system without version", answer("required", "99.0"), std::nullopt,
       UpdateState::required},
      {"available on a system without version", answer("available", "99.0"), std::nullopt,
       UpdateState::available},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Updates::state(c.update, kBuild, now, c.system), c.state) << c.name;
  }
}

TEST(UpdatesTest, TheBlockingStatesComeBeforeNone) {
  EXPECT_LT(UpdateState::required, UpdateState::none);
  EXPECT_LT(UpdateState::osTooOld, UpdateState::none);
  EXPECT_GT(UpdateState::available, UpdateState::none);
}

TEST(UpdatesTest, VersionsCompareNumberByNumber) {
  struct Case {
    const char* first;
    const char* second;
    bool older;
  };
  const Case cases[] = {
      {"14.5", "14.5.0", false}, {"14.5.0", "14.5", false},
      {"14.9", "14.10", true},   {"14.10", "14.9", false},
      {"15", "14.9.9", false},   {"14.x", "14.1", true},  // not a number: 0
      {"14..5", "14.6", true},                            // an empty piece adds nothing
      {"14.+5", "14.5", false},  {"14.-1", "14", true},
      {"14.5a", "14.1", true},   {"14.99999999999999999999", "14.1", true},  // beyond 64 bits: 0
      {"", "0.0", false},        {"", "0.1", true},
      {"13.7", "14", true},      {"14.5.1", "14.5", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Updates::older(QString::fromUtf8(c.first), QString::fromUtf8(c.second)), c.older)
        << c.first << " than " << c.second;
  }
}

TEST(UpdatesTest, NoteLinesLoseBulletsBlanksAndEmptyLines) {
  EXPECT_TRUE(Updates::noteLines(std::nullopt).isEmpty());
  EXPECT_TRUE(Updates::noteLines(QString()).isEmpty());
  const QString text = QStringLiteral("- Faster\n\n• Fixes\n-5% size\n—\n  plain  ");
  EXPECT_EQ(Updates::noteLines(text),
            (QStringList{u"Faster"_qs, u"Fixes"_qs, u"-5% size"_qs, u"plain"_qs}));
  // Every bullet, with a tab after it and blanks around; only one bullet goes.
  EXPECT_EQ(Updates::noteLines(QStringLiteral("\t*\tOne\n● Two \n· Three\n– Four\n- - Five")),
            (QStringList{u"One"_qs, u"Two"_qs, u"Three"_qs, u"Four"_qs, u"- Five"_qs}));
  // A bullet in the middle of a line stays.
  EXPECT_EQ(Updates::noteLines(QStringLiteral("a - b")), QStringList{u"a - b"_qs});
}

TEST(UpdatesTest, OnlyAPlainImageUnderTheDownloadFolderIsFetched) {
  const QString digest(64, u'a');
  struct Case {
    const char* name;
    QString path;
    QString sha256;
    qint64 size;
    bool valid;
  };
  const Case cases[] = {
      {"good", u"/dl/TolvoVPN-2.0_1.dmg"_qs, digest, 1000, true},
      {"name of one character", u"/dl/a"_qs, digest, 1, true},
      {"name of 128 characters", u"/dl/"_qs + QString(128, u'a'), digest, 1, true},
      {"name of 129 characters", u"/dl/"_qs + QString(129, u'a'), digest, 1, false},
      {"no name", u"/dl/"_qs, digest, 1, false},
      {"subfolder", u"/dl/x/a.dmg"_qs, digest, 1, false},
      {"leading dot", u"/dl/.a.dmg"_qs, digest, 1, false},
      {"going up", u"/dl/../a"_qs, digest, 1, false},
      {"other folder", u"/x/a.dmg"_qs, digest, 1, false},
      {"line feed after the name", u"/dl/a.dmg\n"_qs, digest, 1, false},
      {"query", u"/dl/a.dmg?x=1"_qs, digest, 1, false},
      {"capital digest", u"/dl/a.dmg"_qs, QString(64, u'A'), 1, false},
      {"short digest", u"/dl/a.dmg"_qs, QString(63, u'a'), 1, false},
      {"digest with a line feed", u"/dl/a.dmg"_qs, digest + u"\n"_qs, 1, false},
      {"empty", u"/dl/a.dmg"_qs, digest, 0, false},
      {"300 MiB", u"/dl/a.dmg"_qs, digest, 314'572'800, true},
      {"a byte more", u"/dl/a.dmg"_qs, digest, 314'572'801, false},
      {"negative", u"/dl/a.dmg"_qs, digest, -1, false},
  };
  for (const Case& c : cases) {
    core::AppUpdateFile file;
    file.arch = u"universal"_qs;
    file.path = c.path;
    file.sha256 = c.sha256;
    file.size = c.size;
    EXPECT_EQ(Updates::valid(file), c.valid) << c.name;
  }
}

TEST(UpdatesTest, TheDigestIsReadAChunkAtATime) {
  QTemporaryDir folder;
  const auto write = [&](const char* name, const QByteArray& bytes) {
    QFile file(folder.filePath(QString::fromUtf8(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  };
  EXPECT_EQ(Updates::sha256(write("abc", "abc")),
            u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_qs);
  EXPECT_EQ(Updates::sha256(write("empty", {})),
            u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_qs);

  QByteArray big(1'048'577, '\0');
  for (qsizetype i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  std::vector<qint64> chunks;
  const auto digest =
      Updates::sha256(write("big", big), [&](qint64 length) { chunks.push_back(length); });
  EXPECT_EQ(chunks, (std::vector<qint64>{1'048'576, 1}));
  EXPECT_EQ(digest,
            QString::fromLatin1(QCryptographicHash::hash(big, QCryptographicHash::Sha256).toHex()));

  EXPECT_FALSE(Updates::sha256(folder.filePath(u"missing"_qs)));
}

TEST(UpdatesTest, ThisDesktopHasNoSystemVersionToBeTooOld) {
  EXPECT_EQ(Updates::osVersion(), std::nullopt);
}

}  // namespace
}  // namespace model
