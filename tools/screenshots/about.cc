// Fixture states of the About page (with and without an accepted privacy version) and the
// licences page (all sections closed, and one open, whose card stays left to right).
#include "model/app_model.h"
#include "screenshots/registry.h"

namespace screenshots {

using namespace Qt::StringLiterals;

namespace {

State about(const QString& name, std::function<void(Fixture&)> setUp) {
  State s{u"AboutView"_s, name, u"AboutView { anchors.fill: parent }"_s};
  s.width = 560;
  s.height = 560;
  s.setUp = std::move(setUp);
  return s;
}

// `scrollToTexts()` brings the licence texts' card to the top.
State licences(const QString& name, const QString& after) {
  State s{u"LicencesView"_s, name,
          uR"(LicencesView {
    anchors.fill: parent
    function scrollToTexts() {
        const named = (item, name) => Array.from(item.children).find(c => c.objectName === name)
        const scroll = named(this, "scroll")
        const column = named(scroll.contentItem, "column")
        const texts = named(column, "texts")
        // Follows the layout as it settles.
        const place = () => scroll.contentY = Math.max(
            0, Math.min(texts.y - 16, scroll.contentHeight - scroll.height))
        texts.yChanged.connect(place)
        scroll.contentHeightChanged.connect(place)
        place()
    }
%1
})"_s.arg(after)};
  s.width = 560;
  s.height = 900;
  return s;
}

}  // namespace

void addAboutStates(Registry& r) {
  r.add(about(u"notAccepted"_s, [](Fixture& f) { f.model.setAcceptedPrivacy(std::nullopt); }));
  r.add(about(u"accepted"_s, [](Fixture& f) { f.model.setAcceptedPrivacy(u"2026-03"_s); }));

  r.add(licences(u"components"_s, {}));
  r.add(licences(u"closed"_s, uR"(    Component.onCompleted: scrollToTexts())"_s));
  r.add(licences(u"open"_s,
                 uR"(    Component.onCompleted: {
        screen.toggle(screen.sections.findIndex(s => s.name.indexOf("QCoro") >= 0))
        scrollToTexts()
    })"_s));
}

}  // namespace screenshots
