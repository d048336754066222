/*
 * Keeps a typed key-value map in memory and mirrors it to a JSON file. The constructor loads the
 * file once; after that the getters read only the map, and the setters go through put(), which
 * changes the map, rewrites the whole file and then emits changed(). Each value is saved in an
 * object whose single tag names its type, and load() uses that tag to restore the type. One mutex
 * covers both the map and the write, so the file follows the order of the changes.
 */
#include "core/defaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <limits>

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <nlohmann/json.hpp>

namespace core {
namespace {

// The file's tags, one per type of value: {"key": {"bool": true}, ...}.
constexpr const char* kBool = "bool";
constexpr const char* kInt = "int";
// Separate from the integer tag so that a double holding a whole value, such as 3.0, comes back as
// a double and is still found by number().
constexpr const char* kNumber = "number";
constexpr const char* kText = "text";
constexpr const char* kDate = "date";
// Bytes are saved as Base64 text, so only the tag tells them from an ordinary text.
constexpr const char* kData = "data";
constexpr const char* kMap = "map";
constexpr const char* kList = "list";

constexpr auto kFileName = "defaults.json";

// Loops because write() may take fewer bytes than asked: if 4 of 10 are taken, the next call
// starts at offset 4 with 6 left. Empty input succeeds without a call.
bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal arriving before anything was written is no failure; the same range is tried again.
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, since retrying without progress could loop forever.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes the bytes beside the target as ".new" with mode 0600, flushes them to disk,
// then renames them over the target, so that a crash leaves the old file or the new
// one, never a part.
bool replaceFile(const QString& target, const std::string& bytes) {
  const QByteArray path = QFile::encodeName(target);
  const QByteArray temp = path + ".new";
  // O_NOFOLLOW makes the open fail when the ".new" name is a symbolic link, and O_TRUNC drops the
  // content of a leftover file.
  const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                        S_IRUSR | S_IWUSR);
  if (fd < 0) return false;
  // A ".new" left by an earlier run keeps its old mode through O_CREAT.
  bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
  // close() stands on the left of && so that the descriptor is released even after an earlier step
  // failed; its own error also prevents the rename.
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.constData(), path.constData()) == 0;
  if (!ok) ::unlink(temp.constData());
  return ok;
}

// A whole number within 64 signed bits, as the file holds integers and dates.
std::optional<qint64> exactInteger(const nlohmann::json& v) {
  // Tested first because is_number_integer() is also true for unsigned values. Without the range
  // check, 9223372036854775808, one above the maximum, would turn negative in the cast.
  if (v.is_number_unsigned()) {
    const std::uint64_t u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) return std::nullopt;
    return static_cast<qint64>(u);
  }
  // A number written with a fraction, even 5.0, is not an integer here and gives nothing.
  if (v.is_number_integer()) return static_cast<qint64>(v.get<std::int64_t>());
  return std::nullopt;
}

}  // namespace

