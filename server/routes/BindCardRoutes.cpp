// Endpoints of debit-card binding: the bank list and BIN lookup, the bank's SMS code, its
// verification, the face check of a risky card and the holder data of the binding page.

#include "server/routes/BindCardRoutes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>

#include "platform/foundation/Crypto.h"
#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/ServerCore.h"
#include "server/Store.h"
#include "server/routes/BankCardRoutes.h"
#include "server/routes/CardHolderChecks.h"
#include "server/routes/ChangeCardLedger.h"
#include "server/routes/ChangeCardRoutes.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/SmsSendRules.h"

namespace qvserver {
namespace {

// One row describes a bank for every use here: the bank list, the BIN lookup, the checks before
// binding, the payment limits and the logo. The numeric limits feed bindCardBankLimits, while the
// two limit texts go to the page as they stand, so a changed limit has to be edited in all of
// them.
struct StandInBank {
    const char* code;
    const char* name;
    const char* bin;  // first six digits of its debit cards
    // What the bank lets a card pay, in yuan: once, and in a day; the binding page's texts
    // say the same.
    std::int64_t singleYuan;
    std::int64_t dayYuan;
    const char* limit;
    const char* shortLimit;
    // 1 makes checkPower refuse the card unless a province and a city come with it; the page
    // learns this as "showBankAccountArea".
    int needsArea;
    // The lookup's other answers, 0 for an unknown prefix and 3 for a credit card, are not in the
    // table; bankByBinRoute sets them itself.
    int status;  // what a lookup of its BIN answers: 1 usable, 2 with a warning
    const char* tips;
    std::array<std::uint8_t, 3> colour;  // the logo's colour
};

// The size must change with the rows. One row too many does not compile, and one too few leaves a
// last row with null pointers, which the string comparisons below cannot take. Each bank has a
// single row, because checkPower compares banks by their address in this table.
constexpr std::array<StandInBank, 7> kStandInBanks{{
    {"ICBC",
     "工商银行",
     "622202",
     50000,
     50000,
     "单笔5万元，单日5万元",
     "5万/笔 5万/日",
     0,
     1,
     "",
     {0xC7, 0x16, 0x2E}},
    {"CCB",
     "建设银行",
     "621700",
     50000,
     100000,
     "单笔5万元，单日10万元",
     "5万/笔 10万/日",
     0,
     1,
     "",
     {0x00, 0x3B, 0x8E}},
    {"ABC",
     "农业银行",
     "622848",
     20000,
     100000,
     "单笔2万元，单日10万元",
     "2万/笔 10万/日",
     1,
     1,
     "",
     {0x00, 0x8C, 0x72}},
    {"BOC",
     "中国银行",
     "621661",
     50000,
     100000,
     "单笔5万元，单日10万元",
     "5万/笔 10万/日",
     0,
     1,
     "",
     {0xA7, 0x1E, 0x32}},
    {"CMB",
     "招商银行",
     "621483",
     50000,
     200000,
     "单笔5万元，单日20万元",
     "5万/笔 20万/日",
     0,
     1,
     "",
     {0xD7, 0x00, 0x0F}},
    {"BOCOM",
     "交通银行",
     "622260",
     50000,
     50000,
     "单笔5万元，单日5万元",
     "5万/笔 5万/日",
     1,
     1,
     "",
     {0x1D, 0x35, 0x80}},
    {"PSBC",
     "邮储银行",
     "621799",
     5000,
     5000,
     "单笔5千元，单日5千元",
     "0.5万/笔 0.5万/日",
     0,
     2,
     "邮储银行单笔限额较低，大额转入建议使用其他银行卡",
     {0x00, 0x7A, 0x3D}},
}};

}  // namespace

// Turns the table's yuan into fen: ICBC's 50000 yuan for one payment becomes 5000000. The code
// must match exactly, and an unknown one gives nullopt rather than a zero limit.
std::optional<BankLimitsFen> bindCardBankLimits(const std::string& bankCode) {
    for (const auto& bank : kStandInBanks)
        if (bankCode == bank.code) return BankLimitsFen{bank.singleYuan * 100, bank.dayYuan * 100};
    return std::nullopt;
}

namespace {

// Card prefixes of credit cards: recognised, never bindable here.
constexpr std::array<const char*, 3> kCreditCardBins{{"622588", "625802", "438088"}};

constexpr char kMessageCreditCard[] = "暂不支持信用卡，请使用储蓄卡";
constexpr int kBindCardOldCardUnbound = 3;  // the Ledger's status of an unbound card
constexpr char kMessageUnknownBin[] = "未能识别该卡所属银行，请手动选择银行";
constexpr char kMessageRefused[] = "银行卡信息校验失败，请核对后重试";
constexpr char kMessageAlreadyBound[] = "您已绑定银行卡，如需更换请前往我的银行卡";
constexpr char kMessageHolderMismatch[] = "持卡人信息与您的实名信息不一致，请使用本人银行卡";
constexpr char kMessageCardMismatch[] = "卡号与所选银行不符，请核对";
constexpr char kMessageNoPending[] = "请先获取验证码";
constexpr char kMessageSign[] = "签名校验失败，请重新登录后重试";
constexpr char kMessageFaceFailed[] = "人脸识别未通过，请重试";
constexpr char kMessageFaceOverrun[] = "人脸识别次数已用完，请联系客服";

// The user-state key of the card being bound. checkPower writes it, smsVerify and the face steps
// read and extend it, and bindPendingCard clears it. A user has one pending card at a time.
constexpr char kPending[] = "bindCardPending";

// Check power, verification and binding read and write the pending card in turn.
std::mutex& bindCardMutex() {
    // One lock serves all users, and it is not recursive: helpers called while it is held, such as
    // bindPendingCard, must not take it again.
    static std::mutex mutex;
    return mutex;
}

const StandInBank* bankByCode(const std::string& code) {
    for (const auto& bank : kStandInBanks)
        if (code == bank.code) return &bank;
    return nullptr;
}

// Looks at the first six digits only, so a partly typed number is enough: "6222021" finds ICBC
// through "622202". Fewer than six digits find nothing.
const StandInBank* bankByBin(const std::string& digits) {
    if (digits.size() < 6) return nullptr;
    const std::string bin = digits.substr(0, 6);
    for (const auto& bank : kStandInBanks)
        if (bin == bank.bin) return &bank;
    return nullptr;
}

// These prefixes are kept apart from the bank table, so a credit card never resolves to a bank
// through bankByBin.
bool isCreditBin(const std::string& digits) {
    if (digits.size() < 6) return false;
    const std::string bin = digits.substr(0, 6);
    return std::any_of(kCreditCardBins.begin(), kCreditCardBins.end(),
                       [&](const char* credit) { return bin == credit; });
}

std::string logoUrl(const RequestContext& ctx, const StandInBank& bank) {
    return ctx.origin + "/images/banks/" + bank.code + ".png";
}

// The row's status and tips are left out, since they describe a lookup and not the bank;
// bankByBinRoute puts them beside this object.
nlohmann::json bankJson(const RequestContext& ctx, const StandInBank& bank) {
    return {{"bankName", bank.name},       {"bankIconImageUrl", logoUrl(ctx, bank)},
            {"bankLimit", bank.limit},     {"bankShortLimit", bank.shortLimit},
            {"bankSimpleCode", bank.code}, {"showBankAccountArea", bank.needsArea}};
}

// A round logo: the bank's colour in a white square (a build without drawn pictures).
std::string bankLogoPng(const std::array<std::uint8_t, 3>& colour) {
    // The raw image holds 48 rows of 1 + 48 * 3 = 145 bytes, 6960 in all.
    constexpr int kSize = 48;
    std::string raw;
    for (int y = 0; y < kSize; ++y) {
        // A PNG row starts with its filter byte; 0 means the pixels follow unfiltered. Without it
        // every row would be read one byte off.
        raw += '\0';
        for (int x = 0; x < kSize; ++x) {
            const int dx = x - kSize / 2;
            const int dy = y - kSize / 2;
            // The disc's radius is 48 / 2 - 2 = 22, so its squared limit is 484. On the middle
            // row, x = 2 gives 22 * 22 = 484 and is coloured, while x = 1 gives 529 and stays
            // white.
            const bool inside = dx * dx + dy * dy <= (kSize / 2 - 2) * (kSize / 2 - 2);
            for (auto c : colour) raw += static_cast<char>(inside ? c : 0xFF);
        }
    }
    return pngFile(kSize, kSize, 2, raw);
}

// Twelve random bytes make 24 hex digits. The same form serves as check ID, trade number and
// nonce.
std::string newIdentifier() {
    auto bytes = platform::secureRandomBytes(12);
    return bytes ? platform::toHex(*bytes) : std::string("0");
}

Reply sessionEnded() { return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded); }

Reply bindCardBadRequest() { return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest); }

