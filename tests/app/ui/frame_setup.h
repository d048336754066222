// What the window tests share: every QML type the windows use, registered once per
// process, with the `AppModel` singleton answering with the test's current model.
#pragma once

#include <QPointer>
#include <QQmlEngine>

#include "design/fonts.h"
#include "model/app_model.h"
#include "ui/register.h"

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
    ui::registerQmlTypes();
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
