// Locations, connection credentials, direct routes, the host list, notices, the update
// offer and the shield.
#include <QMap>
#include <QPointer>

#include "api/api.h"
#include "api/api_endpoint.h"
#include "core/keys.h"

namespace api {

using core::AppUpdate;
using core::Broadcast;
using core::BroadcastList;
using core::ConnectResult;
using core::JSONDecoder;
using core::LocationList;
using core::ShieldSettings;
namespace json = core::json;
namespace keys = core::keys;

using endpoint::kTimeout;

namespace {

// Applies to each exchange, not to the whole call: if the access token is rejected, a renewal and
// a second exchange with its own 12 seconds follow.
constexpr double kConnectTimeout = 12;

struct ConnectBody {
  QString deviceId;
  QString locationId;
  QString kind;
  std::optional<QString> countryCode;
};
void writeJSON(json::ObjectWriter& o, const ConnectBody& b) {
  o.field("deviceId", b.deviceId)
      .field("locationId", b.locationId)
      .field("kind", b.kind)
      .field("countryCode", b.countryCode);
}

// Both fields are optional so that a change names only what it touches; with neither set the body
// is "{}".
struct ShieldChange {
  std::optional<QMap<QString, bool>> categories;
  std::optional<qint64> defaultsAck;
};
void writeJSON(json::ObjectWriter& o, const ShieldChange& c) {
  o.field("categories", c.categories).field("defaultsAck", c.defaultsAck);
}

struct BlockReport {
  QString domain;
  std::optional<QString> note;
};
void writeJSON(json::ObjectWriter& o, const BlockReport& r) {
  o.field("domain", r.domain).field("note", r.note);
}

// Entity tags are opaque bytes; Latin-1 carries them through a QString unchanged.
std::optional<QString> entityTag(const shared::Response& response) {
  const auto value = response.header("ETag");
  if (!value) return std::nullopt;
  return QString::fromLatin1(*value);
}

// The exact reverse of entityTag(), so the service gets back the same bytes it sent, quotes and
// any weak mark included.
shared::HeaderFields ifNoneMatch(const QString& tag) {
  return {{QByteArrayLiteral("If-None-Match"), tag.toLatin1()}};
}

}  // namespace

QCoro::Task<API::Outcome<std::optional<LocationList>>> API::locations(bool conditional) {
  shared::HeaderFields headers;
  if (conditional && locationsETag) headers = ifNoneMatch(*locationsETag);
  // Needed because the tag is written to the client after the await.
  const QPointer<API> self(this);
  const auto reply =
      co_await raw("GET", QStringLiteral("/v1/locations"), std::nullopt, true, kTimeout, headers);
  if (!reply) co_return std::unexpected(reply.error());
  if (!self) co_return std::unexpected(APIError{APICode::Network, std::nullopt});
  // Must come before decoding: a 304 has no body, and decoding it would turn "unchanged" into an
  // INTERNAL error.
  if (reply->response.status == 304) co_return std::optional<LocationList>();
  auto list = endpoint::decoded<std::optional<LocationList>>(reply->body);
  if (!list) co_return std::unexpected(list.error());
  // Only now: a tag kept for a list that failed to decode would have every later
  // conditional request answered 304, and the stale list would never be replaced.
  locationsETag = entityTag(reply->response);
  co_return std::move(*list);
}

QCoro::Task<API::Outcome<API::Connection>> API::connect(QString deviceID, QString locationID,
                                                        QString kind) {
  // The fallback is also what the service gives when it does not know the client's.
  const QString country = setup_.defaults->value(keys::clientCountry);
  ConnectBody connectBody{deviceID, locationID, kind, std::nullopt};
  // The country is read at each call, so a value noted from an earlier answer is used at once.
  // While it equals the fallback, the field stays unset rather than naming a country that is not
  // known.
  if (country != keys::clientCountry.fallback) connectBody.countryCode = country;
  const auto text = endpoint::body(connectBody);
  if (!text) co_return std::unexpected(text.error());
  auto reply = co_await raw("POST", QStringLiteral("/v1/connect"), *text, true, kConnectTimeout);
  if (!reply) co_return std::unexpected(reply.error());
  auto result = endpoint::decoded<ConnectResult>(reply->body);
  if (!result) co_return std::unexpected(result.error());
  // The body is moved out only after it has been decoded from the same reply. Both parts of the
  // Connection therefore come from one answer.
  co_return Connection{std::move(*result), std::move(reply->body)};
}

QCoro::Task<API::Outcome<std::optional<shared::DirectRoutes>>> API::directRoutes() {
  const QString file = setup_.directRoutesFile.value_or(shared::DirectRoutes::fileURL());
  // A tag means nothing without the list it belongs to.
  shared::HeaderFields headers;
  // With a tag but no stored list, the service could answer 304 and the application would be left
  // without any list; leaving the tag out asks for the full one.
  if (shared::DirectRoutes::stored(file)) {
    if (const auto tag = setup_.defaults->get(keys::directRoutesETag)) headers = ifNoneMatch(*tag);
  }
  const QPointer<API> self(this);
  const auto reply = co_await raw("GET", QStringLiteral("/v1/direct-routes"), std::nullopt, false,
                                  kTimeout, headers);
  if (!reply) co_return std::unexpected(reply.error());
  if (!self) co_return std::unexpected(APIError{APICode::Network, std::nullopt});
  // raw() also lets 304 and the other 2xx statuses through. For the caller, none means that the
  // list it has stays in use, whether it is unchanged or the answer was unusable.
  if (reply->response.status != 200) co_return std::optional<shared::DirectRoutes>();
  auto routes = JSONDecoder::api().decode<shared::DirectRoutes>(reply->body);
  // Returns before the tag is touched, so the kept tag still belongs to the kept list after a bad
  // answer.
  if (!routes || !routes->valid()) co_return std::optional<shared::DirectRoutes>();
  if (const auto tag = entityTag(reply->response)) {
    // The tag changes before the caller has stored the list. The caller must therefore write the
    // returned list to the same file: a new tag beside an older list would bring a 304 for content
    // that was never kept.
    setup_.defaults->set(keys::directRoutesETag, *tag);
  } else {
    // A list that came without a tag must not inherit the previous one, which would describe
    // different content.
    setup_.defaults->remove(keys::directRoutesETag);
  }
  co_return std::move(*routes);
}

// Sent without identification, so it works before sign-in and an UNAUTHENTICATED answer starts no
// renewal.
QCoro::Task<API::Outcome<shared::ApiHostsEnvelope>> API::apiHosts() {
  const auto reply =
      co_await raw("GET", QStringLiteral("/v1/api-hosts"), std::nullopt, false, kTimeout);
  if (!reply) co_return std::unexpected(reply.error());
  co_return endpoint::decoded<shared::ApiHostsEnvelope>(reply->body);
}

QCoro::Task<API::Outcome<QList<Broadcast>>> API::broadcasts() {
  const auto reply =
      co_await raw("GET", QStringLiteral("/v1/broadcasts"), std::nullopt, false, kTimeout);
  if (!reply) co_return std::unexpected(reply.error());
  auto list = endpoint::decoded<BroadcastList>(reply->body);
  if (!list) co_return std::unexpected(list.error());
  // Unwraps the list from its enclosing record; an empty list is a success, not an error.
  co_return std::move(list->results);
}

QCoro::Task<API::Outcome<AppUpdate>> API::appUpdate(QString channel, qint64 build,
                                                    std::optional<qint64> v) {
  // Only the channel is free text and needs encoding; the numbers are digits with at most a minus.
  // Channel "beta", build 120 and v 3 give "/v1/app-update?channel=beta&build=120&v=3".
  QString path = QStringLiteral("/v1/app-update?channel=") + endpoint::queryValue(channel) +
                 QStringLiteral("&build=") + QString::number(build);
  if (v) path += QStringLiteral("&v=") + QString::number(*v);
  const auto reply = co_await raw("GET", path, std::nullopt, false, kTimeout);
  if (!reply) co_return std::unexpected(reply.error());
  co_return endpoint::decoded<AppUpdate>(reply->body);
}

QCoro::Task<API::Outcome<ShieldSettings>> API::shield() {
  const auto reply =
      co_await raw("GET", QStringLiteral("/v1/me/shield"), std::nullopt, true, kTimeout);
  if (!reply) co_return std::unexpected(reply.error());
  co_return endpoint::decoded<ShieldSettings>(reply->body);
}

QCoro::Task<API::Outcome<ShieldSettings>> API::patchShield(std::optional<QString> category, bool on,
                                                           std::optional<qint64> defaultsAck) {
  ShieldChange change{std::nullopt, defaultsAck};
  // `on` counts only together with a category. Category "ads" with `on` true and no
  // acknowledgement sends {"categories":{"ads":true}}, so the other categories are not mentioned.
  if (category) change.categories = QMap<QString, bool>{{*category, on}};
  const auto text = endpoint::body(change);
  if (!text) co_return std::unexpected(text.error());
  const auto reply = co_await raw("PATCH", QStringLiteral("/v1/me/shield"), *text, true, kTimeout);
  if (!reply) co_return std::unexpected(reply.error());
  co_return endpoint::decoded<ShieldSettings>(reply->body);
}

QCoro::Task<API::Done> API::reportBlock(QString domain, std::optional<QString> note) {
  BlockReport report{domain, std::nullopt};
  // An empty note is treated like a missing one. A note of blanks alone is not empty and is sent
  // as written.
  if (note && !note->isEmpty()) report.note = note;
  const auto text = endpoint::body(report);
  if (!text) co_return std::unexpected(text.error());
  const auto reply =
      co_await raw("POST", QStringLiteral("/v1/me/shield/reports"), *text, true, kTimeout);
  if (!reply) co_return std::unexpected(reply.error());
  co_return Done{};
}

}  // namespace api
