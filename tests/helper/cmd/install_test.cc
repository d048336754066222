// Installing and removing the daemon: exact files and commands, against fakes.
#include "cmd/install.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fstream>
#include <sstream>

#include "cmd/plist.h"
#include "helper/macsock/fakes.h"
#include "sys/fake_runner.h"

namespace cmd {
namespace {

using sys::FakeRunner;

// Returns the file's exact bytes. A missing file gives an empty string, so comparing it with
// expected content fails instead of throwing.
std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Plist, TheLaunchdJobIsExact) {
  EXPECT_EQ(LaunchdJob(sys::Paths{}),
            Read(std::string(TOLVO_FIXTURES) + "/cmd/org.tolvo.helper.plist"));
}

TEST(Plist, ReadsATopLevelStringOnly) {
  const auto xml = Read(std::string(TOLVO_FIXTURES) + "/cmd/Info.plist");
  // XML needs the ampersand escaped, so the expected name shows that the reader undoes the
  // escaping.
  EXPECT_EQ(PlistString(xml, "CFBundleExecutable"), "Tolvo&VPN");
  EXPECT_EQ(PlistString(xml, "CFBundleIdentifier"), "org.tolvo.app");
  EXPECT_EQ(PlistString(xml, "CFBundleVersion"), std::nullopt);
  // The key exists but its value is a boolean, which counts as no string.
  EXPECT_EQ(PlistString("<plist><dict><key>A</key><true/></dict></plist>", "A"), std::nullopt);
  EXPECT_EQ(PlistString("not a list", "A"), std::nullopt);
  // An unknown entity voids the whole value; the raw text is not passed on.
  EXPECT_EQ(PlistString("<plist><dict><key>A</key><string>x&bogus;</string></dict></plist>", "A"),
            std::nullopt);
}

TEST(AppJSON, HasNoWhiteSpaceAndNoFinalNewline) {
  EXPECT_EQ(AppJSON({"/Applications/TolvoVPN.app/Contents/MacOS/TolvoVPN", "ab12"}),
            R"({"exe":"/Applications/TolvoVPN.app/Contents/MacOS/TolvoVPN","cdhash":"ab12"})");
}

TEST(Launchd, StartBootsOutTheOldJobThenBootstrapsAndKicks) {
  FakeRunner runner;
  runner.On({"/bin/launchctl", "print"},
            FakeRunner::Exit(0));  // loaded at first...
  // Answers scripted for one command are used up in order. The first print finds the old job, the
  // second finds it still there after the bootout, and the third reports it gone, so there is one
  // sleep between the last two.
  runner.On({"/bin/launchctl", "print"}, FakeRunner::Exit(0));
  runner.On({"/bin/launchctl", "print"}, FakeRunner::Exit(113));  // ...then gone
  int sleeps = 0;
  auto launchd = NewLaunchd(runner, sys::Paths{}, [&](auto) { ++sleeps; });
  ASSERT_TRUE(launchd->Start());
  // The order matters: the old job must be gone before the same label is loaded again, and a
  // disabled job can't be bootstrapped, so enable comes first.
  EXPECT_EQ(runner.Lines(),
            (std::vector<std::string>{
                "/bin/launchctl print system/org.tolvo.helper",
                "/bin/launchctl bootout system/org.tolvo.helper",
                "/bin/launchctl print system/org.tolvo.helper",
                "/bin/launchctl print system/org.tolvo.helper",
                "/bin/launchctl enable system/org.tolvo.helper",
                "/bin/launchctl bootstrap system /Library/LaunchDaemons/org.tolvo.helper.plist",
                "/bin/launchctl kickstart system/org.tolvo.helper",
            }));
  EXPECT_EQ(sleeps, 1);
}

TEST(Launchd, BootstrapFailuresAreRetriedThenReported) {
  FakeRunner runner;
  // No job is loaded at any time, so there is no bootout to wait for and every sleep counted below
  // belongs to a bootstrap attempt.
  runner.On({"/bin/launchctl", "print"}, FakeRunner::Exit(113));
  runner.On({"/bin/launchctl", "bootstrap"}, FakeRunner::Exit(5, "", "  Bootstrap failed: 5\n"));
  int sleeps = 0;
  auto launchd = NewLaunchd(runner, sys::Paths{}, [&](auto) { ++sleeps; });
  auto r = launchd->Start();
  ASSERT_FALSE(r);
  // The message is the command's error output with the white space around it trimmed.
  EXPECT_EQ(r.error().text, "launchctl: Bootstrap failed: 5");
  EXPECT_EQ(sleeps, 5);
  int bootstraps = 0;
  // The comparison adds 1 for each line that holds the word; "bootout" doesn't match it.
  for (const auto& line : runner.Lines()) bootstraps += line.find("bootstrap") != std::string::npos;
  EXPECT_EQ(bootstraps, 5);
}

TEST(Launchd, ABootstrapThatFailsButLoadedTheJobCounts) {
  FakeRunner runner;
  runner.On({"/bin/launchctl", "print"}, FakeRunner::Exit(113));
  // Whether the job is loaded decides, not the exit code: bootstrap fails with 37, but the print
  // after it finds the job, so Start succeeds without another attempt.
  runner.On({"/bin/launchctl", "print"}, FakeRunner::Exit(0));  // after the bootstrap
  runner.On({"/bin/launchctl", "bootstrap"}, FakeRunner::Exit(37, "already loaded"));
  auto launchd = NewLaunchd(runner, sys::Paths{}, [](auto) {});
  EXPECT_TRUE(launchd->Start());
}

TEST(Dscl, TheFirstFreeIdAndTheExactCommands) {
  FakeRunner runner;
  runner.On({"/usr/bin/dscl", ".", "-read"}, FakeRunner::Exit(56, "", "Group not found"));
  // Of these lines only the second blocks an id: 83 lies below the range, and lines without a
  // number in second place are skipped. The search starts at 470, which is taken, and settles on
  // 471.
  runner.On({"/usr/bin/dscl", ".", "-list"},
            FakeRunner::Exit(0, "_amavisd 83\n_tolvo_other 470\nbroken line here\nodd x\n"));
  auto groups = NewDsclGroups(runner);
  ASSERT_TRUE(groups->Ensure());
  const auto lines = runner.Lines();
  // The size is asserted first because the lines below index into the vector.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "/usr/bin/dscl . -read /Groups/_tolvovpn PrimaryGroupID");
  EXPECT_EQ(lines[1], "/usr/bin/dscl . -list /Groups PrimaryGroupID");
  EXPECT_EQ(lines[2], "/usr/bin/dscl . -create /Groups/_tolvovpn");
  EXPECT_EQ(lines[3], "/usr/bin/dscl . -create /Groups/_tolvovpn PrimaryGroupID 471");
  EXPECT_EQ(lines[4], "/usr/bin/dscl . -create /Groups/_tolvovpn RealName TOLVO VPN helper");
  // A star matches no password, so the group can't be joined with one.
  EXPECT_EQ(lines[5], "/usr/bin/dscl . -create /Groups/_tolvovpn Password *");
}

TEST(Dscl, AllIdsTakenAnExistingGroupAndGidOf) {
  {
    FakeRunner runner;
    runner.On({"/usr/bin/dscl", ".", "-read"}, FakeRunner::Exit(56));
    std::string all;
    // Fills the whole range that is searched, 470 to 499 with both ends included.
    for (int id = 470; id <= 499; ++id)
      all += "_g" + std::to_string(id) + " " + std::to_string(id) + "\n";
    runner.On({"/usr/bin/dscl", ".", "-list"}, FakeRunner::Exit(0, all));
    auto r = NewDsclGroups(runner)->Ensure();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, "no free group id");
  }
  {
    FakeRunner runner;
    runner.On({"/usr/bin/dscl", ".", "-read"}, FakeRunner::Exit(0, "PrimaryGroupID: 482\n"));
    auto groups = NewDsclGroups(runner);
    ASSERT_TRUE(groups->Ensure());
    // The single command is the read; an existing group is neither created again nor given another
    // id.
    EXPECT_EQ(runner.Lines().size(), 1u);  // the group stays as it was
    EXPECT_EQ(groups->GidOf("_tolvovpn"), 482);
  }
  {
    FakeRunner runner;
    // The read succeeds but holds no number after the label, which must be an error and not group
    // 0.
    runner.On({"/usr/bin/dscl", ".", "-read"}, FakeRunner::Exit(0, "PrimaryGroupID:\n"));
    auto r = NewDsclGroups(runner)->GidOf("_tolvovpn");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, "no gid");
  }
}

