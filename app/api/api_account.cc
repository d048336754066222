// The signed-in account, its entitlement and usage, and its devices.
#include <QJsonDocument>
#include <QMap>

#include "api/api.h"
#include "api/api_endpoint.h"

namespace api {

using core::ConnectToken;
using core::DeletionResult;
using core::DeviceList;
using core::Entitlement;
using core::RegisteredDevice;
using core::UsageReport;
using core::User;

using endpoint::kTimeout;

namespace {

// Ends in a slash because an id always follows; devices() spells out the list's own path without
// it.
const QString kDevicesPath = QStringLiteral("/v1/me/devices/");

// A caller's object as it stands; Qt's writer cannot fail.
QByteArray objectText(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// "/v1/me/devices/<id><rest>", or none for an id that cannot be one path segment.
std::optional<QString> devicePath(const QString& deviceID, QStringView rest = {}) {
  // Only the id is checked and encoded. `rest` is appended as it stands, so it must be a fixed
  // text from the code. The id "d1" with "/swap" gives "/v1/me/devices/d1/swap".
  const auto segment = endpoint::pathSegment(deviceID);
  if (!segment) return std::nullopt;
  return kDevicesPath + *segment + rest.toString();
}

}  // namespace

// The pattern of the endpoints here: nothing of the client is used after the await, so no QPointer
// check is needed, and if the client goes meanwhile the error of raw() is simply passed on. A
// method that starts to use members after the await needs that check.
QCoro::Task<API::Outcome<User>> API::me() {
  const auto reply = co_await raw("GET", QStringLiteral("/v1/me"), std::nullopt, true, kTimeout);
  if (!reply) co_return std::unexpected(reply.error());
  co_return endpoint::decoded<User>(reply->body);
}

// The object is written directly, not through endpoint::body(), so there is no encoding failure to
// handle before sending.
QCoro::Task<API::Outcome<User>> API::patchMe(QJsonObject fields) {
  const auto reply =
      co_await raw("PATCH", QStringLiteral("/v1/me"), objectText(fields), true, kTimeout);
  if (!reply) co_return std::unexpected(reply.error());
  co_return endpoint::decoded<User>(reply->body);
}

// A DELETE that carries a body, so raw() labels it as JSON. It is not resent when no answer comes:
// a NETWORK error leaves open whether the deletion was accepted.
QCoro::Task<API::Outcome<DeletionResult>> API::deleteMe(QString code) {
  const auto text = endpoint::body(QMap<QString, QString>{{QStringLiteral("code"), code}});
  if (!text) co_return std::unexpected(text.error());
  const auto reply = co_await raw("DELETE", QStringLiteral("/v1/me"), *text, true, kTimeout);
  if (!reply) co_return std::unexpected(reply.error());
  co_return endpoint::decoded<DeletionResult>(reply->body);
}

QCoro::Task<API::Outcome<Entitlement>> API::entitlement() {
  const auto reply =
      co_await raw("GET", QStringLiteral("/v1/me/entitlement"), std::nullopt, true, kTimeout);
  if (!reply) co_return std::unexpected(reply.error());
  co_return endpoint::decoded<Entitlement>(reply->body);
}

QCoro::Task<API::Outcome<UsageReport>> API::usage(std::optional<QString> from) {
  QString path = QStringLiteral("/v1/me/usage");
  // Without `from` the path has no query at all, which leaves the period to the service.
  if (from) path += QStringLiteral("?from=") + endpoint::queryValue(*from);
  const auto reply = co_await raw("GET", path, std::nullopt, true, kTimeout);
  if (!reply) co_return std::unexpected(reply.error());
  co_return endpoint::decoded<UsageReport>(reply->body);
}

QCoro::Task<API::Outcome<DeviceList>> API::devices() {
  const auto reply =
      co_await raw("GET", QStringLiteral("/v1/me/devices"), std::nullopt, true, kTimeout);
  if (!reply) co_return std::unexpected(reply.error());
  co_return endpoint::decoded<DeviceList>(reply->body);
}

QCoro::Task<API::Outcome<RegisteredDevice>> API::swapDevice(QString deviceID,
                                                            QJsonObject description) {
  const auto path = devicePath(deviceID, u"/swap");
  // Fails before raw() is called, so a bad id causes no request and no token renewal.
  if (!path) co_return std::unexpected(endpoint::internal());
  const auto reply = co_await raw("POST", *path, objectText(description), true, kTimeout);
  if (!reply) co_return std::unexpected(reply.error());
  co_return endpoint::decoded<RegisteredDevice>(reply->body);
}

QCoro::Task<API::Done> API::deleteDevice(QString deviceID) {
  const auto path = devicePath(deviceID);
  if (!path) co_return std::unexpected(endpoint::internal());
  const auto reply = co_await raw("DELETE", *path, std::nullopt, true, kTimeout);
  if (!reply) co_return std::unexpected(reply.error());
  // Any status raw() accepts counts as done, and the body is not looked at, so an empty answer is
  // fine.
  co_return Done{};
}

QCoro::Task<API::Outcome<ConnectToken>> API::reissueConnectToken(QString deviceID) {
  const auto path = devicePath(deviceID, u"/connect-token");
  if (!path) co_return std::unexpected(endpoint::internal());
  // No body is passed, so raw() adds no Content-Type; the path alone says which device is meant.
  const auto reply = co_await raw("POST", *path, std::nullopt, true, kTimeout);
  if (!reply) co_return std::unexpected(reply.error());
  co_return endpoint::decoded<ConnectToken>(reply->body);
}

}  // namespace api
