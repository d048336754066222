/*
 * Fixed lookups from a stage to its view's name and card width, and from a look to the card's
 * corner radius; they keep no state between calls.
 */
#include "ui/stage/stage_view.h"

namespace ui {

using model::Stage;
using namespace Qt::StringLiterals;

QString StageFrame::screen(Stage stage) {
  switch (stage) {
    case Stage::onboarding:
      return u"MacOnboarding"_s;
    case Stage::privacy:
      return u"PrivacyView"_s;
    case Stage::signIn:
      return u"SignInView"_s;
    case Stage::vpnPermission:
      return u"HelperInstallView"_s;
    case Stage::home:
      return QString();
    case Stage::blocked:
      return u"BlockedView"_s;
    case Stage::deleted:
      return u"DeletedView"_s;
  }
  // Reached only by a value without a case above, which the cast from the view's int can produce;
  // such a value names no screen.
  return QString();
}

double StageFrame::cardWidth(Stage stage) {
  switch (stage) {
    case Stage::privacy:
      return 600;
    case Stage::signIn:
      return 420;
    case Stage::vpnPermission:
      return 480;
    case Stage::blocked:
    case Stage::deleted:
      return 440;
    case Stage::onboarding:
    case Stage::home:
      return 0;
  }
  return 0;
}

double StageFrame::cardRadius(design::AppStyle look) {
  return look == design::AppStyle::signal ? 8 : 20;
}

}  // namespace ui
