#include "model/system.h"

#include <QCoroTimer>
#include <QStandardPaths>

#include "core/bundle_info.h"
#include "core/l10n.h"
#include "core/shared.h"
#include "daemonclient/helper_tunnel.h"
#include "daemonclient/keychain.h"
#include "shared/curl_transport.h"
#include "shared/direct_routes.h"
#include "shared/host_chain.h"
#include "shared/network_key.h"

namespace model {
namespace {

// What the client's requests go through; lives as long as the client that holds it.
struct Road {
  shared::HostReach reach;
  shared::HostChain chain;

  Road(core::Defaults& defaults, daemonclient::Keychain& vault)
      : chain(shared::HostChain::Setup{
            .defaults = &defaults,
            .vault = shared::vaultOf(vault),
            .appHeader = core::Shared::appHeader(),
        }) {}
};

// An update image may take long; only a transfer that stalls this long fails.
constexpr double kDownloadIdleSecs = 60;

// The road stays alive for as long as a download runs, the model's end included.
QCoro::Task<shared::Result> fetchThrough(std::shared_ptr<Road> road, QString path,
                                         shared::FileSink sink) {
  co_return co_await road->chain.send(std::move(path), "GET", std::nullopt, {}, kDownloadIdleSecs,
                                      true,
                                      shared::fileTransport({}, &road->reach, std::move(sink)));
}

}  // namespace

AppModel::Environment systemEnvironment() {
  core::Defaults& defaults = core::Shared::defaults();
  daemonclient::Keychain& vault = daemonclient::Keychain::shared();
  AppModel::Environment env;
  env.defaults = &defaults;
  env.vault = &vault;
  env.setup = &daemonclient::HelperSetup::shared();
  env.monitor = [] {
    return std::make_unique<LinuxPathMonitor>(std::make_unique<shared::LinuxNetworkPaths>());
  };
  // One road for the client and the update download, so that both follow the same
  // last good host.
  auto road = std::make_shared<Road>(defaults, vault);
  env.api = [&defaults, &vault, road] {
    api::API::Setup setup;
    setup.send = [road,
                  send = api::API::through(road->chain, shared::httpTransport({}, &road->reach))](
                     QString path, QByteArray method, std::optional<QByteArray> body,
                     shared::HeaderFields headers, double timeout, bool doh) {
      return send(std::move(path), std::move(method), std::move(body), std::move(headers), timeout,
                  doh);
    };
    setup.vault = &vault;
    setup.defaults = &defaults;
    setup.lang = [] { return core::L10n::shared().lang(); };
    return std::make_unique<api::API>(std::move(setup));
  };
  env.tunnel = [] { return std::make_shared<daemonclient::HelperTunnel>(); };
  env.build = core::Shared::build();
  env.webURL = core::BundleInfo::main().webURL.value_or(QString());
  env.directRoutesFile = shared::DirectRoutes::fileURL();
  env.fetchFile = [road](QString path, shared::FileSink sink) {
    return fetchThrough(road, std::move(path), std::move(sink));
  };
  env.updateFolder =
      QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/updates");
  return env;
}

}  // namespace model
