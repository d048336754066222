// The toast host's rule over a fake steady clock: 4 seconds per text, a replacing text
// keeps its own 4 seconds, leaving the screen clears, each text is announced once.
#include <gtest/gtest.h>

#include "core/compat.h"
#include "design/toast_host_model.h"

namespace design {
namespace {

using namespace Qt::StringLiterals;
using std::chrono::milliseconds;

// One pending wait at most, as the host's timer has; time moves only by advance().
class FakeClock {
 public:
  class Timer final : public ToastTimer {
   public:
    explicit Timer(FakeClock& clock) : clock_(clock) {}
    void start(milliseconds delay, std::function<void()> done) override {
      clock_.deadline_ = clock_.now_ + delay;
      clock_.done_ = std::move(done);
    }
    void cancel() override { clock_.done_ = nullptr; }

   private:
    FakeClock& clock_;
  };

  std::unique_ptr<ToastTimer> timer() { return std::make_unique<Timer>(*this); }

  void advanceTo(milliseconds at) {
    while (done_ && deadline_ <= at) {
      now_ = deadline_;
      std::exchange(done_, nullptr)();
    }
    now_ = at;
  }

 private:
  milliseconds now_{0};
  milliseconds deadline_{0};
  std::function<void()> done_;
};

class CountingAnnouncer final : public core::Announcer {
 public:
  void announce(const QString& text, int priority) override {
    texts.push_back(text);
    priorities.push_back(priority);
  }
  QStringList texts;
  QList<int> priorities;
};

class ToastHostModelTest : public ::testing::Test {
 protected:
  void SetUp() override { core::UIAccessibility::install(announcer); }
  void TearDown() override { core::UIAccessibility::install(nullptr); }

  std::shared_ptr<CountingAnnouncer> announcer = std::make_shared<CountingAnnouncer>();
  FakeClock clock;
  ToastHostModel host{clock.timer()};
};

TEST_F(ToastHostModelTest, ClearsAfterFourSeconds) {
  host.show(u"Copied"_s);
  clock.advanceTo(milliseconds(3999));
  EXPECT_EQ(host.current(), u"Copied"_s);
  clock.advanceTo(milliseconds(4000));
  EXPECT_EQ(host.current(), std::nullopt);
  EXPECT_FALSE(host.shown());
  EXPECT_TRUE(host.message().isNull());
}

TEST_F(ToastHostModelTest, AReplacingTextKeepsItsOwnFourSeconds) {
  host.show(u"first"_s);
  clock.advanceTo(milliseconds(2000));
  host.show(u"second"_s);
  // The first text's wait would have ended here; it must not clear the second.
  clock.advanceTo(milliseconds(4000));
  EXPECT_EQ(host.current(), u"second"_s);
  clock.advanceTo(milliseconds(5999));
  EXPECT_EQ(host.current(), u"second"_s);
  clock.advanceTo(milliseconds(6000));
  EXPECT_EQ(host.current(), std::nullopt);
}

TEST_F(ToastHostModelTest, TheOwnerClearingFirstEndsTheWait) {
  host.show(u"first"_s);
  clock.advanceTo(milliseconds(1000));
  host.show(std::nullopt);
  clock.advanceTo(milliseconds(3000));
  host.show(u"again"_s);
  // The wait of the cleared text is gone: "again" lives from 3 s to 7 s.
  clock.advanceTo(milliseconds(6999));
  EXPECT_EQ(host.current(), u"again"_s);
  clock.advanceTo(milliseconds(7000));
  EXPECT_EQ(host.current(), std::nullopt);
}

TEST_F(ToastHostModelTest, LeavingTheScreenClearsItsText) {
  int changes = 0;
  QObject::connect(&host, &ToastHostModel::messageChanged, [&] { ++changes; });
  host.show(u"Copied"_s);
  host.leave();
  EXPECT_EQ(host.current(), std::nullopt);
  EXPECT_EQ(changes, 2);
  // Nothing is left to fire, and leaving again changes nothing.
  clock.advanceTo(milliseconds(10000));
  host.leave();
  EXPECT_EQ(changes, 2);
}

TEST_F(ToastHostModelTest, EachTextIsAnnouncedOnceAtHighPriority) {
  host.show(u"one"_s);
  host.show(u"one"_s);  // the same text is no new toast
  host.show(u"two"_s);
  clock.advanceTo(milliseconds(10000));
  EXPECT_EQ(announcer->texts, (QStringList{u"one"_s, u"two"_s}));
  EXPECT_EQ(announcer->priorities, (QList<int>{core::UIAccessibility::kHighPriority,
                                               core::UIAccessibility::kHighPriority}));
}

TEST_F(ToastHostModelTest, AnEmptyTextIsAToastToo) {
  host.setMessage(QVariant(QString()));
  EXPECT_TRUE(host.shown());
  EXPECT_EQ(host.text(), QString());
  EXPECT_FALSE(host.message().isNull());
  clock.advanceTo(milliseconds(4000));
  EXPECT_FALSE(host.shown());
}

TEST_F(ToastHostModelTest, QmlNullAndUndefinedMeanNone) {
  for (const QVariant& none : {QVariant(), QVariant::fromValue(nullptr)}) {
    host.show(u"x"_s);
    host.setMessage(none);
    EXPECT_FALSE(host.shown()) << none.typeName();
  }
}

TEST_F(ToastHostModelTest, TheTextStaysWhileTheToastFadesOut) {
  host.show(u"Copied"_s);
  clock.advanceTo(milliseconds(4000));
  EXPECT_FALSE(host.shown());
  EXPECT_EQ(host.text(), u"Copied"_s);
}

}  // namespace
}  // namespace design
