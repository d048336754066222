// Connecting through the daemon, as the application does: a start, then "state" until it
// says "connected"; then a stop, and "state" until "disconnected". Prints one line a run:
// the milliseconds from the start request to the first "connected" reply. With "hold",
// stays connected after the last run until standard input closes, so that the caller can
// measure the tunnel meanwhile.
//   tolvo-bench-connect <socket> <start.json> <runs> [hold]
#include <sys/prctl.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "ipc/framing.h"
#include "ipc/records.h"
#include "json/json.h"
#include "sys/conn.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

base::Result<ipc::State> Ask(const std::string& socket, const ipc::Request& request) {
  auto conn = sys::Conn::Dial(socket);
  if (!conn) return std::unexpected(conn.error());
  return ipc::Call(*conn, request);
}

ipc::Request Op(const std::string& op) {
  ipc::Request r;
  r.v = 1;
  r.op = op;
  return r;
}

// Asks for the state every millisecond until its status is `status`; false after 30 s.
bool Until(const std::string& socket, const std::string& status) {
  const auto end = Clock::now() + 30s;
  std::string ack;
  while (Clock::now() < end) {
    auto request = Op("state");
    request.ack = ack;
    auto s = Ask(socket, request);
    if (s && s->batch) ack = s->batch->id;
    if (s && s->status == status) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: tolvo-bench-connect <socket> <start.json> <runs> [hold]\n";
    return 2;
  }
  // The daemon trusts only a caller that nobody but root can trace, as the app's release is.
  if (::prctl(PR_SET_DUMPABLE, 0) != 0) return 3;
  const std::string socket = argv[1];
  std::ifstream in(argv[2], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  auto start = json::Decode<ipc::Start>(text.str());
  if (!start) {
    std::cerr << "start record: " << start.error().text << "\n";
    return 1;
  }
  const int runs = std::stoi(argv[3]);
  const bool hold = argc > 4 && std::string(argv[4]) == "hold";
  for (int i = 0; i < runs; ++i) {
    auto request = Op("start");
    request.start = *start;
    const auto t0 = Clock::now();
    auto reply = Ask(socket, request);
    if (!reply || !reply->error.empty()) {
      std::cerr << "start: " << (reply ? reply->error : reply.error().text) << "\n";
      return 1;
    }
    if (!Until(socket, "connected")) {
      std::cerr << "not connected\n";
      return 1;
    }
    std::printf("%.2f\n", std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    std::fflush(stdout);
    if (hold && i + 1 == runs) {
      std::string line;
      while (std::getline(std::cin, line)) {
      }
    }
    (void)Ask(socket, Op("stop"));
    if (!Until(socket, "disconnected")) {
      std::cerr << "not disconnected\n";
      return 1;
    }
  }
  return 0;
}
