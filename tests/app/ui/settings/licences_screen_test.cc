// The licences page without a window: how "licenses.txt" splits into sections, what makes
// it unreadable, the bundled texts, components and revision, which sections are open, and
// the separators between rows.
#include "ui/settings/licences_screen.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/harness/qt_printers.h"
#include "core/compat.h"
#include "core/l10n.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;

using Sections = QList<LicenceSection>;

// Keeps each address in the order it arrives and opens nothing, so a test can compare the whole
// list: a refused link shows up as a missing entry, a doubled one as an extra entry.
class RecordingOpener : public core::URLOpener {
 public:
  void openURL(const QUrl& url) override { opened.push_back(url); }
  QList<QUrl> opened;
};

// A header is a whole line that begins with "==== " and ends with " ====", and the name is what
// lies between. The two markers may share one space: "==== ====" has nine characters and gives an
// empty name, while "==== ===" has eight and is ordinary text. Anything after the closing marker,
// even a space or a carriage return, also makes the line ordinary text.
TEST(LicenceSections, SplitAtHeaderLines) {
  const struct {
    const char* what;
    QString text;
    Sections sections;
  } cases[] = {
      {"a header names its section",
       u"==== MIT ====\nPermission is granted.\n"_s,
       {{u"MIT"_s, u"Permission is granted."_s}}},
      {"the name is not trimmed", u"====  MIT ====\nx"_s, {{u" MIT"_s, u"x"_s}}},
      {"markers sharing their space give an empty name", u"==== ====\nx"_s, {{QString(), u"x"_s}}},
      {"a space after the closing marker is no header", u"==== MIT ==== \nx"_s, {}},
      {"three equals signs are no header", u"=== MIT ====\nx"_s, {}},
      {"a header alone on a short line", u"====\n==== ===\nx"_s, {}},
      {"a non-header line joins the current section",
       u"==== A ====\none\n==== B ==== \ntwo"_s,
       {{u"A"_s, u"one\n==== B ==== \ntwo"_s}}},
      {"lines before the first header are dropped",
       u"preamble\n\n==== A ====\nx"_s,
       {{u"A"_s, u"x"_s}}},
      {"inner blank lines stay, outer ones go",
       u"==== A ====\n\n\n  x\n\n\ny  \n\n"_s,
       {{u"A"_s, u"x\n\n\ny"_s}}},
      {"unicode white space is trimmed too",
       u"==== A ====\n\u00a0\u2003x\u3000\n"_s,
       {{u"A"_s, u"x"_s}}},
      {"a header right after a header has empty text",
       u"==== A ====\n==== B ====\nb"_s,
       {{u"A"_s, QString()}, {u"B"_s, u"b"_s}}},
      {"equal names stay separate",
       u"==== A ====\n1\n==== A ====\n2"_s,
       {{u"A"_s, u"1"_s}, {u"A"_s, u"2"_s}}},
      {"only the line feed ends a line", u"==== A ====\r\nx\r\n==== B ====\r\ny\r\n"_s, {}},
      {"no header at all", u"just a licence\n"_s, {}},
      {"nothing", QString(), {}},
  };
  for (const auto& c : cases) {
    // All cases share one expectation, so the trace is what tells which of them failed.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(licenceSections(c.text), c.sections);
  }
}

// Every failure here ends in the same empty list; the caller gets no reason with it.
TEST(LicenceSections, MissingUnreadableOrInvalidFilesGiveNoSections) {
  QTemporaryDir dir;
  // Returns the full path. The file closes when the lambda ends, so the bytes are on disk before
  // loadLicences opens it. The check is EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  const auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  };
  // The readable file comes first and holds letters outside ASCII. It shows that the empty lists
  // below come from the broken bytes and not from a loader that refuses everything beyond ASCII.
  const QString good = write(u"good.txt"_s, "==== A ====\n\xc3\xa9t\xc3\xa9\n");
  EXPECT_EQ(loadLicences(good), (Sections{{u"A"_s, u"été"_s}}));

  EXPECT_TRUE(loadLicences(dir.filePath(u"missing.txt"_s)).isEmpty());
  EXPECT_TRUE(loadLicences(dir.path()).isEmpty()) << "a folder reads as nothing";
  // A lone continuation byte and a truncated sequence; fromUtf8 would let both through.
  EXPECT_TRUE(loadLicences(write(u"bad1.txt"_s, "==== A ====\nx\x80y\n")).isEmpty());
  // 0xC3 announces a second byte and the file ends instead. No wrong byte appears, so the missing
  // one has to be noticed.
  EXPECT_TRUE(loadLicences(write(u"bad2.txt"_s, "==== A ====\nx\xc3")).isEmpty());
}

