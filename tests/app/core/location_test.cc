// Location records: the service texts and their language fallback, the location
// catalogue with its country codes, row keys, equality and hashing.
#include "core/location.h"

#include <QHash>
#include <QMap>

#include <gtest/gtest.h>

#include "app/core/record_checks.h"
#include "core/localized_text.h"

namespace core {
namespace {

using namespace Qt::StringLiterals;
using records::Json;

// Reads and parses the fixture anew on each call and returns it by value, so a test may change its
// copy without touching what another test sees.
Json catalogue() { return records::fixture("app/records/locations.json"); }

// The fixture's first city as a location of its own.
Json amsterdam() { return catalogue()["countries"][0]["cities"][0]; }

TEST(LocationList, MembersOfTheCatalogue) {
  // The first city of the first country stands for its siblings: checkMembers compares members
  // with list indices turned into "*", so naming them once covers the whole list. Swedish is named
  // through country 2 because its pointer must lead to a member that is there.
  const std::string city = "/countries/0/cities/0";
  // A probe may be absent, yet once it is there both host and port are needed, hence an optional
  // parent with required children. The country code fits neither group: when it is missing a value
  // is derived from the id and written back, so it goes under custom and has a test of its own
  // below.
  records::checkMembers<LocationList>(
      catalogue(),
      {.required = {"/countries", "/countries/0/countryCode", "/countries/0/cities", city + "/id",
                    city + "/kind", city + "/city", city + "/load", city + "/protocols",
                    city + "/available", city + "/recommended", city + "/locked", city + "/p2p",
                    city + "/probe/host", city + "/probe/port"},
       .optional = {"/updatedAt", city + "/probe", city + "/city/en", city + "/city/fa",
                    "/countries/2/cities/0/city/sv"},
       .ignored = {city + "/tier"},
       .custom = {city + "/countryCode"}});
  // The date may be left out, but a malformed one still fails the whole catalogue instead of
  // reading as nothing.
  records::checkDates<LocationList>(catalogue(), {"/updatedAt"});
}

TEST(LocationList, DecodesTheCatalogueInTheServiceOrder) {
  const auto list = records::decode<LocationList>(catalogue());
  ASSERT_TRUE(list) << list.error().text().toStdString();
  EXPECT_EQ(list->updatedAt, QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30), Qt::UTC));
  // Asserted rather than expected, because the lines below index into the countries and must not
  // run on a shorter list.
  ASSERT_EQ(list->countries.size(), 3);
  const Location& first = list->countries[0].cities[0];
  // A row's key is the location id together with the kind.
  EXPECT_EQ(first.id(), (RowKey{QStringLiteral("nl-ams"), QStringLiteral("normal")}));
  EXPECT_EQ(first.city, (LocalizedText{{QStringLiteral("en"), QStringLiteral("Amsterdam")},
                                       {QStringLiteral("fa"), QStringLiteral("آمستردام")}}));
  // Exact comparison works here because 0.25 has an exact binary form.
  EXPECT_EQ(first.load, 0.25);
  EXPECT_EQ(first.protocols,
            (QStringList{QStringLiteral("wireguard"), QStringLiteral("vless-reality")}));
  EXPECT_TRUE(first.available);
  EXPECT_TRUE(first.recommended);
  EXPECT_FALSE(first.locked);
  EXPECT_TRUE(first.p2p);
  EXPECT_EQ(first.probe, (Location::Probe{QStringLiteral("nl-ams.probe.example.net"), 443}));
  // The second city has the same location id as the first and differs in kind, so the id alone
  // could not tell the two rows apart.
  const Location& second = list->countries[0].cities[1];
  EXPECT_EQ(second.id(), (RowKey{QStringLiteral("nl-ams"), QStringLiteral("stealth")}));
  EXPECT_EQ(second.probe, std::nullopt);
  EXPECT_TRUE(second.locked);
  // A country with no cities is kept in the list with an empty city list; it is not dropped while
  // decoding.
  EXPECT_TRUE(list->countries[1].cities.isEmpty());
}