// folder_ must be set before load() runs, because filePath() builds on it. No lock is taken, as no
// other thread can know the object yet.
Defaults::Defaults(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {
  load();
}

Defaults::~Defaults() = default;

QString Defaults::filePath() const {
  return QDir(folder_).filePath(QString::fromLatin1(kFileName));
}

// Copies the value out under the lock, so callers never hold a reference into the map that another
// thread could change. get_if() gives null when the variant holds another type, which ends in the
// same nothing as a missing key.
template <typename T>
std::optional<T> Defaults::get(const QString& key) const {
  const QMutexLocker lock(&mutex_);
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return std::nullopt;
}

std::optional<bool> Defaults::boolean(const QString& key) const { return get<bool>(key); }

std::optional<qint64> Defaults::integer(const QString& key) const { return get<qint64>(key); }

std::optional<double> Defaults::number(const QString& key) const { return get<double>(key); }

std::optional<QString> Defaults::text(const QString& key) const { return get<QString>(key); }

std::optional<QDateTime> Defaults::date(const QString& key) const {
  const auto d = get<Date>(key);
  if (!d) return std::nullopt;
  QDateTime out = QDateTime::fromMSecsSinceEpoch(d->msecs, Qt::UTC);
  if (!out.isValid()) return std::nullopt;
  return out;
}

std::optional<QByteArray> Defaults::data(const QString& key) const { return get<QByteArray>(key); }

std::optional<QMap<QString, QString>> Defaults::textMap(const QString& key) const {
  return get<TextMap>(key);
}

std::optional<QStringList> Defaults::textList(const QString& key) const {
  return get<QStringList>(key);
}

// The visit runs under the lock because it reads the entry in place.
std::optional<QVariant> Defaults::object(const QString& key) const {
  const QMutexLocker lock(&mutex_);
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return std::visit(
      [](const auto& v) -> QVariant {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Date>) {
          return QDateTime::fromMSecsSinceEpoch(v.msecs, Qt::UTC);
        } else if constexpr (std::is_same_v<T, TextMap>) {
          // Rebuilt entry by entry, since wrapping the map directly would give a variant of
          // QMap<QString, QString> and not a QVariantMap.
          QVariantMap out;
          for (auto e = v.begin(); e != v.end(); ++e) out.insert(e.key(), e.value());
          return out;
        } else {
          return QVariant::fromValue(v);
        }
      },
      it->second);
}

bool Defaults::contains(const QString& key) const {
  const QMutexLocker lock(&mutex_);
  return values_.contains(key);
}

// The names come out sorted, as std::map keeps its keys in order.
QStringList Defaults::keys() const {
  const QMutexLocker lock(&mutex_);
  QStringList out;
  out.reserve(static_cast<qsizetype>(values_.size()));
  for (const auto& entry : values_) out.push_back(entry.first);
  return out;
}

bool Defaults::persisted() const {
  const QMutexLocker lock(&mutex_);
  return persisted_;
}

void Defaults::setBoolean(const QString& key, bool value) { put(key, Value(value)); }

void Defaults::setInteger(const QString& key, qint64 value) { put(key, Value(value)); }

void Defaults::setNumber(const QString& key, double value) {
  put(key, std::isfinite(value) ? std::optional<Value>(Value(value)) : std::nullopt);
}

void Defaults::setText(const QString& key, const QString& value) { put(key, Value(value)); }

// Only the instant is kept, not the time zone: a local 14:00 at UTC+2 is read back by date() as
// 12:00 UTC.
void Defaults::setDate(const QString& key, const QDateTime& value) {
  put(key, value.isValid() ? std::optional<Value>(Value(Date{value.toMSecsSinceEpoch()}))
                           : std::nullopt);
}

void Defaults::setData(const QString& key, const QByteArray& value) { put(key, Value(value)); }

void Defaults::setTextMap(const QString& key, const QMap<QString, QString>& value) {
  put(key, Value(value));
}

void Defaults::setTextList(const QString& key, const QStringList& value) { put(key, Value(value)); }

void Defaults::remove(const QString& key) { put(key, std::nullopt); }

// A value stores, nullopt erases. When the map would not change, it returns early, with no file
// write and no signal.
void Defaults::put(const QString& key, std::optional<Value> value) {
  {
    const QMutexLocker lock(&mutex_);
    const auto it = values_.find(key);
    if (value) {
      // Variants are equal only if both type and value match, so storing integer 1 over Boolean
      // true counts as a change.
      if (it != values_.end() && it->second == *value) return;
      values_.insert_or_assign(key, std::move(*value));
    } else {
      if (it == values_.end()) return;
      values_.erase(it);
    }
    // A failed write does not undo the change: memory keeps the new state, persisted_ turns false
    // and changed() is still emitted.
    persisted_ = save();
  }
  // Must stay outside the locked block: the mutex is not recursive, so a directly connected slot
  // calling a getter would deadlock.
  Q_EMIT changed(key);
}

