#include "cmd/system.h"

#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

#include "cmd/plist.h"
#include "sys/files.h"

namespace cmd {
namespace {

using namespace std::chrono_literals;

std::string Trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return "";
  const auto e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

std::vector<std::string> Fields(std::string_view s) {
  std::vector<std::string> out;
  std::istringstream in{std::string(s)};
  for (std::string f; in >> f;) out.push_back(f);
  return out;
}

std::optional<std::int64_t> Decimal(std::string_view s) {
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

bool Ran(sys::Runner& runner, const sys::Command& c) {
  auto out = runner.Run(c);
  return out && out->Ok();
}

base::Result<void> WriteJobFile(const std::filesystem::path& path, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  return sys::WriteFile(path, text, 0644);
}

class Launchd final : public ServiceManager {
 public:
  Launchd(sys::Runner& runner, sys::Paths paths, Sleep sleep)
      : runner_(runner), paths_(std::move(paths)), sleep_(std::move(sleep)) {}

  base::Result<void> WriteJob() override {
    return WriteJobFile(paths_.LaunchdPlist(), LaunchdJob(paths_));
  }

  base::Result<void> Start() override {
    if (Print()) Stop();
    (void)Ran(runner_, Launchctl("enable"));
    std::string last;
    bool done = false;
    for (int attempt = 0; attempt < 5 && !done; ++attempt) {
      auto out = runner_.Run(
          {.program = kLaunchctl, .args = {"bootstrap", "system", paths_.LaunchdPlist().string()}});
      if ((out && out->Ok()) || Print()) {
        done = true;
        break;
      }
      last = out ? Trim(out->Combined()) : Trim(out.error().text);
      sleep_(1s);
    }
    if (!done && !last.empty()) return base::Fail("launchctl: " + last);
    (void)Ran(runner_, Launchctl("kickstart"));
    return {};
  }

  void Stop() override {
    (void)Ran(runner_, Launchctl("bootout"));
    for (int i = 0; i < 50 && Print(); ++i) sleep_(200ms);
  }

  void RemoveJob() override { std::filesystem::remove(paths_.LaunchdPlist()); }

 private:
  static constexpr char kLaunchctl[] = "/bin/launchctl";
  static sys::Command Launchctl(const std::string& verb) {
    return {.program = kLaunchctl, .args = {verb, std::string("system/") + kLabel}};
  }
  bool Print() { return Ran(runner_, Launchctl("print")); }

  sys::Runner& runner_;
  const sys::Paths paths_;
  const Sleep sleep_;
};

class Systemd final : public ServiceManager {
 public:
  Systemd(sys::Runner& runner, sys::Paths paths) : runner_(runner), paths_(std::move(paths)) {}

  base::Result<void> WriteJob() override { return WriteJobFile(Unit(), SystemdUnit(paths_)); }

  base::Result<void> Start() override {
    if (!Available()) {
      return base::Fail(
          "no service manager is available: start the daemon with \"tolvo-helper daemon\"");
    }
    for (const auto& verb :
         {std::vector<std::string>{"daemon-reload"}, std::vector<std::string>{"enable", kService},
          std::vector<std::string>{"restart", kService}}) {
      auto out = runner_.Run({.program = kSystemctl, .args = verb});
      if (!out) return base::Fail("systemctl: " + out.error().text);
      if (!out->Ok()) return base::Fail("systemctl: " + Trim(out->Combined()));
    }
    return {};
  }

  void Stop() override {
    if (Available()) (void)Ran(runner_, {.program = kSystemctl, .args = {"stop", kService}});
  }

  void RemoveJob() override {
    if (Available()) (void)Ran(runner_, {.program = kSystemctl, .args = {"disable", kService}});
    std::filesystem::remove(Unit());
    if (Available()) (void)Ran(runner_, {.program = kSystemctl, .args = {"daemon-reload"}});
  }

 private:
  static constexpr char kSystemctl[] = "/usr/bin/systemctl";
  static constexpr char kService[] = "org.tolvo.helper.service";
  bool Available() const { return std::filesystem::exists(paths_.Under("/run/systemd/system")); }
  std::filesystem::path Unit() const {
    return paths_.Under("/etc/systemd/system/org.tolvo.helper.service");
  }

  sys::Runner& runner_;
  const sys::Paths paths_;
};

class DsclGroups final : public Groups {
 public:
  explicit DsclGroups(sys::Runner& runner) : runner_(runner) {}

  base::Result<std::int64_t> GidOf(const std::string& name) override {
    auto out = runner_.Run(Dscl({"-read", "/Groups/" + name, "PrimaryGroupID"}));
    if (!out) return std::unexpected(out.error());
    if (!out->Ok()) return base::Fail("dscl: " + Trim(out->Combined()));
    const auto fields = Fields(out->out);
    if (fields.size() <= 1) return base::Fail("no gid");
    auto id = Decimal(fields.back());
    if (!id) return base::Fail("no gid");
    return *id;
  }

  base::Result<void> Ensure() override {
    if (GidOf(kGroup)) return {};
    std::set<std::int64_t> used;
    if (auto out = runner_.Run(Dscl({"-list", "/Groups", "PrimaryGroupID"})); out && out->Ok()) {
      std::istringstream lines(out->out);
      for (std::string line; std::getline(lines, line);) {
        const auto f = Fields(line);
        if (f.size() != 2) continue;
        if (auto id = Decimal(f[1])) used.insert(*id);
      }
    }
    std::int64_t free = 0;
    for (std::int64_t id = 470; id <= 499 && free == 0; ++id) {
      if (!used.contains(id)) free = id;
    }
    if (free == 0) return base::Fail("no free group id");
    const std::string group = std::string("/Groups/") + kGroup;
    for (const auto& args :
         {std::vector<std::string>{"-create", group},
          std::vector<std::string>{"-create", group, "PrimaryGroupID", std::to_string(free)},
          std::vector<std::string>{"-create", group, "RealName", "TOLVO VPN helper"},
          std::vector<std::string>{"-create", group, "Password", "*"}}) {
      auto out = runner_.Run(Dscl(args));
      if (!out) return base::Fail("dscl: " + out.error().text);
      if (!out->Ok()) return base::Fail("dscl: " + Trim(out->Combined()));
    }
    return {};
  }

  void Delete() override {
    (void)Ran(runner_, Dscl({"-delete", std::string("/Groups/") + kGroup}));
  }

 private:
  static sys::Command Dscl(const std::vector<std::string>& args) {
    sys::Command command{.program = "/usr/bin/dscl", .args = {"."}};
    command.args.insert(command.args.end(), args.begin(), args.end());
    return command;
  }
  sys::Runner& runner_;
};

class EtcGroups final : public Groups {
 public:
  EtcGroups(sys::Runner& runner, sys::Paths paths) : runner_(runner), paths_(std::move(paths)) {}

  base::Result<std::int64_t> GidOf(const std::string& name) override {
    for (const auto& [group, id] : Read()) {
      if (group == name) return id;
    }
    return base::Fail("no gid");
  }

  base::Result<void> Ensure() override {
    const auto groups = Read();
    std::set<std::int64_t> used;
    for (const auto& [group, id] : groups) {
      if (group == kGroup) return {};
      used.insert(id);
    }
    std::int64_t free = 0;
    for (std::int64_t id = 470; id <= 499 && free == 0; ++id) {
      if (!used.contains(id)) free = id;
    }
    if (free == 0) return base::Fail("no free group id");
    auto out = runner_.Run({.program = "/usr/sbin/groupadd",
                            .args = {"--system", "--gid", std::to_string(free), kGroup}});
    if (!out) return base::Fail("groupadd: " + out.error().text);
    if (!out->Ok()) return base::Fail("groupadd: " + Trim(out->Combined()));
    return {};
  }

  void Delete() override {
    (void)Ran(runner_, {.program = "/usr/sbin/groupdel", .args = {kGroup}});
  }

 private:
  std::vector<std::pair<std::string, std::int64_t>> Read() const {
    std::vector<std::pair<std::string, std::int64_t>> out;
    auto text = sys::ReadFile(paths_.Under("/etc/group"), 16 << 20);
    if (!text) return out;
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);) {
      // name:password:gid:members
      const auto a = line.find(':');
      const auto b = a == std::string::npos ? a : line.find(':', a + 1);
      const auto c = b == std::string::npos ? b : line.find(':', b + 1);
      if (c == std::string::npos) continue;
      if (auto id = Decimal(std::string_view(line).substr(b + 1, c - b - 1))) {
        out.emplace_back(line.substr(0, a), *id);
      }
    }
    return out;
  }
  sys::Runner& runner_;
  const sys::Paths paths_;
};

// A name that stays inside the bundle's Contents/MacOS folder.
base::Result<std::string> CheckedName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    return base::Fail("not an app bundle");
  }
  return name;
}

