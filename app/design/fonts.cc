#include "design/fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

namespace design {

using namespace Qt::StringLiterals;

bool Fonts::install(const QString& folder) {
  const QDir dir(folder);
  for (const QString& name : dir.entryList({u"*.ttf"_s}, QDir::Files, QDir::Name))
    QFontDatabase::addApplicationFont(dir.filePath(name));
  QFont::insertSubstitution(QString::fromUtf16(kChinese), QString::fromUtf16(kChineseHere));
  return available(u"Vazirmatn"_s);
}

bool Fonts::available(const QString& family) { return QFontDatabase::hasFamily(family); }

}  // namespace design
