#include "design/look.h"

#include "core/keys.h"
#include "core/shared.h"

namespace design {
namespace {

using namespace Qt::StringLiterals;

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
  // By look, then sans or monospaced, then weight class.
  static constexpr const char16_t* kFaces[2][2][4] = {
      {{u"Geist-Bold", u"Geist-SemiBold", u"Geist-Medium", u"Geist-Regular"},
       {u"GeistMono-SemiBold", u"GeistMono-SemiBold", u"GeistMono-SemiBold", u"GeistMono-Regular"}},
      {{u"IBMPlexSans-Bold", u"IBMPlexSans-SmBld", u"IBMPlexSans-Medm", u"IBMPlexSans"},
       {u"IBMPlexMono-SmBld", u"IBMPlexMono-SmBld", u"IBMPlexMono-SmBld", u"IBMPlexMono"}},
  };
  return QString::fromUtf16(
      kFaces[static_cast<int>(style)][mono ? 1 : 0][static_cast<int>(classOf(weight))]);
}

Look::Look(core::Defaults& defaults, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      style_(styleFrom(defaults.get(core::keys::style).value_or(QString()))) {}

Look& Look::shared() {
  static Look* const instance = new Look(core::Shared::defaults());  // lives as long as the process
  return *instance;
}

void Look::setStyle(AppStyle style) {
  const bool changed = style != style_;
  style_ = style;
  defaults_.set(core::keys::style, styleText(style));
  if (changed) Q_EMIT styleChanged();
}

}  // namespace design
