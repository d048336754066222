// What the application model reads of the world: its store, vault, clock and collaborators.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include "api/api.h"
#include "core/defaults.h"
#include "core/l10n.h"
#include "core/tunnel.h"
#include "core/workspace.h"
#include "daemonclient/helper_setup.h"
#include "model/path_monitor.h"
#include "model/updates.h"
#include "shared/api_hosts.h"
#include "shared/curl_transport.h"
#include "shared/http.h"
#include "shared/secret_store.h"
#include "tunnelstate/latency.h"

namespace model {

// Everything the model reads of the world. Tests pass fakes; the composition of
// the application passes the daemon's vault and set-up, the daemon-backed tunnel,
// the client over the host chain and the platform's path monitor.
struct Environment {
  core::Defaults* defaults = nullptr;          // required; the shared defaults
  shared::SecretVault* vault = nullptr;        // required
  daemonclient::HelperSetup* setup = nullptr;  // required; the daemon's set-up state
  // Built in this order during construction; each required.
  std::function<std::unique_ptr<PathMonitor>()> monitor;
  std::function<std::unique_ptr<api::API>()> api;
  std::function<std::shared_ptr<core::TunnelController>()> tunnel;
  std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
  // A pause, for the model's timed work; none: a timer of the model's own, ended
  // when the model goes.
  std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep;
  // The latency of a location's probe target in milliseconds; none without an answer.
  std::function<QCoro::Task<std::optional<int>>(QString host, int port)> measure =
      [](QString host, int port) { return tunnelstate::Latency::measure(std::move(host), port); };
  // The running build number.
  qint64 build = 0;
  // The running system's version as update answers name it; none where there is none.
  std::function<std::optional<QString>()> osVersion = [] { return Updates::osVersion(); };
  // The statistics loop's pause between two turns, on the continuous clock; none: as
  // `sleep` when that is none.
  std::function<QCoro::Task<>(std::chrono::milliseconds)> tick;
  // Asks the user once for permission to post notifications with alert and sound;
  // none where the desktop has no such step.
  std::function<void()> askNotifications;
  // How long a start may take before the home screen says it is still trying; the
  // attempt gives up max(20 s − this, 1 s) later.
  std::chrono::milliseconds stillTrying{8000};
  // The interface language's code.
  std::function<QString()> lang = [] { return core::L10n::shared().lang(); };
  // The service's web address from the bundle; empty when the bundle has none.
  QString webURL;
  // The direct-route list shipped with the application, and where the kept one lives.
  QString bundledDirectRoutes = QStringLiteral(":/direct-routes.json");
  QString directRoutesFile;
  // The keys a signed host list must verify under.
  shared::ApiHosts::Keys hostKeys = shared::ApiHosts::keys();
  // Fetches a file from the API hosts into `sink` (GET, DNS-over-HTTPS allowed): the
  // update image. Required for a download.
  std::function<QCoro::Task<shared::Result>(QString path, shared::FileSink sink)> fetchFile;
  // Where update images are kept; made private to the user before each download.
  QString updateFolder;
  // Shows a downloaded image, opens the download page, quits. Required for a download.
  std::shared_ptr<core::Workspace> workspace;
};

}  // namespace model
