// Device records: the device list, registration and token answers, and the icon per device.
#include "core/device.h"

#include <gtest/gtest.h>

#include "app/core/record_checks.h"

namespace core {
namespace {

using namespace Qt::StringLiterals;
using records::Json;

// Checks device records in three ways: decoding of JSON, exact error texts, and the symbol derived
// from a record's fields. Fixture documents first go through the shared record checks, which take
// JSON pointers such as /results/0/id, and are then decoded into typed records and compared with
// values written out by hand. Edge cases go to the decoder as literal text, while the symbol cases
// build a Device directly. The tests share no state, so they can run in any order.
TEST(DeviceList, MembersOfTheDeviceList) {
  const Json doc = records::fixture("app/records/devices.json");
  records::checkMembers<DeviceList>(
      doc, {.required = {"/results", "/results/0/id", "/results/0/name", "/results/0/platform",
                         "/deviceLimit"},
            .optional = {"/results/0/installationId", "/results/0/model", "/results/0/status",
                         "/results/0/revokedReason", "/results/0/lastSeenAt"}});
  records::checkDates<DeviceList>(doc, {"/results/0/lastSeenAt"});

  const auto list = records::decode<DeviceList>(doc);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->deviceLimit, 5);
  // An ASSERT, since the lines below index entries 0 and 1 and would read past the end of a
  // shorter list.
  ASSERT_EQ(list->results.size(), 2);
  EXPECT_EQ(list->results[0].lastSeenAt, QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59), Qt::UTC));
  // The second entry carries just the three required members. Comparing the whole record shows
  // that the optional ones stay empty.
  const Device& bare = list->results[1];
  EXPECT_EQ(bare, (Device{.id = u"d-2"_s, .name = u"Pixel 8"_s, .platform = u"android"_s}));
}

TEST(DeviceList, AnEmptyListDecodesAndTheLimitIsExact) {
  const auto empty = JSONDecoder::api().decode<DeviceList>(R"({"results": [], "deviceLimit": 0})");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->results.isEmpty());
  // 9223372036854775807 is 2^63 - 1. A detour through a double would round it to 2^63, which no
  // longer fits qint64.
  EXPECT_EQ(JSONDecoder::api()
                .decode<DeviceList>(R"({"results": [], "deviceLimit": 9223372036854775807})")
                ->deviceLimit,
            std::numeric_limits<qint64>::max());
  EXPECT_EQ(JSONDecoder::api()
                .decode<DeviceList>(R"({"results": [], "deviceLimit": 2.5})")
                .error()
                .text(),
            u"deviceLimit: want an integer, found 2.5");
}

// For macos and windows the model and name play no part. For ios, a model or a name that starts
// with exactly "iPad" gives ipad, so "iPad of Sam" matches while "My iPad" and "ipad" give iphone.
// Any other platform text here, the empty one included, gives smartphone.
TEST(Device, SymbolPerKindOfDevice) {
  struct Case {
    const char* platform;
    std::optional<QString> model;
    const char* name;
    const char* symbol;
  } cases[] = {
      {"macos", std::nullopt, "Work laptop", "laptopcomputer"},
      {"windows", u"iPad13,1"_s, "iPad at home", "laptopcomputer"},
      {"android", std::nullopt, "Pixel", "smartphone"},
      {"linux", std::nullopt, "iPad", "smartphone"},
      {"", std::nullopt, "phone", "smartphone"},
      {"iOS", std::nullopt, "iPhone", "smartphone"},  // platforms are exact
      {"MacOS", std::nullopt, "laptop", "smartphone"},
      {"ios", u"iPad13,1"_s, "Kitchen", "ipad"},
      {"ios", std::nullopt, "iPad of Sam", "ipad"},
      {"ios", u"iPhone15,2"_s, "iPad?", "ipad"},  // the name decides past the model
      {"ios", u"ipad13,1"_s, "Kitchen", "iphone"},
      {"ios", u"iPhone15,2"_s, "ipad", "iphone"},
      {"ios", std::nullopt, "My iPad", "iphone"},
      {"ios", std::nullopt, "", "iphone"},
  };
  for (const auto& c : cases) {
    const Device d{.id = u"d"_s,
                   .name = QString::fromUtf8(c.name),
                   .platform = QString::fromUtf8(c.platform),
                   .model = c.model};
    EXPECT_EQ(d.symbol(), QString::fromUtf8(c.symbol))
        << c.platform << " / " << c.model.value_or(u"-"_s).toStdString() << " / " << c.name;
  }
}

TEST(DeviceCredentials, RegisteredDeviceAndConnectToken) {
  const Json registered = records::fixture("app/records/registered-device.json");
  records::checkMembers<RegisteredDevice>(registered, {.required = {"/id", "/connectToken"}});
  // The result is compared without unwrapping it, so a failed decode shows up as a mismatch.
  EXPECT_EQ(records::decode<RegisteredDevice>(registered),
            (RegisteredDevice{u"d-3"_s, u"ct.R2x9bW9vbg"_s}));

  const Json token = records::fixture("app/records/connect-token.json");
  records::checkMembers<ConnectToken>(token, {.required = {"/connectToken"}});
  EXPECT_EQ(records::decode<ConnectToken>(token), ConnectToken{u"ct.U2Vjb25k"_s});
}

}  // namespace
}  // namespace core
