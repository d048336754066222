#include "core/resources.h"

#include <QDir>

namespace core {
namespace {

using namespace Qt::StringLiterals;

QString& override() {
  static QString folder;
  return folder;
}

}  // namespace

QString Resources::folder() { return override().isEmpty() ? u":/bundle"_s : override(); }

QString Resources::path(const QString& name) { return QDir(folder()).filePath(name); }

void Resources::setFolder(const QString& folder) { override() = folder; }

}  // namespace core