// Runs the real launchd, group and bundle code on a temporary root, with commands and code
// identities faked. The lambdas in env read as_root and self when they are called, so a test can
// change either after construction.
class InstallTest : public ::testing::Test {
 protected:
  InstallTest()
      : services(NewLaunchd(runner, sys::Paths{root.Path()}, [](auto) {})),
        groups(NewEtcGroups(runner, sys::Paths{root.Path()})),
        bundles(NewPlistBundles()),
        env{sys::Paths{root.Path()},
            *services,
            *groups,
            *bundles,
            identity,
            [this] { return as_root; },
            [this]() -> base::Result<std::filesystem::path> { return self; },
            [this] { ++purges; },
            [](auto) {}} {
    std::filesystem::create_directories(sys::Paths{root.Path()}.Under("/etc"));
    // Id 470 is already used by another group, so an install has to choose 471.
    std::ofstream(sys::Paths{root.Path()}.Under("/etc/group")) << "root:x:0:\nwheel:x:470:\n";
    self = sys::Paths{root.Path()}.Under("/build/tolvo-helper");
    std::filesystem::create_directories(self.parent_path());
    std::ofstream(self) << "daemon bytes";
    // Reports that no job is loaded, so starting one needs no bootout first.
    runner.On({"/bin/launchctl", "print"}, FakeRunner::Exit(113));
  }

