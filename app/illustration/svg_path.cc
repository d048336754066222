#include "illustration/svg_path.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QTextBoundaryFinder>
#include <QTransform>

namespace illustration {
namespace {

using namespace Qt::StringLiterals;

struct Token {
  std::optional<char32_t> cmd;
  double num = 0;
};

// The buffer's number, or nothing: a lone sign or point, or digits of another script.
// The conversion refuses a leading "+", which the data may carry.
std::optional<double> toNumber(const QString& buffer) {
  QByteArray ascii;
  ascii.reserve(buffer.size());
  for (QChar c : buffer) {
    if (c.unicode() > 0x7f) return std::nullopt;
    ascii.append(static_cast<char>(c.unicode()));
  }
  if (ascii.startsWith('+')) ascii.remove(0, 1);
  double value = 0;
  const char* end = ascii.constData() + ascii.size();
  const auto [ptr, ec] = std::from_chars(ascii.constData(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::vector<Token> tokenize(const QString& d) {
  std::vector<Token> tokens;
  QString buffer;
  const auto flush = [&] {
    if (const auto value = toNumber(buffer)) tokens.push_back({std::nullopt, *value});
    buffer.clear();
  };
  // One user-perceived character at a time, classed by its first code point.
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, d);
  qsizetype from = 0;
  for (qsizetype to = graphemes.toNextBoundary(); to > 0; to = graphemes.toNextBoundary()) {
    const QStringView character = QStringView(d).mid(from, to - from);
    from = to;
    const char32_t first = character.toUcs4().value(0);
    if (QChar::isLetter(first)) {
      flush();
      tokens.push_back({first, 0});
    } else if (first == U'-' || first == U'+') {
      flush();
      buffer.append(character);
    } else if (first == U'.') {
      if (buffer.contains(u'.')) flush();
      buffer.append(u'.');
    } else if (QChar::isNumber(first)) {
      buffer.append(character);
    } else {
      flush();
    }
  }
  flush();
  return tokens;
}

// Where a built path goes: a vector path, or absolute path text.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void moveTo(QPointF p) = 0;
  virtual void lineTo(QPointF p) = 0;
  virtual void quadTo(QPointF c, QPointF p) = 0;
  virtual void cubicTo(QPointF c1, QPointF c2, QPointF p) = 0;
  virtual void close() = 0;
};

class PathSink final : public Sink {
 public:
  void moveTo(QPointF p) override { path.moveTo(p); }
  void lineTo(QPointF p) override { path.lineTo(p); }
  void quadTo(QPointF c, QPointF p) override { path.quadTo(c, p); }
  void cubicTo(QPointF c1, QPointF c2, QPointF p) override { path.cubicTo(c1, c2, p); }
  void close() override { path.closeSubpath(); }
  QPainterPath path;
};

class TextSink final : public Sink {
 public:
  void moveTo(QPointF p) override { add(u'M', {p}); }
  void lineTo(QPointF p) override { add(u'L', {p}); }
  void quadTo(QPointF c, QPointF p) override { add(u'Q', {c, p}); }
  void cubicTo(QPointF c1, QPointF c2, QPointF p) override { add(u'C', {c1, c2, p}); }
  void close() override { add(u'Z', {}); }
  QString text;

 private:
  void add(QChar command, std::initializer_list<QPointF> points) {
    if (!text.isEmpty()) text.append(u' ');
    text.append(command);
    for (QPointF p : points) text.append(u' ' + number(p.x()) + u' ' + number(p.y()));
  }
  // Plain decimals: an exponent would not read back as one number.
  static QString number(double v) {
    QString text = QString::number(v, 'f', 9);
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
    return text == u"-0" ? u"0"_s : text;
  }
};

QPointF reflect(QPointF held, QPointF through) { return 2 * through - held; }

// The circular arc from `from` to `to` as quarter-turn (at most) cubic curves.
void arc(Sink& sink, QPointF from, QPointF to, double rx, bool large, bool sweep) {
  const double hx = (from.x() - to.x()) / 2;
  const double hy = (from.y() - to.y()) / 2;
  const double u = hx * hx + hy * hy;
  if (!(u > 0) || !(rx > 0)) {
    sink.lineTo(to);
    return;
  }
  const double r = std::max(rx, std::sqrt(u));
  double w = std::sqrt(std::max((r * r - u) / u, 0.0));
  if (large == sweep) w = -w;
  const double cx = (from.x() + to.x()) / 2 + hy * w;
  const double cy = (from.y() + to.y()) / 2 - hx * w;
  const double theta = std::atan2(from.y() - cy, from.x() - cx);
  double delta = std::atan2(to.y() - cy, to.x() - cx) - theta;
  if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
  if (sweep && delta < 0) delta += 2 * std::numbers::pi;
  const int n = std::max(1, static_cast<int>(std::ceil(std::abs(delta) / (std::numbers::pi / 2))));
  const double step = delta / n;
  const double k = std::tan(step / 4) * 4 / 3 * r;
  for (int j = 0; j < n; ++j) {
    const double a1 = theta + j * step;
    const double a2 = a1 + step;
    const QPointF p1(cx + r * std::cos(a1), cy + r * std::sin(a1));
    const QPointF p2(cx + r * std::cos(a2), cy + r * std::sin(a2));
    sink.cubicTo({p1.x() - k * std::sin(a1), p1.y() + k * std::cos(a1)},
                 {p2.x() + k * std::sin(a2), p2.y() - k * std::cos(a2)}, p2);
  }
}

void build(const std::vector<Token>& tokens, Sink& sink) {
  const size_t count = tokens.size();
  char32_t command = U'M';
  size_t index = 0;
  QPointF current;
  QPointF start;
  std::optional<QPointF> held;
  char32_t previous = U' ';

  // By position: a command token read as a number counts 0 and is lost.
  const auto number = [&] {
    const double value = index < count && !tokens[index].cmd ? tokens[index].num : 0;
    ++index;
    return value;
  };

  while (index < count) {
    if (const auto cmd = tokens[index].cmd) {
      command = *cmd;
      ++index;
      if (command == U'Z' || command == U'z') {
        sink.close();
        current = start;
        previous = U'Z';
        continue;
      }
    } else if (command == U'M') {
      command = U'L';
    } else if (command == U'm') {
      command = U'l';
    }
    if (index >= count || tokens[index].cmd) continue;

    const bool relative = QChar::isLower(command);
    const QPointF base = current;
    const auto point = [&] {
      const double x = number();
      const double y = number();
      return relative ? QPointF(x, y) + base : QPointF(x, y);
    };
    const char32_t letter = QChar::toUpper(command);
    QPointF end = current;
    std::optional<QPointF> nextHeld;
    switch (letter) {
      case U'M':
        end = point();
        sink.moveTo(end);
        start = end;
        break;
      case U'L':
        end = point();
        sink.lineTo(end);
        break;
      case U'H':
        end.setX(number() + (relative ? base.x() : 0));
        sink.lineTo(end);
        break;
      case U'V':
        end.setY(number() + (relative ? base.y() : 0));
        sink.lineTo(end);
        break;
      case U'C': {
        const QPointF c1 = point();
        const QPointF c2 = point();
        end = point();
        sink.cubicTo(c1, c2, end);
        nextHeld = c2;
        break;
      }
      case U'S': {
        const QPointF c1 =
            held && (previous == U'C' || previous == U'S') ? reflect(*held, current) : current;
        const QPointF c2 = point();
        end = point();
        sink.cubicTo(c1, c2, end);
        nextHeld = c2;
        break;
      }
      case U'Q': {
        const QPointF c = point();
        end = point();
        sink.quadTo(c, end);
        nextHeld = c;
        break;
      }
      case U'T': {
        const QPointF c =
            held && (previous == U'Q' || previous == U'T') ? reflect(*held, current) : current;
        end = point();
        sink.quadTo(c, end);
        nextHeld = c;
        break;
      }
      case U'A': {
        const double rx = number();
        number();  // ry: every arc is circular
        number();  // rotation
        const bool large = number() != 0;
        const bool sweep = number() != 0;
        const double x = number();
        const double y = number();
        end = relative ? QPointF(x, y) + base : QPointF(x, y);
        arc(sink, current, end, rx, large, sweep);
        break;
      }
      default:
        number();  // a letter that is no command swallows one number
        break;
    }
    current = end;
    held = nextHeld;
    previous = letter;
  }
}

}  // namespace

QPainterPath SVG::parse(const QString& d) {
  // Held only to look up and to store; two threads parsing one new string both store an
  // equal path.
  static QMutex lock;
  static QHash<QString, QPainterPath> cache;
  {
    const QMutexLocker locker(&lock);
    if (const auto hit = cache.constFind(d); hit != cache.cend()) return *hit;
  }
  PathSink sink;
  build(tokenize(d), sink);
  const QMutexLocker locker(&lock);
  cache.insert(d, sink.path);
  return sink.path;
}

QString SVG::absolute(const QString& d) {
  TextSink sink;
  build(tokenize(d), sink);
  return sink.text;
}

QPainterPath SVGShape::path(const QRectF& rect) const {
  const double s = std::min(rect.height() / vb.height(), rect.width() / vb.width());
  const double tx = rect.left() + (rect.width() - s * vb.width()) / 2;
  const double ty = rect.top() + (rect.height() - s * vb.height()) / 2;
  return QTransform(s, 0, 0, s, tx, ty).map(SVG::parse(d));
}

}  // namespace illustration
