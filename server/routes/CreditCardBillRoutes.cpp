/*
 * Runs credit card bill imports for signed-in users, by mailbox, online bank or SMS. The mailbox
 * and online bank handlers put a task into an in-memory table; the app then polls the status
 * handler, which moves the task one step per call through waiting, an optional question and the
 * end, after which the list handler shows the bills. The SMS way has no task: the modes query
 * offers a text with a reference, and the incoming message redeems it. Both ways write a found
 * bill to the card through ccBillPutFound. One mutex guards tasks and offers, and seeded user
 * state decides each outcome.
 */
#include "server/routes/CreditCardBillRoutes.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/foundation/Base64.h"
#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/ServerCore.h"
#include "server/Store.h"
#include "server/routes/CreditCardRoutes.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/SmsSendRules.h"

namespace qvserver {
namespace {

// The seeder splits this member into the two user-state members below, so a change to the mailbox
// list does not rewrite the settings.
constexpr const char kCcBillSeedMember[] = "creditCardBill";
// The user-state members this file owns.
constexpr const char kCcBillConfigKey[] = "creditCardBillConfig";
// A list of objects with "mailId", "mailName" and "lastImportTime"; seeding replaces it, a
// finished mailbox import adds or updates a row, and deletion rewrites it.
constexpr const char kCcBillMailboxesKey[] = "creditCardBillMailboxes";
// The mailbox list and the search ways both build their agreement link from this path, and the
// page is registered under the same constant, so the three stay in step.
constexpr const char kCcBillProtocolPath[] = "/h5/creditCardBillProtocol.html";
constexpr const char kCcBillProtocolPage[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>账单导入服务协议</title></head>"
    "<body><h3>账单导入服务协议</h3><p>您授权我们代您读取银行发送的信用卡账单，"
    "登录信息仅用于本次导入，不做保存。</p></body></html>";
// Also the answer for a task of another user, so the reply does not tell whether that id exists.
constexpr const char kCcBillTaskUnknown[] = "导入任务不存在或已结束";

// One import task. The answer it waits for is kept only until it is given.
struct CcBillImportTask {
    // Compared with the session's user on every status and list request, since the task id alone
    // gives no right to the task.
    std::string userId;
    // Checked against the user's cards before the task is stored; the found bill is written to
    // this card at the end.
    std::string creditCardId;
    int useWay = 1;        // 1 mailbox, 2 online bank
    std::string mailName;  // the mailbox read (mailbox tasks)
    int pollsLeft = 0;     // running polls before the next step
    int ask = 0;           // the phase of the one question (0 none)
    bool asked = false;    // the question is out
    // Set by a right answer, after which the question is not asked again and one more running poll
    // follows.
    bool answered = false;
    bool passwordRefused = false;  // the next status answers -10507
    // Makes the closing work run once and opens the task to the list handler.
    bool finished = false;
    // Copied from the settings at the start, so seeding the account again does not change what a
    // running task lists.
    nlohmann::json bills = nlohmann::json::array();
    // The task's lifetime counts from here and polling does not extend it.
    std::int64_t startedMs = 0;
    std::int64_t finishedMs = 0;
};

// A task is dropped once its bills have had time to be read, or when it was left unfinished.
constexpr std::int64_t kCcBillDoneKeepMs = 5 * 60 * 1000;
// The purpose of the SMS code an import asks for (phase 2).
constexpr long kCcBillSmsPurpose = 501;
// Counted from the start of the task, finished or not; a task finished in its 28th minute is
// therefore kept for about two more minutes, not five.
constexpr std::int64_t kCcBillTaskLifetimeMs = 30 * 60 * 1000;
// An offered SMS text is good for half an hour; one never sent is forgotten after a day.
constexpr std::int64_t kCcBillSmsLifetimeMs = 30 * 60 * 1000;
// Longer than the half hour above so that a late text is still recognised and its card can say the
// text expired, instead of the message being ignored.
constexpr std::int64_t kCcBillSmsForgetMs = 24 * 60 * 60 * 1000;

// Guards the task table and the SMS offers, and keeps a mailbox deletion and the end of an import
// from overwriting each other's list. It is not recursive: ccBillStartTask locks it itself, so
// call that without holding it.
std::mutex& ccBillTableMutex() {
    static std::mutex mutex;
    return mutex;
}

// Lives in process memory, so a restart drops running imports and their ids are then answered as
// unknown. Hold ccBillTableMutex() while using the returned reference.
std::map<std::string, CcBillImportTask>& ccBillTasks() {
    static std::map<std::string, CcBillImportTask> tasks;
    return tasks;
}

// The table without its finished and abandoned tasks; caller holds ccBillTableMutex().
std::map<std::string, CcBillImportTask>& ccBillLiveTasks(std::int64_t nowMs) {
    // Cleaning happens on access instead of by a timer. A task with startedMs 0 and finishedMs
    // 60,000 goes at 360,000; left unfinished, it goes at 1,800,000.
    std::erase_if(ccBillTasks(), [nowMs](const auto& entry) {
        const CcBillImportTask& task = entry.second;
        return nowMs - task.startedMs >= kCcBillTaskLifetimeMs ||
               (task.finished && nowMs - task.finishedMs >= kCcBillDoneKeepMs);
    });
    // The same map that ccBillTasks() returns, which is why callers may compare a find() on this
    // result with ccBillTasks().end().
    return ccBillTasks();
}

// A missing user, a missing member and a null member all give the fallback. The type is not
// checked, so callers that need a list or an object test for it themselves.
nlohmann::json ccBillUserMember(Store& store, const std::string& userId, const char* key,
                                nlohmann::json fallback) {
    auto user = store.userById(userId);
    if (!user) return fallback;
    auto it = user->state.find(key);
    if (it == user->state.end() || it->is_null()) return fallback;
    return *it;
}

// Anything but an object becomes an empty one, so an account that was not seeded runs on the
// defaults named at each lookup.
nlohmann::json ccBillConfigOf(Store& store, const std::string& userId) {
    auto config = ccBillUserMember(store, userId, kCcBillConfigKey, nlohmann::json::object());
    return config.is_object() ? config : nlohmann::json::object();
}

nlohmann::json ccBillConfig(RequestContext& ctx) { return ccBillConfigOf(*ctx.store, *ctx.userId); }

// A 60 × 24 picture code: four dark bars on light ground.
std::string ccBillPictureCode() {
    // The bars repeat every 15 pixels and fill columns 5 to 9 of each 15, so a width of 60 gives
    // four; rows 5 to 19 are dark, leaving a light margin above and below.
    constexpr std::uint32_t w = 60, h = 24;
    std::string raw;
    for (std::uint32_t y = 0; y < h; ++y) {
        // PNG puts a filter byte before each row, and 0 means the row is unfiltered. With three
        // bytes per pixel a row takes 1 + 180 bytes, 4,344 for the picture; leaving the byte out
        // would shift every later row.
        raw.push_back(0);
        for (std::uint32_t x = 0; x < w; ++x) {
            const bool bar = (x % 15) > 4 && (x % 15) < 10 && y > 4 && y < 20;
            const char v = static_cast<char>(bar ? 60 : 235);
            raw.append({v, v, v});
        }
    }
    return platform::base64Encode(pngFile(w, h, 2, raw));
}

// The bill a task finds for the card: its bank and last four digits.
nlohmann::json ccBillDefaultBills(const CreditCardRecord& card) {
    return nlohmann::json::array({{{"bankName", card.bankName},
                                   {"cardTailNo", "(" + card.lastFour + ")"},
                                   {"billNum", "已导入2期账单"},
                                   {"bankIconUrl", card.bankIconUrl}}});
}

constexpr const char kCcBillCardUnknown[] = "信用卡不存在";

// Whether the bank holds a bill for the user's cards: a configured empty "bills" finds none.
bool ccBillBankHasBills(const nlohmann::json& config) {
    // A missing "bills", or one that is not a list, counts as having bills, in line with
    // ccBillStartTask, which then lists the default bill.
    return !(config.contains("bills") && config["bills"].is_array() && config["bills"].empty());
}

// The bill an import found goes where the card list and the repayment page read it.
bool ccBillPutFound(Store& store, const std::string& userId, const std::string& creditCardId,
                    std::int64_t nowMs) {
    // The settings are read when the bill is written, not when the import began. Amounts are texts
    // such as "3000.00"; one that cannot be read as money counts as 0 fen instead of stopping the
    // import.
    const auto config = ccBillConfigOf(store, userId);
    CreditCardBill bill;
    bill.totalFen = fenFromText(stateText(config, "billTotal", "3000.00")).value_or(0);
    bill.minFen = fenFromText(stateText(config, "billMin", "300.00")).value_or(0);
    bill.repayDate = stateText(config, "billRepayDate", chinaDate(nowMs, -20));
    return creditCardPutImportedBill(store, userId, creditCardId, bill);
}

// An SMS import the modes query offered: the text names the card and carries a reference
// that only the signed-in user's app was given, so the bank's stand-in knows whose card the
// text is for without trusting the sending number. Used once.
struct CcBillSmsImport {
    // The incoming message has no session, so the user and card it acts for come from this record.
    std::string userId;
    std::string creditCardId;
    std::int64_t offeredMs = 0;
};

// Keyed by the reference at the end of the offered text. Guarded by ccBillTableMutex(), like the
// tasks.
std::map<std::string, CcBillSmsImport>& ccBillSmsImports() {
    static std::map<std::string, CcBillSmsImport> imports;
    return imports;
}

// "ZD#1234#" followed by the reference.
std::string ccBillSmsText(const std::string& lastFour, const std::string& reference) {
    // receiveCreditCardBillSms takes this apart by the "ZD#" prefix and the last '#', so the form
    // must change in both places together.
    return "ZD#" + lastFour + "#" + reference;
}

// A fresh text for the card, replacing the one offered before; caller holds
// ccBillTableMutex().
std::string ccBillOfferSms(const std::string& userId, const CreditCardRecord& card,
                           std::int64_t nowMs) {
    auto& imports = ccBillSmsImports();
    // Drops the card's earlier offer, leaving one valid text per card, and at the same time
    // forgets day-old offers of any user, which keeps the table from growing without end.
    std::erase_if(imports, [&](const auto& entry) {
        return (entry.second.userId == userId && entry.second.creditCardId == card.id) ||
               nowMs - entry.second.offeredMs >= kCcBillSmsForgetMs;
    });
    std::string reference = randomHex(3);
    // The reference is stored in the same upper case as it is sent, because the lookup on arrival
    // is an exact match.
    for (auto& ch : reference) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    imports[reference] = {userId, card.id, nowMs};
    return ccBillSmsText(card.lastFour, reference);
}

// What the card's row tells after an SMS import that brought no bill, on the line the row
// always shows; its import button stays so the user can try again or another way.
void ccBillTellSmsFailure(Store& store, const std::string& userId, const std::string& creditCardId,
                          const std::string& why) {
    (void)updateCreditCard(store, userId, creditCardId, [&why](CreditCardRecord& card) {
        card.repayInfoDesc = why;
        card.billButtonStatus = 1;
    });
}

// Starts a task for the user; the reply carries its id.
Reply ccBillStartTask(RequestContext& ctx, int useWay, const std::string& mailName,
                      bool passwordRefused) {
    // Common end of the mailbox and online bank handlers. The settings for polls, question and
    // bills are taken into the task here; the expected code is read again on each status query.
    auto config = ccBillConfig(ctx);
    CcBillImportTask task;
    task.userId = *ctx.userId;
    task.creditCardId = ctx.text("creditCardId").value_or("");
    auto card = creditCardOf(*ctx.store, *ctx.userId, task.creditCardId);
    if (!card) return Reply::fail(KQVErrorCodeBadRequest, kCcBillCardUnknown);
    task.useWay = useWay;
    task.mailName = mailName;
    // With the defaults of 2 polls and question 2, polls one and two answer "running", the third
    // sends the SMS code and asks, the fourth with the right code answers "running" again, and the
    // fifth reports the end.
    task.pollsLeft = static_cast<int>(stateInt(config, "polls", 2));
    task.ask = static_cast<int>(stateInt(config, "ask", 2));
    // Questions have the phases 2 to 4; any other setting, such as 0 or 7, means the import asks
    // nothing.
    if (task.ask < 2 || task.ask > 4) task.ask = 0;
    // A refused password still starts a task and returns its id; the refusal comes with the first
    // status query.
    task.passwordRefused = passwordRefused;
    task.bills = config.contains("bills") && config["bills"].is_array() ? config["bills"]
                                                                        : ccBillDefaultBills(*card);
    task.startedMs = ctx.nowMs;
    const std::string taskId = "task" + randomHex(8);
    // Locked after the card and settings were read, so the table is held just for the cleaning and
    // the insert.
    std::lock_guard lock(ccBillTableMutex());
    ccBillLiveTasks(ctx.nowMs)[taskId] = std::move(task);
    return Reply::ok({{"taskId", taskId}});
}

bool ccBillRefusesPassword(RequestContext& ctx, const std::string& password) {
    auto config = ccBillConfig(ctx);
    const std::string wrong = stateText(config, "wrongPassword");
    // An unset "wrongPassword" refuses nothing; without the first test an empty password, which
    // the online bank way can pass, would match it.
    return !wrong.empty() && password == wrong;
}

// Besides listing the import ways this makes a new SMS offer, even when way 1 is not among them.
// Each call therefore ends the text shown for the same card before.
Reply ccBillModeQuery(RequestContext& ctx) {
    if (!ctx.store || !ctx.userId) return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    const std::string cardId = ctx.text("creditCardId").value_or("");
    auto card = creditCardOf(*ctx.store, *ctx.userId, cardId);
    if (!card) return Reply::fail(KQVErrorCodeBadRequest, kCcBillCardUnknown);
    auto config = ccBillConfig(ctx);
    nlohmann::json ways = config.contains("ways") && config["ways"].is_array()
                              ? config["ways"]
                              : nlohmann::json::array({1, 2, 3});
    static const std::map<int, std::string> kTitles = {
        {1, "短信导入"}, {2, "邮箱导入"}, {3, "网银导入"}};
    nlohmann::json modes = nlohmann::json::array();
    for (const auto& way : ways) {
        // Entries that are not whole numbers are skipped, while an unknown number is kept under a
        // general title.
        if (!way.is_number_integer()) continue;
        const int type = way.get<int>();
        auto title = kTitles.find(type);
        modes.push_back(
            {{"title", title == kTitles.end() ? "其他方式" : title->second}, {"type", type}});
    }
    std::string smsText;
    {
        std::lock_guard lock(ccBillTableMutex());
        smsText = ccBillOfferSms(*ctx.userId, *card, ctx.nowMs);
    }
    return Reply::ok(
        {{"queryMode", modes}, {"smsNumber", kCcBillSmsNumber}, {"smsMessage", smsText}});
}

Reply ccBillMailList(RequestContext& ctx) {
    if (!ctx.store || !ctx.userId) return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    auto mails =
        ccBillUserMember(*ctx.store, *ctx.userId, kCcBillMailboxesKey, nlohmann::json::array());
    return Reply::ok({{"mailList", mails.is_array() ? mails : nlohmann::json::array()},
                      {"showAddMail", 1},
                      {"mailProtocolUrl", ctx.origin + kCcBillProtocolPath}});
}

Reply ccBillMailLogin(RequestContext& ctx) {
    if (!ctx.store || !ctx.userId) return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    const std::string account = ctx.text("account").value_or("");
    const std::string password = ctx.text("password").value_or("");
    if (account.empty() || password.empty())
        return Reply::fail(KQVErrorCodeBadRequest, "请输入邮箱账号和密码");
    // Asks for an '@' with something on both sides: "a@b" passes, "@b" and "a@" do not.
    if (account.find('@') == std::string::npos || account.front() == '@' || account.back() == '@')
        return Reply::fail(KQVErrorCodeBadRequest, "请输入正确的邮箱账号");
    auto config = ccBillConfig(ctx);
    if (account == stateText(config, "refusedMail"))
        return Reply::fail(KQVErrorCodeMailImportRefused, "该邮箱暂不支持账单导入，请换一个邮箱");
    // The mailbox is not added to the user's list here but when the import finishes, so one whose
    // task ends early leaves no entry.
    return ccBillStartTask(ctx, 1, account, ccBillRefusesPassword(ctx, password));
}

// Turns the id the app sends into the name tasks work with, looking in the signed-in user's own
// list; another user's id gives nothing.
std::optional<std::string> ccBillMailName(RequestContext& ctx, const std::string& mailId) {
    auto mails =
        ccBillUserMember(*ctx.store, *ctx.userId, kCcBillMailboxesKey, nlohmann::json::array());
    if (!mails.is_array()) return std::nullopt;
    for (const auto& mail : mails)
        if (stateText(mail, "mailId") == mailId) return stateText(mail, "mailName");
    return std::nullopt;
}

Reply ccBillMailVerify(RequestContext& ctx) {
    if (!ctx.store || !ctx.userId) return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    auto name = ccBillMailName(ctx, ctx.text("mailId").value_or(""));
    if (!name) return Reply::fail(KQVErrorCodeBadRequest, "邮箱不存在");
    // A remembered mailbox starts without a password, so there is none to refuse.
    return ccBillStartTask(ctx, 1, *name, false);
}

Reply ccBillMailPassword(RequestContext& ctx) {
    if (!ctx.store || !ctx.userId) return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    auto name = ccBillMailName(ctx, ctx.text("mailId").value_or(""));
    if (!name) return Reply::fail(KQVErrorCodeBadRequest, "邮箱不存在");
    const std::string password = ctx.text("mailCode").value_or("");
    if (password.empty()) return Reply::fail(KQVErrorCodeBadRequest, "请输入邮箱密码");
    // The new password decides how this one task goes and is not written to the user's state.
    return ccBillStartTask(ctx, 1, *name, ccBillRefusesPassword(ctx, password));
}

Reply ccBillEbankVerify(RequestContext& ctx) {
    if (!ctx.store || !ctx.userId) return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    // Missing numbers become 0, which lies outside both accepted ranges and is refused below with
    // the missing account.
    const auto way = ctx.integer("searchWay").value_or(0);
    const std::string account = ctx.text("account").value_or("");
    const std::string password = ctx.text("password").value_or("");
    const auto savePwd = ctx.integer("savePwd").value_or(0);
    if (way < 1 || way > 4 || account.empty() || (savePwd != 1 && savePwd != 2))
        return Reply::fail(KQVErrorCodeBadRequest, "请输入网银账号和密码");
    // An empty password asks for the kept one; this stand-in keeps none for way 4.
    if (password.empty() && way == 4) return Reply::fail(KQVErrorCodeBadRequest, "请输入网银密码");
    // The empty mailbox name and way 2 keep the end of the import from touching the mailbox list.
    return ccBillStartTask(ctx, 2, "", ccBillRefusesPassword(ctx, password));
}

// Drives the whole task: no timer runs, so an import moves on when the app polls. The order of the
// blocks matters: refused password, open answer, waiting polls, question, end.
Reply ccBillStatusQuery(RequestContext& ctx) {
    if (!ctx.store || !ctx.userId) return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    const std::string taskId = ctx.text("taskId").value_or("");
    const std::string code = ctx.text("verifyCode").value_or("");
    const auto codeType = ctx.integer("codeType").value_or(0);
    const std::string expected = stateText(ccBillConfig(ctx), "code", "123456");
    // Held to the end of the handler, so two polls at once cannot both send the code or both
    // finish the task.
    std::lock_guard lock(ccBillTableMutex());
    auto it = ccBillLiveTasks(ctx.nowMs).find(taskId);
    if (it == ccBillTasks().end() || it->second.userId != *ctx.userId)
        return Reply::fail(KQVErrorCodeBadRequest, kCcBillTaskUnknown);
    auto& task = it->second;
    if (task.passwordRefused) {
        // The refusal ends the task; trying again means a new start with a new id. After this
        // erase the task reference is dead, so the branch returns at once.
        ccBillTasks().erase(it);
        return Reply::fail(KQVErrorCodeBillImportPasswordAgain, "密码有误，请重新输入");
    }
    // The phase number tells the app what to ask for: 2 an SMS code, 3 the picture sent along, 4
    // the text in "popMessage".
    auto askReply = [&task]() {
        nlohmann::json data = {{"proceedPhase", task.ask}, {"imageData", ""}, {"popMessage", ""}};
        if (task.ask == 3) data["imageData"] = ccBillPictureCode();
        if (task.ask == 4) data["popMessage"] = "请输入您的信用卡有效期(月年，如0828)";
        return Reply::ok(data);
    };
    auto user = ctx.store->userById(*ctx.userId);
    const std::string phone = user ? user->phone : std::string();
    if (task.asked && !task.answered) {
        // Only an answer of the asked kind moves the task; a wrong one asks again. An SMS
        // code is the one sent to the user's phone, used once.
        bool right = code == expected;
        // SMS codes are checked by the store, not against the configured "code", which serves the
        // other two questions.
        if (task.ask == 2) {
            std::int64_t waitMs = 0;
            const auto check = ctx.store->checkSmsCode(
                phone, kCcBillSmsPurpose, code, smsCaller(ctx, phone, kCcBillSmsPurpose), &waitMs);
            // A spent code or a caller that must wait cannot answer this task: it ends, saying
            // why, and a new import asks for a new code.
            if (check == Store::SmsCodeCheck::Spent || check == Store::SmsCodeCheck::Waiting) {
                ccBillTasks().erase(it);
                if (check == Store::SmsCodeCheck::Spent)
                    return Reply::fail(KQVLoginAuthCodeErrorCode, kMessageSmsCodeSpent);
                return Reply::fail(KQVErrorCodeSendCodeRefused, smsGuessWaitMessage(waitMs));
            }
            right = check == Store::SmsCodeCheck::Accepted;
        }
        // Answer kinds are numbered one below the phases: a question of phase 2 takes codeType 1,
        // phase 3 takes 2 and phase 4 takes 3.
        if (codeType == task.ask - 1 && right) {
            task.answered = true;
            // The answering request falls through to the block below and uses up this poll, so it
            // is told "running" and the next one reaches the end.
            task.pollsLeft = 1;
        } else {
            return askReply();
        }
    }
    if (task.pollsLeft > 0) {
        --task.pollsLeft;
        return Reply::ok({{"proceedPhase", 5}, {"imageData", ""}, {"popMessage", ""}});
    }
    // Reached once the waiting polls are used up, and once per task, since "asked" is set below.
    if (task.ask && !task.asked) {
        if (task.ask == 2) {
            // The import's code counts with every other code the number gets.
            if (auto refused =
                    smsSendRefused(ctx, phone, kCcBillSmsPurpose, false, false,
                                   {KQVErrorCodeSendCodeRefused, KQVErrorCodeSendCodeRefused})) {
                // A refused send ends the import, so the task is not left waiting for an answer to
                // a code that was not sent.
                ccBillTasks().erase(it);
                return *refused;
            }
            issueSmsCode(ctx, phone, kCcBillSmsPurpose);
        }
        task.asked = true;
        return askReply();
    }
    // Later polls skip this block and get phase 1 again, without writing the bill twice or
    // changing the mailbox's time.
    if (!task.finished) {
        task.finished = true;
        // Starts the five minutes in which the list handler can read the bills.
        task.finishedMs = ctx.nowMs;
        // A bill found reaches the card list and the repayment page.
        if (!task.bills.empty())
            ccBillPutFound(*ctx.store, *ctx.userId, task.creditCardId, ctx.nowMs);
        // An import that found no bill still remembers its mailbox.
        if (task.useWay == 1 && !task.mailName.empty()) {
            auto mails = ccBillUserMember(*ctx.store, *ctx.userId, kCcBillMailboxesKey,
                                          nlohmann::json::array());
            if (!mails.is_array()) mails = nlohmann::json::array();
            const std::string when = chinaTimeText(ctx.nowMs, "%Y-%m-%d %H:%M");
            bool known = false;
            for (auto& mail : mails) {
                // Mailboxes are matched by name, so importing from one again renews its time
                // instead of adding a second row.
                if (stateText(mail, "mailName") != task.mailName) continue;
                mail["lastImportTime"] = "上次导入：" + when;
                known = true;
            }
            if (!known)
                mails.push_back({{"mailId", "mail" + randomHex(4)},
                                 {"mailName", task.mailName},
                                 {"lastImportTime", "上次导入：" + when}});
            // The list was changed as a copy and is written back whole, still under the lock that
            // ccBillDeleteMail takes for its own rewrite.
            ctx.store->updateUserState(*ctx.userId, {{kCcBillMailboxesKey, mails}});
        }
    }
    return Reply::ok({{"proceedPhase", 1}, {"imageData", ""}, {"popMessage", ""}});
}

Reply ccBillList(RequestContext& ctx) {
    if (!ctx.store || !ctx.userId) return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    const std::string taskId = ctx.text("taskId").value_or("");
    std::lock_guard lock(ccBillTableMutex());
    auto it = ccBillLiveTasks(ctx.nowMs).find(taskId);
    // An unfinished task is answered like an unknown one, so the app must wait for phase 1 first.
    if (it == ccBillTasks().end() || it->second.userId != *ctx.userId || !it->second.finished)
        return Reply::fail(KQVErrorCodeBadRequest, kCcBillTaskUnknown);
    // Reading does not remove the task; the list can be fetched again until the task is dropped.
    // The reference points into the table and needs the lock until the reply is built.
    const auto& bills = it->second.bills;
    return Reply::ok({{"billList", bills},
                      {"matchingInfo", bills.empty() ? "未找到该卡的账单邮件，可换一种方式导入"
                                                     : "已为您匹配到以下账单"}});
}

// The texts of the online bank form. The "searchWay" picked here comes back to ccBillEbankVerify,
// whose accepted range has to cover each number offered.
Reply ccBillSearchWays(RequestContext& ctx) {
    if (!ctx.store || !ctx.userId) return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    auto way = [](int searchWay, const char* name, const char* desc, const char* hint,
                  int remember) {
        return nlohmann::json{{"searchWay", searchWay},
                              {"wayName", name},
                              {"accountDesc", desc},
                              {"passwordDesc", "网银密码"},
                              {"accountContent", ""},
                              {"accountHint", hint},
                              {"passwordHint", "请输入网银登录密码"},
                              {"rememberCode", remember}};
    };
    return Reply::ok({{"supportSearchWays",
                       nlohmann::json::array({way(4, "卡号", "卡号", "请输入信用卡卡号", 0),
                                              way(1, "身份证", "身份证号", "请输入身份证号", 0),
                                              way(3, "手机号", "手机号", "请输入手机号", 0)})},
                      {"bankProtocolUrl", ctx.origin + kCcBillProtocolPath}});
}

Reply ccBillDeleteMail(RequestContext& ctx) {
    if (!ctx.store || !ctx.userId) return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    const std::string idsText = ctx.text("mailIds").value_or("");
    if (idsText.empty()) return Reply::fail(KQVErrorCodeBadRequest, "请选择要删除的邮箱");
    std::vector<std::string> ids;
    std::size_t start = 0;
    for (;;) {
        const auto bar = idsText.find('|', start);
        // "m1|m3" gives "m1" and "m3". A closing bar, as in "m1|", adds an empty id, which counts
        // as one more id to be found.
        ids.push_back(idsText.substr(start, bar == std::string::npos ? bar : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    // Taken before the list is read, so an import finishing meanwhile cannot add a mailbox that
    // the write below would lose.
    std::lock_guard lock(ccBillTableMutex());
    auto mails =
        ccBillUserMember(*ctx.store, *ctx.userId, kCcBillMailboxesKey, nlohmann::json::array());
    nlohmann::json kept = nlohmann::json::array();
    std::size_t removed = 0;
    if (mails.is_array())
        for (const auto& mail : mails) {
            if (std::find(ids.begin(), ids.end(), stateText(mail, "mailId")) == ids.end())
                kept.push_back(mail);
            else
                ++removed;
        }
    // Every id must be one of the user's mailboxes, once: anything else deletes nothing.
    std::sort(ids.begin(), ids.end());
    // The sort puts equal ids side by side for the duplicate test. Asking for "m1|m9" when just m1
    // exists removes one but names two, so nothing is written.
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end() || removed != ids.size())
        return Reply::fail(KQVErrorCodeBadRequest, "邮箱不存在，请刷新后重试");
    ctx.store->updateUserState(*ctx.userId, {{kCcBillMailboxesKey, kept}});
    return Reply::ok();
}

// Accepts an account without this member and leaves its state alone. When the member is present,
// both state members are replaced, and a missing "mailboxes" leaves an empty list.
bool seedCreditCardBill(RequestContext& ctx, const nlohmann::json& members, std::string* error) {
    auto it = members.find(kCcBillSeedMember);
    if (it == members.end()) return true;
    if (!it->is_object() || !ctx.store || !ctx.userId) {
        if (error) *error = "creditCardBill must be an object";
        return false;
    }
    // A copy, because the mailboxes are taken out of it before the rest is stored as settings.
    nlohmann::json config = *it;
    nlohmann::json mails = nlohmann::json::array();
    if (auto m = config.find("mailboxes"); m != config.end()) {
        if (!m->is_array()) {
            if (error) *error = "creditCardBill.mailboxes must be a list";
            return false;
        }
        int n = 0;
        for (const auto& mail : *m) {
            ++n;
            // A mailbox without an id gets one from its place in the list, counted from 1: the
            // second becomes "m2".
            mails.push_back({{"mailId", stateText(mail, "mailId", "m" + std::to_string(n))},
                             {"mailName", stateText(mail, "mailName")},
                             {"lastImportTime", stateText(mail, "lastImportTime")}});
        }
        config.erase("mailboxes");
    }
    ctx.store->updateUserState(*ctx.userId,
                               {{kCcBillConfigKey, config}, {kCcBillMailboxesKey, mails}});
    return true;
}

}  // namespace

// Returns false when the text is not a usable import message. True also covers an expired text and
// a bank without bills, where the card's row tells the user why.
bool receiveCreditCardBillSms(ServerCore& core, const std::string& fromPhone,
                              const std::string& toNumber, const std::string& text) {
    if (toNumber != kCcBillSmsNumber || fromPhone.empty()) return false;
    const auto hash = text.rfind('#');
    // In "ZD#1234#AB12" the last '#' is at 7, giving "1234" and "AB12". With a single '#', as in
    // "ZD#1234", it is at 2 and the text is refused before the length below could go negative.
    if (text.rfind("ZD#", 0) != 0 || hash == std::string::npos || hash < 3) return false;
    const std::string lastFour = text.substr(3, hash - 3);
    const std::string reference = text.substr(hash + 1);
    const std::int64_t nowMs = core.clock().nowMs();
    CcBillSmsImport offered;
    {
        // The lock covers taking the offer out and ends before the store is used; the offer is
        // copied because erasing it destroys the entry.
        std::lock_guard lock(ccBillTableMutex());
        auto& imports = ccBillSmsImports();
        auto it = imports.find(reference);
        if (it == imports.end()) return false;
        offered = it->second;
        // Used up before the further checks, so a text with the wrong card digits spends its
        // reference too.
        imports.erase(it);
    }
    Store& store = core.store();
    auto card = creditCardOf(store, offered.userId, offered.creditCardId);
    // The card is looked up again because it may have been removed since the offer; the digits in
    // the text must also match it.
    if (!card || card->lastFour != lastFour) return false;
    if (nowMs - offered.offeredMs >= kCcBillSmsLifetimeMs) {
        ccBillTellSmsFailure(store, offered.userId, offered.creditCardId, "导入短信已过期，请重发");
        return true;
    }
    if (!ccBillBankHasBills(ccBillConfigOf(store, offered.userId))) {
        ccBillTellSmsFailure(store, offered.userId, offered.creditCardId, "短信导入未查到账单");
        return true;
    }
    return ccBillPutFound(store, offered.userId, offered.creditCardId, nowMs);
}

// Counts what is in the table without cleaning it first, so expired tasks count until another
// request drops them.
std::size_t creditCardBillTaskCount(const std::string& userId) {
    std::lock_guard lock(ccBillTableMutex());
    return static_cast<std::size_t>(
        std::count_if(ccBillTasks().begin(), ccBillTasks().end(),
                      [&userId](const auto& entry) { return entry.second.userId == userId; }));
}

void registerCreditCardBillRoutes(Router& router) {
    auto add = [&router](const char* method, const char* path, Handler handler) {
        // Every route here needs a login, which is where the handlers get the user id they work
        // with.
        router.add({.method = method, .path = path, .auth = Auth::Required, .handler = handler});
    };
    add("GET", "v1/creditCard/bill/mode/query", ccBillModeQuery);
    add("GET", "v1/creditCard/bill/status/query", ccBillStatusQuery);
    add("GET", "v1/creditCard/bill/mail/list", ccBillMailList);
    add("POST", "v1/creditCard/bill/mail/login", ccBillMailLogin);
    add("POST", "v1/creditCard/bill/mail/verify", ccBillMailVerify);
    add("POST", "v1/creditCard/bill/mail/password/update", ccBillMailPassword);
    add("GET", "v1/creditCard/bill/searchWays", ccBillSearchWays);
    add("POST", "v1/creditCard/bill/eBank/verify", ccBillEbankVerify);
    add("GET", "v1/creditCard/bill/list", ccBillList);
    add("GET", "v1/creditCard/bill/deleteMail", ccBillDeleteMail);
    router.addContent(kCcBillProtocolPath, {"text/html; charset=utf-8", kCcBillProtocolPage});
    // Lets account seeding set the polls, question, bills and mailboxes that the handlers above
    // read.
    router.addAccountSeeder(seedCreditCardBill);
}

}  // namespace qvserver
