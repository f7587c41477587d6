// The result pages' routes: a trade's rows for its owner only, remarks on one's own
// withdrawals, the seven-days sale status and the real-name certification.

#include "server/Ledger.h"
#include "server/Store.h"
#include "server/routes/TradeResultRoutes.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

// These tests drive the result, remark, seven-days and certification routes and check the reply
// envelope, then the stored user state where a route writes to it. Trades are posted straight into
// the ledger, so a route only has to find them by order number and judge whose they are. The
// shared user's state is the other input: tests change it through the store and call the route
// again to see the reply follow.
class TradeResultRoutesTest : public ServerTest {
  protected:
    // Nothing here sets an order number, so it is read from the record only after the ledger has
    // taken the post. The amount of 12345 fen is what the rows later show as 123.45元.
    std::string postTrade(const std::string& userId, const std::string& kind) {
        TradeRecord trade;
        trade.userId = userId;
        trade.kind = kind;
        trade.product = "demand";
        trade.amountFen = 12345;
        EXPECT_EQ(core_->ledger().post(trade), Ledger::PostResult::Posted);
        return trade.orderNo;
    }
    nlohmann::json get(const std::string& path, const nlohmann::json& params) {
        return envelopeOf(send(newRequest(HttpMethod::Get, path, params)));
    }
    nlohmann::json post(const std::string& path, const nlohmann::json& params) {
        return envelopeOf(send(newRequest(HttpMethod::Post, path, params)));
    }
    // Certification uses the older form request: the user id and token travel in the body, and the
    // name and number are each passed through rsaField.
    nlohmann::json certify(const std::string& name, const std::string& id) {
        platform::QueryItems form{{"userId", user_.userId},
                                  {"token", user_.token},
                                  {"verificationSign", verificationSign(kNow)},
                                  {"realName", rsaField(name)},
                                  {"idNumber", rsaField(id)},
                                  {"statistics", "iPhone|375*667|wifi|5.3.0"},
                                  {"packageName", KQVBundleIdentifier}};
        return envelopeOf(send(oldRequest("cmbc/v2/loadCertification", form)));
    }
    // A reply without an error field reads as 1, so a malformed envelope cannot pass a check for
    // 0.
    static long error(const nlohmann::json& envelope) {
        return envelope["control"].value("error", 1L);
    }
};

TEST_F(TradeResultRoutesTest, TradeRowsOnlyForTheOwner) {
    const auto mine = postTrade(user_.userId, "withdraw");
    auto reply = get("v1/trade/results", {{"businessId", mine}});
    ASSERT_EQ(error(reply), 0);
    const auto rows = reply["data"]["descriptionList"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["title"], "转出申请成功");
    EXPECT_NE(rows[0]["subTitle"].get<std::string>().find("123.45元#"), std::string::npos);
    // The activity block is left out until the user's state holds tradeActivityInfo; the update
    // further down adds it and the same trade then shows it.
    EXPECT_FALSE(reply["data"].contains("activityInfo"));

    auto other = core_->createUserWithSession("13800009999");
    ASSERT_TRUE(other);
    const auto theirs = postTrade(other->userId, "buy");
    // Another user's real order, an empty id and an unknown id get the same error, so the reply
    // does not tell whether someone else's order exists.
    for (const auto& id : {theirs, std::string(), std::string("QV000000000000000000")})
        EXPECT_EQ(error(get("v1/trade/results", {{"businessId", id}})), kTradeResultNotFound) << id;

    core_->store().updateUserState(user_.userId,
                                   {{"tradeActivityInfo", {{"showActivity", 1}, {"jumpType", 2}}}});
    reply = get("v1/trade/results", {{"businessId", mine}});
    EXPECT_EQ(reply["data"]["activityInfo"]["showActivity"], 1);
}

