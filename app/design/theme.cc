/*
 * Turns the palette, the look and the type rules into objects that QML can bind to, and registers
 * them with the design system's controls in one module. The two that follow live changes work
 * differently. PaletteMap writes newly resolved colours into its own properties, while
 * TypographyObject raises a counter and leaves bindings to ask for their fonts again. Both hold
 * references to the look and the traits they are given, so those must outlive them;
 * registerQmlTypes passes the process's shared ones.
 */
#include "design/theme.h"

#include "design/alert_host_model.h"
#include "design/artwork.h"
#include "design/banner_style.h"
#include "design/button_style.h"
#include "design/connect_ring.h"
#include "design/countdown.h"
#include "design/dot_grid.h"
#include "design/flags.h"
#include "design/focus_taker.h"
#include "design/home_logo.h"
#include "design/hover.h"
#include "design/logo.h"
#include "design/mark_shapes.h"
#include "design/motion_clock.h"
#include "design/onboarding_art.h"
#include "design/onboarding_slides.h"
#include "design/otp_input.h"
#include "design/outlined_shape.h"
#include "design/panel_styles.h"
#include "design/paywall.h"
#include "design/picker_glyphs.h"
#include "design/plan_meter_views.h"
#include "design/settings_controls.h"
#include "design/settings_kit.h"
#include "design/sidebar_row_style.h"
#include "design/symbol_item.h"
#include "design/toast_host_model.h"
#include "design/view_environment.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QJSEngine>
#include <QMetaEnum>
#include <QQmlEngine>

namespace design {

// Handing `this` to the base constructor lets QQmlPropertyMap register this derived class with the
// meta-object system, which a subclass needs for its own members to be visible.
PaletteMap::PaletteMap(const Palette& palette, Look& look, SystemTraits& traits, QObject* parent)
    : QQmlPropertyMap(this, parent), palette_(palette), look_(look), traits_(traits) {
  // Filled before anything is connected, so every name that resolves to a valid colour is there
  // when the first view binds to it.
  refresh();
  QObject::connect(&look_, &Look::styleChanged, this, &PaletteMap::refresh);
  QObject::connect(&traits_, &SystemTraits::appearanceChanged, this, &PaletteMap::refresh);
}

// Resolves against the look and the traits as they are at the call and never reads the map's
// stored values. That lets refresh() use it as the new value to compare with the old.
QColor PaletteMap::color(const QString& name) const {
  return palette_.color(name, look_.style(), traits_.traits());
}

void PaletteMap::refresh() {
  for (const QString& name : palette_.names()) {
    const QColor value = color(name);
    // Only colours that moved are written, so a look change that leaves a token alone does not
    // disturb its bindings. On the first pass a name is not in the map yet and reads as an invalid
    // QColor, which differs from any valid one, so it is inserted.
    if (this->value(name).value<QColor>() != value) insert(name, value);
  }
}

// Everything a font depends on and that can change later ends in bump(): language, look, text size
// and screen. Whether Vazirmatn is there is taken once, here, and is not looked at again.
TypographyObject::TypographyObject(core::L10n& l10n, Look& look, SystemTraits& traits,
                                   bool hasVazirmatn, QObject* parent)
    : QObject(parent), l10n_(l10n), look_(look), traits_(traits), hasVazirmatn_(hasVazirmatn) {
  connect(&l10n_, &core::L10n::langChanged, this, &TypographyObject::bump);
  connect(&look_, &Look::styleChanged, this, &TypographyObject::bump);
  connect(&traits_, &SystemTraits::typeSizeChanged, this, &TypographyObject::bump);
  // Font sizes are converted with the primary screen's resolution.
  watchScreen(QGuiApplication::primaryScreen());
  // Without an application object there is nothing to connect to; the object then still answers,
  // but does not follow a change of primary screen.
  if (qGuiApp != nullptr)
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this](QScreen* screen) {
      // The new screen is watched before bump(), so its resolution changes are already followed
      // when bindings ask for fonts again. The bump is needed because two screens may differ in
      // resolution without either one changing.
      watchScreen(screen);
      bump();
    });
}

