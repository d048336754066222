#include "model/updates.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QRegularExpression>

#include "core/compat.h"

namespace model {
namespace {

// A signed decimal number ("+" or "-", then digits only); 0 for anything else and
// for a value beyond 64 bits.
qint64 versionPiece(QStringView piece) {
  QStringView digits = piece;
  if (digits.startsWith(u'+') || digits.startsWith(u'-')) digits = digits.mid(1);
  if (digits.isEmpty()) return 0;
  for (const QChar c : digits) {
    if (c < u'0' || c > u'9') return 0;
  }
  bool ok = false;
  const qint64 value = piece.toLongLong(&ok);
  return ok ? value : 0;
}

QList<qint64> versionNumbers(QStringView text) {
  QList<qint64> numbers;
  for (const QStringView piece : text.split(u'.', Qt::SkipEmptyParts)) {
    numbers.push_back(versionPiece(piece));
  }
  return numbers;
}

bool blank(QChar c) { return c == u' ' || c == u'\t'; }

QStringView trimmedBlanks(QStringView line) {
  while (!line.isEmpty() && blank(line.front())) line = line.mid(1);
  while (!line.isEmpty() && blank(line.back())) line.chop(1);
  return line;
}

const QString kBullets = QStringLiteral("-*•●·–—");

}  // namespace

std::optional<QString> Updates::osVersion() {
  const auto version = core::UIDevice::macOSVersion();
  if (!version) return std::nullopt;
  QList<qint64> numbers = versionNumbers(*version);
  numbers.resize(3, 0);
  return QStringLiteral("%1.%2.%3").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]);
}

bool Updates::older(QStringView first, QStringView second) {
  const QList<qint64> a = versionNumbers(first);
  const QList<qint64> b = versionNumbers(second);
  for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
    const qint64 x = i < a.size() ? a[i] : 0;
    const qint64 y = i < b.size() ? b[i] : 0;
    if (x != y) return x < y;
  }
  return false;
}

QStringList Updates::noteLines(const std::optional<QString>& text) {
  QStringList lines;
  if (!text) return lines;
  for (QStringView line : QStringView(*text).split(u'\n')) {
    line = trimmedBlanks(line);
    // A bullet before text ("-5%") is part of the text.
    if (!line.isEmpty() && kBullets.contains(line.front()) &&
        (line.size() == 1 || line[1].isSpace())) {
      line = trimmedBlanks(line.mid(1));
    }
    if (!line.isEmpty()) lines.push_back(line.toString());
  }
  return lines;
}

bool Updates::valid(const core::AppUpdateFile& file) {
  // Anchored as a whole: a bare "$" would also let a final line feed through.
  static const QRegularExpression path(
      QRegularExpression::anchoredPattern(QStringLiteral("/dl/[A-Za-z0-9][A-Za-z0-9._-]{0,127}")));
  static const QRegularExpression digest(
      QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));
  return path.match(file.path).hasMatch() && digest.match(file.sha256).hasMatch() &&
         file.size >= 1 && file.size <= kMaxImageBytes;
}

std::expected<QString, QFileDevice::FileError> Updates::sha256(
    const QString& path, const std::function<void(qint64)>& chunk) {
  QFile file(path);  // closed on every way out
  if (!file.open(QIODevice::ReadOnly)) return std::unexpected(file.error());
  QCryptographicHash hash(QCryptographicHash::Sha256);
  QByteArray buffer(kHashChunkBytes, Qt::Uninitialized);
  for (;;) {
    const qint64 read = file.read(buffer.data(), buffer.size());
    if (read < 0) return std::unexpected(file.error());
    if (read == 0) break;
    if (chunk) chunk(read);
    hash.addData(QByteArrayView(buffer.constData(), read));
  }
  return QString::fromLatin1(hash.result().toHex());
}

UpdateState Updates::state(const std::optional<core::AppUpdate>& update, qint64 build,
                           const QDateTime& now, const std::optional<QString>& system) {
  if (!update || update->build != build) return UpdateState::none;
  const bool tooOld =
      system && update->latest && update->latest->minOs && older(*system, *update->latest->minOs);
  const UpdateState blocking = tooOld ? UpdateState::osTooOld : UpdateState::required;
  if (update->status == u"required") return blocking;
  if (update->status != u"available") return UpdateState::none;
  if (update->forceAt && *update->forceAt <= now) return blocking;
  return tooOld ? UpdateState::none : UpdateState::available;
}

}  // namespace model
