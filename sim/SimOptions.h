#pragma once
// qv-sim's command line.
//
//   qv-sim [--script FILE] [--screenshots DIR] [--home DIR] [--fresh] [--screen 1..5]
//          [--scale S] [--server API-BASE-URL] [--web WEB-BASE-URL] [--timings]
//          [--audit [--audit-allow FILE]] [--timezone ZONE]
//
// Pure functions: any thread.

#include <optional>
#include <string>
#include <vector>

namespace qvsim {

struct SimOptions {
    std::optional<std::string> scriptPath;      // absent: commands from standard input
    std::optional<std::string> screenshotsDir;  // created when missing
    std::optional<std::string> home;            // absent: a fresh temporary app home
    bool fresh = false;                         // empty the app home's folders first
    int screenClass = 3;
    double scale = 0;  // screenshots; 0: the screen's own scale
    // The API base ("http://127.0.0.1:8080/app/"); absent: a qv-server in this process.
    std::optional<std::string> serverURL;
    // The web-page base; absent: the server's origin with "/".
    std::optional<std::string> webURL;
    // Trace the main loop and print the start-up phases and the slow tasks at the end.
    bool timings = false;
    // Audit every screen the script reaches (Audit.h); findings the allow list does not
    // name fail the run.
    bool audit = false;
    std::optional<std::string> auditAllowPath;
    // The phone's own time zone (an IANA id), whatever the host's: the app forms and shows
    // every date in it. The boot refuses a zone the phone does not know.
    std::string timeZone = "Asia/Shanghai";
};

struct ParsedOptions {
    std::optional<SimOptions> options;  // absent on error or --help
    std::string error;
    bool help = false;
};

// args excludes the program name.
ParsedOptions parseOptions(const std::vector<std::string>& args);

const char* usageText();

}  // namespace qvsim
