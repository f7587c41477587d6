/*
 * Keeps a list of open operations in user defaults, each entry tying a user and a money path to
 * one key. keyForRequest adds an entry when the user has none for the path, and settle removes
 * entries by key. askPending takes a snapshot of the signed-in user's entries, sends a status
 * request for each and settles those with a definite answer. A change loads the whole array, edits
 * it and stores it back without a lock, so calls from several threads could lose entries.
 */
#include "QVBaseLib/QVNetWork/QVOperationKey.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVWireErrorCodes.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"

namespace {

// An array of {"userId", "path", "key"}: the operations whose outcome is not known yet.
constexpr const char kPendingDefaultsKey[] = "QVPendingOperationKeys";

// Compared whole and case-sensitively with what pathOfRequest returns, so an entry has no leading
// slash, "app/" or query: "v1/cash/apply" matches, "/v1/cash/apply" does not.
constexpr std::string_view kMoneyPaths[] = {
    // Buying the current product: by password or biometrics, the first purchase's SMS, the
    // bank's SMS.
    "v2/recharge/agent/submit", "v1/recharge/sms/submit", "rechargePayment/quick/v2/submit",
    // Withdrawal.
    "v1/cash/apply",
    // Add-rate: by card, from the balance, by the bank's SMS.
    "v3/regular/agent/submit", "v2/regular/submit", "v2/regular/quick/submit",
    // Seven-days: join (password, first-purchase SMS, bank SMS) and exit.
    "v3/sevenDaysPlan/purchase/submit", "v1/plan/sevenDay/agent/submit",
    "v1/plan/sevenDay/sms/submit", "v1/plan/sevenDay/quick/submit",
    "v1/sevenDaysPlan/turnOut/submit",
    // Dream plans: create, save in, stop; their automatic turn-in.
    "plan/v2/createDreamPlan", "plan/addDreamPlan", "v1/plan/dreamPlan/stop",
    "v1/dreamPlan/autoTurnIn/add", "v1/plan/dream/autoTurnIn/modify",
    "v1/plan/dream/autoTurnIn/stop",
    // Salary plan: add, change, make up, stop.
    "v1/plan/salaryPlan/add", "plan/salaryPlan/v3/modifySalaryPlan",
    "v1/plan/salaryPlan/supplement", "v1/plan/salaryPlan/stop",
    // Rent or mortgage plan: add, change, stop.
    "plan/addRentOrMortgagePlan", "plan/modifyRentOrMortgagePlan",
    "v1/plan/rentOrMortgagePlan/stop",
    // Credit cards: add, repay, book and cancel a repayment, mark a bill paid.
    "v2/creditCard/add", "v1/creditCard/repay/submit", "v1/creditCard/reserve/submit",
    "v1/creditCard/reserve/cancel", "v1/creditCard/bill/status/mark",
    // The debit card: bind and replace (by SMS or by face).
    "v1/bankCard/bind/sms/verify", "v1/bankCard/bind/faceAuth", "v1/bankCard/change/sms/verify",
    "v1/bankCard/change/face/auth"};

nlohmann::json loadPending() {
    auto stored = platform::UserDefaults::standardUserDefaults().arrayForKey(kPendingDefaultsKey);
    // A missing or non-array value counts as no open operations, so callers can iterate and append
    // without checking.
    return stored && stored->is_array() ? *stored : nlohmann::json::array();
}

void storePending(const nlohmann::json& pending) {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    if (pending.empty())
        defaults.removeObjectForKey(kPendingDefaultsKey);
    else
        defaults.setObject(pending, kPendingDefaultsKey);
    defaults.synchronize();
}

// A missing or non-string field reads as empty, so a damaged entry matches no signed-in user
// instead of throwing.
std::string textOf(const nlohmann::json& entry, const char* name) {
    auto it = entry.find(name);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The token decides whether someone is signed in: a user id without a token gives an empty string,
// which callers take as no user.
std::string signedInUserId() {
    auto& account = QVUserAccount::sharedUserAccount();
    return account.token().empty() ? std::string() : account.userId();
}

class QVOperationKeyStatusRequest : public QVBaseRequest {
  public:
    explicit QVOperationKeyStatusRequest(std::string key) : key_(std::move(key)) {}
    std::string requestUrl() const override { return KQVOperationKeyStatusPath; }
    std::optional<nlohmann::json> requestParameters() const override {
        return nlohmann::json{{"operationKey", key_}};
    }

  private:
    std::string key_;
};

// Unknown is the fallback for whatever cannot be read, because askPending drops the key on the
// other three states. message is written only for a failed operation with a result object.
QVOperationKeyState stateOfReply(const QVBaseResponse& response, std::string* message) {
    const auto data = response.data();
    if (!data || !data->is_object()) return QVOperationKeyState::Unknown;
    auto status = data->find("operationStatus");
    // A status sent as the text "1" or as 1.0 is not an integer here and leaves the outcome
    // unknown.
    if (status == data->end() || !status->is_number_integer()) return QVOperationKeyState::Unknown;
    switch (status->get<long>()) {
        case 1:
            return QVOperationKeyState::Done;
        case 2: {
            auto result = data->find("result");
            if (result != data->end() && result->is_object()) *message = textOf(*result, "message");
            return QVOperationKeyState::Failed;
        }
        case 3:
            return QVOperationKeyState::NotReceived;
        default:
            return QVOperationKeyState::Unknown;
    }
}

}  // namespace

std::string QVOperationKey::pathOfRequest(std::string_view url) {
    // Searching from scheme + 3 skips the "://", so the slash found is the one after the host.
    // What remains, say "/app/v1/cash/apply?x=1", loses its query, then its leading slashes, then
    // "app/", giving "v1/cash/apply". An address with nothing after the host gives an empty path,
    // which isMoneyPath rejects.
    if (auto scheme = url.find("://"); scheme != std::string_view::npos) {
        auto path = url.find('/', scheme + 3);
        url = path == std::string_view::npos ? std::string_view() : url.substr(path);
    }
    if (auto query = url.find('?'); query != std::string_view::npos) url = url.substr(0, query);
    while (!url.empty() && url.front() == '/') url.remove_prefix(1);
    // Must follow the slash removal, as the prefix is tested at the very start.
    if (url.starts_with("app/")) url.remove_prefix(4);
    return std::string(url);
}

bool QVOperationKey::isMoneyPath(std::string_view path) {
    return !path.empty() &&
           std::find(std::begin(kMoneyPaths), std::end(kMoneyPaths), path) != std::end(kMoneyPaths);
}

std::optional<std::string> QVOperationKey::keyForRequest(std::string_view path) {
    if (!isMoneyPath(path)) return std::nullopt;
    const std::string userId = signedInUserId();
    if (userId.empty()) return std::nullopt;
    auto pending = loadPending();
    // A repeated try finds the stored entry and gets the same key, so a user holds one key per
    // path until settle removes it. Another user on the device gets a separate key for the same
    // path.
    for (const auto& entry : pending)
        if (textOf(entry, "userId") == userId && textOf(entry, "path") == path)
            return textOf(entry, "key");
    std::string key = platform::UUID::UUIDString();
    pending.push_back({{"userId", userId}, {"path", std::string(path)}, {"key", key}});
    // Stored before the key is returned, so no caller can send a key that the list does not hold.
    storePending(pending);
    return key;
}

void QVOperationKey::settle(const std::string& key) {
    auto pending = loadPending();
    const auto before = pending.size();
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [&](const auto& entry) { return textOf(entry, "key") == key; }),
                  pending.end());
    // Settling a key that is already gone changes nothing and costs no write.
    if (pending.size() != before) storePending(pending);
}