void TypographyObject::watchScreen(QScreen* screen) {
  // Drops the former primary screen, whose resolution no longer matters to font sizes. On the
  // first call the connection is empty and disconnecting it does nothing; with a null screen no
  // new watch begins.
  disconnect(screenWatch_);
  if (screen != nullptr)
    screenWatch_ =
        connect(screen, &QScreen::logicalDotsPerInchChanged, this, &TypographyObject::bump);
}

void TypographyObject::bump() {
  // Raised before the signal, so a binding evaluated during changed() already reads the new
  // number.
  ++revision_;
  Q_EMIT changed();
}

// Built afresh on each call, so a font always reflects the current settings. The text size passes
// through windowTypeSize here, whereas accessibilitySize tests the unconverted setting.
FontContext TypographyObject::context() const {
  return FontContext{l10n_.lang(), look_.style(), hasVazirmatn_,
                     windowTypeSize(traits_.typeSize())};
}

TypeStyle TypographyObject::typeStyleFrom(const QString& name) {
  bool ok = false;
  // The `ok` flag decides, not the returned number: "title1" gives TypeStyle::title1, while a name
  // that is no enumerator, such as "heading", gives body.
  const int value = QMetaEnum::fromType<TypeStyle>().keyToValue(name.toLatin1().constData(), &ok);
  return ok ? static_cast<TypeStyle>(value) : TypeStyle::body;
}

QFont TypographyObject::systemFont(double size) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  // Only the size of the desktop's font is replaced; its family and other attributes stay. The
  // text size setting plays no part.
  setLogicalPixelSize(font, size, screenLogicalDpi());
  return font;
}

QFont TypographyObject::font(const QString& style, int weight, bool numeric, bool mono) const {
  return cappedFont(style, weight, numeric, mono, -1);
}

QFont TypographyObject::cappedFont(const QString& style, int weight, bool numeric, bool mono,
                                   int maxSize) const {
  // Any negative weight becomes nothing, which lets vxFont take the style's weight. Other numbers
  // are cast as they are, without a check against the named weights.
  const std::optional<QFont::Weight> w =
      weight < 0 ? std::nullopt : std::optional(static_cast<QFont::Weight>(weight));
  FontContext capped = context();
  // The cap relies on TypeSize running from small to large. It can lower the size but not raise
  // it: with a cap of large, xxLarge becomes large and small stays small.
  if (maxSize >= 0) capped.typeSize = std::min(capped.typeSize, static_cast<TypeSize>(maxSize));
  return vxFont(typeStyleFrom(style), w, numeric, mono, capped).font();
}

namespace {

constexpr auto kUri = "Tolvo.Design";

// A process object as the singleton of every engine that asks: engines come and go (each
// view test and each screenshot has its own), the object stays, and no engine owns it.
template <class T>
void registerShared(const char* name, T* object) {
  // The registration keeps this bare pointer for later engines, so the object must live as long as
  // any engine can be created.
  registerProcessSingleton(kUri, name, object);
}

}  // namespace

