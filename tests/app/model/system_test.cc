// The model's environment on this machine is made of the daemon's pieces.
#include "model/system.h"

#include <gtest/gtest.h>

#include "core/bundle_info.h"
#include "core/shared.h"
#include "daemonclient/helper_tunnel.h"
#include "daemonclient/keychain.h"

namespace model {
namespace {

TEST(SystemEnvironment, ComposesTheDaemonBackedModel) {
  AppModel::Environment env = systemEnvironment();
  EXPECT_EQ(env.defaults, &core::Shared::defaults());
  EXPECT_EQ(env.vault, &daemonclient::Keychain::shared());
  EXPECT_EQ(env.setup, &daemonclient::HelperSetup::shared());
  EXPECT_EQ(env.build, core::Shared::build());
  EXPECT_FALSE(env.directRoutesFile.isEmpty());
  // The web address is the build's, whatever it is set to, or empty without one.
  EXPECT_EQ(env.webURL, core::BundleInfo::main().webURL.value_or(QString()));

  // Each collaborator is built only when the model asks for it.
  const auto tunnel = env.tunnel();
  EXPECT_NE(dynamic_cast<daemonclient::HelperTunnel*>(tunnel.get()), nullptr);
  const auto monitor = env.monitor();
  EXPECT_NE(dynamic_cast<LinuxPathMonitor*>(monitor.get()), nullptr);
  EXPECT_NE(env.api(), nullptr);
}

}  // namespace
}  // namespace model
