/*
 * Describes each settings choice screen as plain data and writes a pick back to where that choice
 * is kept. ChoiceScreen holds only its kind: content() hands the kind, the model and the current
 * look to choiceContent(), which switches to one builder per kind, and the property getters read
 * the result. The option ids tie both directions together, since the id marked as selected is also
 * what pick() receives and stores. Protocol, server type, language and theme go through the model,
 * the look through the shared Look.
 */
#include "ui/settings/choice_screens.h"

#include <array>

#include "core/l10n.h"
#include "design/look.h"
#include "model/app_model.h"
#include "ui/settings/settings_texts.h"

using namespace Qt::StringLiterals;

namespace ui {
namespace {

struct Named {
  ChoiceScreenKind kind;
  QStringView name;
};

// Read in both directions, by choiceScreenFrom() and screenName(), so a name written to the screen
// property reads back unchanged. A new kind needs a row here, or it cannot be chosen by name and
// its own name comes back empty.
constexpr std::array<Named, 5> kNames{{
    {ChoiceScreenKind::protocol, u"protocol"},
    {ChoiceScreenKind::serverType, u"serverType"},
    {ChoiceScreenKind::language, u"language"},
    {ChoiceScreenKind::theme, u"theme"},
    {ChoiceScreenKind::style, u"style"},
}};

// A missing body is kept apart from an empty one: ChoiceScreen::options() leaves the key out only
// when there is none.
design::ChoiceOption option(const QString& id, const QString& title,
                            std::optional<QString> body = std::nullopt) {
  return {id, title, std::move(body)};
}

// The ids are the values that pick() hands to setProtocolPref() and that protocolPref() is
// compared with, so they must not follow the text keys: "vless-reality" is stored, while its texts
// sit under "settings.protocol.vless".
ChoiceContent protocolContent(const model::AppModel& model) {
  return {.title = core::L(u"settings.protocol"_s),
          .options = {option(u"auto"_s, core::L(u"settings.protocol.auto"_s),
                             core::L(u"settings.protocol.auto.body"_s)),
                      option(u"wireguard"_s, core::L(u"settings.protocol.wireguard"_s),
                             core::L(u"settings.protocol.wireguard.body"_s)),
                      option(u"vless-reality"_s, core::L(u"settings.protocol.vless"_s),
                             core::L(u"settings.protocol.vless.body"_s))},
          .selected = model.protocolPref(),
          .footer = core::L(u"settings.protocol.note"_s)};
}

// Ids are made with rawValue() and read back in pick() with serverTypeFrom(), so the two functions
// must stay inverse for these types. The stealth body is the only one computed from the model; the
// others are fixed texts. The rules block shows only while the automatic type is in force.
ChoiceContent serverTypeContent(const model::AppModel& model) {
  using model::ServerType;
  // Each option's id is the type's stored text.
  const auto choice = [](ServerType type, QString body) {
    return option(model::rawValue(type), core::L(model::titleKey(type)), std::move(body));
  };
  return {.title = core::L(u"serverType.title"_s),
          .options = {choice(ServerType::automatic, core::L(u"serverType.auto.body"_s)),
                      choice(ServerType::stealth, SettingsView::stealthBody(model)),
                      choice(ServerType::normal, core::L(u"serverType.normal.body"_s))},
          .selected = model::rawValue(model.serverType()),
          .rules = model.serverType() == ServerType::automatic};
}

// Needs no model: the options come from the fixed language table and the selection from the shared
// localizer, whose code is expected to equal one of the option ids.
ChoiceContent languageContent() {
  ChoiceContent c{.title = core::L(u"settings.language"_s),
                  .selected = core::L10n::shared().lang()};
  // Each language in its own name and script, whatever the current language.
  for (const core::Language& language : core::Localizing::languages())
    c.options.push_back(option(language.code, language.name));
  return c;
}

ChoiceContent themeContent(const model::AppModel& model) {
  return {.title = core::L(u"settings.theme"_s),
          .options = {option(u"system"_s, core::L(u"settings.theme.system"_s)),
                      option(u"light"_s, core::L(u"settings.theme.light"_s)),
                      option(u"dark"_s, core::L(u"settings.theme.dark"_s))},
          .selected = model.theme()};
}

// The look is passed in rather than read here. Any look other than signal selects "pulse", which
// mirrors how pick() maps ids back to looks.
ChoiceContent styleContent(design::AppStyle look) {
  return {.title = core::L(u"settings.style"_s),
          .options = {option(u"pulse"_s, core::L(u"settings.style.pulse"_s),
                             core::L(u"settings.style.pulse.body"_s)),
                      option(u"signal"_s, core::L(u"settings.style.signal"_s),
                             core::L(u"settings.style.signal.body"_s))},
          .selected = look == design::AppStyle::signal ? u"signal"_s : u"pulse"_s};
}

}  // namespace

// The match is exact and case-sensitive: "serverType" is found, "servertype" gives nothing.
std::optional<ChoiceScreenKind> choiceScreenFrom(QStringView raw) {
  for (const Named& n : kNames)
    if (n.name == raw) return n.kind;
  return std::nullopt;
}

ChoiceContent choiceContent(ChoiceScreenKind kind, const model::AppModel& model,
                            design::AppStyle look) {
  switch (kind) {
    case ChoiceScreenKind::protocol:
      return protocolContent(model);
    case ChoiceScreenKind::serverType:
      return serverTypeContent(model);
    case ChoiceScreenKind::language:
      return languageContent();
    case ChoiceScreenKind::theme:
      return themeContent(model);
    case ChoiceScreenKind::style:
      return styleContent(look);
  }
  // Reached only for a value outside the enumeration. The switch has no default, so that a
  // compiler can warn when a new kind is left without a builder.
  return {};
}

// Setting the same kind again stops here, so a repeated assignment from QML causes no refresh.
void ChoiceScreen::setKind(ChoiceScreenKind kind) {
  if (kind_ == kind) return;
  kind_ = kind;
  refresh();
}

QString ChoiceScreen::screenName() const {
  for (const Named& n : kNames)
    if (n.kind == kind_) return n.name.toString();
  return {};
}

// An unknown name is ignored and the current screen stays, rather than falling back to a default
// kind.
void ChoiceScreen::setScreenName(const QString& name) {
  if (const auto kind = choiceScreenFrom(name)) setKind(*kind);
}

// Without a model every kind is empty, including language and style, whose builders do not use
// one.
ChoiceContent ChoiceScreen::content() const {
  if (!model()) return {};
  return choiceContent(kind_, *model(), design::Look::shared().style());
}

QVariantList ChoiceScreen::options() const {
  QVariantList out;
  for (const design::ChoiceOption& o : content().options) {
    QVariantMap m{{u"id"_s, o.id}, {u"title"_s, o.title}};
    if (o.body) m.insert(u"body"_s, *o.body);
    out.push_back(m);
  }
  return out;
}

// An invalid QVariant reaches QML as undefined, which tells "no footer" from an empty text.
QVariant ChoiceScreen::footer() const {
  const auto text = content().footer;
  return text ? QVariant(*text) : QVariant();
}

void ChoiceScreen::pick(const QString& id) {
  if (!model()) return;
  switch (kind_) {
    case ChoiceScreenKind::protocol:
      model()->setProtocolPref(id);
      break;
    case ChoiceScreenKind::serverType:
      // An id that names no server type writes nothing, unlike the protocol, language and theme
      // ids, which are passed on unchecked.
      if (const auto type = model::serverTypeFrom(id)) model()->setServerType(*type);
      break;
    case ChoiceScreenKind::language:
      model()->setLanguage(id);
      break;
    case ChoiceScreenKind::theme:
      model()->setTheme(id);
      break;
    case ChoiceScreenKind::style:
      design::Look::shared().setStyle(id == u"signal" ? design::AppStyle::signal
                                                      : design::AppStyle::pulse);
      break;
  }
}

// setKind() does not call this, so a screen turned into the server-type one reloads only once QML
// reports it as shown.
void ChoiceScreen::appear() {
  if (model() && kind_ == ChoiceScreenKind::serverType) model()->reloadAuto();
}


}  // namespace ui
