// The records of the local control protocol, their JSON form and their checks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/time.h"
#include "hosts/state.h"
#include "json/json.h"
#include "proto/direct_routes.h"
#include "proto/netkind.h"
#include "proto/report.h"
#include "proto/step.h"

namespace ipc {

// Error words of a reply.
inline constexpr char kErrApp[] = "app";
// WriteLine and Call also fail with this word, so a caller of Call can't tell a message that was
// too long to send from a request the other side refused.
inline constexpr char kErrInvalid[] = "invalid";
inline constexpr char kErrBusy[] = "busy";
inline constexpr char kErrVault[] = "vault";

// ValidAccount wants 1 to 128 printable characters in the id and 1 to 1024 in the token, without
// spaces.
struct Account {
  std::string device_id;
  std::string connect_token;
  // Travels in JSON as base64; keep raw bytes here.
  std::string private_key;  // 32 raw bytes

  bool operator==(const Account&) const = default;
};

struct Prefs {
  // Starts empty, which is none of the accepted words, so a Prefs must be given a protocol before
  // it is valid.
  std::string protocol;  // "auto", "wireguard" or "vless-reality"
  bool kill_switch = false;
  bool direct_sites = false;
  bool on_demand = false;

  bool operator==(const Prefs&) const = default;
};

struct Auto {
  // This, normal and dead_stealth hold location ids, and each may be empty.
  std::string stealth;
  std::string normal;
  bool move_back = false;
  bool switch_during = false;
  std::int64_t stealth_until = 0;  // Unix seconds
  std::string dead_stealth;

  bool operator==(const Auto&) const = default;
};

struct Start {
  // Kept as JSON text and parsed again when the record is written.
  json::Raw config;
  json::Raw fallback;
  Account account;
  Prefs prefs;
  std::string country;
  // At most three entries, under "wifi", "cellular" or "other"; a value is "other" or "AS" and up
  // to ten digits.
  json::TextMap networks;  // interface class -> network identity
  proto::Memory memory;
  hosts::State hosts;
  std::optional<proto::DirectRoutes> routes;
  // The names differ because auto is a C++ keyword, as is try in Update.
  std::optional<Auto> automatic;  // JSON "auto"
  proto::Kinds kinds;
  bool auto_rows = false;

  bool operator==(const Start&) const = default;
};

struct Try {
  std::string location_id;
  bool operator==(const Try&) const = default;
};

struct Update {
  std::optional<Prefs> prefs;
  std::optional<Account> account;
  // Has no optional around it: empty text stands for an absent fallback.
  json::Raw fallback;
  std::optional<Try> attempt;  // JSON "try"
  // Present-and-empty replaces the session's list with an empty one; absent leaves it.
  std::optional<proto::Kinds> kinds;

  bool operator==(const Update&) const = default;
};

struct Vault {
  bool all = false;
  // At most 64 keys, as in set, each of 1 to 128 printable characters.
  std::vector<std::string> get;
  json::BytesMap set;  // an entry with no value deletes the key

  bool operator==(const Vault&) const = default;
};

struct Request {
  // Call overwrites this with 1 before sending.
  std::int64_t v = 0;
  std::string op;
  bool hold = false;
  std::string ack;
  std::optional<Start> start;
  std::optional<Update> update;
  std::optional<Vault> vault;

  bool operator==(const Request&) const = default;
};

struct Batch {
  // Not counted by Empty.
  std::string id;
  std::vector<proto::Report> reports;
  std::vector<json::Raw> configs;
  std::string notice;
  std::string stop_reason;
  std::optional<proto::Kinds> kinds;

  // No reports, configs, notice, stop reason or kinds list.
  [[nodiscard]] bool Empty() const;
  bool operator==(const Batch&) const = default;
};

struct State {
  std::int64_t v = 0;
  std::string error;
  std::string build;
  std::string run;
  // Holds a text of Status; ParseStatus tells whether a received one is known.
  std::string status;
  bool blocked = false;
  std::string location_id;
  std::string kind;
  std::string country_code;
  json::TextMap city;
  std::string protocol;
  std::int64_t up = 0;
  std::int64_t down = 0;
  // A zero time means unset and is left out of the JSON, as with the three other times.
  base::Time connected_at;
  base::Time stable_since;
  bool trying = false;
  proto::Memory memory;
  std::string last_good;
  base::Time last_good_at;
  base::Time last_sync_at;
  std::optional<Batch> batch;
  json::BytesMap vault;

  bool operator==(const State&) const = default;
};

// Decoding does not run these checks, so a received record has to be passed to them separately.
bool ValidAccount(const Account& a);
bool ValidPrefs(const Prefs& p);
bool ValidAuto(const std::optional<Auto>& a);
bool ValidVault(const Vault& v);
bool ValidStart(const Start& s);
// Checks every present member but "fallback", which needs the connection-record
// check and is left to the session.
bool ValidUpdate(const Update& u);

json::Value ToJSON(const Account& r);
json::Value ToJSON(const Prefs& r);
json::Value ToJSON(const Auto& r);
json::Value ToJSON(const Start& r);
json::Value ToJSON(const Try& r);
json::Value ToJSON(const Update& r);
json::Value ToJSON(const Vault& r);
json::Value ToJSON(const Request& r);
json::Value ToJSON(const Batch& r);
json::Value ToJSON(const State& r);

// Fields are filled in turn, so after a failure r may hold some new values next to old ones. Read
// avoids this by decoding into a separate record and moving it over on success.
base::Result<void> FromJSON(const json::Value& v, Account& r);
base::Result<void> FromJSON(const json::Value& v, Prefs& r);
base::Result<void> FromJSON(const json::Value& v, Auto& r);
base::Result<void> FromJSON(const json::Value& v, Start& r);
base::Result<void> FromJSON(const json::Value& v, Try& r);
base::Result<void> FromJSON(const json::Value& v, Update& r);
base::Result<void> FromJSON(const json::Value& v, Vault& r);
base::Result<void> FromJSON(const json::Value& v, Request& r);
base::Result<void> FromJSON(const json::Value& v, Batch& r);
base::Result<void> FromJSON(const json::Value& v, State& r);

}  // namespace ipc
