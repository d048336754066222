// `L` for views: the texts and formats of the current language. Every function reads
// `lang` first, so a binding that calls one is evaluated again when the language changes.
pragma Singleton
import QtQml
import Tolvo.Core
import Tolvo.Ui

QtObject {
    readonly property string lang: L10n.lang
    readonly property bool rightToLeft: L10n.rightToLeft
    readonly property string languageName: L10n.languageName
    readonly property bool hasVazirmatn: L10n.hasVazirmatn

    // The text of `key` with the placeholders of `args` filled.
    function t(key, args) { void lang; return L10n.text(key, args ?? {}); }
    // The text of `key` as it is: no placeholder filled, no direction mark.
    function raw(key) { void lang; return L10n.rawText(key); }
    // The text of `key` for the count `n`.
    function plural(key, n, args) { void lang; return L10n.pluralText(key, n, args ?? {}); }

    function num(value, decimals, trim) { void lang; return L10n.numText(value, decimals, trim); }
    function bytes(count, trim) { void lang; return L10n.bytesText(count, trim); }
    function percent(fraction) { void lang; return L10n.percentText(fraction); }
    function speed(bytesPerSecond) { void lang; return L10n.speedText(bytesPerSecond); }
    function duration(seconds) { void lang; return L10n.durationText(seconds); }
    function time(at) { void lang; return L10n.timeText(at); }
    // A missing date (null or undefined) shows the text for none.
    function date(at, year) { void lang; return L10n.dateText(at ?? new Date(NaN), year); }

    // `text` kept left to right, or in the direction of its first strong letter, inside
    // text of either direction; a whole isolate is not wrapped again.
    function ltr(text) { return L10n.ltrText(text); }
    function firstStrong(text) { return L10n.firstStrongText(text); }
}
