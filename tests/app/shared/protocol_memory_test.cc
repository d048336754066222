// Protocol memory: the step records, their equality, and the stored copy that is
// read whole or not at all and rewritten only when it changed.
#include "shared/protocol_memory.h"

#include <QSignalSpy>

#include "app/core/record_checks.h"
#include "app/shared/stores.h"

namespace shared {
namespace {

using records::Json;
using testing::at;
using testing::TempDefaults;
using Memory = QList<RememberedStep>;

const QString kKey = QStringLiteral("protocolMemory");

Json example() { return records::fixture("app/shared/remembered-step.json"); }

RememberedStep remembered(const char* network, std::optional<QString> transport,
                          const char* kind = "stealth") {
  return RememberedStep{QString::fromUtf8(network), QString::fromUtf8(kind),
                        ConnectStep{QStringLiteral("vless-reality"), std::move(transport)},
                        at("2026-03-01T10:20:30Z")};
}

TEST(ProtocolMemory, Members) {
  records::checkMembers<RememberedStep>(
      example(), {.required = {"/network", "/kind", "/step", "/step/protocol", "/at"},
                  .optional = {"/step/transport"}});
  records::checkDates<RememberedStep>(example(), {"/at"});
}

TEST(ProtocolMemory, EqualityComparesTheStepsTransport) {
  const auto none = remembered("wifi|1", std::nullopt);
  const auto raw = remembered("wifi|1", QStringLiteral("raw"));
  EXPECT_NE(none, raw);
  EXPECT_EQ(raw, remembered("wifi|1", QStringLiteral("raw")));
  EXPECT_NE(raw, remembered("wifi|2", QStringLiteral("raw")));
  auto later = raw;
  later.at = later.at.addMSecs(1);
  EXPECT_NE(raw, later) << "the time counts exactly";
}

TEST(ProtocolMemory, StoredCopyReadsWholeOrNotAtAll) {
  const QByteArray good = QByteArray("[") + records::text(example()) + "]";
  Json missingAt = Json::array({example(), records::without(example(), Json::json_pointer("/at"))});
  struct Case {
    const char* name;
    std::optional<QByteArray> data;
    std::optional<Memory> read;
  };
  const Case cases[] = {
      {"missing", std::nullopt, std::nullopt},
      {"one element without its time", records::text(missingAt), std::nullopt},
      {"not JSON", QByteArray("[{"), std::nullopt},
      {"a list", good, Memory{remembered("wifi|AS12880", QStringLiteral("raw"), "normal")}},
      {"empty list", QByteArray("[]"), Memory{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDefaults defaults;
    if (c.data) defaults->setData(kKey, *c.data);
    auto read = ProtocolMemory::stored(*defaults);
    ASSERT_EQ(read.has_value(), c.read.has_value());
    if (read) {
      EXPECT_EQ(*read, *c.read);
    }
  }
}

TEST(ProtocolMemory, KeepWritesOnlyChangedLists) {
  TempDefaults defaults;
  QSignalSpy changes(defaults.store.get(), &core::Defaults::changed);
  const Memory memory{remembered("wifi|1", std::nullopt),
                      remembered("other|none", QStringLiteral("xhttp"))};

  EXPECT_TRUE(ProtocolMemory::keep(memory, *defaults));
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(ProtocolMemory::stored(*defaults), memory);
  EXPECT_EQ(defaults->data(kKey), core::JSONEncoder::api().encode(memory).value());

  EXPECT_FALSE(ProtocolMemory::keep(memory, *defaults)) << "the same bytes";
  EXPECT_EQ(changes.count(), 1);

  EXPECT_TRUE(ProtocolMemory::keep(Memory{}, *defaults));
  EXPECT_EQ(ProtocolMemory::stored(*defaults), Memory{});
}

TEST(ProtocolMemory, KeepsOnlyWhatTheDaemonTakesBack) {
  TempDefaults defaults;
  const auto step = [](const char* network, const char* kind, const char* protocol,
                       std::optional<QString> transport) {
    return RememberedStep{QString::fromUtf8(network), QString::fromUtf8(kind),
                          ConnectStep{QString::fromUtf8(protocol), std::move(transport)},
                          at("2026-03-01T10:20:30Z")};
  };
  const Memory usable{
      step("a", "normal", "wireguard", std::nullopt),
      step("b", "stealth", "vless-reality", std::nullopt),
      step("c", "stealth", "vless-reality", QStringLiteral("xhttp")),
      step(QString(64, u'n').toUtf8().constData(), "normal", "vless-reality",
           QStringLiteral("raw")),
  };
  Memory reported = usable;
  reported.insert(1, step("d", "auto", "wireguard", std::nullopt));
  reported.insert(2, step("e", "normal", "wireguard", QStringLiteral("raw")));
  reported.insert(3, step("f", "stealth", "vless-reality", QStringLiteral("grpc")));
  reported.insert(3, step("g", "stealth", "openvpn", std::nullopt));
  reported.append(
      step(QString(65, u'n').toUtf8().constData(), "normal", "wireguard", std::nullopt));
  ASSERT_TRUE(ProtocolMemory::keep(reported, *defaults));
  EXPECT_EQ(ProtocolMemory::stored(*defaults), usable);

  // The newest fifty of a longer list.
  Memory many;
  for (int i = 0; i < 55; ++i) {
    many.append(step(QByteArray::number(i).constData(), "normal", "wireguard", std::nullopt));
  }
  ASSERT_TRUE(ProtocolMemory::keep(many, *defaults));
  EXPECT_EQ(ProtocolMemory::stored(*defaults), many.mid(5));
}

}  // namespace
}  // namespace shared
