// The named symbols every view draws, each a bundled SVG of an open icon set.
//
// The glyphs are bootstrap-icons 1.13.2 (MIT; the licence lies beside them in
// resources/symbols), drawn in one palette colour.
//
// Code names a symbol where a test can find it: in QML as the value of a `symbol:` or
// `icon:` binding, in C++ as the text given to a `symbol` or `icon` field, variable or
// call (`.icon = u"wifi.slash"_s`, `symbolFile(u"xmark"_s)`).
#pragma once

#include <optional>

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

namespace design {

// One named symbol: its file under the bundle's "symbols" folder, and whether it points
// along the reading direction (such a symbol is drawn mirrored right to left).
struct SymbolFile {
  QString file;
  bool directional = false;
};

// The file of a symbol name ("xmark", "chevron.forward"); nothing for a name the set
// lacks.
std::optional<SymbolFile> symbolFile(const QString& name);

// Every name the set knows, in a stable order.
QList<QString> symbolNames();

// The symbol drawn in `color` into an image of `size` pixels (transparent around the
// glyph, which keeps its aspect ratio and is centred); a null image for an unknown name
// or an empty size.
QImage renderSymbol(const QString& name, QSize size, const QColor& color, bool mirrored);

}  // namespace design
