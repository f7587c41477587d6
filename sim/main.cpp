// qv-sim: boots the app as the phone does and drives it by script or by hand.
//
//   qv-sim [--script FILE] [--screenshots DIR] [--home DIR] [--fresh] [--screen 1..5]
//          [--scale S] [--server API-BASE-URL] [--web WEB-BASE-URL] [--timings]
//          [--audit [--audit-allow FILE]] [--timezone ZONE]
//
// Exit status: 0 when every command succeeded, 1 after a failed command (the failure and
// the screen are printed), 2 for a bad command line or a failed boot.

#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "QVSetting/Controller/QVAboutViewController.h"
#include "platform/foundation/HttpClient.h"
#include "sim/SimApp.h"
#include "sim/SimOptions.h"
#include "sim/SimTimings.h"
#include "sim/Simulator.h"

int main(int argc, char** argv) {
    qvsim::markMainEntered();
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = qvsim::parseOptions(args);
    if (parsed.help) {
        std::cout << qvsim::usageText() << "\nCommands:\n" << qvsim::commandSummary();
        return 0;
    }
    if (!parsed.options) {
        std::cerr << "qv-sim: " << parsed.error << "\n" << qvsim::usageText();
        return 2;
    }
    const qvsim::SimOptions options = *parsed.options;

    std::ifstream script;
    if (options.scriptPath) {
        script.open(*options.scriptPath);
        if (!script) {
            std::cerr << "qv-sim: cannot read " << *options.scriptPath << "\n";
            return 2;
        }
    }

    // The simulator is a test build: the About page's hidden environment switch works here.
    QVAboutViewController::setEnvironmentSwitchAvailableOverride(true);
    qvsim::Simulator simulator(options, qvsim::theApp());
    std::string error;
    if (!simulator.boot(&error)) {
        std::cerr << "qv-sim: " << error << "\n";
        return 2;
    }
    const bool interactive = !options.scriptPath && isatty(STDIN_FILENO);
    if (interactive) {
        std::cout << "qv-sim: app home " << simulator.home() << ", server "
                  << simulator.apiBaseURL() << "\ntype help for the commands, end with Ctrl-D\n";
    }
    std::istream& in = options.scriptPath ? static_cast<std::istream&>(script) : std::cin;
    const int status = simulator.runScript(in, std::cout, interactive);
    if (options.timings) std::cout << simulator.timingsReport() << std::flush;
    // With QV_LOOPBACK_ONLY=1 (the e2e tests) requests elsewhere were refused: name them, so
    // the script runner can fail a run that tried to leave the machine.
    for (const auto& host : platform::HttpClient::takeRefusedHosts())
        std::cerr << "qv-sim: refused a request to a host outside loopback: " << host << "\n";
    return status;
}
