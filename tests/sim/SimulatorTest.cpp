// The simulator against a small app of the test's own: a window with a greeting, a counter
// button, a name field and a table, and a delegate that logs what reaches it.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/DateTime.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Biometrics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "sim/Simulator.h"
#include "tests/support/QVLoopbackWait.h"

namespace qvsim {
namespace {

using platform::ui::Application;

// A function-local static, so the log outlives each simulator and each launch within a test. SetUp
// empties it; a test that cares only about what follows the boot clears it once more after
// booting.
std::vector<std::string>& appLog() {
    static std::vector<std::string> log;
    return log;
}

// What the test app keeps for the life of its process: one is made in each process.
int& processesMade() {
    static int n = 0;
    return n;
}
// Counts its own constructions. If a relaunch found the old instance still in place, the count
// would stay at 1.
struct TestProcessState {
    TestProcessState() { ++processesMade(); }
};

// Builds the small screen at launch and writes each lifecycle call, link and push to appLog(),
// where the tests read the order.
class TestDelegate : public platform::ui::ApplicationDelegate {
  public:
    bool application_didFinishLaunchingWithOptions(Application&,
                                                   const nlohmann::json& options) override {
        // The launch number lives in the defaults, so it tells whether a home was kept: with empty
        // defaults it logs 1, with kept ones the previous number plus one.
        auto& defaults = platform::UserDefaults::standardUserDefaults();
        const auto launches = defaults.integerForKey("launches") + 1;
        defaults.setInteger(launches, "launches");
        appLog().push_back("launch " + std::to_string(launches) + " " + options.dump());
        // Asks for the per-process object by its key; the constructor runs only if this process
        // has none yet, which is what moves processesMade().
        platform::sharedInstance<TestProcessState>("SimulatorTest.TestProcessState");

        auto screen = platform::ui::ViewController::make<platform::ui::ViewController>();
        auto view = screen->view();
        view->setBackgroundColor(platform::ui::Color::white());
        auto greeting =
            platform::ui::View::make<platform::ui::Label>(platform::ui::Rect{20, 60, 200, 30});
        greeting->setText("Hello");
        view->addSubview(greeting);
        // Sized once, at load, from the screen the app starts on.
        auto width =
            platform::ui::View::make<platform::ui::Label>(platform::ui::Rect{20, 240, 200, 30});
        // Shows the width in points as text, such as "wide 320", so a test can read the layout
        // width with an ordinary check.
        width->setText("wide " + std::to_string(static_cast<int>(view->bounds().width())));
        view->addSubview(width);
        auto counter =
            platform::ui::View::make<platform::ui::Label>(platform::ui::Rect{20, 100, 200, 30});
        counter->setText("count 0");
        counter->setAccessibilityIdentifier("counter");
        view->addSubview(counter);
        auto button =
            platform::ui::View::make<platform::ui::Button>(platform::ui::Rect{20, 140, 120, 44});
        button->setTitle("Add", platform::ui::ControlStateNormal);
        button->setTitleColor(platform::ui::Color::black(), platform::ui::ControlStateNormal);
        // The button action and the timer hold the label weakly, so neither keeps it alive after
        // its screen is gone; lock() then gives null and they do nothing.
        std::weak_ptr<platform::ui::Label> weakCounter = counter;
        // The number is on the heap because the lambda is not mutable and could not change a plain
        // int captured by value. It is made at each launch, which is why the count begins at 0
        // again after a relaunch.
        auto count = std::make_shared<int>(0);
        button->addTarget(
            [weakCounter, count](platform::ui::Control&) {
                if (auto c = weakCounter.lock()) c->setText("count " + std::to_string(++*count));
            },
            platform::ui::ControlEventTouchUpInside);
        view->addSubview(button);
        auto field =
            platform::ui::View::make<platform::ui::TextField>(platform::ui::Rect{20, 200, 200, 30});
        field->setAccessibilityIdentifier("name");
        view->addSubview(field);
        // A delayed change, to see the manual clock move only through "wait".
        platform::RunLoop::main().postDelayed(2, [weakCounter] {
            if (auto c = weakCounter.lock()) c->setText("timer fired");
        });

        window_ = platform::ui::View::make<platform::ui::Window>(
            platform::ui::Screen::mainScreen().bounds());
        window_->setRootViewController(screen);
        window_->makeKeyAndVisible();
        return true;
    }
    void applicationDidEnterBackground(Application&) override { appLog().push_back("background"); }
    void applicationWillEnterForeground(Application&) override { appLog().push_back("foreground"); }
    void applicationDidBecomeActive(Application&) override { appLog().push_back("active"); }
    void applicationWillTerminate(Application&) override { appLog().push_back("terminate"); }
    bool application_openURL_options(Application&, const std::string& url,
                                     const nlohmann::json&) override {
        appLog().push_back("open " + url);
        return true;
    }
    void application_didReceiveRemoteNotification(Application& app,
                                                  const nlohmann::json& info) override {
        // The state is read at the moment of delivery, which lets a test tell a push to an active
        // app from one that arrives while it is coming forward.
        appLog().push_back(std::string("push ") + info.dump() +
                           (app.applicationState() == platform::ui::ApplicationState::Active
                                ? " active"
                                : " inactive"));
    }