// The C++ field is called locationId, but the JSON member is "id". Renaming it in one city of the
// third country must fail the whole catalogue, and the error must lead to that exact city.
TEST(LocationList, AnIdSentAsLocationIdFailsTheCatalogue) {
  Json doc = catalogue();
  Json& city = doc["countries"][2]["cities"][0];
  city["locationId"] = city["id"];
  city.erase("id");
  const auto list = records::decode<LocationList>(doc);
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().text(), u"countries[2].cities[0].id: missing");
}

TEST(Location, CountryCodeAsSentOrFromTheId) {
  // Without a code, or with a null one, the code comes from the start of the id in upper case:
  // "nl-ams-2" gives "NL", the one-letter "x" gives "X" and an empty id gives an empty code. For
  // "e" with a combining accent followed by "s", the result spans three code points, so counting
  // code points up to two would lose the "S".
  struct Case {
    const char* id;
    const char* countryCode;  // JSON text; nullptr leaves the member out
    QString expected;
  } cases[] = {
      {"nl-ams-2", nullptr, QStringLiteral("NL")},
      {"nl-ams-2", "null", QStringLiteral("NL")},
      {"x", nullptr, QStringLiteral("X")},
      {"", nullptr, QString()},
      {"de", nullptr, QStringLiteral("DE")},
      // A sent code is kept exactly, even when it disagrees with the id.
      {"nl-ams", "\"se\"", QStringLiteral("se")},
      {"nl-ams", "\"\"", QString()},
      // Characters as the user sees them: a letter with a combining accent is one.
      {"e\xcc\x81s-mad", nullptr, QStringLiteral("E\u0301S")},
      {"\xc3\xa5l-x", nullptr, QStringLiteral("ÅL")},
  };
  for (const auto& c : cases) {
    Json doc = amsterdam();
    // Removed first so that the nullptr cases really lack the member, whatever the fixture holds.
    doc.erase("countryCode");
    doc["id"] = c.id;
    // Parsing the case's text keeps three inputs apart: a JSON null, an empty text and a real
    // code. The null leads to derivation, while the empty text counts as sent and stays empty.
    if (c.countryCode != nullptr) doc["countryCode"] = Json::parse(c.countryCode);
    const auto location = records::decode<Location>(doc);
    ASSERT_TRUE(location) << c.id << ": " << location.error().text().toStdString();
    EXPECT_EQ(location->countryCode, c.expected) << c.id;
    // The code is written back whether it was sent or derived, and reads back the same.
    const Json encoded = records::encode(*location);
    // An empty code is written as an empty text, not left out. Otherwise the "nl-ams" case with an
    // empty code would come back as "NL" and break the round trip below.
    EXPECT_EQ(encoded["countryCode"], c.expected.toStdString());
    EXPECT_EQ(records::decode<Location>(encoded), *location) << c.id;
  }

  // Only a missing or null code falls back to the id; a value of another type is an error.
  Json doc = amsterdam();
  doc["countryCode"] = 31;
  EXPECT_EQ(records::decode<Location>(doc).error().text(),
            u"countryCode: want a text, found a number");
}

