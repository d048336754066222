// One shared-defaults value as the tunnel extension receives it: a tagged value.
#pragma once

#include <optional>
#include <variant>

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVariant>

#include "extension/property_list.h"

namespace extension {

// Exactly one payload, named by its case. In a property list it is a dictionary with
// the case's name holding a dictionary whose "_0" is the payload: the text "auto" is
// {"string": {"_0": "auto"}}.
class StateValue {
 public:
  enum class Case { String, Date, Bool, Data, Int, Map };
  using TextMap = QMap<QString, QString>;

  StateValue() : v_(QString()) {}
  static StateValue string(QString v) {
    return StateValue(Payload(std::in_place_index<0>, std::move(v)));
  }
  static StateValue date(QDateTime v) {
    return StateValue(Payload(std::in_place_index<1>, std::move(v)));
  }
  static StateValue boolean(bool v) { return StateValue(Payload(std::in_place_index<2>, v)); }
  static StateValue data(QByteArray v) {
    return StateValue(Payload(std::in_place_index<3>, std::move(v)));
  }
  static StateValue integer(qint64 v) { return StateValue(Payload(std::in_place_index<4>, v)); }
  static StateValue map(TextMap v) {
    return StateValue(Payload(std::in_place_index<5>, std::move(v)));
  }

  // The value for an untyped stored object, trying in order: text, date, bytes, number
  // (a real boolean gives bool; any other number an int, truncated toward zero), a
  // map of texts. Anything else, and nothing, gives nothing.
  static std::optional<StateValue> from(const std::optional<QVariant>& stored);

  [[nodiscard]] Case kind() const { return static_cast<Case>(v_.index()); }
  [[nodiscard]] const QString* asString() const { return std::get_if<0>(&v_); }
  [[nodiscard]] const QDateTime* asDate() const { return std::get_if<1>(&v_); }
  [[nodiscard]] const bool* asBool() const { return std::get_if<2>(&v_); }
  [[nodiscard]] const QByteArray* asData() const { return std::get_if<3>(&v_); }
  [[nodiscard]] const qint64* asInt() const { return std::get_if<4>(&v_); }
  [[nodiscard]] const TextMap* asMap() const { return std::get_if<5>(&v_); }

  // Same case and equal payloads; dates by instant.
  bool operator==(const StateValue& other) const { return v_ == other.v_; }

  friend void toPlist(plist::DictWriter& w, const StateValue& v);
  friend void fromPlist(plist::DictReader& r, StateValue& v);

 private:
  using Payload = std::variant<QString, QDateTime, bool, QByteArray, qint64, TextMap>;
  explicit StateValue(Payload v) : v_(std::move(v)) {}

  Payload v_;
};

// The description of the failure when a dictionary names no case or more than one.
inline constexpr const char* kStateValueKeys = "Invalid number of keys found, expected one.";

}  // namespace extension