// ---- Banks

Reply banks(RequestContext& ctx) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& bank : kStandInBanks) list.push_back(bankJson(ctx, bank));
    return Reply::ok({{"bankList", std::move(list)}});
}

Reply bankByBinRoute(RequestContext& ctx) {
    // Credit prefixes are tested first, because they are in no bank row and would otherwise be
    // answered as unknown. All outcomes are successful replies told apart by "bankInfoStatus":
    // "622588" gives 3, "621799" gives 2 with its warning, "622202" gives 1, and an absent or
    // short number gives 0.
    const std::string digits = ctx.text("bankCardPreNum").value_or("");
    if (isCreditBin(digits))
        return Reply::ok({{"bankInfoStatus", 3}, {"tips", kMessageCreditCard}});
    const StandInBank* bank = bankByBin(digits);
    if (!bank) return Reply::ok({{"bankInfoStatus", 0}, {"tips", kMessageUnknownBin}});
    return Reply::ok({{"bankInfo", bankJson(ctx, *bank)},
                      {"bankInfoStatus", bank->status},
                      {"tips", bank->tips}});
}

// ---- Holder data

std::string helpTexts(const char* first, const char* second) {
    // "##" separates the paragraphs of one help text. An argument may hold the mark itself, as the
    // third help text does to get three paragraphs out of two arguments.
    return std::string(first) + "##" + second;
}

