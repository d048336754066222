#include "model/values.h"

#include <gtest/gtest.h>

#include <QMetaEnum>

#include "app/harness/qt_printers.h"

namespace model {
namespace {

core::RowKey row(const char* id, const char* kind) {
  return {QString::fromUtf8(id), QString::fromUtf8(kind)};
}

TEST(ConnTest, EqualOnlyInCaseAndErrorCode) {
  struct Case {
    Conn a;
    Conn b;
    bool equal;
  } cases[] = {
      {Conn::error(QStringLiteral("PLAN_EXPIRED")), Conn::error(QStringLiteral("PLAN_EXPIRED")),
       true},
      {Conn::error(QStringLiteral("PLAN_EXPIRED")), Conn::error(QStringLiteral("MACHINE_FULL")),
       false},
      {Conn::error(QString()), Conn::disconnected(), false},
      {Conn::connected(), Conn::reasserting(), false},
      {Conn::connecting(), Conn::connecting(), true},
      {Conn(), Conn::disconnected(), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.a.code().toStdString() << " / " << c.b.code().toStdString();
  }
}

TEST(ServerTypeTest, EachTypeHasItsStoredTextAndTitleKeyAndOtherTextIsRefused) {
  struct Case {
    ServerType type;
    const char* raw;
    const char* key;
  } cases[] = {
      {ServerType::automatic, "auto", "serverType.auto"},
      {ServerType::stealth, "stealth", "serverType.stealth"},
      {ServerType::normal, "normal", "serverType.normal"},
  };
  // Every enumerator is in the table.
  ASSERT_EQ(QMetaEnum::fromType<ServerType>().keyCount(), int(std::size(cases)));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(serverTypeFrom(QString::fromUtf8(c.raw)), c.type);
    EXPECT_EQ(rawValue(c.type), QString::fromUtf8(c.raw));
    EXPECT_EQ(titleKey(c.type), QString::fromUtf8(c.key));
  }
  // The enumerator's own name is no stored text; nor is any near miss.
  for (const char* raw : {"automatic", "Auto", "STEALTH", " normal", "normal ", ""}) {
    EXPECT_EQ(serverTypeFrom(QString::fromUtf8(raw)), std::nullopt) << raw;
  }
}

TEST(SheetKindTest, BuiltOnlyFromItsExactName) {
  struct Case {
    QString raw;
    std::optional<SheetKind> kind;
  } cases[] = {
      {QStringLiteral("details"), SheetKind::details},
      {QStringLiteral("deviceLimit"), SheetKind::deviceLimit},
      {QStringLiteral("update"), SheetKind::update},
      {QStringLiteral("whatsNew"), SheetKind::whatsNew},
      {QStringLiteral("Details"), std::nullopt},
      {QStringLiteral("details "), std::nullopt},
      {QString(), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sheetKindFrom(c.raw), c.kind) << c.raw.toStdString();
    if (c.kind) {
      EXPECT_EQ(rawValue(*c.kind), c.raw);
    }
  }
}

TEST(ConnectOfferTest, RowsCountInFullAndOnlyWhereCarried) {
  EXPECT_EQ(ConnectOffer::connectTo(row("de-fra", "normal")),
            ConnectOffer::connectTo(row("de-fra", "normal")));
  // The same place of the other kind is another offer.
  EXPECT_NE(ConnectOffer::connectTo(row("de-fra", "normal")),
            ConnectOffer::connectTo(row("de-fra", "stealth")));
  EXPECT_NE(ConnectOffer::connectTo(row("de-fra", "stealth")),
            ConnectOffer::connectStealth(row("de-fra", "stealth")));
  EXPECT_EQ(ConnectOffer::connectNormally(), ConnectOffer::connectNormally());
  EXPECT_NE(ConnectOffer::connectNormally(), ConnectOffer::connectNormalServer());
}

TEST(ServerNoticeTest, EqualInCaseAndEveryPayload) {
  const auto a = ServerNotice::toNormal(row("nl-ams", "normal"), QStringLiteral("wifi:home"));
  EXPECT_EQ(a, ServerNotice::toNormal(row("nl-ams", "normal"), QStringLiteral("wifi:home")));
  EXPECT_NE(a, ServerNotice::toNormal(row("nl-ams", "normal"), QStringLiteral("wifi:work")));
  EXPECT_NE(ServerNotice::toStealth(row("nl-ams", "stealth")),
            ServerNotice::busyStealth(row("nl-ams", "stealth")));
  EXPECT_EQ(ServerNotice::migrated(), ServerNotice::migrated());
}

TEST(AlertInfoTest, EachAlertIsNewAndItsButtonsRunTheirAction) {
  int yes = 0;
  int no = 0;
  const AlertInfo alert(QStringLiteral("title"), std::nullopt,
                        {{QStringLiteral("yes"), false, [&] { ++yes; }},
                         {QStringLiteral("no"), true, [&] { ++no; }}});
  const AlertInfo same(QStringLiteral("title"), std::nullopt, {});
  EXPECT_NE(alert.id, same.id);
  EXPECT_FALSE(alert.id.isNull());
  alert.choose(1);
  alert.choose(2);  // no such button
  alert.choose(-1);
  EXPECT_EQ(yes, 0);
  EXPECT_EQ(no, 1);
  const AlertInfo copy = alert;  // a copy is the same alert
  EXPECT_EQ(copy.id, alert.id);
}

TEST(PlanCardTest, OnlyActiveComparesFigures) {
  const QDateTime end(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC);
  EXPECT_EQ(PlanCard::active(3, 1, 5, end), PlanCard::active(3, 1, 5, end));
  EXPECT_NE(PlanCard::active(3, 1, 5, end), PlanCard::active(3, 1, 5, std::nullopt));
  EXPECT_NE(PlanCard::active(3, 1, 5, end), PlanCard::active(4, 1, 5, end));
  EXPECT_EQ(PlanCard::onHold(), PlanCard::onHold());
  EXPECT_NE(PlanCard::loading(), PlanCard::failed());
}

}  // namespace
}  // namespace model
