// The session's states and notices: every value has its own wire text, and reads back.
#include "ipc/words.h"

#include <gtest/gtest.h>

namespace ipc {
namespace {

// Holds two enums to their wire texts in both directions: Text gives the listed spelling, and
// ParseStatus or ParseNotice must turn it back into the same value. The second test feeds the
// parsers near misses. The loops see only the rows written here, so a new enum value needs its own
// row.
TEST(Words, EachStatusAndNoticeHasItsExactText) {
  const std::pair<Status, const char*> statuses[] = {
      {Status::kDisconnected, "disconnected"},   {Status::kConnecting, "connecting"},
      {Status::kConnected, "connected"},         {Status::kReasserting, "reasserting"},
      {Status::kDisconnecting, "disconnecting"},
  };
  for (const auto& [status, text] : statuses) {
    EXPECT_EQ(Text(status), text);
    EXPECT_EQ(ParseStatus(text), status) << text;
  }
  const std::pair<Notice, const char*> notices[] = {
      {Notice::kTryWorked, "TRY_WORKED"},
      {Notice::kTryFailed, "TRY_FAILED"},
      {Notice::kTryVoid, "TRY_VOID"},
      {Notice::kTryNotFetched, "TRY_NOT_FETCHED"},
      {Notice::kAutoNormal, "AUTO_NORMAL"},
      {Notice::kAutoStealth, "AUTO_STEALTH"},
      {Notice::kStealthSwitch, "STEALTH_SWITCH"},
  };
  for (const auto& [notice, text] : notices) {
    EXPECT_EQ(Text(notice), text);
    EXPECT_EQ(ParseNotice(text), notice) << text;
  }
}

TEST(Words, OtherTextsAreRefused) {
  // Matching is exact: a capital letter or a trailing space is enough to fail. "TRY_WORKED" is a
  // notice and no status, so the two vocabularies stay apart.
  for (const char* text : {"", "Connected", "connected ", "TRY_WORKED", "unknown"}) {
    EXPECT_FALSE(ParseStatus(text)) << text;
  }
  for (const char* text : {"", "try_worked", "connected", "STEALTH"}) {
    EXPECT_FALSE(ParseNotice(text)) << text;
  }
}

}  // namespace
}  // namespace ipc
