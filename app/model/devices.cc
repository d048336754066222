// Device registration and its connect token, the account's device list, the interface
// language with the account's locale, and the support mail.
#include <QJsonDocument>

#include "core/bundle_info.h"
#include "core/compat.h"
#include "core/json.h"
#include "core/l10n.h"
#include "model/app_model.h"
#include "model/device_model.h"
#include "model/vault_keys.h"
#include "shared/config_store.h"
#include "shared/wireguard_key.h"
#include "tolvo_build.h"

namespace model {
namespace {

using namespace Qt::StringLiterals;

const QString kRegistrationPath = u"/v1/me/devices"_s;
constexpr double kRegistrationTimeout = 10;  // seconds
// A replacement this soon after the device-limit tap resumes the interrupted connect.
constexpr qint64 kResumeWindow = 120;

const QString kKeyInUse = u"WG_KEY_IN_USE"_s;
const QString kDeviceLimit = u"DEVICE_LIMIT"_s;
const QString kChangeLimit = u"DEVICE_CHANGE_LIMIT"_s;
const QString kRateLimited = u"RATE_LIMITED"_s;
const QString kRevoked = u"DEVICE_REVOKED"_s;
const QString kNotFound = u"NOT_FOUND"_s;

const QString kLocaleField = u"locale"_s;

// `text` with each placeholder of `values` filled, read once from left to right: what
// is put in is never searched again, so an id cannot smuggle in a placeholder.
QString filled(const QString& text, const QList<std::pair<QString, QString>>& values) {
  QString out;
  out.reserve(text.size());
  qsizetype at = 0;
  while (at < text.size()) {
    bool replaced = false;
    for (const auto& [placeholder, value] : values) {
      if (QStringView(text).mid(at).startsWith(placeholder)) {
        out += value;
        at += placeholder.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text.at(at++);
  }
  return out;
}

}  // namespace

// ---- Registration ----

QCoro::Task<bool> AppModel::registerDevice(std::optional<QString> replacing) {
  const QPointer<AppModel> self(this);
  // A second attempt only when the service already knows the key: then with a new one.
  for (int round = 0; round < 2; ++round) {
    const bool newKey = round == 1;
    const auto body = co_await deviceBody(newKey);
    if (!self) co_return false;
    if (!body) co_return false;
    auto answer = co_await sendRegistration(*body, replacing);
    if (!self) co_return false;
    if (!answer) {
      if (answer.error().code == kKeyInUse && !newKey) continue;
      co_await registrationRefused(answer.error());
      co_return false;
    }

    // The device counts only once the vault holds both of its secrets, in this order.
    enum class Kept { none, id, both };
    const VaultWork<Kept> keep = [id = answer->id.toUtf8(), token = answer->connectToken.toUtf8()](
                                     shared::SecretVault& vault, core::Defaults&) {
      if (!vault.set(vault::kDeviceId, id)) return Kept::none;
      return vault.set(vault::kConnectToken, token) ? Kept::both : Kept::id;
    };
    const Kept kept = co_await inVault(keep, Kept::none);
    if (!self) co_return false;
    // The field follows the vault.
    if (kept != Kept::none)
      assign(deviceID_, std::optional(answer->id), &AppModel::deviceIDChanged);
    if (kept != Kept::both) {
      setToast(genericError());
      co_return false;
    }
    if (sheet_ == SheetKind::deviceLimit) setSheet(std::nullopt);
    co_await refreshEntitlement(true);
    if (!self) co_return true;
    if (replacing && autoOn() && active_ && !conn_.busy() && ledger_.fixTapAt) {
      const QDateTime now = env_.now();
      const QDateTime& tap = *ledger_.fixTapAt;
      if (now >= tap && now <= tap.addSecs(kResumeWindow)) connectTo(std::nullopt);
    }
    ledger_.fixTapAt.reset();
    co_return true;
  }
  co_return false;
}

QCoro::Task<std::optional<QJsonObject>> AppModel::deviceBody(bool newKey) {
  struct Keys {
    QString installation;
    QByteArray publicKey;
  };
  const VaultWork<std::optional<Keys>> read = [newKey](shared::SecretVault& vault,
                                                       core::Defaults&) -> std::optional<Keys> {
    const auto installation = vault.installationId();
    if (!installation) return std::nullopt;
    std::optional<QByteArray> publicKey;
    if (!newKey) {
      if (const auto stored = vault.get(vault::kPrivateKey)) {
        publicKey = shared::WireGuardKey::publicKey(*stored);
      }
    }
    if (!publicKey) {
      // Kept before anything is sent: the service must never hold a public key whose
      // private half is lost.
      const auto fresh = shared::WireGuardKey::generate();
      if (!fresh || !vault.set(vault::kPrivateKey, *fresh)) return std::nullopt;
      publicKey = shared::WireGuardKey::publicKey(*fresh);
      if (!publicKey) return std::nullopt;
    }
    return Keys{*installation, *publicKey};
  };
  const std::optional<Keys> none;
  const auto keys = co_await inVault(read, none);
  if (!keys) co_return std::nullopt;
  const QString& installation = keys->installation;
  const QByteArray& publicKey = keys->publicKey;

  const QString identifier = MacModel::identifier();
  co_return QJsonObject{
      {u"installationId"_s, installation},
      {u"name"_s, DeviceModel::name(identifier)},
      {u"platform"_s, core::kPlatform},
      {u"model"_s, identifier},
      {u"osVersion"_s, core::UIDevice::systemVersion()},
      {u"appVersion"_s, core::AppInfo::version()},
      {u"wgPublicKey"_s, QString::fromLatin1(publicKey.toBase64())},
  };
}

QCoro::Task<api::API::Outcome<core::RegisteredDevice>> AppModel::sendRegistration(
    QJsonObject body, std::optional<QString> replacing) {
  if (replacing) co_return co_await api_->swapDevice(*replacing, std::move(body));
  const auto reply = co_await api_->raw("POST", kRegistrationPath,
                                        QJsonDocument(body).toJson(QJsonDocument::Compact), true,
                                        kRegistrationTimeout, shared::HeaderFields(), false, false);
  if (!reply) co_return std::unexpected(reply.error());
  auto device = core::JSONDecoder::api().decode<core::RegisteredDevice>(reply->body);
  if (!device) co_return std::unexpected(api::APIError{api::APICode::Internal, std::nullopt});
  co_return std::move(*device);
}

QCoro::Task<> AppModel::registrationRefused(api::APIError error) {
  const QString& code = error.code;
  if (code == kDeviceLimit) {
    const QPointer<AppModel> self(this);
    auto list = co_await api_->devices();
    if (!self) co_return;
    setDevices(list ? std::optional(std::move(*list)) : std::nullopt);
    setSheet(SheetKind::deviceLimit);
  } else if (code == kRateLimited) {
    setToast(rateLimited(error));
  } else if (code == kChangeLimit) {
    const QDateTime until = env_.now().addSecs(RetryAfter::clamp(error.retryAfter.value_or(0)));
    setChangeBlockedUntil(until);
    const QPointer<AppModel> self(this);
    setAlert(AlertInfo(
        core::L(u"error.DEVICE_CHANGE_LIMIT.title"_s, {{u"date"_s, core::L->date(until, true)}}),
        core::L(u"error.DEVICE_CHANGE_LIMIT.body"_s),
        {AlertInfo::Action{core::L(u"common.contactSupport"_s), false,
                           [self] {
                             if (self) self->openSupport();
                           }},
         AlertInfo::Action{core::L(u"common.ok"_s), false, {}}}));
  } else {
    setToast(genericError());
  }
}

QCoro::Task<bool> AppModel::reissueConnectToken(QString deviceID) {
  const QPointer<AppModel> self(this);
  const auto token = co_await api_->reissueConnectToken(deviceID);
  if (!self) co_return false;
  if (token) {
    const VaultWork<bool> keep = [value = token->connectToken.toUtf8()](shared::SecretVault& vault,
                                                                        core::Defaults&) {
      return vault.set(vault::kConnectToken, value);
    };
    co_return co_await inVault(keep, false);
  }
  if (token.error().code != kRevoked && token.error().code != kNotFound) co_return false;

  // The service has forgotten the device: nothing of it may be used again.
  const auto tunnel = tunnel_;
  co_await tunnel->disarm();
  if (!self) co_return false;
  if (!co_await forgetDevice()) co_return false;
  co_return co_await registerDevice(std::nullopt);
}

QCoro::Task<bool> AppModel::forgetDevice() {
  const QPointer<AppModel> self(this);
  // The field first: nothing started meanwhile may use the old id.
  assign(deviceID_, std::optional<QString>(), &AppModel::deviceIDChanged);
  const VaultWork<bool> forget = [](shared::SecretVault& vault, core::Defaults& defaults) {
    vault.set(vault::kDeviceId, std::nullopt);
    vault.set(vault::kConnectToken, std::nullopt);
    shared::ConfigStore::dropAll(vault, defaults);
    return true;
  };
  co_await inVault(forget, false);
  co_return static_cast<bool>(self);
}

// ---- The device list ----

QCoro::Task<> AppModel::loadDevices() {
  const QPointer<AppModel> self(this);
  auto list = co_await api_->devices();
  if (!self || !list) co_return;
  setDevices(std::move(*list));
}

QCoro::Task<> AppModel::removeDevice(QString id) {
  const QPointer<AppModel> self(this);
  const auto removed = co_await api_->deleteDevice(std::move(id));
  if (!self) co_return;
  if (!removed) setToast(genericError());
  // The list and the plan's device count follow the service either way.
  co_await loadDevices();
  if (!self) co_return;
  co_await refreshEntitlement(true);
}

// ---- Language ----

void AppModel::setLanguage(const QString& code) {
  core::L10n::shared().setLang(code);
  publishNotices();
  later([this] { return sendLocale(); });
}

QCoro::Task<> AppModel::sendLocale() {
  const QPointer<AppModel> self(this);
  // The language as it stands now: after two quick changes both requests say the last.
  const QString locale = core::L10n::shared().lang() == u"fa"_s ? u"fa"_s : u"en"_s;
  QJsonObject fields;
  fields.insert(kLocaleField, locale);
  auto user = co_await api_->patchMe(std::move(fields));
  if (!self || !user) co_return;
  setUser(std::move(*user));
}

// ---- Support ----

QUrl AppModel::supportMail(const std::optional<QString>& deviceID) {
  const QString version = core::AppInfo::version();
  QString body;
  if (deviceID) {
    // Both spellings of the id's placeholder are filled.
    body = filled(
        core::L->raw(u"support.mail.body"_s),
        {{u"{deviceID}"_s, *deviceID}, {u"{deviceId}"_s, *deviceID}, {u"{appVersion}"_s, version}});
  } else {
    body = filled(core::L->raw(u"support.mail.bodyNoDevice"_s), {{u"{appVersion}"_s, version}});
  }
  const QString subject = core::L->raw(u"support.mail.subject"_s);
  // Every character outside the unreserved set is escaped, so that no "&", "=", "+" or
  // "#" in a text can end its value or start another.
  const QByteArray address = QByteArray("mailto:") + tolvo::kSupportAddress +
                             "?subject=" + QUrl::toPercentEncoding(subject) +
                             "&body=" + QUrl::toPercentEncoding(body);
  return QUrl::fromEncoded(address, QUrl::StrictMode);
}

void AppModel::openSupport() { core::UIApplication::shared().open(supportMail(deviceID_)); }

}  // namespace model
