#include "design/fonts.h"

#include <QFont>
#include <QFontDatabase>

namespace design {

using namespace Qt::StringLiterals;

void Fonts::substituteSystemFonts() {
  QFont::insertSubstitution(QString::fromUtf16(kChinese), QString::fromUtf16(kChineseHere));
}

bool Fonts::available(const QString& family) { return QFontDatabase::hasFamily(family); }

}  // namespace design
