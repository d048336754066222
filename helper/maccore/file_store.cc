/*
 * Keeps the entries in one JSON file and reads it back on every operation, so no copy of them
 * stays in memory. A change takes the store's lock, loads the table, edits it and saves it whole.
 * Which session added a key is known only in memory, in owners_, and a session's destructor uses
 * that to erase its own keys. LoadLocked and SaveLocked take no lock themselves: their callers
 * must hold mu_, which is not recursive.
 */
#include "maccore/file_store.h"

#include <sys/stat.h>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace maccore {
namespace {

using nlohmann::json;

// Far beyond two small entries; a larger file is not ours to parse.
constexpr std::uintmax_t kMaxFile = 1 << 20;

json ToJSON(const Dictionary& d) {
  json o = json::object();
  for (const auto& [key, value] : d) {
    std::visit([&](const auto& v) { o[key] = v; }, value);
  }
  return o;
}

bool FromJSON(const json& o, Dictionary& d) {
  if (!o.is_object()) return false;
  for (const auto& [key, value] : o.items()) {
    if (value.is_string()) {
      d[key] = value.get<std::string>();
    } else if (value.is_number_integer() &&
               !(value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX)) {
      // A number above INT64_MAX, such as 9223372036854775808, fails the check above, since this
      // conversion would turn it negative.
      d[key] = value.get<std::int64_t>();
    } else if (value.is_array()) {
      std::vector<std::string> list;
      for (const auto& item : value) {
        if (!item.is_string()) return false;
        list.push_back(item.get<std::string>());
      }
      d[key] = std::move(list);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

class FileStore::Session final : public StoreSession {
 public:
  Session(FileStore& store, int id) : store_(store), id_(id) {}

  ~Session() override {
    std::lock_guard lock(store_.mu_);
    // Keys are collected first because the loop below erases from owners_, which would invalidate
    // an iterator walking it.
    std::set<std::string> mine;
    for (const auto& [key, owner] : store_.owners_) {
      if (owner == id_) mine.insert(key);
    }
    if (mine.empty()) return;
    auto table = store_.LoadLocked();
    for (const auto& key : mine) {
      table.erase(key);
      store_.owners_.erase(key);
    }
    (void)store_.SaveLocked(table);
  }

  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool AddTemporary(const std::string& key, const Dictionary& value) override {
    std::lock_guard lock(store_.mu_);
    auto table = store_.LoadLocked();
    // emplace keeps an existing entry, so a key left in the file by an earlier process also
    // refuses the add, although owners_ names no owner for it.
    if (!table.emplace(key, value).second) return false;
    if (!store_.SaveLocked(table)) return false;
    // Recorded only after the save, so a failed add leaves no key for the destructor to erase.
    store_.owners_[key] = id_;
    return true;
  }

  void Remove(const std::string& key) override {
    std::lock_guard lock(store_.mu_);
    store_.owners_.erase(key);
    auto table = store_.LoadLocked();
    if (table.erase(key) > 0) (void)store_.SaveLocked(table);
  }

 private:
  FileStore& store_;
  const int id_;
};

std::unique_ptr<StoreSession> FileStore::Open(const std::string& /*name*/) {
  std::lock_guard lock(mu_);
  return std::make_unique<Session>(*this, next_session_++);
}

std::map<std::string, Dictionary> FileStore::Entries() const {
  std::lock_guard lock(mu_);
  return LoadLocked();
}

void FileStore::RemoveLeftover() {
  std::lock_guard lock(mu_);
  auto fresh = file_;
  fresh += ".new";
  std::error_code ec;
  std::filesystem::remove(fresh, ec);
}

FileStore::Table FileStore::LoadLocked() const {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file_, ec);
  if (ec || size > kMaxFile) return {};
  std::ifstream in(file_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const json doc = json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return {};
  Table table;
  for (const auto& [key, value] : doc.items()) {
    Dictionary d;
    if (!FromJSON(value, d)) return {};
    table.emplace(key, std::move(d));
  }
  return table;
}

bool FileStore::SaveLocked(const Table& table) const {
  std::error_code ec;
  if (table.empty()) {
    // Removing a file that is already absent sets no error, so saving an empty table twice
    // succeeds.
    std::filesystem::remove(file_, ec);
    return !ec;
  }
  json doc = json::object();
  for (const auto& [key, d] : table) doc[key] = ToJSON(d);
  std::filesystem::create_directories(file_.parent_path(), ec);
  auto fresh = file_;
  fresh += ".new";
  {
    std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
    out << doc.dump(2) << '\n';
    // Pushes buffered text out, so that a full disk shows in the stream's state before the rename
    // replaces the previous file.
    out.flush();
    // Like the real store, readable by everyone and written by the daemon alone.
    if (out && ::chmod(fresh.c_str(), 0644) == 0) {
      std::filesystem::rename(fresh, file_, ec);
      if (!ec) return true;
    }
  }
  std::filesystem::remove(fresh, ec);
  return false;
}

}  // namespace maccore