  private:
    // Keeps the window alive after the launch method returns.
    std::shared_ptr<platform::ui::Window> window_;
};

// The simulator starts the app through this function. The factory gives each launch a new
// delegate, so nothing in a delegate carries over from one process to the next.
int testAppMain(int argc, char** argv) {
    return platform::ui::ApplicationMain(argc, argv,
                                         [] { return std::make_shared<TestDelegate>(); });
}

class SimulatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The log and the count are static and would otherwise carry over from the test before.
        appLog().clear();
        processesMade() = 0;
        scratch_ = platform::Sandbox::useTemporaryHome();  // a folder for screenshots and homes
    }
    void TearDown() override {
        // The simulator goes first, so whatever it does while shutting down still finds the
        // scratch folder in place.
        sim_.reset();
        platform::FileUtil::removeItem(scratch_);
    }

    // Boots with no in-process server unless asked (no request travels in these tests).
    Simulator& boot(SimOptions options = {}, bool withServer = false) {
        // Giving a server URL is what keeps the simulator from starting its own server. A URL the
        // test has set is left as it is.
        if (!withServer && !options.serverURL) options.serverURL = "http://127.0.0.1:9/app/";
        // The new simulator is constructed before the assignment destroys the old one. Tests that
        // boot twice therefore call sim_.reset() first, so that two never exist at once over the
        // same process-wide state.
        sim_ = std::make_unique<Simulator>(options, Simulator::App{testAppMain});
        std::string error;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. A failed boot is reported and the test goes on.
        EXPECT_TRUE(sim_->boot(&error)) << error;
        return *sim_;
    }

    void expectOk(const std::string& line) {
        auto r = sim_->runLine(line);
        EXPECT_TRUE(r.ok) << line << ": " << r.message;
    }
    // Checks only that the command was refused, not why.
    void expectFails(const std::string& line) {
        auto r = sim_->runLine(line);
        EXPECT_FALSE(r.ok) << line << " should fail";
    }

    std::string scratch_;
    std::unique_ptr<Simulator> sim_;
};