  // Makes an application bundle under `folder` whose executable has a hash.
  std::string MakeApp(const std::string& folder, bool signed_app = true) {
    const auto bundle = sys::Paths{root.Path()}.Under(folder) / "TolvoVPN.app";
    std::filesystem::create_directories(bundle / "Contents/MacOS");
    std::ofstream(bundle / "Contents/Info.plist")
        << "<plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>TolvoVPN</string>"
           "</dict></plist>";
    const auto exe = bundle / "Contents/MacOS/TolvoVPN";
    std::ofstream(exe) << "app";
    // The hash is stored under the path with symbolic links resolved, the form that Install writes
    // to the app JSON. The three bytes c0 ff ee appear there as the hex text "c0ffee". Without a
    // hash the app counts as unsigned.
    if (signed_app)
      identity.SetFileHash(std::filesystem::canonical(exe), std::string("\xc0\xff\xee"));
    return bundle.string();
  }

  // Something listening where the new daemon's socket will be.
  void Listen() {
    std::filesystem::create_directories(sys::Paths{root.Path()}.Socket().parent_path());
    // Kept in a member so that the socket stays open until the test ends; a local descriptor would
    // close when this function returns.
    sock = sys::Fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path is a small fixed array; snprintf stays within it and always ends the text with a
    // NUL.
    std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s",
                  sys::Paths{root.Path()}.Socket().c_str());
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(::bind(sock.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    // Nobody accepts: the kernel completes connections from the backlog, which is enough for a
    // caller that only tries to connect.
    ASSERT_EQ(::listen(sock.Get(), 4), 0);
  }

  macsock::testing::TempRoot root;
  FakeRunner runner;
  macsock::testing::FakeIdentity identity;
  std::unique_ptr<ServiceManager> services;
  std::unique_ptr<Groups> groups;
  std::unique_ptr<Bundles> bundles;
  bool as_root = true;
  std::filesystem::path self;
  int purges = 0;
  sys::Fd sock;
  // Must stay below the members it refers to. Members are initialised in the order of declaration,
  // and env dereferences services, groups and bundles.
  InstallEnv env;
};

TEST_F(InstallTest, InstallsEverythingAndWaitsForTheSocket) {
  const auto app = MakeApp("/Applications");
  // The fake runner starts no process, so the socket has to listen before Install begins to wait
  // for it.
  Listen();
  auto r = Install(app, env);
  ASSERT_TRUE(r) << r.error().text;

  const auto& paths = sys::Paths{root.Path()};
  EXPECT_EQ(Read(paths.InstalledBinary()), "daemon bytes");
  const auto exe = std::filesystem::canonical(app + "/Contents/MacOS/TolvoVPN").string();
  EXPECT_EQ(Read(paths.AppJSON()), R"({"exe":")" + exe + R"(","cdhash":"c0ffee"})");
  EXPECT_EQ(Read(paths.LaunchdPlist()), LaunchdJob(paths));
  struct stat st {};
  ASSERT_EQ(::stat(paths.InstalledBinary().c_str(), &st), 0);
  // The mask drops the file type but keeps the setuid, setgid and sticky bits, so the check also
  // proves that none of them is set.
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  ASSERT_EQ(::stat(paths.AppJSON().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  ASSERT_EQ(::stat(paths.SupportDir().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);

  // The group got the first free id; launchd was asked to start the job.
  const auto lines = runner.Lines();
  // Searched for instead of indexed, so the test doesn't fix where the command stands among the
  // others.
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "/usr/sbin/groupadd --system --gid 471 _tolvovpn"),
      lines.end());
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "/bin/launchctl kickstart system/org.tolvo.helper"),
      lines.end());
}

