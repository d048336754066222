// nft scripts loaded in the daemon's own process through the system's libnftables, sparing
// a process start on every filter change.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "base/error.h"

namespace maccore {

inline constexpr char kNftLibrary[] = "libnftables.so.1";

// Loads the library on first use and keeps it; fails while it cannot be loaded, so the
// caller falls back to the nft program. Runs one script at a time, in the calling thread's
// network namespace, keeping one context (one netlink socket) between scripts.
class NftLibrary {
 public:
  explicit NftLibrary(std::string soname = kNftLibrary);
  ~NftLibrary();
  NftLibrary(const NftLibrary&) = delete;
  NftLibrary& operator=(const NftLibrary&) = delete;

  // Runs `script` as `nft -f -` would; the library's error text when it refuses it.
  base::Result<void> Run(const std::string& script);

  // Frees the context and unloads the library (and what it loaded with it), to be loaded
  // again by the next Run: for when no rules are wanted for a long while.
  void Unload();

 private:
  struct Api;
  base::Result<Api*> Load();  // mu_ held

  const std::string soname_;
  std::mutex mu_;
  std::unique_ptr<Api> api_;
  bool tried_ = false;
};

}  // namespace maccore
