// The application's view of the connect answer: stricter than the daemon on "city" and
// "issuedAt", blind to the members it does not read, and the protocol steps.
#include "core/connect_result.h"

#include <gtest/gtest.h>

#include "app/core/record_checks.h"

namespace core {
namespace {

using namespace Qt::StringLiterals;
using records::Json;

// The same answer the daemon's configuration tests read.
Json answer() { return records::fixture("proto/connect-full.json"); }

TEST(ConnectResult, MembersOfTheConnectAnswer) {
  records::checkMembers<ConnectResult>(
      answer(),
      {.required = {"/machineId", "/locationId", "/kind", "/countryCode", "/city", "/issuedAt",
                    "/protocolOrder/0/protocol", "/wireguard/address", "/xray/dns",
                    "/xrayXhttp/dns"},
       .optional = {"/city/en", "/city/fa", "/protocolOrder", "/protocolOrder/1/transport",
                    "/wireguard", "/xray", "/xray/transport", "/xrayXhttp", "/xrayXhttp/transport"},
       // What only the daemon reads reaches it through the raw answer.
       .ignored = {"/wireguard/dns", "/wireguard/mtu", "/wireguard/peerPublicKey",
                   "/wireguard/endpoint", "/wireguard/allowedIPs", "/wireguard/persistentKeepalive",
                   "/xray/outbound", "/xrayXhttp/outbound"}});
  records::checkDates<ConnectResult>(answer(), {"/issuedAt"});
}

TEST(ConnectResult, DecodesWhatTheApplicationReads) {
  const auto r = records::decode<ConnectResult>(answer());
  ASSERT_TRUE(r) << r.error().text().toStdString();
  EXPECT_EQ(r->machineId, u"m-ams-07"_s);
  EXPECT_EQ(r->locationId, u"nl-ams"_s);
  EXPECT_EQ(r->kind, u"normal"_s);
  EXPECT_EQ(r->countryCode, u"NL"_s);
  EXPECT_EQ(r->city.resolved(u"fa"_s), u"آمستردام"_s);
  EXPECT_EQ(r->issuedAt, QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC));
  EXPECT_EQ(r->protocolOrder, (QList<ConnectStep>{{u"wireguard"_s, std::nullopt},
                                                  {u"vless-reality"_s, u"raw"_s},
                                                  {u"vless-reality"_s, u"xhttp"_s}}));
  EXPECT_EQ(r->wireguard, ConnectResult::WG{u"10.66.0.7/32"_s});
  EXPECT_EQ(r->xray, (ConnectResult::XrayPart{{u"10.255.83.53"_s, u"10.255.83.54"_s}, u"raw"_s}));
  EXPECT_EQ(r->xrayXhttp, (ConnectResult::XrayPart{{u"10.255.83.53"_s}, u"xhttp"_s}));
}

TEST(ConnectResult, SectionsAnswerTheirOwnCases) {
  struct Case {
    const char* name;
    Json (*change)(Json);
    const char* error;  // nullptr: decodes
  } cases[] = {
      {"no sections at all",
       [](Json d) {
         for (const char* k : {"wireguard", "xray", "xrayXhttp", "protocolOrder"}) d.erase(k);
         return d;
       },
       nullptr},
      {"an empty DNS list",
       [](Json d) {
         d["xray"]["dns"] = Json::array();
         return d;
       },
       nullptr},
      {"a DNS entry that is no text",
       [](Json d) {
         d["xrayXhttp"]["dns"][0] = 53;
         return d;
       },
       "xrayXhttp.dns[0]: want a text, found a number"},
      {"an empty order",
       [](Json d) {
         d["protocolOrder"] = Json::array();
         return d;
       },
       nullptr},
      {"a step without a protocol among good ones",
       [](Json d) {
         d["protocolOrder"][2].erase("protocol");
         return d;
       },
       "protocolOrder[2].protocol: missing"},
      {"a step that is no object",
       [](Json d) {
         d["protocolOrder"][0] = "wireguard";
         return d;
       },
       "protocolOrder[0]: want an object, found a text"},
      {"a city in no language",
       [](Json d) {
         d["city"] = Json::object();
         return d;
       },
       nullptr},
  };
  for (const auto& c : cases) {
    const auto r = records::decode<ConnectResult>(c.change(answer()));
    if (c.error == nullptr) {
      EXPECT_TRUE(r) << c.name << ": " << r.error().text().toStdString();
    } else {
      ASSERT_FALSE(r) << c.name;
      EXPECT_EQ(r.error().text(), QString::fromUtf8(c.error)) << c.name;
    }
  }
}

TEST(ConnectStep, EqualityAndEncoding) {
  const ConnectStep wireguard{u"wireguard"_s, std::nullopt};
  const ConnectStep raw{u"vless-reality"_s, u"raw"_s};
  EXPECT_EQ(wireguard, (ConnectStep{u"wireguard"_s, std::nullopt}));
  EXPECT_NE(wireguard, (ConnectStep{u"wireguard"_s, QString()}))
      << "an absent transport equals only an absent one";
  EXPECT_NE(raw, (ConnectStep{u"vless-reality"_s, u"xhttp"_s}));
  EXPECT_NE(raw, (ConnectStep{u"wireguard"_s, u"raw"_s}));

  EXPECT_EQ(*JSONEncoder::api().encode(wireguard), R"({"protocol":"wireguard"})");
  EXPECT_EQ(*JSONEncoder::api().encode(raw), R"({"protocol":"vless-reality","transport":"raw"})");
  records::checkMembers<ConnectStep>(Json{{"protocol", "vless-reality"}, {"transport", "xhttp"}},
                                     {.required = {"/protocol"}, .optional = {"/transport"}});
}

}  // namespace
}  // namespace core
