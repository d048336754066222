// Every C++ type the views use, registered for QML in one place: the application, the view
// tests and the screenshot runner call it before their first engine loads a view.
#pragma once

namespace ui {

// The design, illustration and view types, the language binding, and the `Commands` and
// `Views` singletons (as "Tolvo.App"). The model's singleton is its owner's to register.
// Once per process; later calls do nothing.
void registerQmlTypes();

}  // namespace ui