// The ordered JSON type keeps insertion order, so the file lists its keys in the map's sorted
// order.
bool Defaults::save() const {
  nlohmann::ordered_json file = nlohmann::ordered_json::object();
  for (const auto& [key, value] : values_) {
    nlohmann::ordered_json entry = nlohmann::ordered_json::object();
    std::visit(
        [&entry](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, bool>) {
            entry[kBool] = v;
          } else if constexpr (std::is_same_v<T, qint64>) {
            entry[kInt] = static_cast<std::int64_t>(v);
          } else if constexpr (std::is_same_v<T, double>) {
            entry[kNumber] = v;
          } else if constexpr (std::is_same_v<T, QString>) {
            entry[kText] = v.toStdString();
          } else if constexpr (std::is_same_v<T, Date>) {
            entry[kDate] = static_cast<std::int64_t>(v.msecs);
          } else if constexpr (std::is_same_v<T, QByteArray>) {
            entry[kData] = v.toBase64().toStdString();
          } else if constexpr (std::is_same_v<T, QStringList>) {
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (const QString& text : v) list.push_back(text.toStdString());
            entry[kList] = std::move(list);
          } else {
            nlohmann::ordered_json map = nlohmann::ordered_json::object();
            for (auto e = v.begin(); e != v.end(); ++e) {
              map[e.key().toStdString()] = e.value().toStdString();
            }
            entry[kMap] = std::move(map);
          }
        },
        value);
    file[key.toStdString()] = std::move(entry);
  }
  // mkpath() also succeeds when the folder already exists. If it fails, the file is not touched.
  if (!QDir().mkpath(folder_)) return false;
  // The replace handler substitutes invalid UTF-8, where the default one would throw out of
  // dump().
  return replaceFile(filePath(),
                     file.dump(1, '\t', false, nlohmann::ordered_json::error_handler_t::replace));
}

void Defaults::load() {
  QFile file(filePath());
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.readAll();
  // With exceptions off, malformed text yields a discarded value, which is no object, so the store
  // starts empty.
  const auto parsed = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr,
                                            /*allow_exceptions=*/false);
  if (!parsed.is_object()) return;
  for (auto it = parsed.begin(); it != parsed.end(); ++it) {
    const nlohmann::json& entry = it.value();
    // Exactly one tag is required: {"bool": true, "int": 1} would be ambiguous and is skipped.
    if (!entry.is_object() || entry.size() != 1) continue;
    const std::string& tag = entry.begin().key();
    const nlohmann::json& v = entry.begin().value();
    std::optional<Value> value;
    // Tag and JSON type must agree in each branch; {"int": "5"} matches none, leaves the value
    // empty and is skipped.
    if (tag == kBool && v.is_boolean()) {
      value = v.get<bool>();
    } else if (tag == kInt && exactInteger(v)) {
      value = *exactInteger(v);
    } else if (tag == kNumber && v.is_number()) {
      // Integers are accepted under this tag too, so {"number": 3} reads as 3.0.
      value = v.get<double>();
    } else if (tag == kText && v.is_string()) {
      value = QString::fromStdString(v.get<std::string>());
    } else if (tag == kDate && exactInteger(v)) {
      value = Date{*exactInteger(v)};
    } else if (tag == kData && v.is_string()) {
      const std::string& text = v.get_ref<const std::string&>();
      if (auto decoded =
              fromBase64(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())))) {
        value = std::move(*decoded);
      }
    } else if (tag == kMap && v.is_object()) {
      TextMap map;
      // One member that is no text rejects the whole map, so a partly read map is never stored.
      bool texts = true;
      for (auto e = v.begin(); e != v.end() && texts; ++e) {
        texts = e.value().is_string();
        if (texts) {
          map.insert(QString::fromStdString(e.key()),
                     QString::fromStdString(e.value().get<std::string>()));
        }
      }
      if (texts) value = std::move(map);
    } else if (tag == kList && v.is_array()) {
      QStringList list;
      bool texts = true;
      for (auto e = v.begin(); e != v.end() && texts; ++e) {
        texts = e->is_string();
        if (texts) list.push_back(QString::fromStdString(e->get<std::string>()));
      }
      if (texts) value = std::move(list);
    }
    // Goes straight into the map and not through put(), so that loading neither rewrites the file
    // nor emits changed().
    if (value) values_.insert_or_assign(QString::fromStdString(it.key()), std::move(*value));
  }
}

}  // namespace core
