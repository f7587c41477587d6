/*
 * Turns the command-line words into a SimOptions, an error text or a request for help, and holds
 * the usage text to print. One pass over the arguments fills a local SimOptions, and the first bad
 * argument ends it with an error and no options. When an option is repeated, its last value wins.
 * Rules that tie two options together are checked after the pass, so their order on the line does
 * not matter.
 */
#include "sim/SimOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace qvsim {

namespace {

bool isHttpURL(const std::string& s) {
    return (s.starts_with("http://") && s.size() > 7) ||
           (s.starts_with("https://") && s.size() > 8);
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args) {
    SimOptions o;
    auto fail = [](std::string why) { return ParsedOptions{std::nullopt, std::move(why), false}; };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i onto the value, so the loop's own ++i then steps past it. Call it at most once
        // per option, or the next argument is swallowed.
        auto value = [&]() -> const std::string* {
            return i + 1 < args.size() ? &args[++i] : nullptr;
        };
        if (a == "--help" || a == "-h") return ParsedOptions{std::nullopt, {}, true};
        if (a == "--fresh") {
            o.fresh = true;
            continue;
        }
        if (a == "--timings") {
            o.timings = true;
            continue;
        }
        if (a == "--audit") {
            o.audit = true;
            continue;
        }
        const std::string* v = value();
        // The value is taken before the name is looked up, so an unknown "--foo" at the end of the
        // line reports a missing value, while "--foo x" reaches the last branch and is called
        // unknown.
        if (!v || v->empty())
            return fail(a.starts_with("--") ? a + " needs a value" : "unknown argument " + a);
        if (a == "--script") {
            o.scriptPath = *v;
        } else if (a == "--screenshots") {
            o.screenshotsDir = *v;
        } else if (a == "--home") {
            o.home = *v;
        } else if (a == "--screen") {
            if (v->size() != 1 || (*v)[0] < '1' || (*v)[0] > '5')
                return fail("--screen takes a class from 1 to 5");
            o.screenClass = (*v)[0] - '0';
        } else if (a == "--timezone") {
            o.timeZone = *v;
        } else if (a == "--audit-allow") {
            o.auditAllowPath = *v;
        } else if (a == "--scale") {
            char* end = nullptr;
            // strtod sets errno on overflow ("1e999") but never clears it, so a stale error would
            // refuse a good number. The end check refuses "2x", and isfinite catches NaN, which
            // passes both range comparisons.
            errno = 0;
            double s = std::strtod(v->c_str(), &end);
            if (errno || end != v->c_str() + v->size() || !std::isfinite(s) || s <= 0 || s > 4)
                return fail("--scale takes a number above 0 and at most 4");
            o.scale = s;
        } else if (a == "--server") {
            if (!isHttpURL(*v)) return fail("--server takes an http(s) address");
            o.serverURL = v->ends_with("/") ? *v : *v + "/";
        } else if (a == "--web") {
            if (!isHttpURL(*v)) return fail("--web takes an http(s) address");
            o.webURL = v->ends_with("/") ? *v : *v + "/";
        } else {
            return fail("unknown argument " + a);
        }
    }
    if (o.auditAllowPath && !o.audit) return fail("--audit-allow needs --audit");
    if (o.fresh && !o.home)
        return fail("--fresh needs --home (without it the home is always fresh)");
    return ParsedOptions{std::move(o), {}, false};
}

// Kept by hand: an option added to parseOptions must be added here too.
const char* usageText() {
    return "usage: qv-sim [--script FILE] [--screenshots DIR] [--home DIR] [--fresh]\n"
           "              [--screen 1..5] [--scale S] [--server API-BASE-URL] [--web "
           "WEB-BASE-URL]\n"
           "              [--timings] [--audit [--audit-allow FILE]] [--timezone ZONE]\n"
           "Boots the app on the manual clock against a qv-server started in this process (or\n"
           "the --server address), then runs the commands of the script, or of the terminal.\n"
           "Without --home the app home is a fresh temporary folder, removed at the end.\n"
           "The phone runs in China time (Asia/Shanghai) whatever the host's zone; --timezone\n"
           "gives it another (an IANA id such as Europe/Berlin).\n"
           "--timings prints, at the end, the start-up phases (process start, main(), launch\n"
           "finished, app launched, first frame; wall and CPU) and the longest main-loop\n"
           "tasks, with every one over 8.3 ms of CPU.\n"
           "--audit audits every screen the script reaches (see \"audit\") and lists the\n"
           "findings at the end; the run fails (status 3) on a finding the --audit-allow list\n"
           "(\"kind | page | view | reason\" a line) does not name.\n";
}

}  // namespace qvsim
