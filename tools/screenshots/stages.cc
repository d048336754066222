// Fixture states of the main window's stage view: every stage in its frame, and each of
// the first-run slides.
#include "model/app_model.h"
#include "screenshots/registry.h"

namespace screenshots {

using namespace Qt::StringLiterals;

namespace {

State stage(const QString& name, const QString& qml) {
  State s{u"MacStageView"_s, name, qml};
  s.width = 940 + 32;
  s.height = 680 + 32;
  return s;
}

}  // namespace

void addStageStates(Registry& r) {
  const std::pair<const char16_t*, model::Stage> stages[] = {
      {u"onboarding", model::Stage::onboarding},
      {u"privacy", model::Stage::privacy},
      {u"signIn", model::Stage::signIn},
      {u"vpnPermission", model::Stage::vpnPermission},
      {u"home", model::Stage::home},
      {u"blocked", model::Stage::blocked},
      {u"deleted", model::Stage::deleted},
  };
  for (const auto& [name, value] : stages)
    r.add(stage(QString::fromUtf16(name),
                uR"(MacStageView { anchors.fill: parent; stage: %1 })"_s.arg(int(value))));
  // The slides after the first, turned to as the next button does.
  for (const int page : {1, 2})
    r.add(stage(u"onboardingPage%1"_s.arg(page + 1),
                uR"(MacStageView { anchors.fill: parent; stage: %1
    Component.onCompleted: screenItem.pager.turn(%2) })"_s.arg(int(model::Stage::onboarding))
                    .arg(page)));
}

}  // namespace screenshots