// The address and the revision are joined as plain text: the space before "abc123" and the line
// feed after it both survive. Only an entry with "revision" set to true gets it; false and a
// missing key leave the address alone.
TEST(LicenceComponents, TheRevisionIsAppendedExactlyAsGiven) {
  const QByteArray json = R"([
    {"name": "engine", "licence": "MPL-2.0", "url": "https://example.test/tree/", "revision": true},
    {"name": "font", "licence": "SIL OFL 1.1", "url": "https://example.test/font"},
    {"name": "other", "licence": "MIT", "url": "https://example.test/o", "revision": false}
  ])";
  const auto components = decodeComponents(json, u" abc123\n"_s);
  ASSERT_TRUE(components) << components.error().text().toStdString();
  EXPECT_EQ(*components, (QList<LicenceComponent>{
                             {u"engine"_s, u"MPL-2.0"_s, u"https://example.test/tree/ abc123\n"_s},
                             {u"font"_s, u"SIL OFL 1.1"_s, u"https://example.test/font"_s},
                             {u"other"_s, u"MIT"_s, u"https://example.test/o"_s}}));
  // One entry without its "url" fails the whole list; there is no partial result.
  EXPECT_FALSE(decodeComponents(R"([{"name": "x", "licence": "MIT"}])", {}));
  EXPECT_FALSE(decodeComponents("not json", {}));

  QTemporaryDir dir;
  EXPECT_EQ(readRevision(dir.filePath(u"none.txt"_s)), QString());
}

// What ships: these fail the build when a bundled file breaks the page.
TEST(BundledLicences, EveryFileReadsAndTheRevisionHasNoWhiteSpaceAtItsEnds) {
  QFile revision(core::bundleResources() + u"/engine-revision.txt"_s);
  ASSERT_TRUE(revision.open(QIODevice::ReadOnly)) << "the revision resource is missing";
  const QString raw = QString::fromUtf8(revision.readAll());
  // decodeComponents does not trim, so a line feed left at the end of this file would become part
  // of the link.
  EXPECT_EQ(raw, raw.trimmed()) << "it is used untrimmed in an address";
  EXPECT_EQ(LicencesScreen::engineRevision(), raw);

  QFile texts(core::bundleResources() + u"/licenses.txt"_s);
  ASSERT_TRUE(texts.open(QIODevice::ReadOnly));
  // The file is opened without the Text flag, so a carriage return would still be visible here.
  // With CRLF line ends no header would be recognised and the page would have no sections.
  EXPECT_FALSE(texts.readAll().contains('\r')) << "line ends must stay LF";
  const Sections sections = LicencesScreen::load();
  ASSERT_FALSE(sections.isEmpty());
  for (const LicenceSection& s : sections) {
    // A "==== ====" line would give an empty name, and two headers in a row an empty text.
    EXPECT_FALSE(s.name.isEmpty());
    EXPECT_FALSE(s.text.isEmpty()) << s.name.toStdString();
  }

  const QList<LicenceComponent>& components = LicencesScreen::components();
  ASSERT_FALSE(components.isEmpty()) << "the components' data file does not decode";
  for (const LicenceComponent& c : components) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_FALSE(c.licence.isEmpty());
    // StrictMode rejects a malformed address, where the default mode would try to repair it and
    // hide the mistake.
    const QUrl url(c.url, QUrl::StrictMode);
    EXPECT_TRUE(url.isValid() && url.scheme() == u"https"_s && !url.host().isEmpty());
  }
}

class LicencesScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    core::UIApplication::shared().install(opener);
  }
  // The application object is shared by the whole process and outlives the fixture, so the opener
  // is taken out again after each test.
  void TearDown() override { core::UIApplication::shared().install(nullptr); }

  // Turns the screen's variants into plain booleans, one for each section in order, so that they
  // compare with a written list.
  [[nodiscard]] QList<bool> opened() const {
    QList<bool> out;
    for (const QVariant& v : screen.opened()) out << v.toBool();
    return out;
  }

  // Shared with the application object, which uses it, while the tests read the recorded addresses
  // through this pointer.
  std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
  LicencesScreen screen;
};

