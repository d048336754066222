// Location-id and row checks, and the mirror that writes only what changed.
#include "tunnelstate/tunnel_state.h"

#include <functional>

#include "app/shared/stores.h"

namespace tunnelstate {
namespace {

using shared::testing::TempDefaults;

// Runs tables of accepted and refused strings through the location-id and row checks, then mirrors
// values into a Defaults store that is new for each case. A mirror case carries three functions:
// one prepares the store, one mirrors a value, one inspects the result. The changed signal is
// connected between the first and the second, so the count covers the mirror's writes alone. A
// second Defaults on the same folder then shows whether the file agrees.
TEST(TunnelState, LocationIDIsOneTo64AsciiLettersDigitsUnderscoresOrHyphens) {
  struct Case {
    QString text;
    bool valid;
  };
  // Lengths 64 and 65 lie on either side of the limit. The umlaut and the full-width letters are
  // letters by Unicode class, so a check with QChar::isLetter would let them in. The final newline
  // matters because `$` in a regular expression also matches just before one.
  const Case cases[] = {
      {QStringLiteral("a"), true},
      {QStringLiteral("de-fra_01-Z9"), true},
      {QString(64, u'x'), true},
      {QStringLiteral("-_"), true},
      {QString(), false},
      {QString(65, u'x'), false},
      {QStringLiteral("de fra"), false},
      {QStringLiteral("de.fra"), false},
      {QStringLiteral("de|fra"), false},
      {QStringLiteral("de/fra"), false},
      {QStringLiteral("zürich"), false},
      {QStringLiteral("ｄｅ"), false},  // full-width letters are no ASCII letters
      {QStringLiteral("de\n"), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TunnelState::locationID(c.text), c.valid) << c.text.toStdString();
}

TEST(TunnelState, RowIsTheInputItselfOnlyForAnIdABarAndAKnownKind) {
  struct Case {
    QString text;
    bool valid;
  };
  // A second bar refuses the row wherever it stands, and the kind is compared with its case. The
  // part before the bar keeps to the id rule: 64 characters pass and 65 fail.
  const Case cases[] = {
      {QStringLiteral("de-fra|stealth"), true},
      {QStringLiteral("x|normal"), true},
      {QString(64, u'a') + QStringLiteral("|normal"), true},
      {QStringLiteral("de-fra|stealth|"), false},
      {QStringLiteral("de-fra||stealth"), false},
      {QStringLiteral("|normal"), false},
      {QStringLiteral("de-fra|"), false},
      {QStringLiteral("de-fra|Normal"), false},
      {QStringLiteral("de-fra|auto"), false},
      {QStringLiteral("de-fra"), false},
      {QStringLiteral("de fra|normal"), false},
      {QString(65, u'a') + QStringLiteral("|normal"), false},
      {QString(), false},
  };
  for (const auto& c : cases) {
    const auto row = TunnelState::row(c.text);
    EXPECT_EQ(row.has_value(), c.valid) << c.text.toStdString();
    // The check above does not stop the test when it fails, so the optional is tested again before
    // it is dereferenced.
    if (row) {
      EXPECT_EQ(*row, c.text);
    }
  }
}

// Each case starts from what `before` stores, mirrors once, and counts the changes.
TEST(TunnelState, MirrorWritesOnlyAChangedValue) {
  // The case functions capture `key` and `date` by reference, so both have to live as long as the
  // table.
  const QString key = QStringLiteral("tunnel.protocol");
  const auto date = shared::testing::at("2026-03-01T10:00:00Z");
  struct Case {
    const char* name;
    std::function<void(core::Defaults&)> before;
    std::function<void(core::Defaults&)> mirror;
    // How many changed signals the mirror may cause, 0 or 1.
    int writes;
    std::function<void(const core::Defaults&)> after;
  };
  // std::nullopt means that the key has to go: one signal if it was stored, none if it was absent.
  // The type is spelled out as mirror<qint64> in those cases because neither `{key}` nor
  // std::nullopt lets the compiler deduce it.
  const Case cases[] = {
      {"no value on an absent key", [](core::Defaults&) {},
       [&](core::Defaults& d) { TunnelState::mirror<qint64>({key}, std::nullopt, d); }, 0,
       [&](const core::Defaults& d) { EXPECT_FALSE(d.contains(key)); }},
      {"no value on a stored key", [&](core::Defaults& d) { d.setInteger(key, 7); },
       [&](core::Defaults& d) { TunnelState::mirror<qint64>({key}, std::nullopt, d); }, 1,
       [&](const core::Defaults& d) { EXPECT_FALSE(d.contains(key)); }},
      {"the number already stored", [&](core::Defaults& d) { d.setInteger(key, 7); },
       [&](core::Defaults& d) {
         // An equal value causes no signal, so listeners are not woken for nothing.
         TunnelState::mirror(core::Key<qint64>{key}, std::optional<qint64>(7), d);
       },
       0, [&](const core::Defaults& d) { EXPECT_EQ(d.integer(key), 7); }},
      {"a different number", [&](core::Defaults& d) { d.setInteger(key, 7); },
       [&](core::Defaults& d) {
         TunnelState::mirror(core::Key<qint64>{key}, std::optional<qint64>(8), d);
       },
       1, [&](const core::Defaults& d) { EXPECT_EQ(d.integer(key), 8); }},
      {"the same text", [&](core::Defaults& d) { d.setText(key, QStringLiteral("wireguard")); },
       [&](core::Defaults& d) {
         // Texts are compared by content; this QString is another object than the stored one.
         TunnelState::mirror(core::Key<QString>{key}, std::optional(QStringLiteral("wireguard")),
                             d);
       },
       0, [&](const core::Defaults& d) { EXPECT_EQ(d.text(key), QStringLiteral("wireguard")); }},
      {"a text where a number was", [&](core::Defaults& d) { d.setInteger(key, 1); },
       [&](core::Defaults& d) {
         // The stored number 1 and the text "1" have to count as different. A comparison that
         // converts between types would find them equal and leave the number in place.
         TunnelState::mirror(core::Key<QString>{key}, std::optional(QStringLiteral("1")), d);
       },
       1, [&](const core::Defaults& d) { EXPECT_EQ(d.text(key), QStringLiteral("1")); }},
      {"the same date", [&](core::Defaults& d) { d.setDate(key, date); },
       [&](core::Defaults& d) {
         // The stored date has to read back equal to the one put in, or each mirroring would write
         // it again.
         TunnelState::mirror(core::Key<QDateTime>{key}, std::optional(date), d);
       },
       0, [&](const core::Defaults& d) { EXPECT_EQ(d.date(key), date); }},
      {"a new Boolean", [](core::Defaults&) {},
       [&](core::Defaults& d) {
         // An absent key counts as a change, even though there is no old value to differ from.
         TunnelState::mirror(core::Key<bool>{key}, std::optional(true), d);
       },
       1, [&](const core::Defaults& d) { EXPECT_EQ(d.boolean(key), true); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDefaults defaults;
    // Runs before the signal is connected, so that the preparing writes are not counted.
    c.before(*defaults);
    int writes = 0;
    QObject::connect(defaults.store.get(), &core::Defaults::changed, [&](const QString& changed) {
      // A signal for another key fails the case even when the number of signals is right.
      EXPECT_EQ(changed, key);
      ++writes;
    });
    c.mirror(*defaults);
    EXPECT_EQ(writes, c.writes);
    c.after(*defaults);
    // What was mirrored is what a later run reads from the file.
    core::Defaults reread(defaults->folder());
    // The first store is still alive here, so the file has to be up to date without help from its
    // destructor. Only the key's presence is compared, not its value.
    EXPECT_EQ(reread.contains(key), defaults->contains(key));
  }
}

}  // namespace
}  // namespace tunnelstate