std::vector<QVOperationKeyAnswer> QVOperationKey::pendingKeys() {
    std::vector<QVOperationKeyAnswer> keys;
    const std::string userId = signedInUserId();
    if (userId.empty()) return keys;
    // New entries are appended, so stored order is also age order.
    for (const auto& entry : loadPending())
        if (textOf(entry, "userId") == userId)
            keys.push_back({.key = textOf(entry, "key"), .path = textOf(entry, "path")});
    return keys;
}

void QVOperationKey::askPending(std::function<void(std::vector<QVOperationKeyAnswer>)> done) {
    // Shared by the completion blocks of one askPending call; their shared pointers keep it alive
    // after the function returns. open counts the questions still unanswered.
    struct Round {
        std::vector<QVOperationKeyAnswer> answers;
        std::size_t open = 0;
        std::function<void(std::vector<QVOperationKeyAnswer>)> done;
    };
    auto round = std::make_shared<Round>();
    round->answers = pendingKeys();
    // Set to the full count before the first request starts, so an early completion cannot bring
    // it to zero while others are still to be sent.
    round->open = round->answers.size();
    round->done = std::move(done);
    if (round->answers.empty()) {
        // Posted rather than called directly, so done does not run inside askPending even when
        // there is nothing to ask.
        platform::RunLoop::main().post([round] {
            if (round->done) round->done({});
        });
        return;
    }
    for (std::size_t i = 0; i < round->answers.size(); ++i) {
        auto request = std::make_shared<QVOperationKeyStatusRequest>(round->answers[i].key);
        request->startRequestWithCompletionBlock(
            [round, i](bool failed, std::shared_ptr<QVBaseResponse> response,
                       std::optional<QVRequestError> error) {
                // The index ties the reply to its question, so the answers keep the order of
                // pendingKeys() whatever order the replies arrive in.
                auto& answer = round->answers[i];
                if (!failed && response) answer.state = stateOfReply(*response, &answer.message);
                // The server keeps no more of the user's unsettled questions today: the
                // outcome stays unknown, and the user is told so in the server's words.
                if (failed && error && error->domain() == KQVRequestErrorServerDomain &&
                    error->code() == KQVErrorCodeOperationAsksUsedUp)
                    answer.message = error->messageForError();
                // settle reloads the stored list, so keys added since the snapshot survive.
                if (answer.state != QVOperationKeyState::Unknown) settle(answer.key);
                // With three keys open goes 2, 1, 0, and only the last reply calls done. The
                // answers can be moved out because no completion is left to read them.
                if (--round->open == 0 && round->done) round->done(std::move(round->answers));
            });
    }
}
