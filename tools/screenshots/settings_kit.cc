// Fixture states of the settings kit: rows, cards and tiles, app tiles, status pills, slot
// meters, the action buttons in every kind, both forms of the choice list, and a page frame.
#include "screenshots/registry.h"

namespace screenshots {

using namespace Qt::StringLiterals;

namespace {

State kit(const QString& name, const QString& qml, int width = 380, int height = 0) {
  State s{u"SettingsKit"_s, name, qml};
  s.width = width;
  s.height = height;
  return s;
}

// A card of rows: icons, a value, a numeric value, a subtitle, a value too long for the
// line, and a last row in the danger colour.
const auto kRows =
    uR"(SettingsCard {
    width: parent.width
    dashed: false
    SettingsRow {
        icon: "globe"; title: L.t("settings.language"); subtitle: undefined
        value: L.languageName; valueNumeric: false; color: P.text; last: false; textHidden: false
        Chevron {}
    }
    SettingsRow {
        icon: "laptopcomputer.and.iphone"; title: L.t("settings.devices"); subtitle: undefined
        value: L.t("devices.count", {used: L.num(2, 0, false), limit: L.num(5, 0, false)})
        valueNumeric: true; color: P.text; last: false; textHidden: false
        Chevron {}
    }
    SettingsRow {
        icon: ""; title: L.t("settings.onDemand"); subtitle: L.t("settings.onDemand.body")
        value: undefined; valueNumeric: false; color: P.text; last: false; textHidden: false
    }
    SettingsRow {
        icon: "lock.shield"; title: L.t("settings.directSites"); subtitle: undefined
        value: L.t("settings.directSites.killSwitch"); valueNumeric: false; color: P.text
        last: false; textHidden: false
        Chevron {}
    }
    SettingsRow {
        icon: ""; title: L.t("settings.deleteAccount"); subtitle: undefined; value: undefined
        valueNumeric: false; color: P.dangerText; last: true; textHidden: false
    }
})"_s;

// A section title over a plain card, the dashed placeholder card, and icon tiles: the
// look's default, a fill of the caller's, and dashed (which ignores a fill).
const auto kCards =
    uR"(Column {
    width: parent.width
    spacing: 12
    SettingsSectionTitle { width: parent.width; text: L.t("settings.section.connection") }
    SettingsCard {
        width: parent.width
        dashed: false
        SettingsRow {
            icon: "key"; title: L.t("settings.protocol"); subtitle: undefined
            value: L.t("settings.protocol.auto"); valueNumeric: false; color: P.text
            last: true; textHidden: false
            Chevron {}
        }
    }
    SettingsCard {
        width: parent.width
        dashed: true
        SettingsRow {
            icon: "plus"; title: L.t("devices.freeSlot"); subtitle: undefined; value: undefined
            valueNumeric: false; color: P.textSecondary; last: true; textHidden: false
        }
    }
    Row {
        anchors.left: parent.left
        spacing: 12
        SettingsIconTile { icon: "wifi"; size: 32; color: P.text; dashed: false }
        SettingsIconTile { icon: "wifi"; size: 32; color: P.accentText; fill: P.accentSoft; dashed: false }
        SettingsIconTile { icon: "plus"; size: 32; color: P.textSecondary; fill: P.accentSoft; dashed: true }
    }
})"_s;

// Tiles share the row's height, as the settings list lays them out.
const auto kAppTiles =
    uR"(Row {
    id: tiles
    readonly property real tileWidth: (width - 16) / 3
    readonly property real tall: Math.max(a.implicitHeight, b.implicitHeight, c.implicitHeight)
    width: parent.width
    spacing: 8
    SettingsAppTile { id: a; width: tiles.tileWidth; height: tiles.tall; icon: "globe"; title: L.t("settings.language"); value: L.languageName; locked: false }
    SettingsAppTile { id: b; width: tiles.tileWidth; height: tiles.tall; icon: "paintpalette"; title: L.t("settings.style"); value: L.t("settings.style.signal"); locked: false }
    SettingsAppTile { id: c; width: tiles.tileWidth; height: tiles.tall; icon: "circle.lefthalf.filled"; title: L.t("settings.theme"); value: L.t("settings.theme.dark"); locked: true }
})"_s;