Reply loadBindCardInfo(RequestContext& ctx) {
    auto user = sessionUser(ctx);
    if (!user) return sessionEnded();
    const auto& s = user->state;
    // The flag alone is not enough: with a missing name or ID the page must let the user type the
    // holder, so it is told 0.
    const bool certified = stateInt(s, "certificationStatus", 0) == 1 &&
                           !stateText(s, "userName").empty() &&
                           !stateText(s, "identityCard").empty();
    nlohmann::json data = {
        {"cardHolderDesc", helpTexts("为保证资金安全，只能绑定账户本人的储蓄卡。",
                                     "持卡人姓名与身份证号需与银行预留信息一致。")},
        {"phoneNumDesc", helpTexts("银行预留手机号是您在办理该银行卡时所填写的手机号。",
                                   "没有预留、忘记或已停用，请联系银行客服处理。")},
        {"notReceiveCheckCodeDesc",
         helpTexts("1.请确认当前是否使用银行预留的手机号码。",
                   "2.请检查短信是否被手机安全软件拦截。##3.若仍收不到，请稍后重新获取。")},
        {"showCertification", certified ? 1 : 0},
    };
    // The page only shows the ID number and sends it back as shown; the masked form stands
    // for the known holder (checkPower), so the full number never goes on the wire.
    if (certified) {
        // The name goes out in full here, while the card list sends it masked; checkPower accepts
        // either form.
        data["realName"] = stateText(s, "userName");
        data["identityCard"] = maskIdNumber(stateText(s, "identityCard"));
    }
    return Reply::ok(std::move(data));
}

// ---- Check power

