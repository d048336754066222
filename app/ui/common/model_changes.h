// The model's change signals that name no property, followed by a view-model as the
// property notifications are.
#pragma once

#include <QObject>

#include "model/app_model.h"
#include "ui/common/view_model.h"

namespace ui {

// Several of the model's values (the user, the route stack, the device list, the alert ...)
// announce their changes with signals that no property names as its notify signal, and
// the base hears property notifications only. This connects every argument-less signal of
// `model` whose name ends in "Changed" and that is not a property's notify signal to
// `viewModel`'s refresh, for as long as `scope` lives. Found through the meta-object, so a
// signal added tomorrow is covered too.
void followUnnamedChanges(model::AppModel& model, QObject& scope, ViewModel& viewModel);

}  // namespace ui
