#pragma once
// The simulator: a phone for the app in this process. It prepares the phone (app home,
// resources, manual clock, background queues on demand, screen class, the server address
// in the app's custom environment), boots the app through its main on a host that keeps
// the run loop, and runs commands against it as a user and the outside world would.
//
// Guarantees:
//  - Main thread only; one simulator per process (the platform's state is process-wide).
//  - Time moves only through "wait" (the manual clock), and qv-server's clock with it (a
//    wait of days runs the plans and earnings that fall due). After each command the simulator
//    settles: background work and posted tasks run until none is left and no HTTP request
//    is in flight (replies are waited for in real time, at most 30 s).
//  - A failed command leaves the app as it is; the caller decides whether to go on.
//  - The destructor terminates a running app, stops the in-process server and removes the
//    temporary home and server state it made (never a --home folder).

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/RunLoopTrace.h"
#include "sim/Audit.h"
#include "sim/SimCommand.h"
#include "sim/SimOptions.h"
#include "sim/SimTimings.h"

namespace qvsim {

class Simulator {
  public:
    // The app's main (QVAppMain); optionally how the app opens a web page in its web container
    // ("open") and where it sends its analytics (set once at boot to the server's collector).
    struct App {
        std::function<int(int argc, char** argv)> main;
        std::function<void(const std::string& url)> openWebPage = nullptr;
        std::function<void(const std::string& collectorURL)> useCollector = nullptr;
        // Pushes the page registered under the class name; false when none is.
        std::function<bool(const std::string& className)> showScreen = nullptr;
    };

    struct Result {
        bool ok = true;
        std::string message;  // a short line; the dump for "dump"
    };

    Simulator(SimOptions options, App app);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Prepares the phone and the server, then launches the app. False with a reason.
    bool boot(std::string* error);

    Result run(const Command& command);
    // Parses and runs one line; blank lines and comments succeed with an empty message.
    Result runLine(const std::string& line);

    // Runs every line of the stream, printing each command's result to out. Stops at the
    // first failure unless interactive (then it prompts before each line). Returns the
    // process exit code: 0, or 1 after a failure (the failure and the screen are printed).
    int runScript(std::istream& in, std::ostream& out, bool interactive);

    // The screen as text (the key window's tree).
    std::string dump() const;
    bool isAppRunning() const { return running_; }
    const std::string& home() const { return home_; }
    const std::string& apiBaseURL() const { return apiBase_; }
    // "<server origin>/collector/": where the app's analytics go.
    const std::string& collectorURL() const { return collectorURL_; }
    // With --timings: the start-up phases and the main-loop tasks over budget (SimTimings.h).
    std::string timingsReport() const;
    // The main loop's trace with --timings, else null.
    platform::RunLoopTrace* trace() const { return trace_.get(); }

  private:
    struct Server;

    bool prepareHome(std::string* error);
    bool startServer(std::string* error);
    void writeEnvironment();
    bool launchApp(const nlohmann::json& launchOptions);
    // Ends the app's process state so that a new launch starts as a new process would.
    void tearDownApp();
    void terminateApp();
    bool settle(std::string* error);
    // The pass the phone makes before a frame: every window laid out.
    void displayPass();
    Result advance(double seconds);
    // qv-server's clock moves with the app's: the simulator's own server runs what fell due,
    // another is told through its admin endpoint.
    Result moveServerClock(double seconds);

    Result act(const Command& command);
    Result requireRunning() const;
    Result tapLink(const std::string& textOrHref);
    Result tapOutside(platform::ui::Driver& driver);
    // A tap that fails, naming why, on what a person could not see or reach (Sight.h).
    Result tapLikeAFinger(platform::ui::Driver& driver, const platform::ui::Query& target);
    // With --audit: audits the screen on show unless this one was audited already, and
    // `again` where a script pictures it (what it loaded is on it by then).
    void auditScreenOnce(bool again = false);
    // The screen on show and the texts it shows, to tell when a command brought new ones.
    struct AuditMoment {
        const void* screen = nullptr;
        std::set<std::string> texts;
        bool keyboard = false;
    };
    AuditMoment auditMoment() const;
    // Whether the command may bring a message, a toast or a pop-up onto the same screen.
    static bool mayBringMessage(CommandKind kind);
    // The findings so far, those the allow list does not name first.
    std::string auditReport(std::size_t* notAllowed) const;
    // One line per outside-service call ("<service> <call> <args>") and per URL the app
    // opened ("application openURL <url>"), by source, in call order.
    std::vector<std::pair<std::string, std::vector<std::string>>> outsideRecord() const;
    Result expectOutside(const std::string& text);
    Result collectorReport(std::optional<long> atLeast) const;

    SimOptions options_;
    App app_;
    std::unique_ptr<Server> server_;
    std::string home_;
    bool temporaryHome_ = false;
    std::string apiBase_;
    std::string webBase_;
    std::string collectorURL_;
    // The code of the last "sms" command, for "$sms" in later commands.
    std::optional<std::string> lastSmsCode_;
    // The text of the last "captcha" command, for "$captcha" in later commands.
    std::optional<std::string> lastCaptchaText_;
    // Per source of the outside record, how many lines "expect outside" has used up.
    std::map<std::string, std::size_t> outsideSeen_;
    std::shared_ptr<platform::RunLoopTrace> trace_;
    StartTimings timings_;
    bool booted_ = false;
    bool zoneSet_ = false;
    bool serverClockFixed_ = false;  // told once that --server's clock cannot be moved
    bool running_ = false;
    std::optional<AuditAllowList> allow_;
    std::vector<AuditFinding> auditFindings_;
    std::set<std::string> auditKeys_;
    std::set<std::string> auditedScreens_;
    // The screen a passing state waits to be audited on once nothing on it moves.
    const void* auditDueOn_ = nullptr;
    // The screens audited with the keyboard up.
    std::set<const void*> keyboardAuditedOn_;
};

}  // namespace qvsim
