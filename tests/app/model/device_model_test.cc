// This computer's identifier and name from its DMI table, and the phones' product names.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/harness/qt_printers.h"
#include "model/device_model.h"

namespace model {
namespace {

using namespace Qt::StringLiterals;

// Rows without a name are compared with what MacModel::name() returns on the machine running the
// test, so the fallback holds on any computer. Matching is exact and minds case: "iphone16,1"
// falls back although "iPhone16,1" is known, and so do the empty identifier and the unlisted
// "iPhone99,9".
TEST(DeviceModel, KnownPhonesByProductNameAndEverythingElseAsThisComputer) {
  const struct {
    const char* identifier;
    const char* name;  // nullptr: this computer's name
  } cases[] = {
      {"iPhone16,1", "iPhone 15 Pro"},
      {"iPhone11,2", "iPhone XS"},
      {"iPhone11,6", "iPhone XS Max"},
      {"iPhone12,8", "iPhone SE (2nd gen)"},
      {"iPhone17,5", "iPhone 16e"},
      {"iPhone18,4", "iPhone Air"},
      {"iPhone19,3", "iPhone 18 Pro Max"},
      {"iPhone99,9", nullptr},
      {"MacBookPro18,3", nullptr},
      {"", nullptr},
      {"iphone16,1", nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeviceModel::name(QString::fromUtf8(c.identifier)),
              c.name ? QString::fromUtf8(c.name) : MacModel::name())
        << c.identifier;
  }
}

// The directory is passed in as the root, so each row reads files written for it and not the
// machine's own table. The trailing newline is dropped, and a family that is absent or empty
// becomes "Mac", while the identifier then stays empty.
TEST(MacModel, ReadsTheDmiTableUpToTheFirstZeroByteWithFallbacks) {
  const struct {
    const char* name;
    // nullopt leaves the file out altogether, which is a different input from an empty file. Rows
    // with an inner zero byte give their length, because a plain literal would end at that byte.
    std::optional<QByteArray> productName;
    std::optional<QByteArray> productFamily;
    QString identifier;
    QString family;
  } cases[] = {
      {"as the kernel writes them", "MacBookPro18,3\n", "MacBook Pro\n", u"MacBookPro18,3"_s,
       u"MacBook Pro"_s},
      {"cut at a zero byte", QByteArray("Mini\0junk", 9), QByteArray("Mac mini\0x", 10), u"Mini"_s,
       u"Mac mini"_s},
      {"broken UTF-8 repaired", "Book\xff", "Fam\xc3", u"Book\uFFFD"_s, u"Fam\uFFFD"_s},
      {"not UTF-8 trouble", "Th\xc3\xa9", "\xc3\xa9t\xc3\xa9", u"Th\u00e9"_s, u"\u00e9t\u00e9"_s},
      {"missing", std::nullopt, std::nullopt, QString(), u"Mac"_s},
      {"empty", "\n", "", QString(), u"Mac"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const auto write = [&](const char* file, const std::optional<QByteArray>& bytes) {
      if (!bytes) return;
      QFile f(QDir(root.path()).filePath(QString::fromUtf8(file)));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(*bytes);
    };
    write("product_name", c.productName);
    write("product_family", c.productFamily);
    EXPECT_EQ(MacModel::identifier(root.path()), c.identifier);
    EXPECT_EQ(MacModel::name(root.path()), c.family);
  }
}

}  // namespace
}  // namespace model
