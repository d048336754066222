// The VPN server stand-in as a program, for the shell end-to-end tests: run it inside the
// peer's network namespace. It writes into <dir> the start records for the daemon
// ("start.json", "start-killswitch.json"), the service's connect record for it
// ("connect.json"), the authority the daemon must trust ("ca.pem"),
// then "ready"; at SIGTERM or SIGINT it writes the DNS questions it answered ("asked", one
// "name from" a line) and the number of HTTPS connections ("https"), and ends.
// Usage: tolvo-e2e-peer <dir> <device> <host> <endpoint>
#include <pthread.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "peer.h"

namespace {

bool Write(const std::filesystem::path& file, const std::string& text) {
  const auto temp = file.string() + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: tolvo-e2e-peer <dir> <device> <host> <endpoint>\n";
    return 2;
  }
  // Blocked before any thread starts, so that sigwait alone takes them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  const std::filesystem::path dir = argv[1];
  std::string error;
  auto peer = e2e::Peer::Start({.device = argv[2], .host = argv[3], .endpoint = argv[4]}, error);
  if (!peer) {
    std::cerr << "tolvo-e2e-peer: " << error << "\n";
    return 1;
  }
  if (!Write(dir / "start.json", peer->StartRecord(false)) ||
      !Write(dir / "start-killswitch.json", peer->StartRecord(true)) ||
      !Write(dir / "connect.json", peer->ConnectRecord()) ||
      !Write(dir / "ca.pem", peer->AuthorityPem()) || !Write(dir / "ready", "")) {
    std::cerr << "tolvo-e2e-peer: cannot write into " << dir << "\n";
    return 1;
  }
  int sig = 0;
  while (sigwait(&stop, &sig) != 0) {
  }
  std::string asked;
  for (const auto& q : peer->Questions()) asked += q.name + " " + q.from + "\n";
  const int https = peer->HttpsConnections();
  peer.reset();
  if (!Write(dir / "asked", asked) || !Write(dir / "https", std::to_string(https) + "\n")) {
    return 1;
  }
  return 0;
}
