// An in-memory dynamic store for tests: the real store's rules, with failures on demand.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "maccore/dynamic_store.h"

namespace maccore {

struct FakeStore final : DynamicStore {
  std::map<std::string, Dictionary> entries;
  std::vector<std::string> opened;  // the client name of every session opened
  std::vector<std::string> adds;    // every key an add was tried for, in order
  int live = 0;                     // sessions not yet ended
  bool refuse_open = false;
  std::set<std::string> refuse_add;  // keys whose add fails

  std::unique_ptr<StoreSession> Open(const std::string& name) override {
    opened.push_back(name);
    if (refuse_open) return nullptr;
    return std::make_unique<Session>(*this);
  }

  struct Session final : StoreSession {
    explicit Session(FakeStore& s) : store(s) { ++store.live; }
    ~Session() override {
      for (const auto& key : mine) store.entries.erase(key);
      --store.live;
    }
    bool AddTemporary(const std::string& key, const Dictionary& value) override {
      store.adds.push_back(key);
      if (store.refuse_add.contains(key) || !store.entries.emplace(key, value).second) {
        return false;
      }
      mine.insert(key);
      return true;
    }
    void Remove(const std::string& key) override {
      store.entries.erase(key);
      mine.erase(key);
    }
    FakeStore& store;
    std::set<std::string> mine;
  };
};

}  // namespace maccore
