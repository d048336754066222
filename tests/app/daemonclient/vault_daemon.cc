/*
 * Keeps a map of keys to bytes and serves reads and changes of it as JSON lines. A request is
 * recorded first, then checked in full, and its changes go into a copy that replaces the vault
 * only if the result is within the limits, so a refused request changes nothing. Reads are
 * answered after the changes, from the new contents. A cut line or one without a "vault" object
 * gets no reply at all, while later failures get an error word. Tests and the listener's thread
 * share the state through one mutex.
 */
#include "app/daemonclient/vault_daemon.h"

#include <nlohmann/json.hpp>

#include "core/json.h"

namespace daemonclient::testing {
namespace {

using nlohmann::json;

// The daemon's rule for a key: 1 to 128 bytes of printable ASCII without the space.
bool validKey(const std::string& key) {
  if (key.empty() || key.size() > 128) return false;
  for (const char c : key) {
    // Bytes above 127 fail either way: where char is signed they are negative and fall below the
    // space, and where it is unsigned they lie above the tilde. DEL, 127, is just past the tilde's
    // 126.
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

QByteArray reply(const std::optional<QString>& error, const QMap<QString, QByteArray>* vault) {
  json r = json::object();
  r["v"] = 1;
  if (error) r["error"] = error->toStdString();
  r["build"] = "test";
  r["status"] = "";
  r["up"] = 0;
  r["down"] = 0;
  // A null pointer and an empty map both leave "vault" out, so loading an empty vault and asking
  // for keys that do not exist give the same reply.
  if (vault != nullptr && !vault->isEmpty()) {
    json members = json::object();
    for (auto it = vault->cbegin(); it != vault->cend(); ++it) {
      members[it.key().toStdString()] = it.value().toBase64().toStdString();
    }
    r["vault"] = std::move(members);
  }
  return QByteArray::fromStdString(r.dump()) + '\n';
}

QByteArray errorReply(const char* word) { return reply(QString::fromUtf8(word), nullptr); }

}  // namespace

VaultDaemon::VaultDaemon() : listener_([this](Connection& c) { serve(c); }) {}

void VaultDaemon::put(const QString& key, const QByteArray& value) {
  std::lock_guard lock(mutex_);
  vault_.insert(key, value);
}

QMap<QString, QByteArray> VaultDaemon::contents() const {
  std::lock_guard lock(mutex_);
  return vault_;
}

void VaultDaemon::setFault(Fault fault) {
  std::lock_guard lock(mutex_);
  fault_ = fault;
}

QList<QByteArray> VaultDaemon::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int VaultDaemon::loads() const {
  std::lock_guard lock(mutex_);
  return loads_;
}

int VaultDaemon::writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

void VaultDaemon::serve(Connection& connection) {
  const QByteArray request = connection.readRequest();
  if (const auto text = answer(request)) connection.write(*text);
}

std::optional<QByteArray> VaultDaemon::answer(const QByteArray& request) {
  {
    // This lock ends with its block: the mutex is not recursive and is taken again below, after
    // the parsing.
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  if (!request.endsWith('\n')) return std::nullopt;  // the daemon closes on a cut request
  const json r = json::parse(request.constData(), request.constData() + request.size() - 1, nullptr,
                             /*allow_exceptions=*/false);
  if (!r.is_object() || !r.contains("vault") || !r["vault"].is_object()) return std::nullopt;
  const json& v = r["vault"];

  std::lock_guard lock(mutex_);
  const bool all = v.value("all", false);
  const bool changes = v.contains("set") && !v["set"].is_null();
  // Counted ahead of the faults and the remaining checks, so loads() and writes() include requests
  // that are then refused or left unanswered.
  if (all) ++loads_;
  if (changes) ++writes_;

  switch (fault_) {
    case Fault::None:
      break;
    case Fault::NoReply:
      return std::nullopt;
    case Fault::Refuse:
      return errorReply("vault");
    case Fault::Busy:
      return errorReply("busy");
  }
  if (r.value("v", json()) != 1 || r.value("op", json()) != "vault") return errorReply("invalid");

  // An empty optional marks a key to remove, and one with bytes a key to store.
  QMap<QString, std::optional<QByteArray>> set;
  if (changes) {
    if (!v["set"].is_object() || v["set"].size() > kMaxKeys) return errorReply("invalid");
    for (const auto& [key, value] : v["set"].items()) {
      if (!validKey(key)) return errorReply("invalid");
      if (value.is_null()) {
        set.insert(QString::fromStdString(key), std::nullopt);
        continue;
      }
      if (!value.is_string()) return errorReply("invalid");
      const auto bytes = core::fromBase64(QByteArray::fromStdString(value.get<std::string>()));
      if (!bytes) return errorReply("invalid");
      set.insert(QString::fromStdString(key), *bytes);
    }
  }
  QStringList get;
  if (v.contains("get") && !v["get"].is_null()) {
    if (!v["get"].is_array() || v["get"].size() > kMaxKeys) return errorReply("invalid");
    for (const json& key : v["get"]) {
      if (!key.is_string() || !validKey(key.get<std::string>())) return errorReply("invalid");
      get.push_back(QString::fromStdString(key.get<std::string>()));
    }
  }

  // The limits apply to the outcome, not to single steps: with 64 keys stored, a request that
  // removes one and adds another ends at 64 and passes.
  QMap<QString, QByteArray> after = vault_;
  for (auto it = set.cbegin(); it != set.cend(); ++it) {
    if (it.value()) {
      after.insert(it.key(), *it.value());
    } else {
      after.remove(it.key());
    }
  }
  qsizetype bytes = 0;
  for (auto it = after.cbegin(); it != after.cend(); ++it) {
    // Counts the key's bytes and the decoded value, not its base64 text: a two-byte key with a
    // ten-byte value adds 12. A total equal to the limit is accepted.
    bytes += it.key().toUtf8().size() + it.value().size();
  }
  if (after.size() > kMaxKeys || bytes > kMaxBytes) return errorReply("vault");
  vault_ = std::move(after);

  // "all" wins over "get", whose keys have been checked by now but are not looked up.
  if (all) return reply(std::nullopt, &vault_);
  QMap<QString, QByteArray> found;
  for (const QString& key : get) {
    // A missing key is left out of the reply rather than reported as an error, and a key asked for
    // twice appears once.
    if (vault_.contains(key)) found.insert(key, vault_.value(key));
  }
  return reply(std::nullopt, &found);
}

}  // namespace daemonclient::testing