TEST_F(TradeResultRoutesTest, RemarksOnOwnWithdrawalsOnly) {
    const auto withdrawal = postTrade(user_.userId, "withdraw");
    const auto purchase = postTrade(user_.userId, "buy");
    struct Case {
        std::string id;
        std::string label;
        long error;
    };
    // The accepted remark comes first and the empty label follows on the same withdrawal, so the
    // stored value read after the loop also shows that a refused label does not overwrite it. The
    // purchase belongs to the user too, yet it is answered as not found because only withdrawals
    // take remarks.
    const std::vector<Case> cases{
        {withdrawal, "还信用卡-房租", 0},
        {withdrawal, "", KQVErrorCodeBadRequest},
        {purchase, "还信用卡", kTradeResultNotFound},
        {"", "还信用卡", kTradeResultNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + " " + c.label);
        EXPECT_EQ(error(post("v1/withdraw/remarks/submit",
                             {{"tradeRecordId", c.id}, {"labelContent", c.label}})),
                  c.error);
    }
    // Remarks are kept in the user's state under the withdrawal's order number, and the label is
    // stored as it was sent, with its dash.
    auto user = core_->store().userById(user_.userId);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->state["withdrawRemarks"][withdrawal], "还信用卡-房租");
}

TEST_F(TradeResultRoutesTest, SevenDaysSaleStatus) {
    // With nothing stored the status is 1; a stored sevenDaysPlanSaleStatus takes its place.
    EXPECT_EQ(get("v1/sevenDaysPlan/status", nlohmann::json::object())["data"]["saleStatus"], 1);
    core_->store().updateUserState(user_.userId, {{"sevenDaysPlanSaleStatus", 2}});
    EXPECT_EQ(get("v1/sevenDaysPlan/status", nlohmann::json::object())["data"]["saleStatus"], 2);
}

TEST_F(TradeResultRoutesTest, CertificationChecksAndRefusals) {
    struct Case {
        const char* name;
        // Merged into the user's state before the request; an empty value leaves the state as the
        // case before left it.
        nlohmann::json state;
        std::string realName;
        std::string id;
        long error;
        std::string bindCard;
    };
    // The cases share one user, so their order matters. The third stores a refusal, the fourth
    // sets it to null and stores a different identity number, and the last sets that number to
    // null so that its own can be accepted. The first number has 14 characters and the second has
    // a letter among its 18, while the accepted one is the 15-digit form.
    const std::vector<Case> cases{
        {"short number", {}, "张三", "11010119900307", kCertificationRefused, ""},
        {"letters inside", {}, "张三", "1101011990A307123X", kCertificationRefused, ""},
        {"refusal configured",
         {{"certificationRefuse", "认证失败"}, {"certificationBindCard", "去绑卡"}},
         "张三",
         "11010119900307123X",
         kCertificationRefused,
         "去绑卡"},
        {"another person's number",
         {{"certificationRefuse", nullptr}, {"identityCard", "110101199003071234"}},
         "张三",
         "11010119900307123X",
         kCertificationRefused,
         "绑定本人银行卡完成认证"},
        {"accepted", {{"identityCard", nullptr}}, "张三", "110101900307123", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.state.empty()) core_->store().updateUserState(user_.userId, c.state);
        auto reply = certify(c.realName, c.id);
        // The type is 219 for refusals and acceptance alike; only the error tells them apart.
        EXPECT_EQ(reply["control"].value("type", 0L), 219);
        EXPECT_EQ(error(reply), c.error);
        if (c.error != 0) {
            EXPECT_FALSE(reply["data"].value("errorMessage", "").empty());
            // A missing message reads as empty, so the two malformed numbers expect no way to the
            // card page. The fourth case expects its own wording although certificationBindCard
            // from the third is still stored.
            EXPECT_EQ(reply["data"].value("gotoBindCardMessage", ""), c.bindCard);
        }
    }
    auto user = core_->store().userById(user_.userId);
    ASSERT_TRUE(user);
    // Only the last case was accepted, and it cleared the stored number first, so both values come
    // from that certification.
    EXPECT_EQ(user->state["certificationStatus"], 1);
    EXPECT_EQ(user->state["identityCard"], "110101900307123");
}

}  // namespace
