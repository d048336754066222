// Every absolute path the daemon uses, built from one root (tests use a temporary folder).
#pragma once

#include <filesystem>
#include <string>

namespace sys {

struct Paths {
  std::filesystem::path root = "/";

  [[nodiscard]] std::filesystem::path Under(const std::string& absolute) const {
    return root / std::filesystem::path(absolute).relative_path();
  }

  [[nodiscard]] std::filesystem::path Socket() const {
    return Under("/var/run/org.tolvo.helper.sock");
  }
  [[nodiscard]] std::filesystem::path BlockNote() const {
    return Under("/var/run/org.tolvo.helper.block");
  }
  // The stand-in for the system's dynamic store. A file, so that entries a crashed daemon
  // left behind are still there for the next start to purge; under /var/run, so that like
  // the real store it does not outlive a restart of the machine.
  [[nodiscard]] std::filesystem::path DynamicStore() const {
    return Under("/var/run/org.tolvo.helper.store.json");
  }
  [[nodiscard]] std::filesystem::path SupportDir() const {
    return Under("/Library/Application Support/org.tolvo.helper");
  }
  [[nodiscard]] std::filesystem::path AppJSON() const { return SupportDir() / "app.json"; }
  [[nodiscard]] std::filesystem::path VaultDir() const { return SupportDir() / "vault"; }
  [[nodiscard]] std::filesystem::path LaunchdPlist() const {
    return Under("/Library/LaunchDaemons/org.tolvo.helper.plist");
  }
  [[nodiscard]] std::filesystem::path InstalledBinary() const {
    return Under("/Library/PrivilegedHelperTools/org.tolvo.helper");
  }
  [[nodiscard]] std::filesystem::path Log() const { return Under("/var/log/org.tolvo.helper.log"); }
  [[nodiscard]] std::filesystem::path Applications() const { return Under("/Applications/"); }
};

}  // namespace sys
