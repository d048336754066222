// Each local user's small store of secrets: one file per user that only root can read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "base/error.h"
#include "ipc/records.h"

namespace macsock {

class Vault {
 public:
  using Entries = std::map<std::string, std::string>;

  // Limits of one user's vault after a change.
  static constexpr std::size_t kMaxKeys = 64;
  static constexpr std::size_t kMaxBytes = 262'144;  // keys plus values

  explicit Vault(std::filesystem::path dir) : dir_(std::move(dir)) {}

  // Applies "set" (a missing value deletes), then answers "all" or the "get" keys that
  // exist. Fails with "vault: full" over the limits, leaving the file as it was. A file
  // that cannot be read fails the request and is left alone; one that cannot be decoded
  // is moved aside to "<uid>.json.damaged", and the request goes on from an empty vault.
  base::Result<Entries> Do(std::uint32_t uid, const ipc::Vault& request);

  // Removes the ".new" files that writes cut short by a crash or a kill left in the folder
  // (without following links); a write makes its own afresh. For the daemon's start-up.
  void RemoveLeftovers();

  [[nodiscard]] const std::filesystem::path& Dir() const { return dir_; }

 private:
  base::Result<Entries> Load(std::uint32_t uid);
  base::Result<void> Write(std::uint32_t uid, const Entries& entries);

  const std::filesystem::path dir_;
  std::mutex mu_;  // every operation of every user, one at a time
};

// The file body: one JSON object of padded base64 values, keys in byte order.
std::string EncodeVault(const Vault::Entries& entries);
base::Result<Vault::Entries> DecodeVault(std::string_view text);

}  // namespace macsock
