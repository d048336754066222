// A hostile local program against the daemon's control socket, for the shell end-to-end
// tests; it is not the allowed application. Each mode prints one result line.
//   big <socket> <members> <count>: sends <count> requests of <members> members each and
//     prints how many got the "app" refusal.
//   race <socket> <app> <fifo> <tries>: per try, connects, lets a child it forked write a
//     "vault" request on that connection, then execs the application (`<app> call start
//     <fifo>`, which waits on the FIFO) at the connecting process id; prints how many of the
//     tries were served rather than refused.
//   hold <socket> <connections> <seconds>: holds that many silent connections and prints
//     how many the daemon closed within a second; keeps the rest open for <seconds>.
//   storm <socket> <threads>: until its standard input ends, connects as fast as it can
//     from that many threads, half of them closing at once, half after writing a request;
//     prints how many connections it made.
//   ask <socket> <count>: run as the allowed application (not dumpable), asks for the state
//     <count> times, one after another; prints how many were answered, and the 99th
//     percentile and the largest of their times in microseconds.
//   fuzz <socket> <seconds>: run as the allowed application, sends mutated requests (bytes
//     changed, cut, repeated; up to 64 KB each) from four threads for that long; prints how
//     many it sent.
//   keep <socket> <connections>: until its standard input ends, keeps that many silent
//     connections open, opening a new one for each the daemon closes; prints how many it
//     opened in all.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "sys/conn.h"

namespace {

using namespace std::chrono_literals;

sys::Conn Dial(const std::string& socket) {
  auto conn = sys::Conn::Dial(socket);
  if (!conn) {
    std::cerr << "dial: " << conn.error().text << '\n';
    std::exit(2);
  }
  return std::move(*conn);
}

// Everything the daemon sends until it closes, at most `wait`.
std::string ReadToEnd(sys::Conn& conn, std::chrono::milliseconds wait) {
  conn.SetTimeout(wait);
  std::string got;
  char buf[4096];
  for (;;) {
    auto n = conn.Read(buf);
    if (!n || *n == 0) return got;
    got.append(buf, *n);
  }
}

bool Refused(const std::string& reply) {
  return reply.find("\"error\":\"app\"") != std::string::npos;
}

int Big(const std::string& socket, int members, int count) {
  std::string request = R"({"v":1,"op":"state")";
  for (int i = 0; i < members; ++i) request += ",\"m" + std::to_string(i) + "\":0";
  request += "}\n";
  int refused = 0;
  for (int i = 0; i < count; ++i) {
    auto conn = Dial(socket);
    conn.SetTimeout(10s);
    (void)conn.WriteAll(request);
    refused += Refused(ReadToEnd(conn, 10s)) ? 1 : 0;
  }
  std::cout << refused << '\n';
  return 0;
}

// One try of the race; true when the child's request was served.
bool RaceOnce(const std::string& socket, const std::string& app, const std::string& fifo) {
  int result[2];
  if (::pipe2(result, O_CLOEXEC) != 0) return false;
  const pid_t attacker = ::fork();
  if (attacker == 0) {
    ::close(result[0]);
    auto conn = Dial(socket);
    int wrote[2];
    if (::pipe(wrote) != 0) ::_exit(3);
    const pid_t writer = ::fork();
    if (writer == 0) {
      (void)conn.WriteAll("{\"v\":1,\"op\":\"vault\",\"vault\":{\"all\":true}}\n");
      (void)!::write(wrote[1], "w", 1);
      const std::string reply = ReadToEnd(conn, 5s);
      const char served = !reply.empty() && !Refused(reply) ? 1 : 0;
      (void)!::write(result[1], &served, 1);
      ::_exit(0);
    }
    char byte;
    (void)!::read(wrote[0], &byte, 1);
    // The connection stays open across the exec: the daemon finds the app at its process id.
    const int fd = conn.Native();
    ::fcntl(fd, F_SETFD, 0);
    ::execl(app.c_str(), app.c_str(), "call", "start", fifo.c_str(), static_cast<char*>(nullptr));
    ::_exit(4);
  }
  ::close(result[1]);
  char served = 0;
  const bool reported = ::read(result[0], &served, 1) == 1;
  ::close(result[0]);
  ::kill(attacker, SIGKILL);
  // The writer was the attacker's child; as subreaper this process collects it too.
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  ::waitpid(attacker, nullptr, 0);
  return reported && served != 0;
}

int Race(const std::string& socket, const std::string& app, const std::string& fifo, int tries) {
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  int served = 0;
  for (int i = 0; i < tries; ++i) served += RaceOnce(socket, app, fifo) ? 1 : 0;
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  std::cout << served << '\n';
  return 0;
}

int Hold(const std::string& socket, int connections, int seconds) {
  std::vector<sys::Conn> held;
  for (int i = 0; i < connections; ++i) held.push_back(Dial(socket));
  int closed = 0;
  const auto deadline = std::chrono::steady_clock::now() + 1s;
  for (auto& conn : held) {
    conn.SetDeadline(deadline);
    char buf[512];
    for (;;) {
      auto n = conn.Read(buf);
      // Closed (or reset) by the daemon, or still open when the second ran out.
      if (!n && n.error().text == "i/o timeout") break;
      if (!n || *n == 0) {
        ++closed;
        break;
      }
    }
  }
  std::cout << closed << std::endl;
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  return 0;
}

// Waits until standard input ends (the test closes its end); true once it has.
bool InputEnded(int timeout_ms) {
  pollfd in{0, POLLIN, 0};
  if (::poll(&in, 1, timeout_ms) != 1) return false;
  char buf[64];
  return ::read(0, buf, sizeof(buf)) <= 0;
}

int Storm(const std::string& socket, int threads) {
  std::atomic<bool> stop{false};
  std::atomic<long> made{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, write = t % 2 == 1] {
      while (!stop.load()) {
        auto conn = sys::Conn::Dial(socket);
        if (!conn) continue;  // a full backlog: again
        if (write) (void)conn->WriteAll("{\"v\":1,\"op\":\"state\"}\n");
        ++made;
      }
    });
  }
  while (!InputEnded(-1)) {
  }
  stop = true;
  for (auto& w : workers) w.join();
  std::cout << made.load() << '\n';
  return 0;
}

