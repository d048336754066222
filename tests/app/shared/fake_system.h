// A made-up /proc and /sys tree of a few network links and their default routes, for the
// readers of the Linux network path.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace shared::testing {

using namespace Qt::StringLiterals;

// A root with the kernel's files for a few links.
class FakeSystem {
 public:
  struct Link {
    const char* name;
    int index;
    int type = 1;  // Ethernet
    bool up = true;
    const char* devtype = nullptr;
    bool wireless = false;
    bool device = true;
    const char* driver = nullptr;
  };

  explicit FakeSystem(const QList<Link>& links) {
    for (const Link& link : links) add(link);
  }

  void routes(const QByteArray& v4, const QByteArray& v6) {
    write(QStringLiteral("proc/net/route"),
          "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n" +
              v4);
    write(QStringLiteral("proc/net/ipv6_route"), v6);
  }

  [[nodiscard]] QString root() const { return dir_.path(); }

 private:
  void add(const Link& link) {
    const QString base = QStringLiteral("sys/class/net/") + QString::fromUtf8(link.name) + u'/';
    write(base + u"type"_s, QByteArray::number(link.type) + '\n');
    write(base + u"ifindex"_s, QByteArray::number(link.index) + '\n');
    write(base + u"flags"_s, link.up ? "0x1003\n" : "0x1002\n");
    // Links without a state of their own say "unknown" and show it by the carrier.
    const bool stateless = link.type != 1;
    write(base + u"operstate"_s, !link.up ? "down\n" : stateless ? "unknown\n" : "up\n");
    write(base + u"carrier"_s, link.up ? "1\n" : "0\n");
    QByteArray uevent = "INTERFACE=" + QByteArray(link.name) + "\n";
    if (link.devtype) uevent += "DEVTYPE=" + QByteArray(link.devtype) + "\n";
    write(base + u"uevent"_s, uevent);
    if (link.wireless) QDir(dir_.path()).mkpath(base + u"wireless"_s);
    if (link.device) QDir(dir_.path()).mkpath(base + u"device"_s);
    if (link.driver) {
      const QString target =
          QStringLiteral("sys/bus/usb/drivers/") + QString::fromUtf8(link.driver);
      QDir(dir_.path()).mkpath(target);
      QFile::link(dir_.filePath(target), dir_.filePath(base + u"device/driver"_s));
    }
  }

  void write(const QString& path, const QByteArray& bytes) {
    const QString full = dir_.filePath(path);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << full.toStdString();
    f.write(bytes);
  }

  QTemporaryDir dir_;
};

inline QByteArray v4Default(const char* name, int metric) {
  return QByteArray(name) + "\t00000000\t0101A8C0\t0003\t0\t0\t" + QByteArray::number(metric) +
         "\t00000000\t0\t0\t0\n";
}

inline QByteArray v6Default(const char* name, int metric, const char* flags = "00000003") {
  return "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
         "fe800000000000000000000000000001 " +
         QByteArray::number(metric, 16).rightJustified(8, '0') + " 00000001 00000000 " + flags +
         " " + name + "\n";
}

}  // namespace shared::testing
