// Fixture states of the daemon's cards: the home screens' notice and the install card.
#include "ui/controls/helper_cards.h"
#include "daemonclient/helper_setup.h"
#include "model/app_model.h"
#include "screenshots/registry.h"

namespace screenshots {

using namespace Qt::StringLiterals;
using daemonclient::HelperSetup;

namespace {

// A set-up that reaches nothing: the fixtures only set its state and block.
HelperSetup& fixtureSetup() {
  // The set-up is made on the first call and kept for the life of the process: the lambda runs
  // once and the object is not deleted. All cards therefore share one HelperSetup, and a state or
  // block set for one stays in it until another card sets its own.
  static HelperSetup* setup = [] {
    HelperSetup::Environment env;
    env.bundlePath = u"/Applications/TolvoVPN.app"_s;
    env.applicationsFolder = u"/Applications/"_s;
    env.expectedBuild = u"1"_s;
    // Each request ends at once in the unreachable failure, whatever it asks and however long its
    // timeout, so nothing here waits for a daemon.
    env.send = [](daemonclient::Request,
                  std::chrono::milliseconds) -> QCoro::Task<daemonclient::Reply> {
      co_return std::unexpected(daemonclient::Error{daemonclient::Failure::unreachable()});
    };
    env.otherVPNConnected = []() -> QCoro::Task<bool> { co_return false; };
    env.runAsAdmin = [](QStringList, QString) -> QCoro::Task<bool> { co_return false; };
    env.sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
    env.dropVaultCache = [] {};
    // Text looked up through the set-up comes out as its key, not as a translation.
    env.localize = [](const QString& key) { return key; };
    return new HelperSetup(std::move(env));
  }();
  return *setup;
}

// Builds the state without touching the set-up; the shared object changes only when setUp runs.
// State and block are both written each time, so a blocked card leaves no block behind for the
// next one.
State card(const QString& view, const QString& name, const QString& qml, HelperSetup::State state,
           bool blocked, model::Conn conn) {
  State s{view, name, qml};
  s.setUp = [state, blocked, conn](Fixture& fixture) {
    HelperSetup& setup = fixtureSetup();
    setup.setState(state);
    setup.setBlocked(blocked);
    ui::exposeHelperSetup(&setup);
    fixture.model.setConn(conn);
  };
  return s;
}

}  // namespace

void addHelperCardStates(Registry& r) {
  using S = HelperSetup::State;
  const QString notice = uR"(HelperNotice { width: parent.width; conn: AppModel.conn.kind })"_s;
  const auto off = model::Conn::disconnected();
  r.add(card(u"HelperNotice"_s, u"block"_s, notice, S::Ready, true, off));
  r.add(card(u"HelperNotice"_s, u"busy"_s, notice, S::Busy, false, off));
  r.add(card(u"HelperNotice"_s, u"needsInstall"_s, notice, S::NeedsInstall, true, off));
  r.add(card(u"HelperNotice"_s, u"failed"_s, notice, S::Failed, false, off));
  r.add(card(u"HelperNotice"_s, u"notInApplications"_s, notice, S::NotInApplications, false, off));
  r.add(card(u"HelperNotice"_s, u"otherVPN"_s, notice, S::OtherVPN, false, off));

  const QString install = uR"(HelperInstallView { anchors.fill: parent })"_s;
  for (const auto& [name, state] :
       {std::pair{u"needsInstall"_s, S::NeedsInstall}, std::pair{u"installing"_s, S::Installing},
        std::pair{u"failed"_s, S::Failed}, std::pair{u"notInApplications"_s, S::NotInApplications},
        std::pair{u"otherVPN"_s, S::OtherVPN}}) {
    State s = card(u"HelperInstallView"_s, name, install, state, false, off);
    // The view fills its parent, so its size has to come from the frame, which is fixed at 440 by
    // 420.
    s.width = 440;
    s.height = 420;
    r.add(s);
  }
}

}  // namespace screenshots
