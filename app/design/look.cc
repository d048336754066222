#include "design/look.h"

#include "core/shared.h"

namespace design {
namespace {

using namespace Qt::StringLiterals;

const QString kStyleKey = u"style"_s;

enum class WeightClass { heavy, semibold, medium, other };

WeightClass classOf(QFont::Weight weight) {
  if (weight >= QFont::Bold) return WeightClass::heavy;
  if (weight == QFont::DemiBold) return WeightClass::semibold;
  if (weight == QFont::Medium) return WeightClass::medium;
  return WeightClass::other;
}

}  // namespace

QString styleText(AppStyle style) { return style == AppStyle::signal ? u"signal"_s : u"pulse"_s; }

AppStyle styleFrom(const QString& text) {
  return text == u"signal"_s ? AppStyle::signal : AppStyle::pulse;
}

QString faceName(AppStyle style, QFont::Weight weight, bool mono) {
  const WeightClass weightClass = classOf(weight);
  if (style == AppStyle::pulse) {
    if (mono)
      return weightClass == WeightClass::other ? u"GeistMono-Regular"_s : u"GeistMono-SemiBold"_s;
    switch (weightClass) {
      case WeightClass::heavy:
        return u"Geist-Bold"_s;
      case WeightClass::semibold:
        return u"Geist-SemiBold"_s;
      case WeightClass::medium:
        return u"Geist-Medium"_s;
      case WeightClass::other:
        return u"Geist-Regular"_s;
    }
  }
  if (mono) return weightClass == WeightClass::other ? u"IBMPlexMono"_s : u"IBMPlexMono-SmBld"_s;
  switch (weightClass) {
    case WeightClass::heavy:
      return u"IBMPlexSans-Bold"_s;
    case WeightClass::semibold:
      return u"IBMPlexSans-SmBld"_s;
    case WeightClass::medium:
      return u"IBMPlexSans-Medm"_s;
    case WeightClass::other:
      break;
  }
  return u"IBMPlexSans"_s;
}

Look::Look(core::Defaults& defaults, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      style_(styleFrom(defaults.text(kStyleKey).value_or(QString()))) {}

Look& Look::shared() {
  static Look* const instance = new Look(core::Shared::defaults());  // lives as long as the process
  return *instance;
}

void Look::setStyle(AppStyle style) {
  const bool changed = style != style_;
  style_ = style;
  defaults_.setText(kStyleKey, styleText(style));
  if (changed) Q_EMIT styleChanged();
}

}  // namespace design
