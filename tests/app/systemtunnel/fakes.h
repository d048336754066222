// Stand-ins for the system's VPN configuration, its connection and preferences, and
// the extension manager; each records what the back end did and answers as scripted.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>
#include <QCoroTimer>
#include <QTimer>

#include "extension/messages.h"
#include "systemtunnel/platform.h"
#include "systemtunnel/system_extension.h"

namespace systemtunnel::testing {

// Periods a hundred times shorter than in production.
inline Sleep fastSleep() {
  return [](std::chrono::milliseconds pause) -> QCoro::Task<void> {
    co_await QCoro::sleepFor(pause / 100);
  };
}

class FakeConnection final : public VpnConnection {
 public:
  VpnStatus status() const override { return state; }
  std::optional<QDateTime> connectedDate() const override { return connected; }
  std::expected<void, QString> start(const QVariantMap& options) override {
    starts.push_back(options);
    if (startError) return std::unexpected(*startError);
    return {};
  }
  void stop() override {
    ++stops;
    if (onStop) onStop();
  }
  bool providerSession() const override { return session; }
  bool sendProviderMessage(const QByteArray& message, Reply reply) override {
    if (failSend) return false;
    auto request = extension::plist::read<extension::TunnelRequest>(message);
    requests.push_back(request ? std::optional(*request) : std::nullopt);
    std::optional<QByteArray> answer;
    std::chrono::milliseconds delay{0};
    if (responder && request) std::tie(answer, delay) = responder(*request);
    if (!answer) return true;  // never answered: the deadline ends the wait
    QTimer::singleShot(delay, [reply, answer] { reply(answer); });
    return true;
  }
  void fetchLastDisconnectError(ErrorReply done) override {
    QTimer::singleShot(0, [done, e = lastError] { done(e); });
  }

  VpnStatus state = VpnStatus::disconnected;
  std::optional<QDateTime> connected;
  std::optional<QString> startError;
  bool session = true;
  bool failSend = false;
  // The reply bytes for a request, and after how long they arrive; by default a
  // plain reply at once.
  std::function<std::pair<std::optional<QByteArray>, std::chrono::milliseconds>(
      const extension::TunnelRequest&)>
      responder = [](const extension::TunnelRequest&) {
        return std::pair{std::optional(*extension::plist::write(extension::TunnelReply{})),
                         std::chrono::milliseconds(0)};
      };
  std::optional<extension::ProviderError> lastError;

  std::function<void()> onStop;
  QList<QVariantMap> starts;
  int stops = 0;
  QList<std::optional<extension::TunnelRequest>> requests;
};

// What a configuration holds; saved copies are what the system keeps.
struct ConfigState {
  QString description;
  bool enabled = false;
  bool onDemand = false;
  std::optional<QList<shared::OnDemandRule>> rules;
  std::optional<VpnProtocol> protocol;
};

class FakeConfiguration final : public VpnConfiguration {
 public:
  QString localizedDescription() const override { return now.description; }
  void setLocalizedDescription(const QString& text) override { now.description = text; }
  bool enabled() const override { return now.enabled; }
  void setEnabled(bool e) override { now.enabled = e; }
  bool onDemandEnabled() const override { return now.onDemand; }
  void setOnDemandEnabled(bool e) override { now.onDemand = e; }
  std::optional<QList<shared::OnDemandRule>> onDemandRules() const override { return now.rules; }
  void setOnDemandRules(const std::optional<QList<shared::OnDemandRule>>& r) override {
    now.rules = r;
  }
  std::optional<VpnProtocol> protocol() const override { return now.protocol; }
  void setProtocol(const std::optional<VpnProtocol>& p) override { now.protocol = p; }
  VpnConnection& connection() override { return link; }

  QCoro::Task<std::expected<void, QString>> save() override {
    ++saveCalls;
    if (!saveResults.empty()) {
      const bool ok = saveResults.front();
      saveResults.pop_front();
      if (!ok) co_return std::unexpected(QStringLiteral("save refused"));
    }
    saved = now;
    co_return std::expected<void, QString>{};
  }
  QCoro::Task<std::expected<void, QString>> reload() override {
    ++reloadCalls;
    if (failReload) co_return std::unexpected(QStringLiteral("reload refused"));
    if (saved) now = *saved;
    co_return std::expected<void, QString>{};
  }
  QCoro::Task<std::expected<void, QString>> removeFromPreferences() override {
    ++removals;
    saved.reset();
    co_return std::expected<void, QString>{};
  }
  int observeStatus(std::function<void()> handler) override {
    handlers.insert(++lastToken, std::move(handler));
    return lastToken;
  }
  void unobserveStatus(int token) override { handlers.remove(token); }

  // The system reports a new status.
  void report(VpnStatus s) {
    link.state = s;
    for (const auto& h : handlers) h();
  }

  ConfigState now;
  std::optional<ConfigState> saved;
  std::deque<bool> saveResults;  // scripted outcomes of the next saves; success after
  bool failReload = false;
  int saveCalls = 0;
  int reloadCalls = 0;
  int removals = 0;
  FakeConnection link;
  QMap<int, std::function<void()>> handlers;
  int lastToken = 0;
};

class FakePreferences final : public VpnPreferences {
 public:
  QCoro::Task<std::expected<QList<std::shared_ptr<VpnConfiguration>>, QString>> loadAll() override {
    ++loads;
    if (failLoad) co_return std::unexpected(QStringLiteral("load refused"));
    QList<std::shared_ptr<VpnConfiguration>> out;
    for (const auto& c : configurations) out.push_back(c);
    co_return out;
  }
  std::shared_ptr<VpnConfiguration> create() override {
    auto c = std::make_shared<FakeConfiguration>();
    created.push_back(c);
    return c;
  }

  QList<std::shared_ptr<FakeConfiguration>> configurations;
  QList<std::shared_ptr<FakeConfiguration>> created;
  bool failLoad = false;
  int loads = 0;
};

class FakeExtensionManager final : public ExtensionManager {
 public:
  void submitActivation(const QString& identifier, ActivationDelegate& d) override {
    submitted.push_back(identifier);
    delegate = &d;
    if (answer) QTimer::singleShot(0, [this] { answer(*delegate); });
  }

  QStringList submitted;
  ActivationDelegate* delegate = nullptr;
  // How the system answers each request; none: it stays pending.
  std::function<void(ActivationDelegate&)> answer = [](ActivationDelegate& d) {
    d.finished(ActivationDelegate::Result::completed);
  };
};

}  // namespace systemtunnel::testing
