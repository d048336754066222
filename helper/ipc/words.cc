/*
 * Converts session states and notices to and from their wire texts. Both directions search the
 * same table, so they can't disagree, and a new enumerator needs a row there and a larger array
 * size.
 */
#include "ipc/words.h"

#include <array>
#include <utility>

namespace ipc {
namespace {

constexpr std::array<std::pair<Status, std::string_view>, 5> kStatuses{{
    {Status::kDisconnected, "disconnected"},
    {Status::kConnecting, "connecting"},
    {Status::kConnected, "connected"},
    {Status::kReasserting, "reasserting"},
    {Status::kDisconnecting, "disconnecting"},
}};

constexpr std::array<std::pair<Notice, std::string_view>, 7> kNotices{{
    {Notice::kTryWorked, "TRY_WORKED"},
    {Notice::kTryFailed, "TRY_FAILED"},
    {Notice::kTryVoid, "TRY_VOID"},
    {Notice::kTryNotFetched, "TRY_NOT_FETCHED"},
    {Notice::kAutoNormal, "AUTO_NORMAL"},
    {Notice::kAutoStealth, "AUTO_STEALTH"},
    {Notice::kStealthSwitch, "STEALTH_SWITCH"},
}};

// A value without a row gives an empty text, not an error, so a forgotten row shows up as a blank
// word on the wire.
template <typename E, std::size_t N>
std::string TextIn(const std::array<std::pair<E, std::string_view>, N>& table, E value) {
  for (const auto& [e, text] : table) {
    if (e == value) return std::string(text);
  }
  return {};
}

// The match is exact, letter case included: "connected" is found, while "Connected" gives nullopt,
// as does an empty text.
template <typename E, std::size_t N>
std::optional<E> ParseIn(const std::array<std::pair<E, std::string_view>, N>& table,
                         std::string_view text) {
  for (const auto& [e, t] : table) {
    if (t == text) return e;
  }
  return std::nullopt;
}

}  // namespace

std::string Text(Status status) { return TextIn(kStatuses, status); }
std::string Text(Notice notice) { return TextIn(kNotices, notice); }
std::optional<Status> ParseStatus(std::string_view text) { return ParseIn(kStatuses, text); }
std::optional<Notice> ParseNotice(std::string_view text) { return ParseIn(kNotices, text); }

}  // namespace ipc
