// Small stand-ins for the shared stores' tests: a shared-defaults file in a temporary
// folder, a secret store in memory, and dates from text.
#pragma once

#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>

#include "app/harness/qt_printers.h"
#include "core/defaults.h"
#include "core/iso_date.h"
#include "shared/secret_store.h"

namespace shared::testing {

inline QDateTime at(const char* text) {
  const auto date = core::parseInternetDate(QString::fromUtf8(text), core::Fraction::None);
  EXPECT_TRUE(date) << text;
  return date.value_or(QDateTime());
}

// A fresh shared-defaults store of its own.
struct TempDefaults {
  QTemporaryDir folder;
  std::unique_ptr<core::Defaults> store = std::make_unique<core::Defaults>(folder.path());
  core::Defaults& operator*() { return *store; }
  core::Defaults* operator->() { return store.get(); }
};

// A vault in a map that counts reads, writes and announcements; writes fail while
// `refuse` is set, and always for the keys in `refused`. Each write is logged with its
// key and whether it ran on the application's thread. Its members may be called from any
// thread, as the daemon-backed vault's are; the test reads the fields once work is done.
class MemoryVault final : public SecretVault {
 public:
  std::optional<QByteArray> get(const QString& key) override {
    const std::lock_guard lock(mutex_);
    ++reads;
    return values.contains(key) ? std::optional(values.value(key)) : std::nullopt;
  }
  bool set(const QString& key, const std::optional<QByteArray>& value) override {
    const std::lock_guard lock(mutex_);
    ++writes;
    ++announced;
    log.push_back({key, QThread::currentThread() == QCoreApplication::instance()->thread()});
    if (refuse || refused.contains(key)) return false;
    if (value) {
      values.insert(key, *value);
    } else {
      values.remove(key);
    }
    return true;
  }
  QStringList keys() override {
    const std::lock_guard lock(mutex_);
    return values.keys();
  }
  void removeAll(const QStringList& keeping) override {
    const std::lock_guard lock(mutex_);
    ++announced;
    for (const QString& key : values.keys()) {
      if (!keeping.contains(key)) values.remove(key);
    }
  }
  std::optional<QString> installationId() override {
    const std::lock_guard lock(mutex_);
    const auto id = QStringLiteral("installation-id");
    if (!values.contains(id))
      values.insert(id, QByteArrayLiteral("8C1F0B6E-2D4A-4F1B-9E3C-5A7D2B9C0E11"));
    return QString::fromUtf8(values.value(id));
  }

  QMap<QString, QByteArray> values;
  bool refuse = false;
  QStringList refused;
  int reads = 0;
  int writes = 0;
  int announced = 0;  // vault-change announcements made
  struct Write {
    QString key;
    bool onAppThread = true;
    bool operator==(const Write&) const = default;
  };
  QList<Write> log;

 private:
  std::mutex mutex_;
};

}  // namespace shared::testing
