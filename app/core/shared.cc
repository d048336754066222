#include "core/shared.h"

#include <limits>

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace core {
namespace {

constexpr auto kGroupsEntitlement = "com.apple.security.application-groups";

// The running process's own code-signing entitlement `key`. Linux has no
// entitlements, so a process here never belongs to an application group.
std::optional<QVariant> ownEntitlement(const QString& key) {
  Q_UNUSED(key);
  return std::nullopt;
}

// The platform's container folder for an application group; Linux keeps none.
std::optional<QString> containerForGroup(const QString& group) {
  Q_UNUSED(group);
  return std::nullopt;
}

const std::optional<QString>& entitledGroup() {
  static const std::optional<QString> group =
      Shared::groupFromEntitlement(ownEntitlement(QString::fromLatin1(kGroupsEntitlement)));
  return group;
}

}  // namespace

std::optional<QString> Shared::groupFromEntitlement(const std::optional<QVariant>& value) {
  if (!value) return std::nullopt;
  if (value->typeId() == QMetaType::QStringList) {
    const QStringList list = value->toStringList();
    if (list.isEmpty()) return std::nullopt;
    return list.front();
  }
  if (value->typeId() != QMetaType::QVariantList) return std::nullopt;
  const QVariantList list = value->toList();
  if (list.isEmpty()) return std::nullopt;
  for (const QVariant& item : list) {
    if (item.typeId() != QMetaType::QString) return std::nullopt;
  }
  return list.front().toString();
}

QString Shared::defaultsFolder(const std::optional<QString>& group) {
  if (group) {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(*group);
  }
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString Shared::tunnelBundleIDFrom(const BundleInfo& info) {
  return info.tunnelBundleID.value_or(QStringLiteral("org.tolvo.tunnel"));
}

qint64 Shared::buildFrom(const BundleInfo& info) {
  if (!info.version) return 0;
  QStringView text = *info.version;
  bool negative = false;
  if (text.startsWith(u'+') || text.startsWith(u'-')) {
    negative = text.front() == u'-';
    text = text.sliced(1);
  }
  if (text.isEmpty()) return 0;
  // Accumulate below zero so that the most negative value fits too.
  constexpr qint64 kMin = std::numeric_limits<qint64>::min();
  qint64 value = 0;
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') return 0;
    const int digit = c.unicode() - u'0';
    if (value < (kMin + digit) / 10) return 0;
    value = value * 10 - digit;
  }
  if (negative) return value;
  if (value == kMin) return 0;
  return -value;
}

std::optional<QString> Shared::appHeaderFrom(const BundleInfo& info) {
  static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,4}(\\.[0-9]{1,4}){1,3}$"));
  const qint64 number = buildFrom(info);
  const QString version = info.shortVersion.value_or(QString());
  // "$" would also match before a final line break; the whole text must match.
  const QRegularExpressionMatch match = pattern.match(version);
  if (number <= 0 || !match.hasMatch() || match.capturedLength() != version.size()) {
    return std::nullopt;
  }
  return QStringLiteral("macos-unsigned/%1/%2").arg(version).arg(number);
}

Defaults& Shared::defaults() {
  // A process here belongs to no group, but the rule stays whole: the group's store
  // first, else the application's own.
  static Defaults store(defaultsFolder(entitledGroup()));
  return store;
}

const std::optional<QString>& Shared::groupContainer() {
  static const std::optional<QString> folder =
      entitledGroup() ? containerForGroup(*entitledGroup()) : std::nullopt;
  return folder;
}

const QString& Shared::tunnelBundleID() {
  static const QString id = tunnelBundleIDFrom(BundleInfo::main());
  return id;
}

qint64 Shared::build() {
  static const qint64 number = buildFrom(BundleInfo::main());
  return number;
}

const std::optional<QString>& Shared::appHeader() {
  static const std::optional<QString> header = appHeaderFrom(BundleInfo::main());
  return header;
}

}  // namespace core