// The objects made with `new` below get no parent and no engine takes them over, so they last
// until the process ends. A second call would create another set of them.
void registerQmlTypes() {
  Look& look = Look::shared();
  SystemTraits& traits = SystemTraits::shared();
  registerShared("P", new PaletteMap(Palette::shared(), look, traits));
  registerShared("Look", &look);
  registerShared("SystemTraits", &traits);
  registerShared("Tokens", new TokensObject(Tokens::shared()));
  registerShared("Sz", new SzObject(Sz::shared()));
  registerShared("RingSize", new RingSizeObject());
  registerShared("Typography", new TypographyObject(core::L10n::shared(), look, traits,
                                                    core::L10n::shared().hasVazirmatn()));
  // The design system's enumerations by name ("Design.ButtonKind.primary"), and the
  // shared controls' view-models.
  qmlRegisterUncreatableMetaObject(design::staticMetaObject, kUri, 1, 0, "Design",
                                   QStringLiteral("The design system's enumerations only"));
  // Types registered this way are created by the views, so each use has its own state, unlike the
  // shared singletons. The string is the name QML uses and may differ from the class, as here.
  qmlRegisterType<ButtonStyle>(kUri, 1, 0, "VxButtonStyle");
  qmlRegisterType<HoverTint>(kUri, 1, 0, "HoverTint");
  qmlRegisterType<SidebarRowFace>(kUri, 1, 0, "SidebarRowFace");
  qmlRegisterType<PanelRowFace>(kUri, 1, 0, "PanelRowFace");
  qmlRegisterType<PanelButtonFace>(kUri, 1, 0, "PanelButtonFace");
  qmlRegisterType<Countdown>(kUri, 1, 0, "Countdown");
  qmlRegisterType<DotGrid>(kUri, 1, 0, "DotGrid");
  qmlRegisterType<ReticleShape>(kUri, 1, 0, "ReticleShape");
  qmlRegisterType<OtpCode>(kUri, 1, 0, "OtpCode");
  qmlRegisterType<LogoShape>(kUri, 1, 0, "LogoShape");
  qmlRegisterType<LogoHop>(kUri, 1, 0, "LogoHop");
  qmlRegisterType<ArtworkImage>(kUri, 1, 0, "ArtworkImage");
  qmlRegisterType<FocusTaker>(kUri, 1, 0, "FocusTaker");
  // Views know this class as SymbolGlyph; renaming the string breaks them even though the C++
  // still compiles.
  qmlRegisterType<SymbolItem>(kUri, 1, 0, "SymbolGlyph");
  qmlRegisterType<ToastHostModel>(kUri, 1, 0, "ToastHostModel");
  qmlRegisterType<AlertHostModel>(kUri, 1, 0, "AlertHostModel");
  qmlRegisterType<RingState>(kUri, 1, 0, "RingState");
  qmlRegisterType<FrameClock>(kUri, 1, 0, "FrameClock");
  qmlRegisterType<MarkOutline>(kUri, 1, 0, "MarkOutline");
  qmlRegisterType<HomeReticle>(kUri, 1, 0, "HomeReticle");
  qmlRegisterType<HomeTicks>(kUri, 1, 0, "HomeTicks");
  qmlRegisterType<MarkArc>(kUri, 1, 0, "MarkArc");
  qmlRegisterType<DiscShadow>(kUri, 1, 0, "DiscShadow");
  registerShared("BannerStyles", new BannerStyles());
  registerShared("PlanMeterRules", new PlanMeterRulesObject());
  registerShared("FlagNames", new FlagNamesObject());
  qmlRegisterType<FlagImage>(kUri, 1, 0, "FlagImage");
  registerShared("PickerGlyphs", new PickerGlyphsObject());
  qmlRegisterType<PickerRoute>(kUri, 1, 0, "PickerRoute");
  qmlRegisterType<OutlinedShape>(kUri, 1, 0, "OutlinedShape");
  registerShared("SettingsKit", new SettingsKit(core::L10n::shared()));
  registerShared("PaywallKit", new PaywallKit());
  registerShared("SettingsButtonStyle", new SettingsButtonStyle());
  registerShared("OnboardingArt", new OnboardingArtObject());
  registerShared("OnboardingSlides", new OnboardingSlidesObject());
  qmlRegisterType<RouteCanvas>(kUri, 1, 0, "RouteCanvas");
  qmlRegisterType<TapPressLoop>(kUri, 1, 0, "TapPressLoop");
  // Creating an Environment in QML fails with this text; the type is registered so that its
  // attached properties can be reached by name.
  qmlRegisterUncreatableType<ViewEnvironment>(kUri, 1, 0, "Environment",
                                              QStringLiteral("Attached to items only"));
}

}  // namespace design