TEST_F(InstallTest, RefusalsComeBeforeAnythingIsWritten) {
  // Each row breaks one condition and meets those checked before it. The unsigned app lies below
  // /Applications, so it passes the folder check and fails on its signature; the last app is
  // valid, so only the missing root rights can refuse it.
  struct Case {
    std::string app;
    bool root;
    std::string error;
  } cases[] = {
      {MakeApp("/Users/ana/Downloads"), true, "the app must be in /Applications"},
      {MakeApp("/Applications/unsigned", false), true, "the app has no valid signature"},
      {sys::Paths{root.Path()}.Under("/Applications/Missing.app").string(), true,
       "not an app bundle"},
      {"", true, "-app is required"},
      {MakeApp("/Applications"), false, "must run as root"},
  };
  for (const auto& c : cases) {
    as_root = c.root;
    auto r = Install(c.app, env);
    ASSERT_FALSE(r) << c.app;
    EXPECT_EQ(r.error().text, c.error) << c.app;
    EXPECT_FALSE(std::filesystem::exists(sys::Paths{root.Path()}.InstalledBinary()));
    EXPECT_FALSE(std::filesystem::exists(sys::Paths{root.Path()}.AppJSON()));
    // A refusal must come before the group is created or launchd is asked, not just before files
    // are written.
    EXPECT_TRUE(runner.Lines().empty());
  }
}

TEST_F(InstallTest, ADaemonThatNeverListensFailsTheInstall) {
  // The same commands succeed here as in a good install, but Listen isn't called, so the failure
  // comes from the wait for the socket.
  auto r = Install(MakeApp("/Applications"), env);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "the helper did not start");
}