const auto kPills =
    uR"(Row {
    anchors.left: parent.left
    spacing: 8
    SettingsStatusPill { status: "active" }
    SettingsStatusPill { status: "on_hold" }
    SettingsStatusPill { status: "expired" }
})"_s;

const auto kMeters =
    uR"(Column {
    width: parent.width
    spacing: 16
    SettingsSlotMeter { width: parent.width; used: 5; limit: 3 }
    SettingsSlotMeter { width: parent.width; used: 2; limit: 4 }
})"_s;

// Every kind compact and full width, each released and pressed.
const auto kButtons =
    uR"(Column {
    id: buttons
    width: parent.width
    spacing: 8
    Repeater {
        model: [SettingsButtonStyle.Kind.primary, SettingsButtonStyle.Kind.secondary,
                SettingsButtonStyle.Kind.outline, SettingsButtonStyle.Kind.dangerOutline,
                SettingsButtonStyle.Kind.danger]
        delegate: Column {
            required property int modelData
            width: buttons.width
            spacing: 6
            Row {
                anchors.left: parent.left
                spacing: 8
                SettingsButton { kind: modelData; compact: true; text: L.t("common.remove") }
                SettingsButton { kind: modelData; compact: true; down: true; text: L.t("common.remove") }
            }
            SettingsButton { width: parent.width; kind: modelData; compact: false; text: L.t("serverType.networks.forget") }
            SettingsButton { width: parent.width; kind: modelData; compact: false; down: true; text: L.t("serverType.networks.forget") }
        }
    }
})"_s;

const auto kChoiceRows =
    uR"(ChoiceList {
    width: parent.width
    title: L.t("settings.theme")
    options: [{id: "system", title: L.t("settings.theme.system")},
              {id: "light", title: L.t("settings.theme.light")},
              {id: "dark", title: L.t("settings.theme.dark")}]
    selected: "dark"
    footer: L.t("settings.protocol.note")
})"_s;

const auto kChoiceCards =
    uR"(ChoiceList {
    width: parent.width
    title: L.t("settings.protocol")
    options: [{id: "auto", title: L.t("settings.protocol.auto"), body: L.t("settings.protocol.auto.body")},
              {id: "wireguard", title: L.t("settings.protocol.wireguard"), body: L.t("settings.protocol.wireguard.body")},
              {id: "vless", title: L.t("settings.protocol.vless")}]
    selected: "wireguard"
    footer: L.t("settings.protocol.note")
    more: [
        SettingsButton {
            kind: SettingsButtonStyle.Kind.outline; compact: false
            text: L.t("serverType.networks.forget")
        }
    ]
})"_s;

// The frame in a window wider than its column, with the backdrop around it.
const auto kScreen =
    uR"(SettingsScreen {
    anchors.fill: parent
    SettingsSectionTitle { text: L.t("settings.section.account") }
    SettingsCard {
        dashed: false
        SettingsRow {
            icon: "person.crop.circle"; title: L.t("settings.plan"); subtitle: undefined; value: undefined
            valueNumeric: false; color: P.text; last: true; textHidden: false
            SettingsStatusPill { status: "active" }
        }
    }
    SettingsButton { kind: SettingsButtonStyle.Kind.dangerOutline; compact: false; text: L.t("common.signOut") }
})"_s;

}  // namespace

void addSettingsKitStates(Registry& r) {
  r.add(kit(u"rows"_s, kRows));
  r.add(kit(u"cards"_s, kCards));
  r.add(kit(u"appTiles"_s, kAppTiles, 460));
  r.add(kit(u"pills"_s, kPills));
  r.add(kit(u"meters"_s, kMeters));
  r.add(kit(u"buttons"_s, kButtons));
  r.add(kit(u"choiceRows"_s, kChoiceRows));
  r.add(kit(u"choiceCards"_s, kChoiceCards));
  r.add(kit(u"screen"_s, kScreen, 760, 300));
}

}  // namespace screenshots
