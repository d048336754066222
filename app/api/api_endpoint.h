// What the endpoint groups of the service client share: the usual timeout, request
// bodies, answer decoding and the escaping of values put into paths and queries.
#pragma once

#include <optional>
#include <utility>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "api/api.h"
#include "core/json.h"

namespace api::endpoint {

inline constexpr double kTimeout = 10;  // seconds per exchange, unless an endpoint says otherwise

inline APIError internal() { return APIError{APICode::Internal, std::nullopt}; }

// The compact JSON text of a request body. Our bodies hold only texts, integers and
// Booleans, which always encode; a failure would still send nothing.
template <typename T>
API::Outcome<QByteArray> body(const T& value) {
  auto text = core::JSONEncoder::api().encode(value);
  if (!text) return std::unexpected(internal());
  return std::move(*text);
}

// The answer decoded as the endpoint's record; "INTERNAL" when it is not one.
template <typename T>
API::Outcome<T> decoded(const QByteArray& answer) {
  auto value = core::JSONDecoder::api().decode<T>(answer);
  if (!value) return std::unexpected(internal());
  return std::move(*value);
}

// A value as query text: everything but letters, digits and "-._~" percent-encoded,
// so that a "&", "#" or "=" in it stays inside the value.
inline QString queryValue(const QString& value) {
  return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// A value as exactly one path segment, encoded as a query value is. None for "",
// "." and "..": URL handling removes dot segments before the request goes out, so
// "/v1/me/devices/.." would address "/v1/me" and no encoding prevents that.
inline std::optional<QString> pathSegment(const QString& value) {
  if (value.isEmpty() || value == u"." || value == u"..") return std::nullopt;
  return queryValue(value);
}

}  // namespace api::endpoint