TEST_F(SimulatorTest, BootsThroughTheAppsMainAndActsOnTheScreen) {
    boot();
    ASSERT_FALSE(appLog().empty());
    // rfind with position 0 finds a match only at the start, so this is a "starts with" test; the
    // options after the number are left out.
    EXPECT_EQ(appLog()[0].rfind("launch 1", 0), 0u);
    EXPECT_EQ(appLog()[1], "active");
    EXPECT_EQ(Application::sharedApplication().applicationState(),
              platform::ui::ApplicationState::Active);

    expectOk("expect text Hello");
    expectOk("expect text Hel");  // part of a text counts
    expectFails("expect no text Hello");
    expectFails("expect text Goodbye");
    expectOk("tap Add");
    expectOk("tap Add");
    expectOk("expect text count 2");
    // Follows the focus through three commands: "Ada" is typed into the field, "delete" takes the
    // last letter and leaves "Ad", and "type m" without a field goes to the one still focused,
    // giving "Adm".
    expectOk("type Ada into #name");
    expectOk("delete");
    expectOk("type m");
    expectOk("expect text Adm");
    expectFails("tap Nothing here");
    expectFails("tap alert OK");  // no alert is up
    EXPECT_NE(sim_->dump().find("\"Hello\""), std::string::npos);
    expectFails("select row 0 0");  // no table on this screen
}

TEST_F(SimulatorTest, TimeMovesOnlyThroughWait) {
    boot();
    const double start = platform::RunLoop::main().now();
    expectOk("tap Add");
    expectOk("expect no text timer fired");
    // 1.9 seconds must leave the 2 second timer waiting, and the further 0.1 must make it fire.
    // The tap before shows that other commands do not move the clock.
    expectOk("wait 1.9");
    expectOk("expect no text timer fired");
    expectOk("wait 0.1");
    expectOk("expect text timer fired");
    // The two waits are added as floating-point numbers, so the sum is compared with a small
    // tolerance.
    EXPECT_NEAR(platform::RunLoop::main().now() - start, 2.0, 1e-9);
}

TEST_F(SimulatorTest, LifecycleReachesTheDelegateInOrder) {
    boot();
    // Drops the "launch" and "active" entries of the boot, so the whole log can be compared below.
    appLog().clear();
    expectOk("background");
    expectFails("background");
    expectOk("foreground");
    expectFails("foreground");
    // The refused repeats must leave no trace: a second "background" that reached the delegate
    // would show up as an extra entry.
    EXPECT_EQ(appLog(), (std::vector<std::string>{"background", "foreground", "active"}));
}

TEST_F(SimulatorTest, RelaunchKeepsTheHomeAndStartsANewProcess) {
    SimOptions options;
    // A named home inside the scratch folder: it outlives the simulator for the checks further
    // down, and TearDown still removes it.
    options.home = scratch_ + "/home";
    boot(options);
    const std::string home = sim_->home();
    expectOk("tap Add");
    expectOk("relaunch");
    EXPECT_EQ(platform::Sandbox::home(), home);
    EXPECT_EQ(processesMade(), 2);  // the first process's state was forgotten
    // A relaunch ends the log with three entries, "terminate", "launch 2" and "active", so they
    // are counted from the back.
    EXPECT_EQ(appLog()[appLog().size() - 3], "terminate");
    EXPECT_EQ(appLog()[appLog().size() - 2].rfind("launch 2", 0), 0u);  // the defaults were kept
    expectOk("expect text count 0");                                    // a new screen

    expectOk("terminate");
    // Ending the app does not end the simulator: commands that need the app now fail, but dump()
    // still answers and "relaunch" brings the app back.
    EXPECT_FALSE(sim_->isAppRunning());
    expectFails("tap Add");
    expectFails("expect text Hello");
    expectFails("terminate");
    EXPECT_NE(sim_->dump().find("not running"), std::string::npos);
    expectOk("relaunch");
    expectOk("expect text Hello");
    sim_.reset();
    // A --home folder stays; --fresh empties only the sandbox's own folders.
    EXPECT_TRUE(platform::FileUtil::exists(home + "/Library/Preferences"));
    // A file outside the sandbox's own folders, to show what "fresh" leaves alone.
    ASSERT_TRUE(platform::FileUtil::writeAtomically(home + "/notes.txt", std::string_view("keep")));
    options.fresh = true;
    appLog().clear();
    boot(options);
    // Launch 1 again, although this home has seen three launches: the defaults were emptied.
    EXPECT_EQ(appLog()[0].rfind("launch 1", 0), 0u);
    EXPECT_TRUE(platform::FileUtil::exists(home + "/notes.txt"));
}

