#include "cmd/verbs.h"

#include <fstream>
#include <ostream>
#include <sstream>

#include "cmd/flags.h"
#include "ipc/framing.h"
#include "ipc/records.h"
#include "json/json.h"
#include "tolvo_build.h"

namespace cmd {
namespace {

int Fail(const Env& env, const std::string& text) {
  env.err << text << "\n";
  return 1;
}

base::Result<ipc::Start> ReadStart(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return base::Fail("open " + file + ": cannot read");
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) return base::Fail("read " + file + ": failed");
  return json::Decode<ipc::Start>(text.str());
}

base::Result<ipc::State> Exchange(const Env& env, const ipc::Request& request) {
  auto conn = sys::Conn::Dial(env.socket.string());
  if (!conn) return std::unexpected(conn.error());
  return ipc::Call(*conn, request);
}

int Install(const std::vector<std::string>& args, const Env& env) {
  FlagSet flags("install");
  std::string app;
  flags.Text("app", &app, "the app bundle");
  if (auto status = flags.Parse(args, env.err)) return *status;
  if (!env.actions.install) return Fail(env, "install: not available");
  auto r = env.actions.install(app);
  return r ? 0 : Fail(env, r.error().text);
}

int Uninstall(const Env& env) {
  if (!env.actions.uninstall) return Fail(env, "uninstall: not available");
  auto r = env.actions.uninstall();
  return r ? 0 : Fail(env, r.error().text);
}

int Run(const std::vector<std::string>& args, const Env& env) {
  FlagSet flags("run");
  std::string app;
  bool dev = false;
  flags.Text("app", &app, "the app bundle or executable allowed to call");
  flags.Bool("dev", &dev,
             "tests: the app's cdhash is read again for every request, and the core logs its "
             "counters");
  if (auto status = flags.Parse(args, env.err)) return *status;
  if (app.empty()) return Fail(env, "-app is required");
  if (!env.actions.run) return Fail(env, "run: not available");
  return env.actions.run(app, dev);
}

}  // namespace

int Call(const std::vector<std::string>& args, const Env& env) {
  if (args.empty()) return Fail(env, kCallUsage);
  ipc::Request request;
  request.op = args[0];
  if (request.op == "start") {
    if (args.size() < 2) return Fail(env, "start needs a file");
    auto start = ReadStart(args[1]);
    if (!start) return Fail(env, start.error().text);
    request.start = std::move(*start);
  }
  auto reply = Exchange(env, request);
  if (!reply) return Fail(env, reply.error().text);
  env.out << json::DumpIndented(ipc::ToJSON(*reply)) << "\n";
  if (reply->batch) {
    // Take the batch over so that the daemon stops repeating it; the outcome is not ours to judge.
    ipc::Request ack;
    ack.op = "state";
    ack.ack = reply->batch->id;
    (void)Exchange(env, ack);
  }
  return 0;
}

int Main(const std::vector<std::string>& args, const Env& env) {
  if (args.empty()) return Fail(env, kUsage);
  const std::string& verb = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (verb == "version" || verb == "-version") {
    env.out << tolvo::kHelperBuild << "\n";
    return 0;
  }
  if (verb == "install") return Install(rest, env);
  if (verb == "uninstall") return Uninstall(env);
  if (verb == "daemon") {
    if (!env.actions.daemon) return Fail(env, "daemon: not available");
    return env.actions.daemon();
  }
  if (verb == "run") return Run(rest, env);
  if (verb == "call") return Call(rest, env);
  return Fail(env, kUsage);
}

}  // namespace cmd