TEST(LocationList, AllListsEveryCityWithItsCountrysCode) {
  // Starts from a complete fixture city, so that decoding succeeds and only the id and the code
  // vary between the cases.
  const auto city = [](const char* id, const char* countryCode) {
    Json doc = amsterdam();
    doc["id"] = id;
    doc["countryCode"] = countryCode;
    return doc;
  };
  struct Case {
    const char* name;
    // The JSON library reads a brace list as an object only when each element is a pair starting
    // with a text. That is why a country's two members become an object, while its list of cities,
    // being objects themselves, becomes an array.
    Json countries;
    std::vector<std::pair<QString, QString>> expected;  // id, country code
  } cases[] = {
      {"empty", Json::array(), {}},
      {"a country without cities adds nothing",
       Json::array({{{"countryCode", "NL"}, {"cities", {city("a", "NL"), city("b", "NL")}}},
                    {{"countryCode", "DE"}, {"cities", Json::array()}}}),
       {{QStringLiteral("a"), QStringLiteral("NL")}, {QStringLiteral("b"), QStringLiteral("NL")}}},
      {"order is kept across countries",
       Json::array({{{"countryCode", "NL"}, {"cities", {city("a", "NL"), city("b", "NL")}}},
                    {{"countryCode", "DE"}, {"cities", Json::array()}},
                    {{"countryCode", "FR"}, {"cities", {city("c", "FR")}}}}),
       {{QStringLiteral("a"), QStringLiteral("NL")},
        {QStringLiteral("b"), QStringLiteral("NL")},
        {QStringLiteral("c"), QStringLiteral("FR")}}},
      {"the country's code wins over the city's",
       Json::array({{{"countryCode", "NO"}, {"cities", {city("se-sto", "SE")}}}}),
       {{QStringLiteral("se-sto"), QStringLiteral("NO")}}},
      {"duplicates stay",
       Json::array({{{"countryCode", "NL"}, {"cities", {city("a", "NL")}}},
                    {{"countryCode", "NL"}, {"cities", {city("a", "NL")}}}}),
       {{QStringLiteral("a"), QStringLiteral("NL")}, {QStringLiteral("a"), QStringLiteral("NL")}}},
  };
  for (const auto& c : cases) {
    // The update date is optional, so a document holding nothing but countries is a valid
    // catalogue.
    const auto list = records::decode<LocationList>(Json{{"countries", c.countries}});
    ASSERT_TRUE(list) << c.name << ": " << list.error().text().toStdString();
    std::vector<std::pair<QString, QString>> got;
    // Collected in the order all() gives, since the comparison is on order as well as content. For
    // "se-sto", sent with "SE" inside the country "NO", the pair must read "NO": the flat list
    // takes the code from the enclosing country. Equal rows are not merged.
    for (const Location& l : list->all()) got.emplace_back(l.locationId, l.countryCode);
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(Location, WithoutAProbeNothingIsWrittenAndTheRoundTripIsExact) {
  for (const char* probe : {"absent", "null"}) {
    Json doc = amsterdam();
    // Compared as a string_view because comparing two char pointers would compare addresses, not
    // characters.
    if (std::string_view(probe) == "absent") {
      doc.erase("probe");
    } else {
      doc["probe"] = nullptr;
    }
    const auto location = records::decode<Location>(doc);
    ASSERT_TRUE(location) << probe;
    EXPECT_EQ(location->probe, std::nullopt);
    const Json encoded = records::encode(*location);
    // Both spellings of "no probe" end up the same in memory, and encoding drops the member
    // instead of writing null.
    EXPECT_FALSE(encoded.contains("probe")) << probe;
    EXPECT_EQ(records::decode<Location>(encoded), *location);
  }
  // A probe without its port is not treated as no probe: the missing port fails the whole
  // catalogue with the path down to it.
  Json doc = catalogue();
  doc["countries"][0]["cities"][0]["probe"].erase("port");
  EXPECT_EQ(records::decode<LocationList>(doc).error().text(),
            u"countries[0].cities[0].probe.port: missing");
}

TEST(Location, EqualityCoversEveryFieldAndHashingAgrees) {
  const auto base = records::decode<Location>(amsterdam());
  ASSERT_TRUE(base);
  // Each entry changes one thing to a value the fixture does not have, such as a load of 0.26
  // against 0.25 or a port of 444 against 443; a change that left the value as it was would fail
  // the check below. The lambdas capture nothing, which lets them convert to plain function
  // pointers.
  const std::vector<std::pair<const char*, void (*)(Location&)>> changes = {
      {"locationId", [](Location& l) { l.locationId = QStringLiteral("nl-rtm"); }},
      {"kind", [](Location& l) { l.kind = QStringLiteral("stealth"); }},
      {"city", [](Location& l) { l.city.texts.remove(QStringLiteral("fa")); }},
      {"load", [](Location& l) { l.load = 0.26; }},
      {"protocols order", [](Location& l) { std::swap(l.protocols[0], l.protocols[1]); }},
      {"available", [](Location& l) { l.available = false; }},
      {"recommended", [](Location& l) { l.recommended = false; }},
      {"locked", [](Location& l) { l.locked = true; }},
      {"p2p", [](Location& l) { l.p2p = false; }},
      {"probe port", [](Location& l) { l.probe->port = 444; }},
      {"no probe", [](Location& l) { l.probe.reset(); }},
      {"countryCode", [](Location& l) { l.countryCode = QStringLiteral("BE"); }},
  };
  for (const auto& [field, change] : changes) {
    // A fresh copy for each change keeps the differences from adding up, so a failure points at
    // the one field named in the message.
    Location other = *base;
    change(other);
    EXPECT_NE(other, *base) << field;
    // The differing location stands last in the list, so list equality has to look past the equal
    // first element.
    EXPECT_NE(QList<Location>({*base, *base}), QList<Location>({*base, other})) << field;
  }
  Location copy = *base;
  EXPECT_EQ(copy, *base);
  // Equal values must hash alike under the same seed. Different values are not checked for
  // different hashes, because collisions are allowed.
  EXPECT_EQ(qHash(copy, 7), qHash(*base, 7));
  EXPECT_NE(QList<Location>({*base}), QList<Location>({*base, *base}));
}

TEST(RowKey, DecodesEncodesAndKeysMaps) {
  // Here the key is the whole document, so its members sit directly under the root.
  records::checkMembers<RowKey>(Json{{"id", "nl-ams"}, {"kind", "stealth"}},
                                {.required = {"/id", "/kind"}});

  const RowKey normal{QStringLiteral("nl-ams"), QStringLiteral("normal")};
  const RowKey stealth{QStringLiteral("nl-ams"), QStringLiteral("stealth")};
  // Used as a QHash key, RowKey needs equality and a hash. The lookup builds a new key from the
  // same texts, which shows that keys match by value.
  QHash<RowKey, int> latency{{normal, 40}, {stealth, 90}};
  EXPECT_EQ(latency.value(RowKey{QStringLiteral("nl-ams"), QStringLiteral("stealth")}), 90);
  // Used as a QMap key, it needs an ordering. The ids are equal, so the kind decides and "normal"
  // comes before "stealth" although it was inserted second.
  QMap<RowKey, int> sorted{{stealth, 2}, {normal, 1}};
  EXPECT_EQ(sorted.firstKey(), normal);
  // The id is compared before the kind: "a" with "z" sorts before "b" with "a".
  EXPECT_TRUE(RowKey({QStringLiteral("a"), QStringLiteral("z")}) <
              RowKey({QStringLiteral("b"), QStringLiteral("a")}));
}

TEST(LocalizedText, DecodingKeepsTextsDropsNullsAndRefusesOtherValues) {
  struct Case {
    const char* json;
    // No value means that decoding must fail, while an empty map is a success with no texts. A
    // null member is left out of the map, but an empty text stays in it.
    std::optional<QMap<QString, QString>> expected;  // none: fails
  } cases[] = {
      {R"({"en": "Amsterdam", "fa": null})", QMap<QString, QString>{{u"en"_s, u"Amsterdam"_s}}},
      {R"({"en": "", "de": "Berlin"})",
       QMap<QString, QString>{{u"en"_s, QString()}, {u"de"_s, u"Berlin"_s}}},
      {R"({})", QMap<QString, QString>{}},
      {R"({"en": "A", "fa": 5})", std::nullopt},
      {R"({"en": ["A"]})", std::nullopt},
      {R"({"en": {"text": "A"}})", std::nullopt},
      {R"(["A"])", std::nullopt},
      {R"("A")", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto text = JSONDecoder::api().decode<LocalizedText>(QByteArray(c.json));
    if (c.expected) {
      ASSERT_TRUE(text) << c.json << ": " << text.error().text().toStdString();
      EXPECT_EQ(text->texts, *c.expected) << c.json;
      // What was decoded must survive encoding and decoding, including the entry whose text is
      // empty.
      EXPECT_EQ(JSONDecoder::api().decode<LocalizedText>(*JSONEncoder::api().encode(*text)), *text);
    } else {
      EXPECT_FALSE(text) << c.json;
    }
  }
  // The language code serves as the error path, and with the texts at the root nothing stands
  // before it.
  const auto bad = JSONDecoder::api().decode<LocalizedText>(QByteArray(R"({"en": "A", "fa": 5})"));
  EXPECT_EQ(bad.error().text(), u"fa: want a text, found a number");
}

TEST(LocalizedText, ResolvedFallsBackToEnglishThenToNothing) {
  const QString en = QStringLiteral("en"), de = QStringLiteral("de"), fa = QStringLiteral("fa");
  // Two steps at most: the asked language, then English. A text in a third language is not used,
  // so French alone gives nothing under German. Codes are matched with their case, so "DE" misses
  // "de" and gets the English "Munich".
  struct Case {
    const char* name;
    LocalizedText text;
    QString language;
    QString expected;
  } cases[] = {
      {"own language", {{en, u"Munich"_s}, {de, u"München"_s}}, de, u"München"_s},
      {"empty own text falls back", {{en, u"Munich"_s}, {de, QString()}}, de, u"Munich"_s},
      {"missing own text falls back", {{en, u"Munich"_s}}, fa, u"Munich"_s},
      {"English itself", {{en, u"Munich"_s}, {de, u"München"_s}}, en, u"Munich"_s},
      {"no English: empty", {{u"fr"_s, u"Munich"_s}}, de, QString()},
      {"no English, asked in English", {{u"fr"_s, u"Munich"_s}}, en, QString()},
      {"empty English", {{en, QString()}, {u"fr"_s, u"Munich"_s}}, de, QString()},
      {"empty map", {}, en, QString()},
      {"codes are exact", {{en, u"Munich"_s}, {de, u"München"_s}}, u"DE"_s, u"Munich"_s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text.resolved(c.language), c.expected) << c.name;
  }
}

// The subscript treats an empty text like a missing one, although decoding keeps the empty entry.
TEST(LocalizedText, LookupGivesNothingForMissingOrEmptyTexts) {
  const LocalizedText text{{u"en"_s, u"Oslo"_s}, {u"fa"_s, QString()}};
  EXPECT_EQ(text[u"en"_s], u"Oslo"_s);
  EXPECT_EQ(text[u"fa"_s], std::nullopt);
  EXPECT_EQ(text[u"de"_s], std::nullopt);
  EXPECT_EQ(LocalizedText{}[u"en"_s], std::nullopt);
}

TEST(LocalizedText, LaterLiteralWinsAndMemberOrderDoesNotMatter) {
  // The same code twice in a literal is allowed, and the later entry replaces the earlier one.
  const LocalizedText twice{{u"en"_s, u"Old"_s}, {u"en"_s, u"New"_s}};
  EXPECT_EQ(twice.resolved(u"en"_s), u"New"_s);

  const auto a = JSONDecoder::api().decode<LocalizedText>(R"({"en": "A", "fa": "B"})");
  const auto b = JSONDecoder::api().decode<LocalizedText>(R"({"fa": "B", "en": "A"})");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(qHash(*a, 3), qHash(*b, 3));
  // Equality looks at all the texts: sharing the English one is not enough when Persian is missing
  // on one side.
  EXPECT_NE(*a, (LocalizedText{{u"en"_s, u"A"_s}}));
}

}  // namespace
}  // namespace core
