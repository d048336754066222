// The stand-in dynamic store on Linux: the same keys and values, in one JSON file of ours.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "maccore/dynamic_store.h"

namespace maccore {

// The file outlives the process, unlike the real store's temporary entries: a daemon that
// crashed leaves its entries behind, and the purge at the next start removes them (the
// real store needs the same purge for entries that survive their session). Entries are
// rewritten beside the file with ".new" and renamed; an unreadable file counts as empty.
// One process writes it: sessions share this object's lock, not a lock between processes.
// The store outlives the sessions it opens.
class FileStore final : public DynamicStore {
 public:
  explicit FileStore(std::filesystem::path file) : file_(std::move(file)) {}

  std::unique_ptr<StoreSession> Open(const std::string& name) override;

  // Removes the ".new" file of a rewrite that a crash cut short; the entries stay.
  void RemoveLeftover();

  // What the store holds now, for tests and diagnostics.
  [[nodiscard]] std::map<std::string, Dictionary> Entries() const;

 private:
  class Session;
  using Table = std::map<std::string, Dictionary>;

  Table LoadLocked() const;
  bool SaveLocked(const Table& entries) const;

  std::filesystem::path file_;
  mutable std::mutex mu_;              // guards the file, owners_ and next_session_
  std::map<std::string, int> owners_;  // key -> id of the live session that added it
  int next_session_ = 1;
};

}  // namespace maccore