TEST_F(SimulatorTest, PushAndLinksReachTheAppInItsState) {
    boot();
    appLog().clear();
    expectOk("push {\"type\":1}");
    expectOk("background");
    expectOk("push {\"type\":2}");
    expectOk("deeplink qvwealth://home");
    // The fixed indexes below need this many entries. Entry 1 is the "background" line, which is
    // not checked itself.
    ASSERT_GE(appLog().size(), 4u);
    EXPECT_EQ(appLog()[0], "push {\"type\":1} active");
    EXPECT_EQ(appLog()[2], "foreground");
    EXPECT_EQ(appLog()[3], "push {\"type\":2} inactive");  // tapped: delivered while coming forward
    EXPECT_EQ(appLog().back(), "open qvwealth://home");

    // A message tapped while the app is not running launches it.
    expectOk("terminate");
    appLog().clear();
    expectOk("push {\"type\":3}");
    // The first entry is now a launch line, and the message is found in its options instead of in
    // a "push" entry.
    ASSERT_FALSE(appLog().empty());
    EXPECT_NE(appLog()[0].find("UIApplicationLaunchOptionsRemoteNotificationKey"),
              std::string::npos);
    expectFails("quickaction cn.tolvar.goBuy");  // nothing installed it
}

TEST_F(SimulatorTest, ScreenshotsFollowTheScreenClass) {
    SimOptions options;
    options.screenshotsDir = scratch_ + "/shots";
    options.screenClass = 2;
    boot(options);
    expectOk("screenshot small");
    expectOk("screen 5");
    // Confirms that the app is up again on the new screen before its picture is taken.
    expectOk("expect text Hello");
    expectOk("screenshot tall.png");
    // Reads the picture size straight from the PNG header: 8 bytes of signature, 4 of length and 4
    // of type put the width at byte 16 and the height at byte 20, so 24 bytes are needed. A
    // missing or shorter file gives 0 by 0, which matches neither expected size.
    auto size = [](const std::string& path) -> std::pair<int, int> {
        auto bytes = platform::FileUtil::readBytes(path);
        if (!bytes || bytes->size() < 24) return {0, 0};
        // PNG numbers have their highest byte first. For a width of 640 the bytes are 0, 0, 2,
        // 128, and 2 * 256 + 128 = 640.
        auto be = [&](int at) {
            return ((*bytes)[at] << 24) | ((*bytes)[at + 1] << 16) | ((*bytes)[at + 2] << 8) |
                   (*bytes)[at + 3];
        };
        return {be(16), be(20)};  // IHDR width and height
    };
    // Sizes are in pixels, not points: the 320 points of class 2 are drawn at 2 pixels each, and
    // the 375 of class 5 at 3, giving 640 and 1125.
    EXPECT_EQ(size(scratch_ + "/shots/small.png"), (std::pair<int, int>{640, 1136}));
    EXPECT_EQ(size(scratch_ + "/shots/tall.png"), (std::pair<int, int>{1125, 2436}));
}

TEST_F(SimulatorTest, AnotherScreenClassStartsTheAppAgainOnThatPhone) {
    SimOptions options;
    options.screenClass = 2;
    boot(options);
    expectOk("expect text wide 320");
    // Leaves a count of 1 behind, so that the "count 0" after the change proves a new process and
    // not merely a new layout.
    expectOk("tap Add");
    expectOk("screen 5");
    // Laid out anew for the new screen, by a new process.
    expectOk("expect text wide 375");
    expectOk("expect text count 0");
    // The class it already has changes nothing.
    expectOk("tap Add");
    expectOk("screen 5");
    // Still 1: asking for the current class did not start the app again.
    expectOk("expect text count 1");
}

