// A host for the panel's tests that notes each action the panel asks for, by a short name.
#pragma once

#include <QStringList>

#include "ui/common/commands.h"

namespace ui::testing {

class PanelHostFake final : public Host {
 public:
  // Whether the main window counts as in view.
  explicit PanelHostFake(bool mainInView = false) : visible(mainInView) {}

  void closePanel() override { log << QStringLiteral("close"); }
  void reveal() override { log << QStringLiteral("reveal"); }
  void openMain() override { log << QStringLiteral("openMain"); }
  void openSettings() override { log << QStringLiteral("openSettings"); }
  void showSettings() override { log << QStringLiteral("settings"); }
  void showAbout() override { log << QStringLiteral("about"); }
  void quit() override { log << QStringLiteral("quit"); }
  [[nodiscard]] bool mainVisible() const override { return visible; }

  QStringList log;
  bool visible;
};

}  // namespace ui::testing
