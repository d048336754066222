#include "macsock/vault.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/base64.h"
#include "json/json.h"
#include "sys/conn.h"

namespace macsock {
namespace {

// A full vault encodes to about 350 KB; a bigger file is not one of ours.
constexpr std::size_t kMaxFile = 1024 * 1024;

std::string FileName(std::uint32_t uid) { return std::to_string(uid) + ".json"; }

using base::Errno;

// mkdir -p with mode 0700 for every folder it makes.
bool MakeFolders(const std::filesystem::path& dir) {
  std::filesystem::path at;
  for (const auto& part : dir) {
    at /= part;
    if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

sys::Fd OpenFolder(const std::filesystem::path& dir) {
  return sys::Fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Reads at most `limit` bytes; one more means the file is too long.
base::Result<std::string> ReadAll(int fd, std::size_t limit) {
  std::string text;
  std::array<char, 16 * 1024> buf{};
  for (;;) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(Errno("vault: read"));
    if (n == 0) return text;
    text.append(buf.data(), static_cast<std::size_t>(n));
    if (text.size() > limit) return text;
  }
}

base::Result<void> WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(Errno("vault: write"));
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

std::string EncodeVault(const Vault::Entries& entries) {
  json::Value object = json::Value::object();
  for (const auto& [key, value] : entries) object[key] = common::Base64Encode(value);
  return json::Dump(object);
}

base::Result<Vault::Entries> DecodeVault(std::string_view text) {
  auto value = json::ParseValue(text);
  if (!value) return std::unexpected(value.error());
  if (!value->is_object()) return base::Fail("vault: not an object");
  Vault::Entries entries;
  for (auto it = value->begin(); it != value->end(); ++it) {
    if (!it.value().is_string()) return base::Fail("vault: not a base64 text");
    auto bytes = common::Base64Decode(it.value().get_ref<const std::string&>());
    if (!bytes) return base::Fail("vault: bad base64");
    entries[it.key()] = std::move(*bytes);
  }
  return entries;
}

base::Result<Vault::Entries> Vault::Load(std::uint32_t uid) {
  // Only a missing folder or file is an empty vault: reading any other failure as
  // empty would let the next "set" replace the user's secrets.
  sys::Fd dir = OpenFolder(dir_);
  if (!dir.Valid()) {
    if (errno == ENOENT) return Entries{};
    return std::unexpected(Errno("vault: folder"));
  }
  const std::string name = FileName(uid);
  sys::Fd file(::openat(dir.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.Valid()) {
    if (errno == ENOENT) return Entries{};
    return std::unexpected(Errno("vault: open"));
  }
  struct stat st {};
  if (::fstat(file.Get(), &st) != 0) return std::unexpected(Errno("vault: stat"));
  if (!S_ISREG(st.st_mode)) return base::Fail("vault: not a file");
  auto text = ReadAll(file.Get(), kMaxFile);
  if (!text) return std::unexpected(text.error());

  base::Result<Entries> entries =
      text->size() > kMaxFile ? base::Fail("vault: too long") : DecodeVault(*text);
  if (entries) return entries;
  // Damaged: keep it for whoever can recover it, and let the user start again with
  // this very request. Failing it instead would make the caller read its first answer
  // as an unreachable vault, though the next one would be empty.
  const std::string aside = name + ".damaged";
  if (::renameat(dir.Get(), name.c_str(), dir.Get(), aside.c_str()) != 0) {
    return std::unexpected(Errno("vault: damaged, move aside"));
  }
  return Entries{};
}

base::Result<void> Vault::Write(std::uint32_t uid, const Entries& entries) {
  if (!MakeFolders(dir_)) return std::unexpected(Errno("vault: folder"));
  sys::Fd dir = OpenFolder(dir_);
  if (!dir.Valid()) return std::unexpected(Errno("vault: folder"));
  (void)::fchmod(dir.Get(), 0700);

  const std::string name = FileName(uid);
  if (entries.empty()) {
    if (::unlinkat(dir.Get(), name.c_str(), 0) != 0 && errno != ENOENT) {
      return std::unexpected(Errno("vault: remove"));
    }
    return {};
  }

  const std::string fresh = name + ".new";
  // A left-over of a failed write, or anything else put there, goes first; O_EXCL then
  // makes sure the file written is a new one of ours and not a link.
  ::unlinkat(dir.Get(), fresh.c_str(), 0);
  sys::Fd file(::openat(dir.Get(), fresh.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.Valid()) return std::unexpected(Errno("vault: create"));
  auto fail = [&](base::Error err) -> base::Result<void> {
    ::unlinkat(dir.Get(), fresh.c_str(), 0);
    return std::unexpected(std::move(err));
  };
  if (::fchmod(file.Get(), 0600) != 0) return fail(Errno("vault: chmod"));
  if (::geteuid() == 0 && ::fchown(file.Get(), 0, 0) != 0) return fail(Errno("vault: chown"));
  if (auto w = WriteAll(file.Get(), EncodeVault(entries)); !w) return fail(w.error());
  if (::fsync(file.Get()) != 0) return fail(Errno("vault: sync"));
  file.Reset();
  if (::renameat(dir.Get(), fresh.c_str(), dir.Get(), name.c_str()) != 0) {
    return fail(Errno("vault: rename"));
  }
  (void)::fsync(dir.Get());
  return {};
}

void Vault::RemoveLeftovers() {
  std::lock_guard lock(mu_);
  sys::Fd dir = OpenFolder(dir_);
  if (!dir.Valid()) return;
  // The listing gets a descriptor of its own: closedir closes what it was given.
  DIR* list = ::fdopendir(::dup(dir.Get()));
  if (list == nullptr) return;
  std::vector<std::string> leftovers;
  while (const dirent* entry = ::readdir(list)) {
    const std::string_view name = entry->d_name;
    if (name.size() > 4 && name.ends_with(".new")) leftovers.emplace_back(name);
  }
  ::closedir(list);
  for (const auto& name : leftovers) ::unlinkat(dir.Get(), name.c_str(), 0);
}

base::Result<Vault::Entries> Vault::Do(std::uint32_t uid, const ipc::Vault& request) {
  std::lock_guard lock(mu_);
  auto vault = Load(uid);
  if (!vault) return vault;

  if (!request.set.empty()) {
    Entries next = *vault;
    for (const auto& [key, value] : request.set) {
      if (value) {
        next[key] = *value;
      } else {
        next.erase(key);
      }
    }
    std::size_t bytes = 0;
    for (const auto& [key, value] : next) bytes += key.size() + value.size();
    if (next.size() > kMaxKeys || bytes > kMaxBytes) return base::Fail("vault: full");
    if (auto w = Write(uid, next); !w) return std::unexpected(w.error());
    *vault = std::move(next);
  }

  if (request.all) return vault;
  Entries answer;
  for (const auto& key : request.get) {
    if (auto it = vault->find(key); it != vault->end()) answer.insert(*it);
  }
  return answer;
}

}  // namespace macsock