class DefaultsBundles final : public Bundles {
 public:
  explicit DefaultsBundles(sys::Runner& runner) : runner_(runner) {}
  base::Result<std::string> ExecutableName(const std::filesystem::path& bundle) override {
    auto out =
        runner_.Run({.program = "/usr/bin/defaults",
                     .args = {"read", (bundle / "Contents/Info").string(), "CFBundleExecutable"}});
    if (!out || !out->Ok()) return base::Fail("not an app bundle");
    return CheckedName(Trim(out->out));
  }

 private:
  sys::Runner& runner_;
};

class PlistBundles final : public Bundles {
 public:
  base::Result<std::string> ExecutableName(const std::filesystem::path& bundle) override {
    auto text = sys::ReadFile(bundle / "Contents/Info.plist", 1 << 20);
    if (!text) return base::Fail("not an app bundle");
    auto name = PlistString(*text, "CFBundleExecutable");
    if (!name) return base::Fail("not an app bundle");
    return CheckedName(Trim(*name));
  }
};

}  // namespace

std::string SystemdUnit(const sys::Paths& paths) {
  return "[Unit]\n"
         "Description=TOLVO VPN helper\n"
         "After=network.target\n"
         "\n"
         "[Service]\n"
         "ExecStart=\"" +
         paths.InstalledBinary().string() +
         "\" daemon\n"
         "Restart=always\n"
         "RestartSec=2\n"
         "StandardError=append:" +
         paths.Log().string() +
         "\n"
         "\n"
         "[Install]\n"
         "WantedBy=multi-user.target\n";
}

std::unique_ptr<ServiceManager> NewLaunchd(sys::Runner& runner, const sys::Paths& paths,
                                           Sleep sleep) {
  return std::make_unique<Launchd>(runner, paths, std::move(sleep));
}
std::unique_ptr<Groups> NewDsclGroups(sys::Runner& runner) {
  return std::make_unique<DsclGroups>(runner);
}
std::unique_ptr<Bundles> NewDefaultsBundles(sys::Runner& runner) {
  return std::make_unique<DefaultsBundles>(runner);
}
std::unique_ptr<ServiceManager> NewSystemd(sys::Runner& runner, const sys::Paths& paths) {
  return std::make_unique<Systemd>(runner, paths);
}
std::unique_ptr<Groups> NewEtcGroups(sys::Runner& runner, const sys::Paths& paths) {
  return std::make_unique<EtcGroups>(runner, paths);
}
std::unique_ptr<Bundles> NewPlistBundles() { return std::make_unique<PlistBundles>(); }

}  // namespace cmd
