#include "design/svg_path.h"

#include <QList>
#include <QString>

namespace design {
namespace {

// Digits with at most one decimal point, optionally after a minus sign.
bool decimal(QStringView text, double* value) {
  qsizetype i = text.startsWith(u'-') ? 1 : 0;
  bool digit = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.unicode() >= u'0' && c.unicode() <= u'9') {
      digit = true;
    } else if (c == u'.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digit) return false;
  bool ok = false;
  *value = text.toDouble(&ok);
  return ok;
}

class Reader {
 public:
  QPainterPath read(QStringView data) {
    for (const QChar c : data) {
      switch (c.unicode()) {
        case u'M':
        case u'L':
        case u'H':
        case u'V':
        case u'C':
        case u'Z':
          finishNumber();
          execute();
          if (c == u'Z')
            path_.closeSubpath();
          else
            command_ = c;
          break;
        case u' ':
        case u',':
          finishNumber();
          break;
        case u'-':
          finishNumber();
          text_ = u"-"_qs;
          break;
        default:
          text_.append(c);
      }
    }
    finishNumber();
    execute();
    return path_;
  }

 private:
  void finishNumber() {
    double value = 0;
    if (decimal(text_, &value)) numbers_.push_back(value);
    text_.clear();
  }

  // Runs the current command over the numbers read since it, then forgets them.
  void execute() {
    const qsizetype n = numbers_.size();
    const auto at = [this](qsizetype i) { return numbers_[i]; };
    switch (command_.unicode()) {
      case u'M':
        for (qsizetype i = 0; i + 1 < n; i += 2) {
          point_ = {at(i), at(i + 1)};
          if (i == 0)
            path_.moveTo(point_);
          else
            path_.lineTo(point_);
        }
        break;
      case u'L':
        for (qsizetype i = 0; i + 1 < n; i += 2) {
          point_ = {at(i), at(i + 1)};
          path_.lineTo(point_);
        }
        break;
      case u'H':
        for (qsizetype i = 0; i < n; ++i) {
          point_.setX(at(i));
          path_.lineTo(point_);
        }
        break;
      case u'V':
        for (qsizetype i = 0; i < n; ++i) {
          point_.setY(at(i));
          path_.lineTo(point_);
        }
        break;
      case u'C':
        for (qsizetype i = 0; i + 5 < n; i += 6) {
          point_ = {at(i + 4), at(i + 5)};
          path_.cubicTo({at(i), at(i + 1)}, {at(i + 2), at(i + 3)}, point_);
        }
        break;
      default:
        break;
    }
    numbers_.clear();
  }

  QPainterPath path_;
  QChar command_ = u'M';
  QList<double> numbers_;
  QPointF point_;
  QString text_;
};

}  // namespace

QPainterPath parseSvgPath(QStringView data) { return Reader().read(data); }

}  // namespace design
