// Exchanges with a stand-in daemon answered in this process: the request's line and
// the reply's checks are the socket client's own, without the socket and its peer
// check, so tests of the callers run as any user.
#pragma once

#include <optional>

#include <QByteArray>

#include "daemonclient/helper_ipc.h"

namespace daemonclient::testing {

// The stand-in must outlive the exchange; it answers a line with a line or not at all.
template <typename Daemon>
Exchange inProcess(Daemon& daemon) {
  return [&daemon](const Request& request, std::chrono::milliseconds) -> Reply {
    const auto line = HelperIPC::message(request);
    if (!line) return std::unexpected(line.error());
    const std::optional<QByteArray> answer = daemon.answer(*line);
    // As over the socket: one whole line, and nothing after its newline.
    if (!answer || answer->indexOf('\n') != answer->size() - 1) {
      return std::unexpected(Failure::invalid());
    }
    return HelperIPC::reply(QByteArrayView(*answer).chopped(1));
  };
}

}  // namespace daemonclient::testing
