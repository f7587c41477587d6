/*
 * Answers follow-up questions about a trade, plus a real-name check, from the ledger and the
 * per-user state object. The two trade handlers look the order up in the ledger and compare its
 * userId with the caller's, so another user's order gets the same answer as an unknown one. The
 * handlers dereference ctx.userId without testing it, so the four routes have to stay registered
 * with Auth::Required. The remark and certification handlers write user state through
 * updateUserState; the other two only read it.
 */
#include "server/routes/TradeResultRoutes.h"

#include <nlohmann/json.hpp>

#include "QVWireErrorCodes.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/Store.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {

namespace {

// Counted in UTF-16 code units, not bytes; a remark of exactly 40 units is still accepted.
constexpr std::size_t kRemarkMaxUnits = 40;

std::string tradeTitle(const TradeRecord& trade) {
    if (trade.kind == "withdraw") return "转出申请成功";
    if (trade.kind == "buy") return "买入成功";
    return "交易成功";
}

// A stored "descriptionList" is returned as it stands, even when empty; a value that is not an
// array is ignored and the two rows are built from the trade's status.
nlohmann::json rowsOfTrade(const TradeRecord& trade) {
    if (auto it = trade.extra.find("descriptionList"); it != trade.extra.end() && it->is_array())
        return *it;
    const bool failed = trade.status == TradeStatus::Failed;
    const bool processing = trade.status == TradeStatus::Processing;
    nlohmann::json rows = nlohmann::json::array();
    rows.push_back({{"title", tradeTitle(trade)},
                    {"subTitle", fenText(trade.amountFen) + "元#订单号 " + trade.orderNo},
                    {"iconType", failed ? 6 : 1},
                    {"titleColorType", failed ? 2 : 1},
                    {"subTitleColorType", 2}});
    // The second row carries the outcome. A status that is neither Failed nor Processing reads as
    // completed, so a new TradeStatus value would land there too.
    rows.push_back({{"title", failed       ? "交易失败"
                              : processing ? "处理中"
                                           : "交易完成"},
                    {"subTitle", failed ? "资金将原路退回" : "可在交易记录中查看"},
                    {"iconType", failed ? 6 : (processing ? 8 : 7)},
                    {"titleColorType", processing ? 2 : 1},
                    {"subTitleColorType", 2}});
    return rows;
}

Reply tradeResults(RequestContext& ctx) {
    const auto orderNo = ctx.text("businessId").value_or("");
    // An empty order number skips the ledger and falls into the not-found answer below.
    auto trade = orderNo.empty() ? std::nullopt : ctx.ledger->trade(orderNo);
    if (!trade || trade->userId != *ctx.userId)
        return Reply::fail(kTradeResultNotFound, "未找到该笔交易");
    nlohmann::json data{{"descriptionList", rowsOfTrade(*trade)}};
    // The activity is optional: without a user record or an object in the state, the key is left
    // out of the reply rather than sent as null.
    if (auto user = ctx.store->userById(*ctx.userId)) {
        if (auto it = user->state.find("tradeActivityInfo");
            it != user->state.end() && it->is_object())
            data["activityInfo"] = *it;
    }
    return Reply::ok(std::move(data));
}

// Walks UTF-8 by lead byte and adds up what each character takes in UTF-16: one unit for sequences
// of one to three bytes, two (a surrogate pair) for four. "备注" is 6 bytes but 2 units; 20 emoji of
// four bytes each make 40 units and still fit the limit, 21 make 42 and do not. The text is taken
// to be valid UTF-8.
std::size_t utf16Units(const std::string& text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}

Reply withdrawRemarks(RequestContext& ctx) {
    const auto orderNo = ctx.text("tradeRecordId").value_or("");
    const auto label = ctx.text("labelContent").value_or("");
    auto trade = orderNo.empty() ? std::nullopt : ctx.ledger->trade(orderNo);
    // The kind test keeps remarks to withdrawals: the user's own "buy" order is refused like a
    // missing one.
    if (!trade || trade->userId != *ctx.userId || trade->kind != "withdraw")
        return Reply::fail(kTradeResultNotFound, "未找到该笔转出");
    if (label.empty()) return Reply::fail(KQVErrorCodeBadRequest, "请选择或输入备注");
    if (utf16Units(label) > kRemarkMaxUnits) return Reply::fail(KQVErrorCodeBadRequest, "备注过长");
    // The update writes the whole "withdrawRemarks" object, so the stored one is copied first;
    // starting from the empty object would drop the remarks on other orders. A second remark on
    // the same order replaces the first.
    nlohmann::json remarks = nlohmann::json::object();
    if (auto user = ctx.store->userById(*ctx.userId)) {
        if (auto it = user->state.find("withdrawRemarks");
            it != user->state.end() && it->is_object())
            remarks = *it;
    }
    remarks[orderNo] = label;
    ctx.store->updateUserState(*ctx.userId, {{"withdrawRemarks", remarks}});
    return Reply::ok();
}

Reply sevenDaysPlanStatus(RequestContext& ctx) {
    auto user = ctx.store->userById(*ctx.userId);
    // A missing user record and an unset state value both give 1.
    const auto status = user ? stateInt(user->state, "sevenDaysPlanSaleStatus", 1) : 1;
    return Reply::ok({{"saleStatus", status}});
}

// Checks length and characters only; no check digit or birth date is worked out. "X" or "x" passes
// in the last place alone.
bool isIdentityNumber(const std::string& id) {
    if (id.size() != 15 && id.size() != 18) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        const bool last = i + 1 == id.size();
        if (!(c >= '0' && c <= '9') && !(last && (c == 'X' || c == 'x'))) return false;
    }
    return true;
}