int Keep(const std::string& socket, int connections) {
  std::vector<sys::Conn> held;
  long opened = 0;
  for (int i = 0; i < connections; ++i, ++opened) held.push_back(Dial(socket));
  while (!InputEnded(0)) {
    std::vector<pollfd> fds;
    for (auto& conn : held) fds.push_back({conn.Native(), POLLIN, 0});
    if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
    for (std::size_t i = 0; i < held.size(); ++i) {
      if (fds[i].revents == 0) continue;
      // Closed by the daemon (with or without a refusal first): open another in its place.
      held[i] = Dial(socket);
      ++opened;
    }
  }
  std::cout << opened << '\n';
  return 0;
}

int Ask(const std::string& socket, int count) {
  // As the application is: a process that nobody but root may trace.
  ::prctl(PR_SET_DUMPABLE, 0);
  int answered = 0;
  std::vector<long> micros;
  for (int i = 0; i < count; ++i) {
    const auto start = std::chrono::steady_clock::now();
    auto conn = sys::Conn::Dial(socket);
    std::string reply;
    if (conn) {
      conn->SetTimeout(10s);
      (void)conn->WriteAll("{\"v\":1,\"op\":\"state\"}\n");
      reply = ReadToEnd(*conn, 10s);
    }
    micros.push_back(std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::steady_clock::now() - start)
                         .count());
    if (reply.find("\"status\":\"disconnected\"") != std::string::npos) ++answered;
  }
  std::ranges::sort(micros);
  const auto at = [&](double q) {
    return micros.empty()
               ? 0
               : micros[std::min(micros.size() - 1, static_cast<std::size_t>(q * micros.size()))];
  };
  std::cout << answered << ' ' << at(0.99) << ' ' << (micros.empty() ? 0 : micros.back()) << '\n';
  return 0;
}

int Fuzz(const std::string& socket, int seconds) {
  ::prctl(PR_SET_DUMPABLE, 0);
  const std::vector<std::string> seeds = {
      R"({"v":1,"op":"state"})",
      R"({"v":1,"op":"vault","vault":{"set":{"k":"AQID"},"get":["k","x"]}})",
      R"({"v":1,"op":"update","prefs":{"protocol":"auto","killSwitch":false}})",
      R"({"v":1,"op":"nothing","x":{"a":[1,2,3],"b":{"c":"d"}},"country":"DE"})",
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::atomic<long> sent{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&, t] {
      std::mt19937 random(static_cast<unsigned>(t) * 7919U + 1U);
      while (std::chrono::steady_clock::now() < until) {
        std::string request = seeds[random() % seeds.size()];
        const int changes = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < changes && !request.empty(); ++i) {
          const std::size_t at = random() % request.size();
          switch (random() % 4) {
            case 0:
              request[at] = static_cast<char>(random() % 256);
              break;
            case 1:
              request.erase(at, random() % 8);
              break;
            case 2:
              request.insert(at, request.substr(at, random() % 64));
              break;
            default:
              request.insert(at, std::string(random() % 4096, "[{\"0 "[random() % 5]));
          }
        }
        if (request.size() > 65536) request.resize(65536);
        std::erase(request, '\n');
        auto conn = sys::Conn::Dial(socket);
        if (!conn) continue;
        conn->SetTimeout(5s);
        (void)conn->WriteAll(request + "\n");
        (void)ReadToEnd(*conn, 5s);
        ++sent;
      }
    });
  }
  for (auto& w : workers) w.join();
  std::cout << sent.load() << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 4 && args[0] == "big")
    return Big(args[1], std::stoi(args[2]), std::stoi(args[3]));
  if (args.size() == 5 && args[0] == "race")
    return Race(args[1], args[2], args[3], std::stoi(args[4]));
  if (args.size() == 4 && args[0] == "hold")
    return Hold(args[1], std::stoi(args[2]), std::stoi(args[3]));
  if (args.size() == 3 && args[0] == "storm") return Storm(args[1], std::stoi(args[2]));
  if (args.size() == 3 && args[0] == "ask") return Ask(args[1], std::stoi(args[2]));
  if (args.size() == 3 && args[0] == "fuzz") return Fuzz(args[1], std::stoi(args[2]));
  if (args.size() == 3 && args[0] == "keep") return Keep(args[1], std::stoi(args[2]));
  std::cerr << "usage: tolvo-e2e-hostile big|race|hold|storm|keep|ask|fuzz ...\n";
  return 2;
}
