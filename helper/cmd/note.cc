/*
 * Keeps a block owner's uid and pid in a one-line file, which Follow rewrites or removes when the
 * state differs from the last one seen and Read parses at the next start.
 */
#include "cmd/note.h"

#include <unistd.h>
#include <charconv>
#include <cstdio>

#include "sys/files.h"

namespace cmd {

void BlockNote::Follow(const tunnel::NoteState& state) {
  std::lock_guard lock(mu_);
  if (state == last_) return;
  last_ = state;
  if (state.wanted) {
    (void)sys::WriteFile(path_, state.uid + " " + std::to_string(state.pid) + "\n", 0600);
  } else {
    ::unlink(path_.c_str());
  }
}

std::optional<BlockNote::Entry> BlockNote::Read(const std::filesystem::path& path) {
  auto text = sys::ReadFile(path, 256);
  if (!text) return std::nullopt;
  unsigned long uid = 0;
  unsigned long pid = 0;
  int used = 0;
  if (std::sscanf(text->c_str(), "%lu %lu%n", &uid, &pid, &used) != 2) return std::nullopt;
  // "501 734" yields uid "501" and pid 734; "501 0" is refused.
  if (uid > UINT32_MAX || pid > UINT32_MAX || pid == 0) return std::nullopt;
  return Entry{std::to_string(uid), static_cast<std::uint32_t>(pid)};
}

}  // namespace cmd