TEST_F(LicencesScreenTest, EqualNamesOpenTogetherAndStayOpenAcrossAReload) {
  screen.setTexts({{u"MIT"_s, u"a"_s}, {u"OFL"_s, u"b"_s}, {u"MIT"_s, u"c"_s}});
  EXPECT_EQ(opened(), (QList<bool>{false, false, false}));
  // Open sections are remembered by name, not by position. Row 2 is "MIT", so row 0 opens with it
  // and "OFL" in row 1 stays closed.
  screen.toggle(2);
  EXPECT_EQ(opened(), (QList<bool>{true, false, true}));
  screen.toggle(1);
  screen.toggle(1);
  EXPECT_EQ(opened(), (QList<bool>{true, false, true})) << "twice leaves it closed";
  // An index past either end changes nothing.
  screen.toggle(7);
  screen.toggle(-1);
  EXPECT_EQ(opened(), (QList<bool>{true, false, true}));

  // A reload brings "MIT" back: it is still open.
  screen.setTexts({{u"OFL"_s, u"b"_s}, {u"MIT"_s, u"a2"_s}});
  EXPECT_EQ(opened(), (QList<bool>{false, true}));
  // Without sections there are no rows, yet the set of open names is kept, so "MIT" would be open
  // again if it came back.
  screen.setTexts({});
  EXPECT_TRUE(opened().isEmpty());
  EXPECT_EQ(screen.open(), QSet<QString>{u"MIT"_s});
}

TEST_F(LicencesScreenTest, SeparatorsStandBetweenRowsOnly) {
  // Reads only the "last" flag of each row, the one that marks where no separator follows.
  const auto lasts = [](const QVariantList& rows) {
    QList<bool> out;
    for (const QVariant& r : rows) out << r.toMap().value(u"last"_s).toBool();
    return out;
  };
  screen.setTexts({{u"MIT"_s, u"a"_s}});
  EXPECT_EQ(lasts(screen.sectionRows()), QList<bool>{true}) << "none for one section";
  screen.setTexts({{u"MIT"_s, u"a"_s}, {u"OFL"_s, u"b"_s}});
  EXPECT_EQ(lasts(screen.sectionRows()), (QList<bool>{false, true}));

  const QList<bool> components = lasts(LicencesScreen::componentRows());
  ASSERT_FALSE(components.isEmpty());
  EXPECT_TRUE(components.last());
  // Together with the check above, this proves that the final row is the only one marked.
  EXPECT_EQ(components.count(true), 1);
}

// U+2066 and U+2069 isolate the text between them as left to right, so names and addresses keep
// their order inside a right-to-left page.
TEST_F(LicencesScreenTest, RowsKeepNamesAndAddressesLeftToRight) {
  screen.setTexts({{u"MIT"_s, u"text"_s}});
  EXPECT_EQ(screen.sectionRows().first().toMap().value(u"name"_s), u"\u2066MIT\u2069"_s);
  const QVariantMap first = LicencesScreen::componentRows().first().toMap();
  const LicenceComponent& c = LicencesScreen::components().first();
  EXPECT_EQ(first.value(u"name"_s), u'\u2066' + c.name + u'\u2069');
  EXPECT_EQ(first.value(u"url"_s), u'\u2066' + c.url + u'\u2069');
  EXPECT_TRUE(first.value(u"licence"_s).toString().contains(u'\u2066' + c.licence + u'\u2069'));
}

TEST_F(LicencesScreenTest, AppearingReadsTheBundledTexts) {
  screen.appear();
  EXPECT_EQ(screen.texts(), LicencesScreen::load());
  EXPECT_FALSE(screen.texts().isEmpty());
}

TEST_F(LicencesScreenTest, SourceLinksGoToTheOpener) {
  EXPECT_TRUE(screen.openSource(0));
  EXPECT_FALSE(screen.openSource(-1));
  // The size is the first index past the end. The single recorded address below shows that neither
  // refused call reached the opener.
  EXPECT_FALSE(screen.openSource(int(LicencesScreen::components().size())));
  EXPECT_EQ(opener->opened, QList<QUrl>{QUrl(LicencesScreen::components().first().url)});
}

}  // namespace
}  // namespace ui
