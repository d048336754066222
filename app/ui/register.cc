/*
 * Runs every QML registration the views depend on, in a fixed order and once per process, by
 * calling each area's own register function and then adding the model's value types and the two
 * application singletons.
 */
#include "ui/register.h"

#include <QQmlEngine>

#include "core/l10n.h"
#include "design/theme.h"
#include "illustration/hero_canvas.h"
#include "model/app_model.h"
#include "ui/common/commands.h"
#include "ui/common/l10n_binding.h"
#include "ui/controls/helper_cards.h"
#include "ui/home/home_pieces.h"
#include "ui/onboarding/privacy_screen.h"
#include "ui/panel/panel_controller.h"
#include "ui/screen_types.h"
#include "ui/sidebar/sidebar_controller.h"
#include "ui/views.h"
#include "ui/window/app_commands.h"
#include "ui/window/home_layout.h"
#include "ui/window/window_frame.h"

namespace ui {

void registerQmlTypes() {
  // The initialiser of a local static runs once, even when threads race to it; the bool exists
  // just to carry it. Nothing called inside may call registerQmlTypes() again, since re-entering
  // the initialisation is undefined.
  static const bool once = [] {
    exposeL10n(core::L10n::shared());
    design::registerQmlTypes();
    illustration::registerQmlTypes();
    registerHelperCards();
    registerScreens();
    registerFrames();
    registerHome();
    registerSidebar();
    registerHomeLayout();
    registerCommands();
    registerPanel();
    // The model's values as views receive them.
    qRegisterMetaType<model::Conn>();
    qRegisterMetaType<model::ConnectOffer>();
    qRegisterMetaType<model::ServerNotice>();
    qRegisterMetaType<model::AlertInfo>();
    qRegisterMetaType<model::PlanCard>();
    // One shared Commands object is registered by pointer, while Views below is created anew for
    // each engine.
    design::registerProcessSingleton("Tolvo.App", "Commands", &Commands::shared());
    qmlRegisterSingletonType<Views>("Tolvo.App", 1, 0, "Views",
                                    [](QQmlEngine*, QJSEngine*) -> QObject* { return new Views; });
    return true;
  }();
  (void)once;
}

}  // namespace ui
