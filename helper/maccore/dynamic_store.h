// The system configuration's dynamic store as the daemon uses it: sessions, temporary entries.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace maccore {

// A property-list value of the kinds the daemon writes: text, integer, list of texts.
using Property = std::variant<std::string, std::int64_t, std::vector<std::string>>;
using Dictionary = std::map<std::string, Property>;

// One session with the store. Ending it (destroying the object) drops the temporary entries
// it added that are still there, as the system does when its client goes away.
class StoreSession {
 public:
  virtual ~StoreSession() = default;
  // Adds `key` for as long as this session lives; false when the key is already there or
  // the store could not take it.
  virtual bool AddTemporary(const std::string& key, const Dictionary& value) = 0;
  // Removes `key`, whoever added it; a missing key is no failure.
  virtual void Remove(const std::string& key) = 0;
};

class DynamicStore {
 public:
  virtual ~DynamicStore() = default;
  // A new session under the client name `name`; null when the store cannot be reached.
  virtual std::unique_ptr<StoreSession> Open(const std::string& name) = 0;
};

}  // namespace maccore
