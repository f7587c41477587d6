/*
 * Answers the user's bank-card list on a new and an older route through one handler, and puts
 * cards into the Ledger on request. The handler loads the session's user, the demand holding and
 * the Ledger's cards, gives each card a list state, drops those whose state is 0 and masks numbers
 * and names on the way out. The masking and icon helpers stand outside the anonymous namespace
 * because other routes need them too; the binding page compares masked holder data with them.
 * putBankCard stores the card first and then derives the account's status flags from all the
 * user's cards by the same state rule, so the list and the flags agree.
 */
#include "server/routes/BankCardRoutes.h"

#include <nlohmann/json.hpp>

#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/Store.h"
#include "server/routes/ChangeCardRoutes.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {
namespace {

constexpr char kCardListHint[] =
    "绑定的银行卡用于买入和提现，资金只能回到本人同名银行卡。如需更换银行卡，请点击“更换银行卡”。";
// These are the Ledger's numbers, not the list's: 0 and 1 here become 1 and 2 in the reply. A card
// with another status, such as the 3 a replaced card gets, is left out unless its extra members
// say otherwise.
constexpr std::int64_t kLedgerCardBound = 0;
constexpr std::int64_t kLedgerCardInReview = 1;

// The list's state of a card; 0 for one the list leaves out.
std::int64_t listBindStatus(const CardRecord& card) {
    // A positive value in the extra members wins over the Ledger status: a card with status 1 and
    // "bindStatus" 4 is listed as 4, not 2. Zero or a negative value counts as unset.
    const std::int64_t given = stateInt(card.extra, "bindStatus", 0);
    if (given > 0) return given;
    if (card.status == kLedgerCardBound) return 1;
    if (card.status == kLedgerCardInReview) return 2;
    return 0;
}

// demandFen and holdsAssets belong to the user, not the card, so the caller works them out once
// and each card repeats them.
nlohmann::json cardObject(const RequestContext& ctx, const CardRecord& card,
                          std::int64_t bindStatus, const UserRecord& user, std::int64_t demandFen,
                          bool holdsAssets) {
    return {
        {"bankIconImageUrl", cardIconUrl(ctx, card)},
        {"bankName", card.bankName},
        {"singleMonthLimit", stateText(card.extra, "singleMonthLimit")},
        {"singleDayLimit", stateText(card.extra, "singleDayLimit")},
        {"singleTimeLimit", stateText(card.extra, "singleTimeLimit")},
        {"bindStatus", bindStatus},
        {"cardType", 1},
        {"cardNumber", maskCardNumber(card.cardNo)},
        {"cardHolderName", maskHolderName(stateText(user.state, "userName"))},
        {"withdrawalsAmount", fenText(demandFen)},
        {"personalIdentificationNum", maskIdNumber(stateText(user.state, "identityCard"))},
        {"hasCanWithDrawCash", holdsAssets ? 1 : 0},
        {"isNewCard", stateInt(card.extra, "isNewCard", 1)},
        {"simpleCardName", card.bankName + "储蓄卡"},
        {"bankSimpleCode", card.bankCode},
    };
}

Reply cardList(RequestContext& ctx) {
    auto user = ctx.userId ? ctx.store->userById(*ctx.userId) : std::nullopt;
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const std::int64_t demandFen = ctx.ledger->holdingFen(user->userId, "demand");
    // Money still to be paid out to the card, counted as a replacement counts it.
    const bool holdsAssets = accountHoldsAssets(*ctx.ledger, user->userId, ctx.nowMs);
    nlohmann::json cards = nlohmann::json::array();
    for (const auto& card : ctx.ledger->cards(user->userId)) {
        const std::int64_t bindStatus = listBindStatus(card);
        // The state is tested before the object is built, so an unbound card leaves no trace in
        // the reply.
        if (bindStatus > 0)
            cards.push_back(cardObject(ctx, card, bindStatus, *user, demandFen, holdsAssets));
    }
    const std::string name = stateText(user->state, "userName");
    const std::string id = stateText(user->state, "identityCard");
    // Both values must be there; unlike the binding page's holder data, this does not look at
    // "certificationStatus".
    const bool certified = !name.empty() && !id.empty();
    // The hint depends on the filtered list: a user whose cards are all unbound gets an empty one.
    nlohmann::json data = {{"hint", cards.empty() ? "" : kCardListHint},
                           {"cardList", cards},
                           {"showCertification", certified ? 1 : 0}};
    if (certified) {
        data["realName"] = maskHolderName(name);
        data["idNumber"] = maskIdNumber(id);
    }
    return Reply::ok(std::move(data));
}

}  // namespace