Reply loadCertification(RequestContext& ctx) {
    const auto name = ctx.text("realName").value_or("");
    const auto id = ctx.text("idNumber").value_or("");
    auto user = ctx.store->userById(*ctx.userId);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, "请重新登录");
    // The message goes out twice, as the reply's own message and as "errorMessage" in the data,
    // beside the card-binding text, which may be empty.
    auto refuse = [](const std::string& message, const std::string& bindCard) {
        return Reply::fail(kCertificationRefused, message,
                           {{"errorMessage", message}, {"gotoBindCardMessage", bindCard}});
    };
    // The configured refusal is tested before the input, so it wins even over a malformed name or
    // number.
    const auto configured = stateText(user->state, "certificationRefuse");
    if (!configured.empty())
        return refuse(configured, stateText(user->state, "certificationBindCard"));
    if (name.empty() || !isIdentityNumber(id))
        return refuse("姓名或身份证号有误，请核对后重试", "");
    const auto known = stateText(user->state, "identityCard");
    // Compared without regard to case, so a stored number ending in "x" matches one typed with
    // "X". With no stored number, any well-formed one is accepted and becomes the one later tries
    // must match.
    if (!known.empty() && upperCased(known) != upperCased(id))
        return refuse("身份信息与账户不符", "绑定本人银行卡完成认证");
    ctx.store->updateUserState(
        *ctx.userId, {{"certificationStatus", 1}, {"realName", name}, {"identityCard", id}});
    return Reply::ok();
}

}  // namespace

void registerTradeResultRoutes(Router& router) {
    router.add({.path = "v1/trade/results", .auth = Auth::Required, .handler = tradeResults});
    router.add({.method = "POST",
                .path = "v1/withdraw/remarks/submit",
                .auth = Auth::Required,
                .handler = withdrawRemarks});
    router.add({.path = "v1/sevenDaysPlan/status",
                .auth = Auth::Required,
                .handler = sevenDaysPlanStatus});
    router.add({.protocol = Protocol::Old,
                .method = "ANY",
                .path = "cmbc/v2/loadCertification",
                .auth = Auth::Required,
                .connectionType = 219,
                .rsaFields = {"realName", "idNumber"},
                .handler = loadCertification});
}

}  // namespace qvserver
