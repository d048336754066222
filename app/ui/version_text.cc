/*
 * Formats a bundle's version for display; with both values missing, " ()" remains.
 */
#include "ui/version_text.h"

using namespace Qt::StringLiterals;

namespace ui {

QString versionText(const core::BundleInfo& bundle) {
  return bundle.shortVersion.value_or(QString()) + u" ("_s + bundle.version.value_or(QString()) +
         u')';
}

}  // namespace ui
