// Tunnel status values: the daemon's words, and which cases mean "down" and "up".
#include "core/tunnel.h"

#include <unordered_set>

#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"

namespace core {
namespace {

using enum TunnelStatus;

// Checks the conversion between the daemon's status words and TunnelStatus in both directions,
// then the predicates and the ordering that work on the result. Reading a word has no error case:
// a missing, empty or inexact word becomes disconnected, so " connected" with a leading space does
// not count as connected.
TEST(TunnelStatus, DaemonWordsMapToTheCaseOfTheSameNameAndAnythingElseToDisconnected) {
  struct Case {
    std::optional<QString> word;
    TunnelStatus status;
  };
  const Case cases[] = {
      {QStringLiteral("disconnected"), disconnected},
      {QStringLiteral("connecting"), connecting},
      {QStringLiteral("connected"), connected},
      {QStringLiteral("reasserting"), reasserting},
      {QStringLiteral("disconnecting"), disconnecting},
      // The daemon never reports a broken configuration: its back end is never invalid.
      {QStringLiteral("invalid"), disconnected},
      {QStringLiteral("Connected"), disconnected},
      {QStringLiteral(" connected"), disconnected},
      {QStringLiteral("up"), disconnected},
      {QString(), disconnected},
      {std::nullopt, disconnected},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tunnelStatusFromWord(c.word), c.status)
        << c.word.value_or(QStringLiteral("<none>")).toStdString();
  }
}

TEST(TunnelStatus, WordsRoundTripForEveryCaseTheDaemonReports) {
  // The invalid case is left out because it does not survive the trip: it is written as "invalid",
  // which reads back as disconnected.
  for (const auto status : {disconnected, connecting, connected, reasserting, disconnecting}) {
    EXPECT_EQ(tunnelStatusFromWord(tunnelStatusWord(status)), status)
        << tunnelStatusWord(status).toStdString();
  }
  EXPECT_EQ(tunnelStatusWord(invalid), QStringLiteral("invalid"));
}

// The two predicates are not opposites. Connecting, reasserting and disconnecting are neither down
// nor up, so code that needs a working tunnel must ask tunnelUp and not negate tunnelDown.
TEST(TunnelStatus, OnlyDisconnectedAndInvalidAreDownAndOnlyConnectedIsUp) {
  struct Case {
    TunnelStatus status;
    bool down;
    bool up;
  };
  const Case cases[] = {
      {disconnected, true, false}, {connecting, false, false},    {connected, false, true},
      {reasserting, false, false}, {disconnecting, false, false}, {invalid, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tunnelDown(c.status), c.down) << tunnelStatusWord(c.status).toStdString();
    EXPECT_EQ(tunnelUp(c.status), c.up) << tunnelStatusWord(c.status).toStdString();
  }
}

TEST(TunnelStatus, CasesAreDistinctHashableValuesInDeclaredOrder) {
  const std::unordered_set<TunnelStatus> all = {disconnected, connecting,    connected,
                                                reasserting,  disconnecting, invalid};
  // A set keeps one of equal values, so six entries mean six distinct cases.
  EXPECT_EQ(all.size(), 6U);
  // These comparisons depend on the order of the enumerators; moving disconnected behind
  // connecting, or invalid before disconnecting, fails here.
  EXPECT_LT(disconnected, connecting);
  EXPECT_LT(disconnecting, invalid);
}

}  // namespace
}  // namespace core