TEST_F(SimulatorTest, TheFacePhoneOfClassFiveOffersFaceTheOthersAFingerprint) {
    using platform::services::BiometryType;
    // The policy is evaluated before the type is read, the order the platform's authentication
    // context expects. A new context each time keeps an earlier answer from being reused.
    auto biometryNow = [] {
        platform::services::AuthenticationContext context;
        EXPECT_TRUE(context.canEvaluatePolicy(
            platform::services::LAPolicy::DeviceOwnerAuthenticationWithBiometrics));
        return context.biometryType();
    };
    struct Case {
        int screenClass;
        BiometryType type;
        const char* word;
    };
    // Face stands between two fingerprint phones, so a reader left over from the previous
    // simulator would be noticed in either direction.
    for (const Case& c :
         {Case{2, BiometryType::TouchID, "指纹"}, Case{5, BiometryType::FaceID, "面容"},
          Case{1, BiometryType::TouchID, "指纹"}}) {
        SCOPED_TRACE(c.screenClass);
        SimOptions options;
        options.screenClass = c.screenClass;
        boot(options);
        EXPECT_EQ(biometryNow(), c.type);
        // The variable is replaced although letters touch it on both sides without a space.
        EXPECT_EQ(sim_->runLine("echo 开启$biometry支付").message,
                  std::string("开启") + c.word + "支付");
        sim_.reset();
    }
    // A phone changed mid-walk carries the new phone's reader.
    SimOptions options;
    options.screenClass = 2;
    boot(options);
    expectOk("screen 5");
    EXPECT_EQ(biometryNow(), BiometryType::FaceID);
    EXPECT_EQ(sim_->runLine("echo $biometry").message, "面容");
}

// No screenshotsDir is set, so the command must fail instead of choosing a folder itself.
TEST_F(SimulatorTest, ScreenshotNeedsAFolder) {
    boot();
    expectFails("screenshot x");
}

TEST_F(SimulatorTest, PointsTheAppAtItsOwnServer) {
    boot({}, true);
    // Read after the boot: the simulator writes its server's URLs into the same defaults that the
    // app reads.
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults.stringForKey("KQVEnvironmentKey"), "自定义环境");
    const std::string api = sim_->apiBaseURL();
    EXPECT_EQ(defaults.stringForKey("KQVEnvironmentInterfaceKey"), api);
    EXPECT_EQ(api.rfind("http://127.0.0.1:", 0), 0u);
    EXPECT_TRUE(api.ends_with("/app/"));
    // The last 4 characters, "app/", are cut off and the slash before them stays, so the web base
    // is the server's root.
    EXPECT_EQ(defaults.stringForKey("KQVEnvironmentH5Key"), api.substr(0, api.size() - 4));
}

// The phone's clock reads its own zone's time, not the host's: the manual clock starts at
// 2026-01-01 00:00 UTC, 08:00 in China.
TEST_F(SimulatorTest, ThePhoneKeepsItsOwnTimeZone) {
    // Taken before any boot, as booting changes the zone for the whole process.
    const std::string hostZone = platform::deviceTimeZone();
    struct Case {
        const char* zone;  // nullptr: the default
        const char* shown;
    };
    for (const Case& c :
         {Case{nullptr, "2026-01-01 08:00"}, Case{"Pacific/Honolulu", "2025-12-31 14:00"},
          Case{"UTC", "2026-01-01 00:00"}}) {
        SimOptions options;
        if (c.zone) options.timeZone = c.zone;
        boot(options);
        // No zone is passed, so the format uses the device's. Honolulu is 10 hours behind UTC,
        // which puts midnight at 14:00 of the day before and changes the year as well.
        EXPECT_EQ(platform::formatDate(platform::RunLoop::main().now(), "yyyy-MM-dd HH:mm"),
                  c.shown)
            << (c.zone ? c.zone : "default");
        sim_.reset();
        // Gone with the simulator: the process's other users see the host's zone again.
        EXPECT_EQ(platform::deviceTimeZone(), hostZone);
    }
    SimOptions unknown;
    unknown.timeZone = "Mars/Olympus_Mons";
    unknown.serverURL = "http://127.0.0.1:9/app/";
    // Built by hand, because the boot() helper would report the expected failure as an error.
    sim_ = std::make_unique<Simulator>(unknown, Simulator::App{testAppMain});
    std::string error;
    EXPECT_FALSE(sim_->boot(&error));
    EXPECT_NE(error.find("Mars/Olympus_Mons"), std::string::npos) << error;
}

