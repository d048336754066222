// A running session on a clock the test drives, whose service calls reach a local HTTPS
// service on loopback that trusts only the test authority.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <thread>

#include "fakes.h"
#include "hosts/builtin.h"
#include "hosts/direct.h"
#include "json/json.h"
#include "pki.h"
#include "tls_server.h"
#include "tunnel/session.h"

namespace tunnel::testing {

using namespace std::chrono_literals;

inline std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(TOLVO_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A connection answer from the full fixture (WireGuard, raw and xhttp parts) with `edit`.
inline std::string Answer(const std::function<void(json::Value&)>& edit = nullptr) {
  auto v = *json::ParseValue(Fixture("proto/connect-full.json"));
  if (edit) edit(v);
  return json::Dump(v);
}

// A stealth record with only the raw part.
inline std::string StealthAnswer() {
  return Answer([](auto& v) {
    v["kind"] = "stealth";
    v["locationId"] = "de-fra-s";
    v.erase("wireguard");
    v.erase("xrayXhttp");
    v.erase("protocolOrder");
  });
}

class ServiceHarness : public ::testing::Test, protected testing::HandClock {
 protected:
  ServiceHarness() : HandClock(mu) {}
  ~ServiceHarness() override { session.reset(); }

  // The service answers every request with `handler`; the built-in API hosts resolve to
  // it (the first one only, unless `all`), any other name fails to resolve.
  void Serve(hosts::testing::TlsServer::Handler handler, bool all = true) {
    server = hosts::testing::TlsServer::Start(identity, std::move(handler));
    ASSERT_TRUE(server);
    std::map<std::string, std::string> table;
    for (auto name : hosts::kBuiltinHosts) {
      table[std::string(name)] = "127.0.0.1";
      if (!all) break;
    }
    Route(table);
  }

  // Where the senders find the API hosts; empty: nowhere.
  void Route(std::map<std::string, std::string> table) {
    hosts::Dialer d;
    d.roots = hosts::testing::AuthorityFile();
    d.port = server ? server->Port() : 9;
    d.resolver = [table](const base::Context&,
                         const std::string& host) -> base::Result<std::vector<std::string>> {
      auto it = table.find(host);
      if (it == table.end()) return base::Fail("lookup blocked");
      return std::vector<std::string>{it->second};
    };
    const auto direct = hosts::Direct(d);
    // Public resolvers are never reached from tests; asking for one is noted.
    auto wrap = [this, direct](std::vector<std::string>* asked) -> hosts::Sender {
      return [this, direct, asked](const base::Context& ctx, const std::string& host,
                                   const hosts::Request& req,
                                   const std::string& via) -> hosts::SendResult<hosts::Response> {
        if (!via.empty()) {
          std::lock_guard lock(mu);
          asked->push_back(via);
          return std::unexpected(hosts::Unreached({"no public resolvers in tests"}));
        }
        return direct(ctx, host, req, via);
      };
    };
    core.outside = wrap(&outside_via);
    core.through = wrap(&through_via);
  }

  void Make() {
    if (session) return;
    auto r = std::make_unique<FnRoad>();
    road = r.get();
    Settings settings;
    settings.tick = tick;
    settings.scale = scale;
    settings.patience = 5s;
    settings.now = [this] {
      const auto t = Now();
      if (read_elsewhere && std::this_thread::get_id() != driver) read_elsewhere(t);
      return t;
    };
    // The session's task moves the clock; the watcher's task only lets time pass.
    settings.sleep = [this](const base::Context& ctx, std::chrono::nanoseconds d) {
      if (ctx.Done()) return false;
      if (std::this_thread::get_id() != driver) {
        std::this_thread::sleep_for(200us);
        return !ctx.Done();
      }
      Advance(d);
      return !ctx.Done();
    };
    core.now = [this] { return Now(); };
    core.elapse = [this](std::chrono::nanoseconds d) { Advance(d); };
    session = std::make_unique<Session>(core, "1.0.0-13", std::move(r), settings);
  }

  // Starts a session for `start` and runs `body` on its task as the first connection;
  // answers what the body gave once it has.
  template <typename T>
  T Run(const ipc::Start& start, std::function<T(Connection&, const base::Context&)> body,
        std::string* code = nullptr) {
    Make();
    auto done = std::make_shared<std::promise<T>>();
    road->first = [this, body, done, code](Connection& s, const base::Context& ctx) {
      driver = std::this_thread::get_id();
      began = Now();
      T out = body(s, ctx);
      std::string c;
      if constexpr (std::is_same_v<T, std::string>) c = out;
      if (code) *code = c;
      done->set_value(std::move(out));
      return c;
    };
    auto request = Op("start");
    request.start = start;
    EXPECT_EQ(session->Handle("501", 100, request).error, "");
    auto result = done->get_future();
    if (result.wait_for(30s) != std::future_status::ready) {
      ADD_FAILURE() << "the run never ended";
      return T{};
    }
    return result.get();
  }

  // The network drops and returns at once, after the watcher's task has seen it gone
  // (the session's task waits meanwhile, so nothing else looks).
  void Blink() {
    core.online = false;
    const int before = core.looks;
    const auto limit = std::chrono::steady_clock::now() + 5s;
    while (core.looks == before && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(100us);
    }
    core.online = true;
  }

  static ipc::Request Op(const std::string& op) {
    ipc::Request r;
    r.v = 1;
    r.op = op;
    return r;
  }

  ipc::State State() { return session->Handle("501", 100, Op("state")); }
  // The session as its road sees it.
  Board& board() { return *session; }

  // Everything the batches hold now, each acknowledged as the application does, so that the
  // next call sees only newer results. A reply the test did not read (the start's own) may
  // have handed out part of it already.
  ipc::Batch TakeBatch() {
    ipc::Batch all;
    for (int i = 0; i < 2; ++i) {
      auto s = State();
      if (!s.batch) break;
      const ipc::Batch& b = *s.batch;
      all.id = b.id;
      all.reports.insert(all.reports.end(), b.reports.begin(), b.reports.end());
      all.configs.insert(all.configs.end(), b.configs.begin(), b.configs.end());
      if (!b.notice.empty()) all.notice = b.notice;
      if (!b.stop_reason.empty()) all.stop_reason = b.stop_reason;
      if (b.kinds) all.kinds = b.kinds;
      auto ack = Op("state");
      ack.ack = b.id;
      session->Handle("501", 100, ack);
    }
    return all;
  }

  std::vector<hosts::testing::Seen> Requests() { return server->Requests(); }

  std::chrono::nanoseconds tick = 10s;  // the session's tick; set before Make
  std::int64_t scale = 1;               // the session's scale; set before Make
  // Runs when a task other than the session's own reads the session's clock, with the time
  // it read, before the reader goes on; set before Make.
  std::function<void(base::Time)> read_elsewhere;
  FakeCore core;
  FnRoad* road = nullptr;
  std::unique_ptr<Session> session;
  std::unique_ptr<hosts::testing::TlsServer> server;
  hosts::testing::Identity identity = hosts::testing::Authority().Issue(
      {std::string(hosts::kBuiltinHosts[0]), std::string(hosts::kBuiltinHosts[1]),
       std::string(hosts::kBuiltinHosts[2])});
  std::mutex mu;  // guards the clock and the members below
  std::vector<std::string> outside_via;
  std::vector<std::string> through_via;
  std::atomic<std::thread::id> driver;
  base::Time began;  // when the body began
};

}  // namespace tunnel::testing
