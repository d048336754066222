// The block note: the kill-switch block's owner, kept across a restart of the daemon.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "tunnel/session.h"

namespace cmd {

class BlockNote {
 public:
  explicit BlockNote(std::filesystem::path path) : path_(std::move(path)) {}

  // Brings the file in line with the session's owner state: written with the
  // owner's uid and pid while a block or a kill-switch tunnel stands, removed
  // otherwise. Failures are ignored; the file is best effort.
  void Follow(const tunnel::NoteState& state);

  struct Entry {
    std::string uid;
    std::uint32_t pid = 0;
  };
  // The note left by an earlier run, if it holds a user and a process id.
  static std::optional<Entry> Read(const std::filesystem::path& path);

 private:
  const std::filesystem::path path_;
  std::mutex mu_;
  tunnel::NoteState last_;
};

}  // namespace cmd