// A back end other than its own qv-server may have no admin clock: the app's clock moves
// anyway, the first wait says the server's could not, and later waits say nothing more.
TEST_F(SimulatorTest, WaitAgainstAServerWithoutAnAdminClockMovesTheAppsClockAndGoesOn) {
    httplib::Server backEnd;
    backEnd.Post("/_admin/clock",
                 [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    // Each connection closes after one request, so none stays open and idle when the server is
    // stopped.
    backEnd.set_keep_alive_max_count(1);
    // Binding happens before the thread starts, so the port is known here and goes into the app's
    // URL.
    const int port = backEnd.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { backEnd.listen_after_bind(); });
    // Bound and listening already; the wait is for its accept loop, on a condition.
    EXPECT_TRUE(qvtest::waitWithoutRunning([&] { return backEnd.is_running(); }));

    SimOptions options;
    options.serverURL = "http://127.0.0.1:" + std::to_string(port) + "/app/";
    boot(options);
    const double start = platform::RunLoop::main().now();
    auto first = sim_->runLine("wait 1");
    // A 404 from the clock is a remark, not a failure: the command succeeds and only its message
    // tells of it.
    EXPECT_TRUE(first.ok) << first.message;
    EXPECT_NE(first.message.find("no admin clock"), std::string::npos) << first.message;
    // 1 + 1.5 seconds passes the 2 second timer, and the empty message shows that the remark is
    // made once.
    auto second = sim_->runLine("wait 1.5");
    EXPECT_TRUE(second.ok) << second.message;
    EXPECT_EQ(second.message, "");
    expectOk("expect text timer fired");  // the app's own 2 s timer ran
    EXPECT_NEAR(platform::RunLoop::main().now() - start, 2.5, 1e-9);

    // The order matters: the simulator goes while its server still answers, stop() makes the
    // listening call return, and only then can join() finish. Destroying a thread that was not
    // joined would end the whole test program.
    sim_.reset();
    backEnd.stop();
    serving.join();
}

TEST_F(SimulatorTest, SmsCodesComeOnlyFromItsOwnServerAndOnlyOnceSent) {
    boot();
    expectFails("sms 13800001234");  // another back end's codes cannot be read
    sim_.reset();
    boot({}, true);
    expectFails("sms 13800001234");  // nothing was sent there
    expectOk("echo $sms");           // no code yet: the text stays as it is
}

// A pad of nine dots identified as the gesture grid's, that shows which dots a finger
// entered, in order, once it lifts.
class DotPad : public platform::ui::View {
  public:
    using View::View;
    void init() override {
        View::init();
        for (int dot = 0; dot < 9; ++dot) {
            // Three columns and three rows, 100 points apart. Dot 5 has column 5 % 3 = 2 and row 5
            // / 3 = 1, so it starts at x 220, y 120.
            auto v = View::make<View>(
                platform::ui::Rect{20.0 + 100 * (dot % 3), 20.0 + 100 * (dot / 3), 40, 40});
            v->setAccessibilityIdentifier("gestureNode" + std::to_string(dot));
            v->setBackgroundColor(platform::ui::Color::black());
            // Without this a touch would land on the dot and not on the pad, which does the
            // tracking.
            v->setUserInteractionEnabled(false);
            addSubview(v);
        }
        result_ = View::make<platform::ui::Label>(platform::ui::Rect{20, 320, 300, 30});
        result_->setText("nothing drawn");
        // Added after the dots, so subviews 0 to 8 are the dots in order; track() relies on that.
        addSubview(result_);
    }
    void touchesBegan(const std::vector<platform::ui::Touch>& touches) override {
        drawn_.clear();
        track(touches);
    }
    void touchesMoved(const std::vector<platform::ui::Touch>& touches) override { track(touches); }
    void touchesEnded(const std::vector<platform::ui::Touch>& touches) override {
        // The lifting point counts too, in case the finger reaches the last dot only there.
        track(touches);
        result_->setText("drawn " + drawn_);
    }

  private:
    // Looks only at the first touch, in the pad's own coordinates, which are also those of the
    // dots' frames. A point between dots adds nothing.
    void track(const std::vector<platform::ui::Touch>& touches) {
        const auto p = touches.front().locationInView(this);
        for (int dot = 0; dot < 9; ++dot) {
            if (!subviews()[dot]->frame().contains(p)) continue;
            const std::string name = std::to_string(dot);
            // Adds a dot once, at its first entry, however many moves stay inside it. Names are
            // single digits, so the search cannot match across two of them.
            if (drawn_.find(name) == std::string::npos) drawn_ += name;
        }
    }
    std::string drawn_;
    std::shared_ptr<platform::ui::Label> result_;
};

class DotPadDelegate : public platform::ui::ApplicationDelegate {
  public:
    bool application_didFinishLaunchingWithOptions(Application&, const nlohmann::json&) override {
        auto screen = platform::ui::ViewController::make<platform::ui::ViewController>();
        screen->view()->addSubview(
            platform::ui::View::make<DotPad>(platform::ui::Rect{0, 0, 375, 400}));
        window_ = platform::ui::View::make<platform::ui::Window>(
            platform::ui::Screen::mainScreen().bounds());
        window_->setRootViewController(screen);
        window_->makeKeyAndVisible();
        return true;
    }

  private:
    std::shared_ptr<platform::ui::Window> window_;
};

TEST_F(SimulatorTest, DrawGoesFromDotToDotWithOneFinger) {
    SimOptions options;
    options.serverURL = "http://127.0.0.1:9/app/";
    // Boots without the helper, which would start the other test app.
    sim_ = std::make_unique<Simulator>(options, Simulator::App{[](int argc, char** argv) {
                                           return platform::ui::ApplicationMain(argc, argv, [] {
                                               return std::make_shared<DotPadDelegate>();
                                           });
                                       }});
    std::string error;
    ASSERT_TRUE(sim_->boot(&error)) << error;

    // Dots are numbered from 1; a dot passed over on the way is not entered.
    expectOk("draw 1 2 3 6 9");
    // The command counts dots from 1 and the pad from 0, so 1 2 3 6 9 appears as 01258.
    expectOk("expect text drawn 01258");
    // The straight way from 7 to 3 crosses the middle dot. The pad shows "62" and not "642", so no
    // touch may be reported inside it.
    expectOk("draw 7 3");
    expectOk("expect text drawn 62");
    // A single dot is a full touch as well, beginning and ending in one place.
    expectOk("draw 5");
    expectOk("expect text drawn 4");
}

TEST_F(SimulatorTest, DrawNeedsTheGridOnScreen) {
    boot();
    expectFails("draw 1 2 3 6");
}

TEST_F(SimulatorTest, ScriptStopsAtTheFirstFailureWithTheScreen) {
    boot();
    // The numbers in the output count all lines of the script, comments included, so the first
    // check is [2].
    std::istringstream script(
        "# greeting\nexpect text Hello\necho hi there\nexpect text Goodbye\ntap Add\n");
    std::ostringstream out;
    // The last argument says whether a person is typing. With false, a failure ends the run with
    // status 1 and prints the screen.
    EXPECT_EQ(sim_->runScript(script, out, false), 1);
    const std::string text = out.str();
    EXPECT_NE(text.find("[2] expect text Hello: ok"), std::string::npos) << text;
    EXPECT_NE(text.find("hi there\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[4] expect text Goodbye: FAILED"), std::string::npos) << text;
    EXPECT_NE(text.find("--- screen ---"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Hello\""), std::string::npos) << text;
    EXPECT_EQ(text.find("[5]"), std::string::npos) << text;  // nothing after the failure

    // By hand, a failure does not end the session.
    std::istringstream typed("tapp\nexpect text Hello\n");
    std::ostringstream shown;
    // The status is 0 in spite of the failed line, as the session itself ended normally.
    EXPECT_EQ(sim_->runScript(typed, shown, true), 0);
    EXPECT_NE(shown.str().find("FAILED: unknown command"), std::string::npos) << shown.str();
}

TEST_F(SimulatorTest, TimingsTraceTheLoopAndReportTheStartPhases) {
    SimOptions options;
    options.timings = true;
    boot(options);
    ASSERT_NE(sim_->trace(), nullptr);
    std::vector<std::string> origins, offLoop;
    // Set after the boot, so only the records of the commands below are collected. It holds the
    // two local lists by reference; the reset at the end destroys the simulator while they still
    // exist.
    sim_->trace()->setObserver([&](const platform::RunLoopTrace::Record& r) {
        (r.offLoop ? offLoop : origins).push_back(r.origin.describe());
    });
    expectOk("tap Add");
    expectOk("expect text count 1");
    // The tap is one event of the loop, the layout after it another; checks are not events.
    // Looking whether the finger's target is seen draws the screen: the simulator's work,
    // traced apart so the tap's task does not pay for it.
    ASSERT_GE(origins.size(), 2u);
    ASSERT_FALSE(offLoop.empty());
    // Only the beginning is compared: what follows the file name is a line number, which moves
    // with each edit of the simulator.
    EXPECT_EQ(offLoop.front().rfind("simulator sight (Simulator.cpp:", 0), 0u) << offLoop.front();
    EXPECT_EQ(origins.front().rfind("ui event Add (Simulator.cpp:", 0), 0u) << origins.front();
    EXPECT_EQ(origins.back().rfind("display (Simulator.cpp:", 0), 0u) << origins.back();
    // Shows that "expect text count 1" left no record among the loop's events.
    for (const auto& o : origins) EXPECT_EQ(o.find("count 1"), std::string::npos) << o;

    const std::string report = sim_->timingsReport();
    // The times differ from run to run, so only the fixed beginnings are searched for. The leading
    // line break ties each to the start of a line.
    for (const char* line :
         {"--- timings ---\n", "\nlaunch finished -> app launched (",
          "\napp launched -> first frame: wall ",
          "\nmain-loop tasks: ", "\nlongest main-loop task: cpu ",
          "\nlongest main-loop task by wall: cpu ", "\ntop main-loop tasks by cpu:\n  top-cpu cpu ",
          "\ntop main-loop tasks by wall:\n  top-wall cpu ", "\ntasks over 8.333 ms cpu: "})
        EXPECT_NE(report.find(line), std::string::npos) << line << " in\n" << report;

    sim_.reset();
    // Tracing is switched on in the process-wide loop, so it must be off again for the tests that
    // follow.
    EXPECT_FALSE(platform::RunLoop::main().isTracing());
}

TEST_F(SimulatorTest, WithoutTimingsNothingIsTraced) {
    boot();
    EXPECT_EQ(sim_->trace(), nullptr);
    EXPECT_FALSE(platform::RunLoop::main().isTracing());
}

}  // namespace
}  // namespace qvsim
