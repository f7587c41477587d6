#include "sim/Simulator.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <thread>
#include <vector>

#include "QVBuildSettings.h"
#include "QVSourcePaths.h"
#include "platform/foundation/DateTime.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/HttpTimeoutLimit.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/TextUtil.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/Image.h"
#include "platform/media/ImagePickerController.h"
#include "platform/render/Renderer.h"
#include "platform/services/FaceVendorVerdict.h"
#include "platform/services/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Control.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchDispatch.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "server/Ledger.h"
#include "server/QVTestServer.h"
#include "server/ServerSecrets.h"
#include "server/collector/CollectorRoutes.h"
#include "server/routes/BankCardRoutes.h"
#include "server/routes/CreditCardBillRoutes.h"
#include "server/routes/HomeRoutes.h"
#include "server/routes/LoginSmsRoutes.h"
#include "server/routes/ProductRoutes.h"
#include "server/routes/ShellWebRoutes.h"
#include "server/routes/WithdrawalRoutes.h"
#include "sim/Audit.h"
#include "sim/Golden.h"
#include "sim/LedgerCheck.h"
#include "sim/Sight.h"

namespace qvsim {

namespace {

using platform::ui::Application;
using platform::ui::Driver;
using platform::ui::Query;

// The app's custom server environment (user-defaults keys and the environment's name).
constexpr const char* kEnvironmentKey = "KQVEnvironmentKey";
constexpr const char* kEnvironmentInterfaceKey = "KQVEnvironmentInterfaceKey";
constexpr const char* kEnvironmentH5Key = "KQVEnvironmentH5Key";
constexpr const char* kCustomEnvironment = "自定义环境";

// The number of the simulated phone's SIM: texts the user sends leave from it.
constexpr const char* kSimOwnPhoneNumber = "13800001234";

// How finely "wait" steps the clock, so that replies to requests a timer sent arrive
// before later timers run.
constexpr double kWaitStep = 0.05;
// A wait longer than this passes like a phone lying idle (see advance()); the last
// kWakeSeconds of it pass step by step.
constexpr double kIdleWaitAbove = 3600;
constexpr double kWakeSeconds = 5;
// Real time allowed for the requests in flight to come back.
constexpr auto kNetworkPatience = std::chrono::seconds(30);
// The slow fault: the app gives up waiting for the request after a second; the server holds
// it until the script's `fault wait` (or this long), so what the app does meanwhile (asking
// about the operation, trying again) comes first whatever the machine's speed.
constexpr double kSlowFaultAppSeconds = 1.0;
constexpr double kSlowFaultServerSeconds = 600.0;

Simulator::Result good(std::string message = {}) { return {true, std::move(message)}; }
Simulator::Result bad(std::string message) { return {false, std::move(message)}; }

Simulator::Result fromAction(const platform::ui::ActionResult& r, std::string message = {}) {
    if (r)
        return bad(r->message.empty() ? "failed (" + r->domain + " " + std::to_string(r->code) + ")"
                                      : r->message);
    return good(std::move(message));
}

// A finger goes down on the first dot, moves straight to each next dot and lifts on the
// last: the gesture grid sees exactly these dots, in this order.
Simulator::Result drawThroughGestureDots(Driver& driver, const std::vector<int>& dots) {
    auto window = driver.window();
    if (!window) return bad("no window");
    std::vector<platform::ui::Point> points;
    for (int dot : dots) {
        auto found = driver.find(Query::identifier("gestureNode" + std::to_string(dot - 1)));
        if (!found) return bad("no gesture dot " + std::to_string(dot) + " on screen");
        const auto b = found.view->bounds();
        points.push_back(found.view->convertPointToView({b.midX(), b.midY()}, nullptr));
    }
    platform::ui::touchDown(*window, points.front());
    for (std::size_t i = 1; i < points.size(); ++i) platform::ui::touchMove(points[i]);
    platform::ui::touchUp(points.back());
    return good("drew through " + std::to_string(dots.size()) + " dots");
}

// "scheme://host[:port]/" of an address.
std::string originOf(const std::string& url) {
    auto scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    auto slash = url.find('/', scheme + 3);
    return (slash == std::string::npos ? url : url.substr(0, slash)) + "/";
}

// Visible table views with their driver paths ("2/0/1": the n-th visible subview at each
// level from the window).
void collectTables(const std::shared_ptr<platform::ui::View>& view, const std::string& path,
                   std::vector<std::string>& out) {
    if (std::dynamic_pointer_cast<platform::ui::TableView>(view)) out.push_back(path);
    std::size_t index = 0;
    for (auto& s : std::vector<std::shared_ptr<platform::ui::View>>(view->subviews())) {
        if (!shown(*s)) continue;
        collectTables(s, path.empty() ? std::to_string(index) : path + "/" + std::to_string(index),
                      out);
        ++index;
    }
}

std::string stateName(platform::ui::ApplicationState s) {
    switch (s) {
        case platform::ui::ApplicationState::Active:
            return "active";
        case platform::ui::ApplicationState::Inactive:
            return "inactive";
        case platform::ui::ApplicationState::Background:
            return "background";
    }
    return "?";
}

// The trace's label for a command that is an event for the app; nullptr for the
// simulator's own commands (checks, dumps, screenshots, the clock).
const char* eventKind(CommandKind kind) {
    using K = CommandKind;
    switch (kind) {
        case K::Tap:
        case K::TapAlert:
        case K::Type:
        case K::Delete:
        case K::SwipeBack:
        case K::Scroll:
        case K::SelectRow:
        case K::TapLink:
        case K::TapOutside:
        case K::Draw:
            return "ui event";
        case K::Background:
        case K::Foreground:
        case K::Terminate:
        case K::Relaunch:
        case K::Push:
        case K::DeepLink:
        case K::QuickAction:
        case K::Biometric:
        case K::Open:
        case K::Shake:
            return "system event";
        default:
            return nullptr;
    }
}

// The command as the trace names it: its kind and its text.
std::string commandText(const Command& c) {
    std::string text = c.target ? c.target->value : std::string();
    if (!c.text.empty()) text += (text.empty() ? "" : " ") + c.text;
    if (text.empty() && !c.json.is_null()) text = c.json.dump();
    // Cut between characters: a cut inside one leaves bytes no terminal can show.
    if (platform::utf16Length(text) > 60) text = platform::utf16Prefix(text, 57) + "...";
    return text;
}

bool sameFolder(const std::string& a, const std::string& b) {
    std::error_code ec1, ec2;
    auto ca = std::filesystem::weakly_canonical(a, ec1);
    auto cb = std::filesystem::weakly_canonical(b, ec2);
    return !ec1 && !ec2 && ca == cb;
}

// A view the query names among all of the window's views, hidden ones too: why a tap
// found nothing to tap. Paths name only shown views, so they have none.
std::shared_ptr<platform::ui::View> anyMatch(const std::shared_ptr<platform::ui::View>& view,
                                             const Query& q) {
    bool match = false;
    switch (q.kind) {
        case Query::Kind::Text:
        case Query::Kind::TextContains:
            for (auto& t : view->displayTexts())
                match = match || (q.kind == Query::Kind::Text
                                      ? t == q.value
                                      : !q.value.empty() && t.find(q.value) != t.npos);
            break;
        case Query::Kind::Identifier:
            match = view->accessibilityIdentifier() == q.value;
            break;
        case Query::Kind::ClassName:
            match = view->className() == q.value;
            break;
        case Query::Kind::Path:
            return nullptr;
    }
    if (match) return view;
    for (auto& s : std::vector<std::shared_ptr<platform::ui::View>>(view->subviews()))
        if (auto found = anyMatch(s, q)) return found;
    return nullptr;
}

// The phones of class 5 (375x812) unlock by face; the others carry a fingerprint reader.
platform::services::BiometryType simBiometryOfClass(int screenClass) {
    return screenClass == 5 ? platform::services::BiometryType::FaceID
                            : platform::services::BiometryType::TouchID;
}

// The money figures a person reads on the screen now, looked at as whyNotTappableLooking does.
std::vector<ShownFigure> figuresOnScreen() {
    std::vector<ShownFigure> figures;
    platform::RunLoop::main().perform(
        [&] { figures = shownFigures(Application::sharedApplication().keyWindow()); },
        "simulator sight", true);
    return figures;
}

// Looking is the simulator's eye, not the app's work: a real finger draws nothing, so the
// drawing is traced apart from the tap's main-loop task.
std::optional<std::string> whyNotTappableLooking(
    const std::shared_ptr<platform::ui::Window>& window,
    const std::shared_ptr<platform::ui::View>& view) {
    std::optional<std::string> why;
    platform::RunLoop::main().perform([&] { why = Sight(window).whyNotTappable(view); },
                                      "simulator sight", true);
    return why;
}
}  // namespace

struct Simulator::Server {
    std::unique_ptr<QVTestServer> server;
};

Simulator::Simulator(SimOptions options, App app)
    : options_(std::move(options)), app_(std::move(app)) {}

Simulator::~Simulator() {
    if (running_) terminateApp();
    if (trace_) platform::RunLoop::main().setTrace(nullptr);
    if (booted_) Application::sharedApplication().reset(true);
    if (zoneSet_) platform::setDeviceTimeZone("");
    server_.reset();
    if (temporaryHome_ && !home_.empty()) platform::FileUtil::removeItem(home_);
}

// ---- Boot

bool Simulator::boot(std::string* error) {
    if (booted_) return true;
    if (!app_.main) {
        if (error) *error = "no app to run";
        return false;
    }
    platform::ProcessState::resetAll();
    // The phone keeps its own zone; the host's is nobody's phone.
    if (!platform::setDeviceTimeZone(options_.timeZone)) {
        if (error) *error = "unknown time zone " + options_.timeZone;
        return false;
    }
    zoneSet_ = true;
    platform::RunLoop::main().useManualClock();
    if (options_.timings) {
        // A 120 Hz phone draws a frame every 8.3 ms: a task longer than that drops one.
        trace_ = std::make_shared<platform::RunLoopTrace>(1.0 / 120.0);
        platform::RunLoop::main().setTrace(trace_);
    }
    platform::BackgroundQueues::setTestMode(true);
    platform::ui::Screen::mainScreen().setSizeClass(options_.screenClass);
    if (options_.auditAllowPath) {
        allow_ = AuditAllowList::read(*options_.auditAllowPath, error);
        if (!allow_) return false;
    }
    if (!prepareHome(error)) return false;
    if (!startServer(error)) return false;
    writeEnvironment();
    booted_ = true;
    if (!launchApp(nlohmann::json::object())) {
        if (error) *error = "the app did not launch";
        return false;
    }
    // The phone draws its first frame once the app has launched, before any reply is in.
    displayPass();
    if (options_.timings) {
        // Drawn, not only laid out.
        if (auto window = Application::sharedApplication().keyWindow())
            platform::render::renderView(*window);
        timings_.firstFrame = processMarkNow();
    }
    std::string why;
    if (!settle(&why)) {
        if (error) *error = "the app does not settle after launch: " + why;
        return false;
    }
    displayPass();
    return true;
}

bool Simulator::prepareHome(std::string* error) {
    if (options_.home) {
        const char* realHome = std::getenv("HOME");
        if (sameFolder(*options_.home, "/") ||
            (realHome && *realHome && sameFolder(*options_.home, realHome))) {
            if (error) *error = "--home must be a folder of its own, not " + *options_.home;
            return false;
        }
        home_ = std::filesystem::absolute(*options_.home).lexically_normal().string();
        if (options_.fresh) {
            // Only the sandbox's own folders go; anything else in the folder stays.
            for (const char* sub : {"Documents", "Library", "tmp"})
                platform::FileUtil::removeItem(platform::FileUtil::join(home_, sub));
        }
        if (!platform::Sandbox::setHome(home_)) {
            if (error) *error = "cannot create the app home " + home_;
            return false;
        }
    } else {
        home_ = platform::Sandbox::useTemporaryHome();
        temporaryHome_ = true;
    }
    platform::Sandbox::setResourcesPath(KQVAppResourcesDir);
    platform::UserDefaults::resetStandardUserDefaults();
    return true;
}

bool Simulator::startServer(std::string* error) {
    if (options_.serverURL) {
        apiBase_ = *options_.serverURL;
    } else {
        server_ = std::make_unique<Server>();
        server_->server = std::make_unique<QVTestServer>();
        if (!server_->server->isRunning()) {
            if (error) *error = "qv-server did not start: " + server_->server->error();
            return false;
        }
        apiBase_ = server_->server->baseURL();
    }
    webBase_ = options_.webURL ? *options_.webURL : originOf(apiBase_);
    // qv-server answers the analytics under /collector/, next to the API.
    collectorURL_ = originOf(apiBase_) + "collector/";
    return true;
}

void Simulator::writeEnvironment() {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setObject(kCustomEnvironment, kEnvironmentKey);
    defaults.setObject(apiBase_, kEnvironmentInterfaceKey);
    defaults.setObject(webBase_, kEnvironmentH5Key);
    defaults.synchronize();
}

// ---- The app's process

bool Simulator::launchApp(const nlohmann::json& launchOptions) {
    // An outside app (WeChat) returning opens this one with a URL.
    platform::services::Services::shared().setOpenAppURLHandler(
        [](const std::string& url) { Application::sharedApplication().receiveOpenURL(url); });
    platform::ui::setApplicationHost({false, launchOptions});
    // Texts sent from the phone reach the server this simulator started, as over the air.
    if (server_ && server_->server) {
        auto& composer = platform::services::Services::shared().smsComposer();
        composer.setOwnNumber(kSimOwnPhoneNumber);
        qvserver::ServerCore* core = &server_->server->core();
        composer.setCarrier(
            [core](const std::string& from, const std::string& to, const std::string& text) {
                if (!qvserver::receiveLoginSms(*core, from, to, text))
                    (void)qvserver::receiveCreditCardBillSms(*core, from, to, text);
            });
    }
    // The face vendor's back end reports its verdicts to the server, apart from the phone.
    {
        std::string origin = originOf(apiBase_);
        if (!origin.empty() && origin.back() == '/') origin.pop_back();
        // Its own server's keys; another back end's verdict key comes from the environment.
        const char* given = std::getenv("QV_FACE_VERDICT_KEY");
        const std::string key = server_ && server_->server
                                    ? qvserver::installedServerSecrets()->faceVerdictKey
                                    : std::string(given ? given : "");
        platform::services::Services::shared().faceVerification().setVerdictChannel(
            origin + platform::services::kFaceVendorVerdictPath, key);
    }
    // A biometric prompt stays up until the person answers it (`biometric ...`).
    platform::services::Services::shared().biometrics().setWaitsForUser(true);
    platform::services::Services::shared().biometrics().setBiometryType(
        simBiometryOfClass(options_.screenClass));
    if (app_.useCollector) app_.useCollector(collectorURL_);
    outsideSeen_.clear();
    static char programName[] = "qv-sim";
    char* argv[] = {programName, nullptr};
    int status = 1;
    if (options_.timings && !timings_.launchStarted) timings_.launchStarted = processMarkNow();
    platform::RunLoop::main().perform([&] { status = app_.main(1, argv); }, "launch");
    platform::ui::setApplicationHost({false, nlohmann::json::object()});
    if (options_.timings && !timings_.launchFinished) timings_.launchFinished = processMarkNow();
    // A launch waiting for its fonts runs in a task of its own once they are in.
    const double patience = std::chrono::duration<double>(kNetworkPatience).count();
    running_ = status == 0 && platform::ui::runUntilLaunched(patience);
    if (options_.timings && !timings_.appLaunched) timings_.appLaunched = processMarkNow();
    return running_;
}

void Simulator::terminateApp() {
    std::string ignored;
    Application::sharedApplication().terminate();
    settle(&ignored);
    // The system writes the defaults out when an app ends.
    platform::UserDefaults::standardUserDefaults().synchronize();
    tearDownApp();
}

void Simulator::tearDownApp() {
    // The process ends: everything it kept in memory goes, the phone (home, device) stays.
    // A phone's process just ends; its teardown is no task of the app's main loop.
    platform::RunLoop::main().perform([] { platform::ProcessState::resetAll(); }, "process end",
                                      true);
    running_ = false;
}

bool Simulator::settle(std::string* error) {
    const auto deadline = std::chrono::steady_clock::now() + kNetworkPatience;
    for (;;) {
        std::size_t ran = platform::BackgroundQueues::drain();
        ran += platform::RunLoop::main().runUntilIdle();
        if (ran > 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                if (error) *error = "the app keeps itself busy";
                return false;
            }
            continue;
        }
        if (platform::HttpClient::networkActivityCount() == 0) return true;
        if (std::chrono::steady_clock::now() > deadline) {
            if (error) *error = "requests still in flight after 30 s";
            return false;
        }
        // Replies travel in real time; look again shortly.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

Simulator::Result Simulator::advance(double seconds) {
    auto& loop = platform::RunLoop::main();
    const double end = loop.now() + seconds;
    std::string why;
    // A long wait is the phone lying idle: the clock passes all but the last few seconds at
    // once, the timers that fell due meanwhile fire once as it wakes (a repeating one does not
    // replay every firing it missed), and the last seconds pass step by step.
    if (seconds > kIdleWaitAbove && loop.clock().isManual()) {
        static_cast<platform::ManualClock&>(loop.clock()).set(end - kWakeSeconds);
        if (!settle(&why)) return bad(why);
    }
    while (loop.now() < end) {
        loop.advance(std::min(kWaitStep, end - loop.now()));
        if (!settle(&why)) return bad(why);
    }
    return moveServerClock(seconds);
}

Simulator::Result Simulator::moveServerClock(double seconds) {
    // The simulator's own qv-server follows the app's clock: what fell due runs now, so
    // checks on the server (`holding`) see it before any request.
    if (server_ && server_->server) {
        server_->server->core().runDue();
        return good();
    }
    // Another qv-server moves its clock by as much through its admin endpoint.
    platform::HttpRequest request;
    request.method = platform::HttpMethod::Post;
    request.url = originOf(apiBase_) + "_admin/clock";
    request.headers.set("Content-Type", "application/json");
    const std::string body =
        nlohmann::json{{"advanceMs", static_cast<std::int64_t>(seconds * 1000)}}.dump();
    request.body.assign(body.begin(), body.end());
    std::optional<platform::HttpResponse> response;
    platform::HttpClient client;
    client.send(std::move(request), [&](platform::HttpResponse r) { response = std::move(r); });
    std::string why;
    if (!settle(&why)) return bad(why);
    // A server no one answers for has no clock to keep in step.
    if (!response || response->statusCode == 0 || response->statusCode == 200) return good();
    // A back end without an admin clock (any real one) keeps its own time: the app's clock
    // still moves, and the script goes on after one word about it.
    if (serverClockFixed_) return good();
    serverClockFixed_ = true;
    return good("the app's clock moved; the server at " + originOf(apiBase_) +
                " has no admin clock (HTTP " + std::to_string(response->statusCode) +
                "), so its own time stays as it is");
}

// ---- Commands

std::string Simulator::dump() const {
    if (!running_) return "(the app is not running)\n";
    return Driver().dump();
}

Simulator::Result Simulator::requireRunning() const {
    if (!booted_) return bad("the simulator has not booted");
    if (!running_) return bad("the app is not running (relaunch starts it)");
    return good();
}

Simulator::Result Simulator::runLine(const std::string& line) {
    auto parsed = parseCommand(line);
    if (!parsed.command) return parsed.error.empty() ? good() : bad(parsed.error);
    return run(*parsed.command);
}

Simulator::Result Simulator::run(const Command& command) {
    Command c = command;
    if (lastSmsCode_) {
        for (auto at = c.text.find("$sms"); at != std::string::npos; at = c.text.find("$sms", at))
            c.text.replace(at, 4, *lastSmsCode_);
    }
    // The phone's own word for its biometry, as the app words it on this class.
    for (auto at = c.text.find("$biometry"); at != std::string::npos;
         at = c.text.find("$biometry", at)) {
        const char* word =
            simBiometryOfClass(options_.screenClass) == platform::services::BiometryType::FaceID
                ? "面容"
                : "指纹";
        c.text.replace(at, 9, word);
    }
    if (lastCaptchaText_) {
        for (auto at = c.text.find("$captcha"); at != std::string::npos;
             at = c.text.find("$captcha", at))
            c.text.replace(at, 8, *lastCaptchaText_);
    }
    // A screen is audited when first met, and again where the script pictures it: by then
    // what it loads (a header filled from a reply) is on it. A passing state is audited too:
    // once the keyboard is up on it (what it covers), and after a touch, a keystroke or a
    // wait that brought new text on the same screen (an error line, a toast, a pop-up).
    const bool auditing = options_.audit && running_;
    std::optional<AuditMoment> before;
    if (auditing) {
        auditScreenOnce(c.kind == CommandKind::Screenshot || c.kind == CommandKind::Golden);
        if (mayBringMessage(c.kind)) before = auditMoment();
    }
    Result r;
    if (const char* event = eventKind(c.kind)) {
        // What a person or the outside world does reaches the app as one main-loop event.
        platform::TaskOrigin origin{event, std::source_location::current(),
                                    trace_ ? commandText(c) : std::string()};
        platform::RunLoop::main().perform([&] { r = act(c); }, std::move(origin));
    } else {
        r = act(c);
    }
    std::string why;
    if (running_ && !settle(&why)) return bad(why);
    if (running_) displayPass();
    if (before && running_) {
        const auto after = auditMoment();
        if ((after.keyboard && !keyboardAuditedOn_.count(after.screen)) ||
            (after.screen == before->screen &&
             !std::includes(before->texts.begin(), before->texts.end(), after.texts.begin(),
                            after.texts.end())))
            auditDueOn_ = after.screen;
    }
    // Once what moves has come to rest (a sheet sliding away is between two screens), while
    // the screen is still the one that changed.
    if (auditDueOn_ && auditing && running_) {
        auto window = Application::sharedApplication().keyWindow();
        if (!window || frontScreen(*window).identity != auditDueOn_) {
            auditDueOn_ = nullptr;
        } else if (!somethingMoves(*window)) {
            auditDueOn_ = nullptr;
            auditScreenOnce(true);
        }
    }
    return r;
}

void Simulator::displayPass() {
    // Views laid out since the last change (a table loads its rows on its first layout).
    platform::RunLoop::main().perform(
        [] {
            for (const auto& window : Application::sharedApplication().windows())
                window->layoutIfNeeded();
        },
        "display");
}

std::string Simulator::timingsReport() const {
    StartTimings all = timings_;
    all.processStart = processTimings().processStart;
    all.mainEntered = processTimings().mainEntered;
    return qvsim::timingsReport(all, trace_.get());
}

Simulator::Result Simulator::act(const Command& c) {
    auto& app = Application::sharedApplication();
    auto& services = platform::services::Services::shared();
    using K = CommandKind;

    // Commands that need no running app.
    switch (c.kind) {
        case K::Help:
            return good(commandSummary());
        case K::Echo:
            return good(c.text);
        case K::Wait:
            if (!booted_) return bad("the simulator has not booted");
            return advance(c.seconds);
        case K::Screen: {
            auto& screen = platform::ui::Screen::mainScreen();
            const bool other = screen.sizeClass() != c.screenClass;
            // A phone never changes its screen: the app ends and starts again on the new
            // one, so every page lays out for the size it is shown at (as on that phone).
            const bool relaunch = other && running_;
            if (relaunch) terminateApp();
            screen.setSizeClass(c.screenClass);
            options_.screenClass = screen.sizeClass();
            platform::services::Services::shared().biometrics().setBiometryType(
                simBiometryOfClass(options_.screenClass));
            if (relaunch && !launchApp(nlohmann::json::object()))
                return bad("the app did not launch on the new screen");
            auto b = screen.bounds();
            return good("class " + std::to_string(c.screenClass) + ": " +
                        std::to_string(int(b.width())) + "x" + std::to_string(int(b.height())) +
                        " @" + std::to_string(int(screen.scale())) + "x" +
                        (relaunch ? "; the app started again on it" : ""));
        }
        case K::Biometric: {
            using platform::services::Answer;
            using platform::services::laError;
            using platform::services::NoValue;
            auto& biometrics = services.biometrics();
            const bool waiting = biometrics.waitingPromptCount() > 0;
            switch (c.biometric) {
                case BiometricAnswer::Yes:
                    biometrics.answerPrompt(Answer<NoValue>::success());
                    break;
                case BiometricAnswer::No:
                    biometrics.answerPrompt(Answer<NoValue>::failure(
                        laError(platform::services::LAErrorAuthenticationFailed)));
                    break;
                case BiometricAnswer::Cancel:
                    biometrics.answerPrompt(Answer<NoValue>::cancel());
                    break;
                case BiometricAnswer::Lockout:
                    // Too many failed matches: biometrics lock and the phone asks for its
                    // passcode next, which the following `biometric yes|cancel` answers.
                    biometrics.answerPrompt(Answer<NoValue>::failure(
                        laError(platform::services::LAErrorBiometryLockout)));
                    break;
            }
            return good(waiting ? "answers the biometric prompt"
                                : "answers the next biometric prompt");
        }
        case K::Notifications: {
            auto& device = platform::Device::currentDevice();
            device.setAllowedNotificationTypes(c.text == "on"
                                                   ? platform::UserNotificationTypeBadge |
                                                         platform::UserNotificationTypeSound |
                                                         platform::UserNotificationTypeAlert
                                                   : platform::UserNotificationTypeNone);
            return good("notifications " + c.text);
        }
        case K::Face: {
            using platform::services::Answer;
            using platform::services::FaceVerifyResult;
            auto& kit = services.faceVerification();
            switch (c.face) {
                case FaceAnswer::Yes:
                    kit.answers().enqueue(Answer<FaceVerifyResult>::success());
                    break;
                case FaceAnswer::No:
                    kit.answers().enqueue(Answer<FaceVerifyResult>::success(FaceVerifyResult{
                        platform::services::FaceVerifyNotPassed, "", "not recognised", ""}));
                    break;
                case FaceAnswer::Cancel:
                    kit.answers().enqueue(Answer<FaceVerifyResult>::cancel());
                    break;
                case FaceAnswer::Fail:
                    kit.answers().enqueue(Answer<FaceVerifyResult>::failure(
                        platform::services::serviceError(platform::services::kFaceVerifyErrorDomain,
                                                         1003, "the face service is unreachable")));
                    break;
            }
            return good("the next face check takes it");
        }
        case K::CameraPhoto: {
            auto image = platform::media::Image::imageWithContentsOfFile(c.text);
            // A bare name is also looked for among the app's pictures, so scripts need no path.
            if (!image)
                image = platform::media::Image::imageWithContentsOfFile(
                    std::string(KQVAppResourcesDir) + "/" + c.text);
            if (!image) return bad("cannot read the photo " + c.text);
            platform::media::ImagePickerController::queuePickedImage(image);
            return good("the next camera or photo picker takes it");
        }
        case K::CameraCancel:
            platform::media::ImagePickerController::queueCancel();
            return good("the next camera or photo picker is cancelled");
        case K::Ocr: {
            platform::services::BankCardOcrResult card;
            card.cardNumber = c.text;
            services.bankCardOcr().recognitionAnswers().enqueue(
                platform::services::Answer<platform::services::BankCardOcrResult>::success(
                    std::move(card)));
            return good("the next card scan reads it");
        }
        case K::OcrFail:
            services.bankCardOcr().recognitionAnswers().enqueue(
                platform::services::Answer<platform::services::BankCardOcrResult>::failure(
                    platform::services::serviceError(platform::services::kOcrErrorDomain, 1,
                                                     "no card recognised")));
            return good("the next card scan fails");
        case K::Relaunch:
            if (!booted_) return bad("the simulator has not booted");
            if (running_) terminateApp();
            if (!launchApp(nlohmann::json::object())) return bad("the app did not launch");
            return good("launched");
        case K::Terminate:
            if (auto r = requireRunning(); !r.ok) return r;
            terminateApp();
            return good("terminated");
        case K::Dump:
            return good(dump());
        default:
            break;
    }

    // Outside events that start the app when it is not running.
    if (c.kind == K::Push || c.kind == K::DeepLink || c.kind == K::QuickAction) {
        if (!booted_) return bad("the simulator has not booted");
        if (c.kind == K::Push) {
            if (!running_) {
                if (!launchApp(
                        {{platform::ui::ApplicationLaunchOptionsRemoteNotificationKey, c.json}}))
                    return bad("the app did not launch");
                return good("launched by the tapped message");
            }
            if (app.applicationState() == platform::ui::ApplicationState::Background) {
                // The user taps the message: the app comes forward with it.
                app.receiveRemoteNotification(c.json, true);
                return good("tapped in the background");
            }
            // In use: the notification centre presents it and the app delegate gets it.
            services.push().deliverForegroundNotification(c.json);
            app.receiveRemoteNotification(c.json, false);
            return good("delivered while " + stateName(app.applicationState()));
        }
        if (c.kind == K::DeepLink) {
            if (!c.json.is_null()) {
                // A link the deep-link service resolved.
                if (!running_) {
                    services.deepLink().sessionAnswers().enqueue(
                        platform::services::Answer<nlohmann::json>::success(c.json));
                    if (!launchApp(nlohmann::json::object())) return bad("the app did not launch");
                    return good("launched with the link's parameters");
                }
                services.deepLink().openLink(c.json);
                return good("the deep-link service hands the parameters over");
            }
            const bool web = c.text.starts_with("http://") || c.text.starts_with("https://");
            if (web) {
                if (!running_ && !launchApp(nlohmann::json::object()))
                    return bad("the app did not launch");
                platform::ui::UserActivity activity;
                activity.webpageURL = c.text;
                bool taken = app.receiveUserActivity(activity);
                return good(std::string("universal link ") + (taken ? "taken" : "declined"));
            }
            if (!running_) {
                if (!launchApp({{platform::ui::ApplicationLaunchOptionsURLKey, c.text}}))
                    return bad("the app did not launch");
                return good("launched with the URL");
            }
            bool taken = app.receiveOpenURL(c.text);
            return good(std::string("URL ") + (taken ? "taken" : "declined"));
        }
        // Quick action: only the items the app installed are on the home screen.
        const auto& items = app.shortcutItems();
        const platform::ui::ApplicationShortcutItem* item = nullptr;
        for (auto& i : items)
            if (i.type == c.text) item = &i;
        if (!item) {
            std::string installed;
            for (auto& i : items) installed += (installed.empty() ? "" : ", ") + i.type;
            return bad("no quick action \"" + c.text + "\" is installed" +
                       (installed.empty() ? std::string(" (none are)")
                                          : " (installed: " + installed + ")"));
        }
        if (!running_) {
            if (!launchApp(
                    {{platform::ui::ApplicationLaunchOptionsShortcutItemKey, item->toJson()}}))
                return bad("the app did not launch");
            return good("launched by the quick action");
        }
        auto copy = *item;
        bool reported = app.performShortcut(copy);
        return good(std::string("the app reported ") + (reported ? "success" : "no success"));
    }

    if (auto r = requireRunning(); !r.ok) return r;
    Driver driver;

    switch (c.kind) {
        case K::Tap:
            return tapLikeAFinger(driver, *c.target);
        case K::Audit: {
            auto window = driver.window();
            if (!window) return bad("no key window");
            std::string text;
            for (const auto& f : auditWindow(window, options_.screenClass)) {
                const auto* allowed = allow_ ? allow_->allowing(f) : nullptr;
                text += f.line() + (allowed ? " (allowed: " + allowed->reason + ")" : "") + "\n";
            }
            return good(text.empty() ? "nothing to trip on" : text);
        }
        case K::Draw:
            return drawThroughGestureDots(driver, c.dots);
        case K::TapAlert:
            return fromAction(driver.tapAlertButton(c.text));
        case K::Type: {
            if (!c.target) return fromAction(driver.typeText(c.text));
            // A field that is not editing yet is tapped first, by a finger.
            auto window = driver.window();
            auto found = driver.find(*c.target);
            if (window && found && !found.view->isFirstResponder())
                if (auto why = whyNotTappableLooking(window, found.view))
                    return bad("cannot type: " + *why);
            return fromAction(driver.typeText(c.text, *c.target));
        }
        case K::Delete:
            return fromAction(driver.deleteBackward(static_cast<int>(c.count)));
        case K::SwipeBack:
            return fromAction(driver.swipeBack());
        case K::Scroll:
            return fromAction(driver.scrollBy(*c.target, {c.dx, c.dy}));
        case K::SelectRow: {
            Query table = Query::className("TableView");
            if (c.target) {
                table = *c.target;
            } else {
                auto window = driver.window();
                if (!window) return bad("no key window");
                std::vector<std::string> paths;
                collectTables(window, "", paths);
                if (paths.size() != 1)
                    return bad(std::to_string(paths.size()) +
                               " table views on screen; name one with \"in <target>\"");
                table = Query::path(paths.front());
            }
            return fromAction(driver.selectRow(table, platform::ui::IndexPath{c.section, c.row}));
        }
        case K::Background:
            if (app.applicationState() == platform::ui::ApplicationState::Background)
                return bad("the app is already in the background");
            app.enterBackground();
            // The system writes the defaults out when an app leaves the screen.
            platform::UserDefaults::standardUserDefaults().synchronize();
            return good(stateName(app.applicationState()));
        case K::Foreground:
            if (app.applicationState() != platform::ui::ApplicationState::Background)
                return bad("the app is not in the background");
            app.enterForeground();
            return good(stateName(app.applicationState()));
        case K::Shake:
            app.shake();
            return good("shaken");
        case K::Open: {
            if (!app_.openWebPage) return bad("this app has no web container to open pages in");
            std::string url = c.text;
            if (url.starts_with("/")) {
                std::string base = webBase_;
                while (!base.empty() && base.back() == '/') base.pop_back();
                url = base + url;
            }
            app_.openWebPage(url);
            return good(url);
        }
        case K::Show:
            if (!app_.showScreen) return bad("this app opens no pages by name");
            if (!app_.showScreen(c.text)) return bad("no page is registered as " + c.text);
            return good(c.text);
        case K::TapLink:
            return tapLink(c.text);
        case K::TapOutside:
            return tapOutside(driver);
        case K::Outside: {
            std::string text;
            for (const auto& [source, lines] : outsideRecord())
                for (const auto& line : lines) text += line + "\n";
            return good(text.empty() ? "(no outside calls)" : text);
        }
        case K::ExpectOutside:
            return expectOutside(c.text);
        case K::Collector:
            return collectorReport(std::nullopt);
        case K::Sms: {
            if (!server_ || !server_->server)
                return bad("codes can be read only from the simulator's own qv-server");
            auto code = server_->server->core().store().lastSmsCode(c.text);
            if (!code) return bad("qv-server sent no code to " + c.text);
            lastSmsCode_ = *code;
            return good(*code);
        }
        case K::Account: {
            if (!server_ || !server_->server)
                return bad("accounts can be set only in the simulator's own qv-server");
            auto& store = server_->server->core().store();
            // A number nobody registered gets an account with that state, as if it had.
            auto user = store.userByPhone(c.text);
            const bool made = !user;
            if (made) {
                if (!store.createUser(c.text, c.json)) return bad("the account was not made");
                user = store.userByPhone(c.text);
                if (!user) return bad("the account was not made");
            } else if (!store.updateUserState(user->userId, c.json)) {
                return bad("the state was not set");
            }
            // The money members: a balance in the current product, a bound card.
            std::string moneyError;
            if (!qvserver::applyAccountMoney(store, server_->server->core().ledger(), user->userId,
                                             c.json, &moneyError))
                return bad(moneyError);
            // Plans and records: each route file seeds the members it owns.
            if (!server_->server->core().seedAccount(user->userId, c.json, &moneyError))
                return bad(moneyError);
            return good(made ? "made" : "set");
        }
        case K::Holding: {
            if (!server_ || !server_->server)
                return bad("holdings can be read only in the simulator's own qv-server");
            auto& core = server_->server->core();
            auto user = core.store().userByPhone(c.text);
            if (!user) return bad("no account with the number " + c.text);
            const std::int64_t fen = core.ledger().holdingFen(user->userId, "demand");
            if (c.json.is_number_integer() && c.json.get<std::int64_t>() != fen)
                return bad("holding is " + std::to_string(fen) + " fen, expected " + c.json.dump());
            // The figures on screen now are the books' too.
            const auto broken = shownFiguresBroken(core, user->userId, figuresOnScreen());
            if (broken.empty()) return good(std::to_string(fen));
            std::string why = std::to_string(fen);
            for (const auto& line : broken) why += "\nbroken: " + line;
            return bad(why);
        }
        case K::Ledger: {
            if (!server_ || !server_->server)
                return bad("the ledger can be read only in the simulator's own qv-server");
            const LedgerCheck check =
                checkLedger(server_->server->core(), c.text, figuresOnScreen());
            if (!check.found) return bad("no account with the number " + c.text);
            if (check.broken.empty()) return good(check.positions);
            std::string why = check.positions;
            for (const auto& line : check.broken) why += "\nbroken: " + line;
            return bad(why);
        }
        case K::Home: {
            if (!server_ || !server_->server)
                return bad("the home replies can be set only in the simulator's own qv-server");
            // Each shape's members replace the last ones given; a shape left out has none.
            auto shape = [&c](const char* name) {
                auto found = c.json.find(name);
                return found != c.json.end() && found->is_object() ? *found
                                                                   : nlohmann::json::object();
            };
            qvserver::setHomeOverrides(shape("loggedIn"), shape("visitor"));
            return good("set");
        }
        case K::Card: {
            if (!server_ || !server_->server)
                return bad("cards can be given only in the simulator's own qv-server");
            auto& core = server_->server->core();
            std::string why;
            auto id = qvserver::putBankCard(core.store(), core.ledger(), c.text, c.json, &why);
            if (!id) return bad(why);
            return good("card " + std::to_string(*id));
        }
        case K::Sale: {
            if (!server_ || !server_->server)
                return bad("the sale can be moved only in the simulator's own qv-server");
            // 0 means on sale; otherwise the start on the server's clock.
            const std::int64_t start = c.seconds > 0
                                           ? server_->server->core().clock().nowMs() +
                                                 static_cast<std::int64_t>(c.seconds * 1000)
                                           : 0;
            qvserver::setProductSaleStartMs(start);
            return good(start
                            ? "sale opens in " + std::to_string(static_cast<long>(c.seconds)) + " s"
                            : "on sale");
        }
        case K::Fault: {
            if (!server_ || !server_->server)
                return bad("faults can be set only in the simulator's own qv-server");
            auto& core = server_->server->core();
            if (c.json.is_null()) {
                core.clearFaults();
                platform::setHttpTimeoutLimit("", 0);
                return good("no faults");
            }
            qvserver::Fault fault;
            fault.path = c.text;
            const std::string kind = c.json.value("kind", std::string());
            const std::int64_t value = c.json.value("value", std::int64_t{0});
            if (kind == "wait") {
                // Late requests are served on the server's own threads, in real time.
                const auto deadline = std::chrono::steady_clock::now() + kNetworkPatience;
                while (core.delayedInFlight() > 0) {
                    if (std::chrono::steady_clock::now() > deadline)
                        return bad("late requests still unserved after 30 s");
                    core.releaseDelays();
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                return good("late requests served");
            }
            if (kind == "garbage") {
                fault.kind = qvserver::Fault::Kind::Garbage;
            } else if (kind == "drop") {
                fault.kind = qvserver::Fault::Kind::Drop;
            } else if (kind == "slow") {
                // The app gives up after 1 s; the server acts at `fault wait`.
                fault.kind = qvserver::Fault::Kind::Delay;
                fault.delaySeconds = kSlowFaultServerSeconds;
                platform::setHttpTimeoutLimit(c.text, kSlowFaultAppSeconds);
            } else if (kind == "status") {
                fault.kind = qvserver::Fault::Kind::HttpStatus;
                fault.httpStatus = static_cast<int>(value);
            } else if (kind == "error") {
                fault.kind = qvserver::Fault::Kind::Error;
                fault.errorCode = static_cast<long>(value);
                fault.message = c.json.value("message", std::string());
            } else {
                fault.kind = qvserver::Fault::Kind::Delay;
                fault.delaySeconds = static_cast<double>(value);
            }
            core.injectFault(std::move(fault));
            return good("fault " + kind + " on " + c.text);
        }
        case K::Layers: {
            if (!server_ || !server_->server)
                return bad("the pop-up layers can be set only in the simulator's own qv-server");
            auto data = qvserver::shellLayerData();
            for (const auto& [key, value] : c.json.items()) {
                if (value.is_null()) {
                    data.erase(key);
                } else {
                    data[key] = value;
                }
            }
            qvserver::setShellLayerData(data);
            return good(data.dump());
        }
        case K::Captcha: {
            if (!server_ || !server_->server)
                return bad("captchas can be read only from the simulator's own qv-server");
            auto text = server_->server->core().store().lastCaptchaText();
            if (!text) return bad("qv-server drew no captcha");
            lastCaptchaText_ = *text;
            return good(*text);
        }
        case K::ExpectCollector:
            return collectorReport(c.count);
        case K::ExpectText:
        case K::ExpectNoText: {
            // "#id": a view with that accessibility identifier instead of a text.
            const bool byId = c.text.size() > 1 && c.text[0] == '#';
            const auto matches = driver.findAll(byId ? Query::identifier(c.text.substr(1))
                                                     : Query::containing(c.text));
            if (c.kind == K::ExpectNoText)
                return matches.empty() ? good() : bad("\"" + c.text + "\" is on the screen");
            // Only what a person can read counts: a text under a launch picture or a lock
            // screen is in the window but not on the screen.
            auto window = driver.window();
            for (const auto& match : matches)
                if (!window || !hiddenByCover(*window, *match)) return good();
            return bad("\"" + c.text + "\" is not on the screen" +
                       (matches.empty() ? "" : " (only under a cover that hides it)"));
        }
        case K::Golden: {
            auto window = driver.window();
            if (!window) return bad("no key window");
            if (!options_.scriptPath) return bad("golden pictures lie beside a script");
            // Kept for the narrowest and the tallest screens only.
            if (options_.screenClass != 1 && options_.screenClass != 5)
                return good("no golden pictures on class " + std::to_string(options_.screenClass));
            const std::filesystem::path walks =
                std::filesystem::path(*options_.scriptPath).parent_path();
            const std::string path =
                (walks / "golden" /
                 (c.text + "_class" + std::to_string(options_.screenClass) + ".png"))
                    .string();
            const char* update = std::getenv("QV_UPDATE_GOLDEN");
            // One pixel a point keeps the pictures small; a moved or missing view still shows.
            if (auto why = matchGolden(platform::render::renderScreen(*window, 1), path,
                                       options_.screenshotsDir.value_or(""),
                                       update && std::string(update) == "1"))
                return bad(*why);
            return good(path);
        }
        case K::Screenshot: {
            if (!options_.screenshotsDir) return bad("no --screenshots folder was given");
            auto window = driver.window();
            if (!window) return bad("no key window");
            if (!platform::FileUtil::createDirectories(*options_.screenshotsDir))
                return bad("cannot create " + *options_.screenshotsDir);
            std::string path = platform::FileUtil::join(*options_.screenshotsDir, c.text);
            auto drawn = platform::render::renderScreen(*window, options_.scale);
            const auto png = drawn ? quickPngData(*drawn) : std::vector<std::uint8_t>{};
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
            file.close();
            if (png.empty() || !file) return bad("cannot write " + path);
            return good(path);
        }
        default:
            return bad("not handled");
    }
}

// ---- A finger, and the audit

Simulator::Result Simulator::tapLikeAFinger(Driver& driver, const Query& target) {
    auto window = driver.window();
    if (!window) return bad("no key window");
    // Laid out as for a frame first: looking draws the window, and a layout then could
    // replace the views found (a picker's rows).
    window->layoutIfNeeded();
    auto found = driver.find(target);
    if (!found) {
        // Say why a view the query names cannot be tapped (hidden, off the screen).
        if (auto hidden = anyMatch(window, target))
            if (auto why = whyNotTappableLooking(window, hidden)) return bad("cannot tap: " + *why);
        return fromAction(found.error);
    }
    if (auto why = whyNotTappableLooking(window, found.view)) return bad("cannot tap: " + *why);
    // A view that lays out its rows anew on each pass (a picker whose delegate makes a
    // fresh row each time) has replaced the one looked at by the same thing: tap that.
    if (found.view->window() != window) found = driver.find(target);
    if (!found) return fromAction(found.error);
    return fromAction(driver.tap(found.view));
}

// Where a person taps to put the keyboard away: the first spot, from the keyboard's top
// upwards, below the top bar, where the touch lands on the page itself (no control, field
// or row, nothing inside one).
Simulator::Result Simulator::tapOutside(Driver& driver) {
    auto window = driver.window();
    if (!window) return bad("no key window");
    window->layoutIfNeeded();
    const platform::ui::Rect screen = window->bounds();
    const platform::ui::Rect keyboard =
        Application::sharedApplication().coveringKeyboardFrame(*window);
    // One walk serves every phone: where the keyboard is down already there is nothing to do.
    if (keyboard.isEmpty()) return good("the keyboard is not up");
    const double bottom = keyboard.minY();
    const double top = platform::ui::Screen::mainScreen().statusBarHeight() + 44;
    // Not on a control or a text input, nor inside one: those take the tap as theirs. A bare
    // spot of the page is better than a row, which may take the tap too.
    auto outside = [](const std::shared_ptr<platform::ui::View>& hit, bool rowsToo) {
        for (auto v = hit; v; v = v->superview())
            if (dynamic_cast<const platform::ui::Control*>(v.get()) ||
                dynamic_cast<const platform::ui::TextView*>(v.get()) ||
                (!rowsToo && (dynamic_cast<const platform::ui::TableViewCell*>(v.get()) ||
                              dynamic_cast<const platform::ui::CollectionViewCell*>(v.get()))))
                return false;
        return true;
    };
    // Among rows, the field's own row is where a person taps beside it: another row may open
    // something.
    platform::ui::Rect fieldRow;
    if (auto* field =
            dynamic_cast<platform::ui::View*>(platform::ui::Responder::currentFirstResponder()))
        for (auto v = field->shared_from_this(); v; v = v->superview())
            if (dynamic_cast<const platform::ui::TableViewCell*>(v.get()) ||
                dynamic_cast<const platform::ui::CollectionViewCell*>(v.get())) {
                fieldRow = v->convertRectToView(v->bounds(), nullptr);
                break;
            }
    const platform::ui::Rect areas[] = {screen, fieldRow};
    for (int pass = 0; pass < 2; ++pass) {
        const platform::ui::Rect area = areas[pass];
        for (double y = std::min(bottom, area.maxY()) - 6; y > std::max(top, area.minY()); y -= 8) {
            for (double x = 10; x < screen.maxX() - 10; x += 20) {
                auto hit = window->hitTest({x, y});
                if (!hit || !outside(hit, pass == 1)) continue;
                const std::string on = describeBriefly(*hit);
                if (auto e = driver.tapAt({x, y})) return fromAction(e);
                return good("tapped at (" + std::to_string(static_cast<int>(x)) + "," +
                            std::to_string(static_cast<int>(y)) + ") on " + on);
            }
        }
    }
    return bad("no spot of the page outside its controls to tap");
}

bool Simulator::mayBringMessage(CommandKind kind) {
    using K = CommandKind;
    switch (kind) {
        case K::Tap:
        case K::TapAlert:
        case K::TapLink:
        case K::TapOutside:
        case K::SelectRow:
        case K::Type:
        case K::Delete:
        case K::Wait:
            return true;
        default:
            return false;
    }
}

Simulator::AuditMoment Simulator::auditMoment() const {
    auto window = Application::sharedApplication().keyWindow();
    if (!window) return {};
    return {frontScreen(*window).identity, shownTexts(*window),
            !Application::sharedApplication().coveringKeyboardFrame(*window).isEmpty()};
}

void Simulator::auditScreenOnce(bool again) {
    auto window = Application::sharedApplication().keyWindow();
    if (!window) return;
    const auto screen = frontScreen(*window);
    const std::string key = std::to_string(options_.screenClass) + " " + screen.page + " " +
                            std::to_string(reinterpret_cast<std::uintptr_t>(screen.identity));
    if (!auditedScreens_.insert(key).second && !again) return;
    if (!Application::sharedApplication().coveringKeyboardFrame(*window).isEmpty())
        keyboardAuditedOn_.insert(screen.identity);
    for (auto& f : auditWindow(window, options_.screenClass))
        if (auditKeys_.insert(f.key()).second) auditFindings_.push_back(std::move(f));
}

std::string Simulator::auditReport(std::size_t* notAllowed) const {
    std::string allowedText, failing;
    std::size_t allowed = 0, failed = 0;
    for (const auto& f : auditFindings_) {
        if (const auto* entry = allow_ ? allow_->allowing(f) : nullptr) {
            ++allowed;
            allowedText += "  " + f.line() + " (allowed: " + entry->reason + ")\n";
        } else {
            ++failed;
            failing += "  " + f.line() + "\n";
        }
    }
    if (notAllowed) *notAllowed = failed;
    return "audit: " + std::to_string(auditFindings_.size()) + " findings on " +
           std::to_string(auditedScreens_.size()) + " screens, " + std::to_string(allowed) +
           " allowed, " + std::to_string(failed) + " not\n" + failing + allowedText;
}

// ---- Web pages, outside services, the collector

Simulator::Result Simulator::tapLink(const std::string& textOrHref) {
    Driver driver;
    auto views = driver.findAll(Query::className("WebView"));
    if (views.empty()) return bad("no web page on the screen");
    // The front-most web view is the one the user sees.
    auto web = std::dynamic_pointer_cast<platform::ui::WebView>(views.back());
    if (!web) return bad("no web page on the screen");
    if (web->isLoading()) return bad("the page is still loading");
    if (!web->tapLink(textOrHref)) {
        std::string links;
        for (const auto& link : web->links()) links += (links.empty() ? "" : ", ") + link.text;
        return bad("no link \"" + textOrHref + "\" on " + web->URL() +
                   (links.empty() ? std::string(" (it has none)") : " (links: " + links + ")"));
    }
    return good();
}

std::vector<std::pair<std::string, std::vector<std::string>>> Simulator::outsideRecord() const {
    auto& s = platform::services::Services::shared();
    const platform::services::StandIn* standIns[] = {
        &s.push(),
        &s.wechat(),
        &s.qq(),
        &s.weibo(),
        &s.shareKit(),
        &s.appAnalytics(),
        &s.deepLink(),
        &s.customerServiceChat(),
        &s.deviceFingerprint(),
        &s.faceVerification(),
        &s.bankCardOcr(),
        &s.biometrics(),
        &s.smsComposer(),
        &s.storeReview(),
    };
    std::vector<std::pair<std::string, std::vector<std::string>>> record;
    for (const auto* standIn : standIns) {
        std::vector<std::string> lines;
        for (const auto& call : standIn->calls())
            lines.push_back(standIn->serviceName() + " " + platform::services::describe(call));
        record.emplace_back(standIn->serviceName(), std::move(lines));
    }
    std::vector<std::string> opened;
    for (const auto& url : Application::sharedApplication().openedURLs())
        opened.push_back("application openURL " + url);
    record.emplace_back("application", std::move(opened));
    return record;
}

Simulator::Result Simulator::expectOutside(const std::string& text) {
    std::string fresh;
    for (const auto& [source, lines] : outsideRecord()) {
        auto& seen = outsideSeen_[source];
        if (seen > lines.size()) seen = 0;  // the record was reset
        for (std::size_t i = seen; i < lines.size(); ++i) {
            if (lines[i].find(text) == std::string::npos) continue;
            seen = i + 1;
            return good(lines[i]);
        }
        for (std::size_t i = seen; i < lines.size(); ++i) fresh += "\n  " + lines[i];
    }
    return bad("no new outside call holds \"" + text + "\"" +
               (fresh.empty() ? std::string(" (there are none)") : "; new calls:" + fresh));
}

Simulator::Result Simulator::collectorReport(std::optional<long> atLeast) const {
    if (!server_ || !server_->server)
        return bad("the collector can be read only from the simulator's own qv-server");
    auto* collector = server_->server->core().collector();
    if (!collector) return bad("qv-server has no collector");
    const auto events = collector->events().size();
    const std::string report =
        std::to_string(events) + " events, " + std::to_string(collector->views().size()) +
        " page records in " + std::to_string(collector->batches().size()) + " batches; " +
        std::to_string(collector->accessRequests().size()) + " authentications";
    if (atLeast && static_cast<long>(events) < *atLeast)
        return bad("the collector has " + report + ", expected at least " +
                   std::to_string(*atLeast) + " events");
    return good(report);
}

// ---- Scripts

int Simulator::runScript(std::istream& in, std::ostream& out, bool interactive) {
    std::string line;
    long number = 0;
    for (;;) {
        if (interactive) out << "qv-sim> " << std::flush;
        if (!std::getline(in, line)) break;
        ++number;
        auto parsed = parseCommand(line);
        if (!parsed.command && parsed.error.empty()) continue;
        Result r = parsed.command ? run(*parsed.command) : bad(parsed.error);
        std::string shown = line;
        while (!shown.empty() && (shown.back() == '\r' || shown.back() == ' ')) shown.pop_back();
        std::string prefix = interactive ? "" : "[" + std::to_string(number) + "] " + shown + ": ";
        if (!r.ok) {
            out << prefix << "FAILED: " << r.message << "\n";
            if (interactive) continue;
            out << "--- screen ---\n" << dump() << std::flush;
            if (options_.audit) out << auditReport(nullptr) << std::flush;
            return 1;
        }
        const bool block = r.message.find('\n') != std::string::npos;
        if (parsed.command->kind == CommandKind::Echo) {
            out << r.message << "\n";
        } else if (block) {
            out << prefix << "ok\n" << r.message;
            if (r.message.back() != '\n') out << "\n";
        } else {
            out << prefix << "ok" << (r.message.empty() ? "" : " " + r.message) << "\n";
        }
        out << std::flush;
    }
    if (interactive) out << "\n";
    if (options_.audit) {
        if (running_) auditScreenOnce();
        std::size_t notAllowed = 0;
        out << auditReport(&notAllowed) << std::flush;
        if (notAllowed > 0) return 3;
    }
    return 0;
}

}  // namespace qvsim
