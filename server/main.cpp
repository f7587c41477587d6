// qv-server: the app's stand-in back end on 127.0.0.1.
//
//   qv-server [--port N] [--state FOLDER] [--tls] [--admin] [--private-key PEM]
//             [--keys FILE] [--test-edition]
//
// Prints "listening on 127.0.0.1:<port>" once it serves (the chosen port when --port 0),
// then runs until SIGINT or SIGTERM. With --tls the self-signed certificate clients must
// trust is written to <state>/tls-cert.pem. --admin opens the /_admin/ endpoints.
//
// The installation's keys (server/ServerSecrets.h) come from the environment or the key file
// (--keys, default ~/.config/qv-server/keys.json); a server started without --test-edition
// refuses to start without them and without its own --private-key (the source tree's test
// key, under any name, is refused), while a test edition makes the key file at its first
// start and may use the source tree's test private key.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "server/ServerCore.h"
#include "server/ServerSecrets.h"

namespace {

int usage() {
    std::cerr
        << "usage: qv-server [--port N] [--state FOLDER] [--tls] [--admin] [--private-key PEM]\n"
           "                 [--keys FILE] [--test-edition]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    qvserver::ServerOptions options;
    std::string keyFile = qvserver::defaultServerKeyFile();
    bool testEdition = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--port") {
            const char* v = next();
            if (!v) return usage();
            char* end = nullptr;
            long port = std::strtol(v, &end, 10);
            if (*end != '\0' || port < 0 || port > 65535) return usage();
            options.port = static_cast<int>(port);
        } else if (arg == "--state") {
            const char* v = next();
            if (!v) return usage();
            options.stateDir = v;
        } else if (arg == "--private-key") {
            const char* v = next();
            if (!v) return usage();
            options.privateKeyPath = v;
        } else if (arg == "--keys") {
            const char* v = next();
            if (!v) return usage();
            keyFile = v;
        } else if (arg == "--test-edition") {
            testEdition = true;
        } else if (arg == "--tls") {
            options.tls = true;
        } else if (arg == "--admin") {
            options.adminHttp = true;
        } else {
            return usage();
        }
    }
    if (options.stateDir.empty()) {
        std::string pattern = "/tmp/qv-server-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data())) {
            std::cerr << "qv-server: cannot create a state folder\n";
            return 1;
        }
        options.stateDir = buffer.data();
    }
    if (!testEdition && options.privateKeyPath.empty()) {
        std::cerr << "qv-server: give the installation's RSA private key (--private-key); the "
                     "source tree's is a test key (--test-edition)\n";
        return 1;
    }
    auto keys = qvserver::loadServerSecrets(keyFile, testEdition, options.stateDir);
    if (!keys.secrets) {
        std::cerr << "qv-server: " << keys.error << "\n";
        return 1;
    }
    if (keys.created) std::cerr << "made the test edition's keys in " << keyFile << "\n";
    options.secrets = std::move(keys.secrets);
    options.releaseEdition = !testEdition;
    options.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };

    // Block the stop signals in every thread; this one waits for them below.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    qvserver::ServerCore server(options);
    std::string error;
    if (!server.start(&error)) {
        std::cerr << "qv-server: " << error << "\n";
        return 1;
    }
    std::cout << "listening on 127.0.0.1:" << server.port() << std::endl;
    std::cerr << "state folder " << options.stateDir << "\n";
    if (options.tls) std::cerr << "certificate " << server.tlsCertificatePath() << "\n";

    int received = 0;
    sigwait(&signals, &received);
    server.stop();
    return 0;
}
