// What the window tests share: every QML type the windows use, registered once per
// process, with the `AppModel` singleton answering with the test's current model.
#pragma once

#include <QPointer>
#include <QQmlEngine>

#include "core/l10n.h"
#include "design/fonts.h"
#include "design/theme.h"
#include "illustration/hero_canvas.h"
#include "model/app_model.h"
#include "ui/common/l10n_binding.h"
#include "ui/controls/helper_cards.h"
#include "ui/home/home_pieces.h"
#include "ui/onboarding/privacy_screen.h"
#include "ui/screen_types.h"
#include "ui/sidebar/sidebar_controller.h"
#include "ui/window/home_layout.h"
#include "ui/window/window_frame.h"

namespace ui::testing {

// The model behind `AppModel` in engines made from now on.
inline QPointer<model::AppModel>& currentModel() {
  static QPointer<model::AppModel> current;
  return current;
}

inline void registerWindowTypes(model::AppModel& model) {
  currentModel() = &model;
  static const bool once = [] {
    design::Fonts::substituteSystemFonts();
    ui::exposeL10n(core::L10n::shared());
    design::registerQmlTypes();
    illustration::registerQmlTypes();
    ui::registerHelperCards();
    ui::registerScreens();
    ui::registerFrames();
    ui::registerHome();
    ui::registerSidebar();
    ui::registerHomeLayout();
    qRegisterMetaType<model::Conn>();
    qRegisterMetaType<model::AlertInfo>();
    qmlRegisterUncreatableMetaObject(model::staticMetaObject, "Tolvo.Model", 1, 0, "Model",
                                     QStringLiteral("The model's enumerations only"));
    // Asked once per engine: each test's engine gets that test's model.
    qmlRegisterSingletonType<model::AppModel>(
        "Tolvo.Model", 1, 0, "AppModel", [](QQmlEngine*, QJSEngine*) -> QObject* {
          QQmlEngine::setObjectOwnership(currentModel().data(), QQmlEngine::CppOwnership);
          return currentModel().data();
        });
    return true;
  }();
  (void)once;
}

}  // namespace ui::testing