std::string cardIconUrl(const RequestContext& ctx, const CardRecord& card) {
    std::string url = stateText(card.extra, "bankIconImageUrl");
    // Without an icon of its own and without a bank code the address stays empty.
    if (url.empty() && !card.bankCode.empty())
        url = ctx.origin + "/images/banks/" + card.bankCode + ".png";
    return url;
}

// Every character but the first (a character is one UTF-8 sequence) becomes "*".
std::string maskHolderName(const std::string& name) {
    if (name.empty()) return name;
    // UTF-8 continuation bytes have the form 10xxxxxx, so the loop stops at the next character's
    // lead byte. For a name of three 3-byte characters it stops at 3.
    std::size_t first = 1;
    while (first < name.size() && (static_cast<unsigned char>(name[first]) & 0xC0) == 0x80) ++first;
    std::string masked = name.substr(0, first);
    for (std::size_t i = first; i < name.size(); ++i) {
        // Counts lead bytes only: in that same 9-byte name, bytes 3 and 6 add one star each,
        // giving the first character and "**".
        if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80) masked += '*';
    }
    return masked;
}

std::string maskIdNumber(const std::string& id) {
    // Keeps size() - 8, which is unsigned, from wrapping round. An 18-character ID becomes 4
    // characters, 10 stars and 4 characters.
    if (id.size() <= 8) return id;
    return id.substr(0, 4) + std::string(id.size() - 8, '*') + id.substr(id.size() - 4);
}

std::string maskCardNumber(const std::string& cardNo) {
    if (cardNo.size() <= 4) return cardNo;
    return "**** **** **** " + cardNo.substr(cardNo.size() - 4);
}

std::optional<std::int64_t> putBankCard(Store& store, Ledger& ledger, const std::string& phone,
                                        const nlohmann::json& cardJson, std::string* error) {
    auto fail = [error](const char* why) -> std::optional<std::int64_t> {
        if (error) *error = why;
        return std::nullopt;
    };
    auto user = store.userByPhone(phone);
    if (!user) return fail("no account has that phone number");
    if (!cardJson.is_object()) return fail("the card is not a JSON object");
    CardRecord card;
    card.userId = user->userId;
    card.bankName = stateText(cardJson, "bankName", "招商银行");
    card.bankCode = stateText(cardJson, "bankCode", "CMB");
    card.cardNo = stateText(cardJson, "cardNo", "6225880012345678");
    card.phone = phone;
    card.status = static_cast<int>(stateInt(cardJson, "status", kLedgerCardBound));
    // Tested after the default is filled in, so a card object without "cardNo" passes.
    if (card.cardNo.empty() || card.cardNo.find_first_not_of("0123456789") != std::string::npos)
        return fail("the card number must be digits");
    // Only these members reach the card's extra data; others in cardJson are dropped.
    for (const char* key : {"bindStatus", "isNewCard", "bankIconImageUrl", "balance"}) {
        if (cardJson.contains(key)) card.extra[key] = cardJson[key];
    }
    const std::int64_t id = ledger.addCard(card);
    if (id == 0) return fail("the card was not stored");

    // The status checks' view of the user's cards.
    bool bound = false, inReview = false, inChange = false;
    // Read back after the insert, so the flags cover the new card together with the older ones.
    for (const auto& c : ledger.cards(user->userId)) {
        const std::int64_t s = listBindStatus(c);
        bound = bound || s == 1;
        inReview = inReview || s == 2;
        inChange = inChange || s == 3 || s == 4;
    }
    // A change in progress outranks the rest: any card in state 3 or 4 gives 4, and isBindCard
    // becomes 0 even beside a bound card. A card in review gives 1 only when no card is bound;
    // bound plus in review gives 0.
    const int approval = inChange ? 4 : (!bound && inReview ? 1 : 0);
    store.updateUserState(user->userId, {{"isBindCard", bound && !inChange ? 1 : 0},
                                         {"approvalStatus", approval},
                                         {"verifyStatus", approval}});
    return id;
}

void registerBankCardRoutes(Router& router) {
    router.add({.path = "v1/user/bankCards", .auth = Auth::Required, .handler = cardList});
    router.add({.protocol = Protocol::Old,
                .method = "ANY",
                .path = "profile/v3/loadMyBankCardList",
                .auth = Auth::Required,
                .connectionType = kLoadMyBankCardListConnectionType,
                .handler = cardList});
}

}  // namespace qvserver