Reply checkPower(RequestContext& ctx) {
    // The checks run from the request itself to the account and then to the Ledger: sign, format,
    // a refusal set on the account, an existing binding, the card's prefix, the certified holder,
    // other holders of the number and last the SMS rules. Nothing is stored and no code is sent
    // until all have passed, so a refused request leaves an earlier pending card as it was.
    auto user = sessionUser(ctx);
    if (!user) return sessionEnded();
    std::string realName = ctx.text("realName").value_or("");
    std::string idNo = ctx.text("idNo").value_or("");
    const std::string cardNo = ctx.text("cardNo").value_or("");
    const std::string province = ctx.text("bankProvince").value_or("");
    const std::string city = ctx.text("bankCity").value_or("");
    const std::string bankCode = ctx.text("bankSimpleCode").value_or("");
    const std::string phone = ctx.text("phoneNumber").value_or("");
    // The two defaults differ on purpose: a missing sign reads "" and a missing token "-", so two
    // absent values do not count as a match.
    if (ctx.text("sign").value_or("") != ctx.token.value_or("-"))
        return Reply::fail(KQVErrorCodeBindCardToast, kMessageSign);
    // An ID number may end in "x"; both the typed and the known one are put in upper case, so "x"
    // and "X" compare equal. The unsigned char parameter keeps toupper from getting a negative
    // value.
    std::transform(idNo.begin(), idNo.end(), idNo.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const auto& s = user->state;
    const std::string knownName = stateText(s, "userName");
    const std::string knownId = upperCased(stateText(s, "identityCard"));
    const bool certified = stateInt(s, "certificationStatus", 0) == 1;
    // A replacement through this page comes filled with the holder as the card list shows
    // it, masked: the masked forms stand for the known holder and for no one else.
    if (certified && !knownName.empty() && realName == maskHolderName(knownName))
        realName = knownName;
    // This swap must come before the checks below, which test, compare and store the full number
    // and would otherwise work on the stars.
    if (certified && !knownId.empty() && idNo == maskIdNumber(knownId)) idNo = knownId;
    const StandInBank* bank = bankByCode(bankCode);
    // One message answers all of these, whichever field is wrong. Card numbers run from 12 to 19
    // digits, and province and city matter only for banks whose row asks for them, such as ABC.
    if (realName.empty() || !cardHolderIdNumber(idNo) || !cardDigitsOnly(cardNo) ||
        cardNo.size() < 12 || cardNo.size() > 19 || !bank || !isPhoneNumber(phone) ||
        (bank->needsArea && (province.empty() || city.empty()))) {
        return Reply::fail(KQVErrorCodeBindCardWarning, kMessageRefused);
    }
    // A non-zero code in the account state refuses a well-formed request with that code and, where
    // given, its own message.
    if (const std::int64_t refuse = stateInt(s, "bindCardRefuseCode", 0); refuse != 0)
        return Reply::fail(static_cast<long>(refuse),
                           stateText(s, "bindCardRefuseMessage", kMessageRefused));
    // A user with a card gets past this only when the card may be replaced; bindPendingCard then
    // unbinds the old one.
    if (stateInt(s, "isBindCard", 0) != 0 &&
        !cardReplaceableByBinding(*ctx.ledger, user->userId, ctx.nowMs))
        return Reply::fail(KQVErrorCodeBindCardClosePage, kMessageAlreadyBound);
    // Needed before the next test, which lets unknown prefixes pass, and a credit prefix is
    // unknown to the bank table.
    if (isCreditBin(cardNo)) return Reply::fail(KQVErrorCodeBindCardWarning, kMessageCreditCard);
    // Refuses only a known prefix of a different bank: a number starting with 621700 (CCB) sent
    // with the code ICBC fails. A prefix in no row passes, since the lookup asks the user to
    // choose the bank by hand in that case.
    if (const StandInBank* byBin = bankByBin(cardNo); byBin && byBin != bank)
        return Reply::fail(KQVErrorCodeBindCardWarning, kMessageCardMismatch);
    // Only a certified user is held to the known name and ID, and an empty known value is not
    // compared. For an uncertified user the typed holder becomes the account's identity once the
    // card is bound.
    if (certified &&
        ((!knownName.empty() && knownName != realName) || (!knownId.empty() && knownId != idNo))) {
        return Reply::fail(KQVErrorCodeBindCardDialog, kMessageHolderMismatch);
    }
    // A number with no phone in the Ledger comes back with the typed phone as its bank phone, so
    // the phone test below passes for a new card.
    const BankCardHolding holding = bankCardHolding(*ctx.ledger, user->userId, cardNo, phone);
    if (holding.heldByAnother)
        return Reply::fail(KQVErrorCodeBindCardDialog, kBindCardMessageHeldByAnother);
    if (holding.bankPhone != phone)
        return Reply::fail(KQVErrorCodeBindCardWarning, kBindCardMessageNotBankPhone);
    // The bank phone's codes count with every other code the number gets.
    if (auto refused =
            smsSendRefusedOrCaptcha(ctx, phone, kBindCardSmsPurpose,
                                    {KQVErrorCodeBindCardWarning, KQVErrorCodeBindCardWarning}))
        return *refused;
    const std::string checkPowerId = newIdentifier();
    {
        std::lock_guard lock(bindCardMutex());
        // A second check replaces the pending card, so the earlier check ID no longer matches in
        // smsVerify. "face" starts at 0, which keeps faceOrder closed until the SMS code has been
        // accepted.
        ctx.store->updateUserState(user->userId, {{kPending,
                                                   {{"checkPowerId", checkPowerId},
                                                    {"realName", realName},
                                                    {"idNo", idNo},
                                                    {"cardNo", cardNo},
                                                    {"bankCode", bank->code},
                                                    {"phone", phone},
                                                    {"province", province},
                                                    {"city", city},
                                                    {"face", 0},
                                                    {"faceTries", 0}}}});
    }
    // Sent after the pending card is stored, so a code in the user's hands has a card waiting for
    // it.
    issueSmsCode(ctx, phone, kBindCardSmsPurpose);
    return Reply::ok({{"checkPowerId", checkPowerId}});
}

// ---- Binding

// Caller holds bindCardMutex(). Adds the pending card to the ledger and marks the user.
void bindPendingCard(RequestContext& ctx, const UserRecord& user, const nlohmann::json& pending) {
    const std::string code = pending.value("bankCode", "");
    const StandInBank* bank = bankByCode(code);
    CardRecord card;
    card.userId = user.userId;
    card.bankCode = code;
    // A code missing from the table stands in for its own bank name.
    card.bankName = bank ? bank->name : code;
    card.cardNo = pending.value("cardNo", "");
    card.phone = pending.value("phone", "");
    card.status = 0;
    card.extra = {{"province", pending.value("province", "")}, {"city", pending.value("city", "")}};
    // A replacement: the new card takes the old one's place.
    if (auto old = boundCardId(*ctx.ledger, user.userId)) {
        // Done before the new card is added, so that the card found is the old one. Status 3 takes
        // it off the card list and frees its number for other users, because bankCardHolding
        // counts only statuses 0 and 1 as held.
        ctx.ledger->setCardStatus(*old, kBindCardOldCardUnbound);
        card.extra["isNewCard"] = 2;
    }
    ctx.ledger->addCard(std::move(card));
    // Binding also certifies the user with the holder data checked earlier. Setting the pending
    // card to null ends the flow: pendingOf accepts only an object, so the same check ID or trade
    // number cannot bind a second time.
    ctx.store->updateUserState(user.userId, {{"isBindCard", 1},
                                             {"approvalStatus", 0},
                                             {"verifyStatus", 1},
                                             {"certificationStatus", 1},
                                             {"userName", pending.value("realName", "")},
                                             {"identityCard", pending.value("idNo", "")},
                                             {kPending, nullptr}});
}

// A bound user binds again only as a replacement, and only while that is still allowed: the
// account may have changed since the code was asked.
bool bindingStillAllowed(RequestContext& ctx, const UserRecord& user) {
    return stateInt(user.state, "isBindCard", 0) == 0 ||
           cardReplaceableByBinding(*ctx.ledger, user.userId, ctx.nowMs);
}

// Another user may have bound the card since its code was asked.
bool pendingCardTaken(RequestContext& ctx, const UserRecord& user, const nlohmann::json& pending) {
    // Only heldByAnother is wanted here, so the typed phone is left empty.
    return bankCardHolding(*ctx.ledger, user.userId, pending.value("cardNo", ""), "").heldByAnother;
}

// A null left behind by a finished binding reads as no pending card, just like an absent one.
std::optional<nlohmann::json> pendingOf(const UserRecord& user) {
    auto it = user.state.find(kPending);
    if (it == user.state.end() || !it->is_object()) return std::nullopt;
    return *it;
}

// Second step of binding: accepts the bank's SMS code for the pending card, then either binds it
// at once or opens the face check. The sign arrives encrypted and must decrypt to the session
// token.
Reply smsVerify(RequestContext& ctx, const ServerCore& core) {
    auto user = sessionUser(ctx);
    if (!user) return sessionEnded();
    const std::string checkPowerId = ctx.text("checkPowerId").value_or("");
    const std::string code = ctx.text("phoneVerCode").value_or("");
    const std::string sealed = ctx.text("sign").value_or("");
    auto sign = sealed.empty() ? std::nullopt : core.rsaDecrypt(sealed);
    if (!sign || *sign != ctx.token.value_or("-"))
        return Reply::fail(KQVErrorCodeBindCardToast, kMessageSign);
    // The user read above only proved the session. Another request may have changed the pending
    // card while this one waited for the lock, so the state is read again under it, and the checks
    // and the binding then work on one state.
    std::lock_guard lock(bindCardMutex());
    user = ctx.store->userById(user->userId);
    if (!user) return sessionEnded();
    auto pending = pendingOf(*user);
    // The empty test matters because a missing "checkPowerId" reads as "" on both sides and would
    // otherwise match.
    if (!pending || pending->value("checkPowerId", "") != checkPowerId || checkPowerId.empty())
        return Reply::fail(KQVErrorCodeBindCardWarning, kMessageNoPending);
    // checkPower asked this already, but the account and the Ledger can change between the two
    // requests.
    if (!bindingStillAllowed(ctx, *user))
        return Reply::fail(KQVErrorCodeBindCardClosePage, kMessageAlreadyBound);
    if (pendingCardTaken(ctx, *user, *pending))
        return Reply::fail(KQVErrorCodeBindCardDialog, kBindCardMessageHeldByAnother);
    // The code is checked against the phone stored with the pending card; this request does not
    // get to name one. It comes after the account checks, so a binding that is no longer possible
    // is refused for that reason first.
    if (auto refused = smsCodeRefused(
            ctx, pending->value("phone", ""), kBindCardSmsPurpose, code,
            {KQVErrorCodeBindCardWarning, KQVErrorCodeBindCardWarning, kMessageSmsCodeWrong}))
        return *refused;
    const std::string shown = cardHolderMaskedName(pending->value("realName", ""));
    // With the face check on, no card is bound yet: "face" 1 is what faceOrder looks for, and
    // faceAuth does the binding.
    if (stateInt(user->state, "bindCardFaceCheck", 0) == 1) {
        (*pending)["face"] = 1;
        ctx.store->updateUserState(user->userId, {{kPending, *pending}});
        return Reply::ok({{"isFaceVerify", 1}, {"encodedName", shown}});
    }
    bindPendingCard(ctx, *user, *pending);
    return Reply::ok({{"isFaceVerify", 0}, {"encodedName", shown}});
}

// Opens a face check for the pending card and gives its trade number, which faceAuth expects back.
Reply faceOrder(RequestContext& ctx, const ServerCore& core) {
    auto user = sessionUser(ctx);
    if (!user) return sessionEnded();
    const std::string sealed = ctx.text("cardNo").value_or("");
    auto cardNo = sealed.empty() ? std::nullopt : core.rsaDecrypt(sealed);
    if (!cardNo) return bindCardBadRequest();
    std::lock_guard lock(bindCardMutex());
    user = ctx.store->userById(user->userId);
    if (!user) return sessionEnded();
    auto pending = pendingOf(*user);
    // "face" 1 shows that the SMS step was passed, and the decrypted card number ties the order to
    // the card now pending.
    if (!pending || pending->value("face", 0) != 1 || pending->value("cardNo", "") != *cardNo)
        return Reply::fail(KQVErrorCodeBindCardWarning, kMessageNoPending);
    const int tries = pending->value("faceTries", 0);
    // A try is counted when an order is handed out, not when it fails, so abandoned orders use up
    // tries too.
    if (tries >= kBindCardFaceTries)
        return Reply::fail(KQVErrorCodeFaceVerifyOverrun, kMessageFaceOverrun);
    const std::string tradeNo = "FACE" + newIdentifier();
    (*pending)["faceTries"] = tries + 1;
    (*pending)["tradeNo"] = tradeNo;
    // The new trade number overwrites the last one, so only the latest order can be completed.
    ctx.store->updateUserState(user->userId, {{kPending, *pending}});
    return Reply::ok({{"tradeInfo",
                       {{"name", pending->value("realName", "")},
                        {"identity", pending->value("idNo", "")},
                        {"tradeNo", tradeNo},
                        {"appId", "QVFACE001"}}},
                      {"apiUserId", user->userId},
                      {"apiNonce", newIdentifier()},
                      {"apiSign", newIdentifier()}});
}

// Last step for a card that needs a face check: the trade number from faceOrder leads to the
// binding that smsVerify put off.
Reply faceAuth(RequestContext& ctx, const ServerCore& core) {
    auto user = sessionUser(ctx);
    if (!user) return sessionEnded();
    const std::string sealed = ctx.text("tradeNo").value_or("");
    auto tradeNo = sealed.empty() ? std::nullopt : core.rsaDecrypt(sealed);
    if (!tradeNo) return bindCardBadRequest();
    std::lock_guard lock(bindCardMutex());
    user = ctx.store->userById(user->userId);
    if (!user) return sessionEnded();
    auto pending = pendingOf(*user);
    if (!pending || pending->value("tradeNo", "") != *tradeNo)
        return Reply::fail(KQVErrorCodeFaceVerifyFailed, kMessageFaceFailed);
    // A failure set on the account leaves the pending card in place, so the user can ask faceOrder
    // for a new order while tries remain.
    if (stateInt(user->state, "bindCardFaceFail", 0) == 1)
        return Reply::fail(KQVErrorCodeFaceVerifyFailed, kMessageFaceFailed);
    // The lock is not held between requests, so both questions smsVerify asked are asked again
    // right before the binding.
    if (!bindingStillAllowed(ctx, *user))
        return Reply::fail(KQVErrorCodeBindCardClosePage, kMessageAlreadyBound);
    if (pendingCardTaken(ctx, *user, *pending))
        return Reply::fail(KQVErrorCodeBindCardDialog, kBindCardMessageHeldByAnother);
    bindPendingCard(ctx, *user, *pending);
    return Reply::ok();
}

}  // namespace