TEST_F(InstallTest, UninstallRemovesJobFilesAndVaults) {
  const auto app = MakeApp("/Applications");
  Listen();
  ASSERT_TRUE(Install(app, env));
  const auto vault = sys::Paths{root.Path()}.VaultDir() / "501.json";
  std::filesystem::create_directories(vault.parent_path());
  std::ofstream(vault) << "{}";
  // Forgets the commands of the install, so that the first recorded line below is the first of the
  // uninstall.
  runner.ClearCalls();

  ASSERT_TRUE(Uninstall(env));
  EXPECT_FALSE(std::filesystem::exists(sys::Paths{root.Path()}.LaunchdPlist()));
  EXPECT_FALSE(std::filesystem::exists(sys::Paths{root.Path()}.InstalledBinary()));
  EXPECT_FALSE(std::filesystem::exists(sys::Paths{root.Path()}.SupportDir()));
  EXPECT_EQ(purges, 1);
  const auto lines = runner.Lines();
  ASSERT_FALSE(lines.empty());
  // The job is booted out before anything else, so launchd can't start the daemon again while its
  // files disappear. The group goes last.
  EXPECT_EQ(lines.front(), "/bin/launchctl bootout system/org.tolvo.helper");
  EXPECT_EQ(lines.back(), "/usr/sbin/groupdel _tolvovpn");

  as_root = false;
  EXPECT_EQ(Uninstall(env).error().text, "must run as root");
}

TEST(EtcGroups, AllTakenAndExisting) {
  macsock::testing::TempRoot root;
  std::filesystem::create_directories(sys::Paths{root.Path()}.Under("/etc"));
  std::string all;
  for (int id = 470; id <= 499; ++id)
    all += "g" + std::to_string(id) + ":x:" + std::to_string(id) + ":\n";
  std::ofstream(sys::Paths{root.Path()}.Under("/etc/group")) << all;
  FakeRunner runner;
  auto groups = NewEtcGroups(runner, sys::Paths{root.Path()});
  EXPECT_EQ(groups->Ensure().error().text, "no free group id");
  // The temporary stream closes at the end of the statement, so the line is on disk before Ensure
  // reads the file. Id 123 lies outside 470 to 499 and is still accepted, because the range limits
  // new groups only.
  std::ofstream(sys::Paths{root.Path()}.Under("/etc/group"), std::ios::app) << "_tolvovpn:x:123:\n";
  EXPECT_TRUE(groups->Ensure());
  EXPECT_EQ(groups->GidOf("_tolvovpn"), 123);
  // Neither the full range nor the existing group may lead to a groupadd.
  EXPECT_TRUE(runner.Lines().empty());
}

TEST(Systemd, WithoutSystemdStartSaysSoAndTheUnitIsExact) {
  macsock::testing::TempRoot root;
  FakeRunner runner;
  auto systemd = NewSystemd(runner, sys::Paths{root.Path()});
  auto r = systemd->Start();
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().text.find("no service manager is available"), std::string::npos);
  EXPECT_EQ(SystemdUnit(sys::Paths{}),
            "[Unit]\nDescription=TOLVO VPN helper\nAfter=network.target\n\n[Service]\n"
            "ExecStart=\"/Library/PrivilegedHelperTools/org.tolvo.helper\" daemon\n"
            "Restart=always\nRestartSec=2\nStandardError=append:/var/log/org.tolvo.helper.log\n\n"
            "[Install]\nWantedBy=multi-user.target\n");

  // This directory exists only where systemd runs as the init system. The same object now
  // succeeds, so the check is made at each Start and not once at construction.
  std::filesystem::create_directories(sys::Paths{root.Path()}.Under("/run/systemd/system"));
  ASSERT_TRUE(systemd->Start());
  // The reload lets systemd read the new unit file before it is enabled. Restart also starts a
  // unit that isn't running, so one command serves a first install and an update.
  EXPECT_EQ(runner.Lines(),
            (std::vector<std::string>{"/usr/bin/systemctl daemon-reload",
                                      "/usr/bin/systemctl enable org.tolvo.helper.service",
                                      "/usr/bin/systemctl restart org.tolvo.helper.service"}));
}

}  // namespace
}  // namespace cmd
