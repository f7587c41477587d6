#pragma once
// QVOperationKey
// Every request that moves money or makes, changes or stops a plan carries a key that names
// the one operation the user confirmed, so the server acts on it once however often the
// request arrives. Both protocols' senders ask here: a request to a money path gets the
// key its operation holds, made and kept (user defaults, so a relaunch keeps it) before the
// first try leaves. The key stays while the outcome is unknown, so a second try of the same
// operation repeats it and the server answers the first outcome; an answer of the server's
// own (success or its error) settles the operation and drops the key, so the next
// confirmation is a new operation with a new key. askPending() asks the server about the
// signed-in user's open keys: its answer is final (done, failed, or never received, which
// the server then refuses for good), and each answered key is dropped.
//
// Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char KQVOperationKeyHeader[] = "X-QV-Operation-Key";
inline constexpr const char KQVOperationKeyStatusPath[] = "v1/operation/key/status";

enum class QVOperationKeyState {
    Done,         // the server acted; its answer was the operation's outcome
    Failed,       // the server refused it; nothing moved
    NotReceived,  // it never arrived and never will act; nothing moved
    Unknown,      // the question itself got no answer, or the server could not settle it
                  // now (message says why); the key stays
};

struct QVOperationKeyAnswer {
    std::string key{};
    std::string path{};
    QVOperationKeyState state = QVOperationKeyState::Unknown;
    // The server's message of a failed operation, or of a question it could not settle.
    std::string message = {};
};

class QVOperationKey {
  public:
    // The path of a request below the API's "/app/" ("v1/cash/apply"), from a whole address
    // or a path; without its query and a trailing "?".
    static std::string pathOfRequest(std::string_view url);
    // Whether requests to the path move money or make, change or stop a plan.
    static bool isMoneyPath(std::string_view path);

    // The key a request to path carries: nullopt for other paths and without a signed-in
    // user; else the key of the user's open operation on the path, or a new one, kept first.
    static std::optional<std::string> keyForRequest(std::string_view path);
    // The server answered the try that carried key: the operation is settled.
    static void settle(const std::string& key);
    // The signed-in user's keys whose outcome is not known yet, oldest first.
    static std::vector<QVOperationKeyAnswer> pendingKeys();

    // Asks the server about each open key of the signed-in user; done gets one answer a
    // key (none when nothing is open), on the main loop, always on a later turn.
    static void askPending(std::function<void(std::vector<QVOperationKeyAnswer>)> done);
};