BankCardHolding bankCardHolding(Ledger& ledger, const std::string& userId,
                                const std::string& cardNo, const std::string& typedPhone) {
    BankCardHolding holding;
    // Goes through all users' records of this number. The first phone found counts as the bank's,
    // even from an unbound card: if a user unbound the number (status 3), another user may bind
    // it, but only with the phone on record. The user's own records never set heldByAnother.
    for (const auto& record : ledger.cardsWithNumber(cardNo)) {
        if (holding.bankPhone.empty()) holding.bankPhone = record.phone;
        if (record.userId != userId && (record.status == 0 || record.status == 1))
            holding.heldByAnother = true;
    }
    if (holding.bankPhone.empty()) holding.bankPhone = typedPhone;
    return holding;
}

// Gives an empty string for a number whose prefix is in no row, which includes credit cards.
std::string bindCardBankCodeForNumber(const std::string& cardNo) {
    const StandInBank* bank = bankByBin(cardNo);
    return bank ? bank->code : std::string();
}

void registerBindCardRoutes(Router& router, const ServerCore& core) {
    // The handlers below keep this pointer for decrypting fields, so the ServerCore must outlive
    // the router.
    const ServerCore* server = &core;
    router.add({.path = "v1/banks", .auth = Auth::Required, .handler = banks});
    router.add({.path = "v1/bank/byBin", .auth = Auth::Required, .handler = bankByBinRoute});
    router.add({.method = "POST",
                .path = "v1/bankCard/bind/sms/verify",
                .auth = Auth::Required,
                .handler = [server](RequestContext& ctx) { return smsVerify(ctx, *server); }});
    router.add({.path = "v2/bankCard/bind/verify",
                .auth = Auth::Required,
                .handler = [server](RequestContext& ctx) { return faceOrder(ctx, *server); }});
    router.add({.path = "v1/bankCard/bind/faceAuth",
                .auth = Auth::Required,
                .handler = [server](RequestContext& ctx) { return faceAuth(ctx, *server); }});
    // checkPower reads the fields named in rsaFields as plain text, whereas the steps above
    // decrypt their sealed fields themselves.
    router.add({.protocol = Protocol::Old,
                .method = "ANY",
                .path = "cmbc/v5/bankCardCheckPower?",
                .auth = Auth::Required,
                .connectionType = 209,
                .rsaFields = {"phoneNumber", "sign"},
                .handler = checkPower});
    router.add({.protocol = Protocol::Old,
                .method = "ANY",
                .path = "profile/vII/loadBindCardInfo",
                .auth = Auth::Required,
                .connectionType = 222,
                .handler = loadBindCardInfo});
    // The paths must stay the same as those logoUrl and cardIconUrl build, or the list and the
    // cards page would show no logo.
    for (const auto& bank : kStandInBanks)
        router.addContent(
            std::string("/images/banks/") + bank.code + ".png",
            {"image/png", servedPicture(std::string("images/banks/") + bank.code + ".png",
                                        bankLogoPng(bank.colour))});
}

}  // namespace qvserver
