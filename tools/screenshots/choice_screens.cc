// Fixture states of the five choice screens, and of the server type under "auto" with its
// rules: remembered networks (a pinned one, one of an unknown kind with an identifier, one
// without) and the kill switch off, or nothing remembered and the kill switch on.
#include "app/model/fakes.h"
#include "core/keys.h"
#include "model/app_model.h"
#include "screenshots/registry.h"
#include "shared/auto_entry.h"

namespace screenshots {

using namespace Qt::StringLiterals;

namespace {

State screen(const QString& view, const QString& name, std::function<void(Fixture&)> setUp,
             int height = 0) {
  State s{view, name, u"%1 { width: parent.width }"_s.arg(view)};
  s.width = 560;
  s.height = height;
  s.setUp = std::move(setUp);
  return s;
}

shared::AutoEntry remembered(const QString& network, const QString& kind, const QDateTime& at,
                             std::optional<QDateTime> pinnedUntil = std::nullopt) {
  shared::AutoEntry e;
  e.network = network;
  e.kind = kind;
  e.since = at;
  e.usedAt = at;
  e.pinnedUntil = pinnedUntil;
  return e;
}

// The stored memory, which the screen reads as it appears.
void remember(Fixture& f, const QList<shared::AutoEntry>& entries) {
  f.model.defaults().setCodable(core::keys::serverTypeNetworks, entries);
}

}  // namespace

void addChoiceScreenStates(Registry& r) {
  r.add(screen(u"ProtocolChoiceView"_s, u"vless"_s,
               [](Fixture& f) { f.model.setProtocolPref(u"vless-reality"_s); }));
  r.add(screen(u"ServerTypeView"_s, u"auto"_s, [](Fixture& f) {
    const QDateTime now = f.model.now();
    f.model.setServerType(model::ServerType::automatic);
    f.model.setKillSwitch(false);
    remember(f,
             {remembered(u"wifi|AS44244"_s, u"stealth"_s, now.addDays(-3), shared::distantFuture()),
              remembered(u"other|abc"_s, u"normal"_s, now.addDays(-1)),
              remembered(u"wifi|none"_s, u"stealth"_s, now.addSecs(-600))});
  }));
  r.add(screen(u"ServerTypeView"_s, u"autoNothingRemembered"_s, [](Fixture& f) {
    f.model.setServerType(model::ServerType::automatic);
    f.model.setKillSwitch(true);
    remember(f, {});
  }));
  r.add(screen(u"ServerTypeView"_s, u"normal"_s, [](Fixture& f) {
    f.model.setServerType(model::ServerType::normal);
    model::testing::drainEvents();
  }));
  r.add(screen(u"LanguageView"_s, u"list"_s, [](Fixture&) {}));
  r.add(screen(u"ThemeView"_s, u"dark"_s, [](Fixture& f) { f.model.setTheme(u"dark"_s); }));
  r.add(screen(u"StyleView"_s, u"current"_s, [](Fixture&) {}));
}

}  // namespace screenshots
