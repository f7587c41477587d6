// Adding a credit card needs the account's own known holder, a live face-check order and the
// face vendor's own pass for it; bill import tasks do not outlive their use.

#include <QVBuildSettings.h>

#include <functional>

#include "platform/services/FaceVendorVerdict.h"
#include "server/ErrorCodes.h"
#include "server/ServerSecrets.h"
#include "server/Store.h"
#include "server/routes/CreditCardBillRoutes.h"
#include "server/routes/CreditCardRepayRoutes.h"
#include "server/routes/CreditCardRoutes.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace creditcardroutes {

// The account's known holder. Each test that needs a match stores this name and number with
// knownHolder() and then sends the same pair to verify().
constexpr char kHolderName[] = "张三";
constexpr char kHolderId[] = "11010119900307777X";

// Drives the credit card routes in the order the app and the face vendor do: verify() asks for a
// face-check order, orderOf() opens its sealed number, report() delivers the vendor's verdict, and
// add() spends the order. The helpers share the fixture's user_ and core_, so a verdict or card
// belongs to the one test account unless a test names another. Time comes from the core's clock,
// which tests pin with setFixedMs to age orders, import tasks and offered texts.
class CreditCardRoutesTest : public ServerTest {
  protected:
    // Passes the core's present time to newRequest, so a request sent after a test has moved the
    // clock carries the moved time.
    nlohmann::json post(const std::string& path, const nlohmann::json& params) {
        return envelopeOf(send(newRequest(HttpMethod::Post, path, params, core_->clock().nowMs())));
    }
    nlohmann::json get(const std::string& path, const nlohmann::json& params) {
        return envelopeOf(send(newRequest(HttpMethod::Get, path, params, core_->clock().nowMs())));
    }
    // Bank and card number are fixed, so a refusal in these tests turns on the owner's name and
    // identity number alone.
    nlohmann::json verify(const std::string& owner, const std::string& idNo) {
        return post("v2/creditCard/verify", {{"bankSimpleCode", "CMB"},
                                             {"bankCardNo", "6225880012345678"},
                                             {"cardOwner", owner},
                                             {"identifierNo", idNo}});
    }
    // The order number as the app reads it from the sealed reply.
    static std::string orderOf(const nlohmann::json& reply) {
        // The number is base64 over an encrypted body. A failed decode or decryption ends as an
        // empty string, which is why callers check for emptiness. The reply is const, so
        // operator[] adds no missing key: it must already hold data and tradeInfo.
        const std::string sealed = reply["data"]["tradeInfo"].value("tradeNo", "");
        auto cipher = platform::base64Decode(sealed);
        auto plain = cipher ? bodyDecrypt(*cipher) : std::nullopt;
        return plain.value_or("");
    }
    nlohmann::json add(const std::string& tradeNo) {
        return post("v2/creditCard/add",
                    {{"tradeNo", tradeNo}, {"repaymentRemind", 2}, {"repaymentDate", 0}});
    }
    // The face vendor's back end reporting its verdict on an order; the HTTP status.
    long report(const std::string& orderNo, bool passed,
                const std::string& key = qvserver::processTestSecrets().faceVerdictKey) {
        // Signs for the test account with the server's own verdict key unless a test passes
        // another key, which is how a forged verdict is made.
        return reportBody(
            platform::services::FaceVendorVerdict{orderNo, user_.userId, passed}.signedJson(key));
    }
    // Builds the request by hand instead of through newRequest, since the sender is the vendor's
    // back end and not the app's session. It takes any body, so a test can alter or leave out the
    // signature, and it hands back the HTTP status because these verdicts are judged by 200 or
    // 403.
    long reportBody(const nlohmann::json& body) {
        HttpRequest request;
        request.method = HttpMethod::Post;
        request.url = core_->origin() + platform::services::kFaceVendorVerdictPath;
        request.headers.set("Content-Type", "application/json");
        const std::string text = body.dump();
        request.body.assign(text.begin(), text.end());
        return send(std::move(request)).statusCode;
    }
    // Must run before verify() can succeed: without a stored name and identity number even the
    // right pair is refused.
    void knownHolder() {
        core_->store().updateUserState(user_.userId,
                                       {{"userName", kHolderName}, {"identityCard", kHolderId}});
    }
    static long error(const nlohmann::json& envelope) {
        // A reply without an error field reads as 1, so it can't pass for success, which is 0.
        return envelope["control"].value("error", 1L);
    }
    // Card cc1 (CMB, ending 5678) with no bill imported yet, and the import's settings.
    void seedCardToImport(const nlohmann::json& billConfig) {
        // The ASSERT below returns from this helper only. The calling test goes on after a failed
        // seed, so the first failure reported is the one to read.
        std::string why;
        ASSERT_TRUE(core_->seedAccount(user_.userId,
                                       {{"creditCards",
                                         {{{"id", "cc1"},
                                           {"bankSimpleCode", "CMB"},
                                           {"lastFour", "5678"},
                                           {"billButtonStatus", 1}}}},
                                        {"creditCardBill", billConfig}},
                                       &why))
            << why;
    }
};

TEST_F(CreditCardRoutesTest, OnlyTheKnownHolderGetsAFaceCheckOrder) {
    // No known identity: no name and number of the right shape pass.
    EXPECT_EQ(error(verify(kHolderName, kHolderId)), KQVErrorCodeBadRequest);
    EXPECT_EQ(error(verify("李四", "110101199003071234")), KQVErrorCodeBadRequest);
    knownHolder();
    // From here each refusal has one field wrong and the other right, which shows that name and
    // number are both compared. The matching pair then succeeds with the same bank and card
    // number.
    EXPECT_EQ(error(verify("李四", kHolderId)), KQVErrorCodeBadRequest);
    EXPECT_EQ(error(verify(kHolderName, "110101199003071234")), KQVErrorCodeBadRequest);
    auto reply = verify(kHolderName, kHolderId);
    ASSERT_EQ(error(reply), 0) << reply.dump();
    EXPECT_FALSE(orderOf(reply).empty());
}

TEST_F(CreditCardRoutesTest, TheFaceCheckOrderAddsOnceAndExpires) {
    knownHolder();
    const std::string stale = orderOf(verify(kHolderName, kHolderId));
    ASSERT_FALSE(stale.empty());
    // Ten minutes is 600,000 ms past kNow. No verdict was reported for this order, yet the
    // expected code is the one an invented order number gets below, not the -10501 a live order
    // without a verdict gets in TheAddWaitsForTheVendorsPass.
    core_->clock().setFixedMs(kNow + 10 * 60 * 1000);
    EXPECT_EQ(error(add(stale)), KQVErrorCodeBadRequest) << "an order of 10 minutes ago";

    // A second order, asked for at the moved time, so its life counts from there and the old one's
    // expiry doesn't touch it.
    const std::string order = orderOf(verify(kHolderName, kHolderId));
    EXPECT_EQ(error(add("CCFACE0000000000000000")), KQVErrorCodeBadRequest);
    ASSERT_EQ(report(order, true), 200);
    ASSERT_EQ(error(add(order)), 0);
    EXPECT_EQ(error(add(order)), KQVErrorCodeBadRequest) << "used up";
    // One card after two adds with the same order: the refused repeat stored nothing.
    EXPECT_EQ(creditCardsOf(core_->store(), user_.userId).size(), 1u);
}

// Only the face vendor's own verdict opens the adding: a verdict no one with the vendor's key
// signed counts for nothing, and each order adds at most one card.
TEST_F(CreditCardRoutesTest, TheAddWaitsForTheVendorsPass) {
    // What the add answers for a live order as long as no pass counts for it.
    constexpr long kFaceFailed = -10501;
    knownHolder();
    // One way the vendor's side may behave. The vendor callback runs between verify() and add(),
    // and addError is the code the add must then give, 0 meaning the card is added.
    struct Case {
        const char* name;
        std::function<void(const std::string& order)> vendor;
        long addError;
    };
    const std::vector<Case> cases = {
        {"no verdict", [](const std::string&) {}, kFaceFailed},
        {"forged with another key",
         [&](const std::string& order) { EXPECT_EQ(report(order, true, "not the key"), 403); },
         kFaceFailed},
        {"a failed verdict's sign on a pass",
         [&](const std::string& order) {
             // Signs the verdict as failed and flips the field afterwards, so the signature no
             // longer matches the body. This shows that the signature covers passed and not just
             // the order number.
             auto body =
                 platform::services::FaceVendorVerdict{order, user_.userId, false}.signedJson(
                     qvserver::processTestSecrets().faceVerdictKey);
             body["passed"] = true;
             EXPECT_EQ(reportBody(body), 403);
         },
         kFaceFailed},
        {"another user's pass",
         [&](const std::string& order) {
             // The signature is genuine here; only the user id differs from the account that asked
             // for the order. The check is for anything but 200, as the exact refusal isn't the
             // point.
             auto body = platform::services::FaceVendorVerdict{order, "10000099", true}.signedJson(
                 qvserver::processTestSecrets().faceVerdictKey);
             EXPECT_NE(reportBody(body), 200);
         },
         kFaceFailed},
        {"unsigned",
         [&](const std::string& order) {
             // The same three fields as a proper pass, with no signature at all.
             EXPECT_EQ(reportBody({{"orderNo", order}, {"userId", user_.userId}, {"passed", true}}),
                       403);
         },
         kFaceFailed},
        {"failed", [&](const std::string& order) { EXPECT_EQ(report(order, false), 200); },
         kFaceFailed},
        {"failed, then a pass (the first verdict stands)",
         [&](const std::string& order) {
             // The second report is answered 200 like the first although it changes nothing. The
             // status alone therefore doesn't tell the vendor which verdict counts; the add that
             // follows does.
             EXPECT_EQ(report(order, false), 200);
             EXPECT_EQ(report(order, true), 200);
         },
         kFaceFailed},
        {"passed", [&](const std::string& order) { EXPECT_EQ(report(order, true), 200); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one account, so the card table is set to null before each one. Otherwise
        // the count of 0 or 1 below would include cards of an earlier case.
        core_->store().updateUserState(user_.userId, {{"creditCardTable", nullptr}});
        // Each case gets its own order, because a verdict sticks to the order it was reported for.
        const std::string order = orderOf(verify(kHolderName, kHolderId));
        ASSERT_FALSE(order.empty());
        c.vendor(order);
        EXPECT_EQ(error(add(order)), c.addError);
        EXPECT_EQ(creditCardsOf(core_->store(), user_.userId).size(), c.addError == 0 ? 1u : 0u);
        // Used or failed, the order adds nothing more, even with a pass reported after it.
        if (c.addError == 0 || std::string(c.name).rfind("failed", 0) == 0) {
            // Reached for the passed case and for the two whose names begin with "failed". "a
            // failed verdict's sign on a pass" begins with "a" and is left out, as its order never
            // had an accepted verdict.
            report(order, true);
            EXPECT_NE(error(add(order)), 0) << "reused";
        }
    }
    // The passed case runs last and leaves its card. Still one card here means that the late pass
    // and the repeated add in that case put in no second one.
    EXPECT_EQ(creditCardsOf(core_->store(), user_.userId).size(), 1u);
}

// A finished import is dropped a while after it finished, an abandoned one after it started.
TEST_F(CreditCardRoutesTest, BillImportTasksAreDroppedWhenDoneOrAbandoned) {
    std::string why;
    ASSERT_TRUE(core_->seedAccount(
        user_.userId,
        {{"creditCards", {{{"id", "cc1"}, {"bankSimpleCode", "CMB"}, {"lastFour", "5678"}}}},
         {"creditCardBill", {{"polls", 0}, {"ask", 0}}}},
        &why))
        << why;
    // Starts an import for cc1 and gives its task id. It uses EXPECT because a gtest ASSERT can't
    // stand in a function that returns a value.
    auto start = [&] {
        auto reply = post("v1/creditCard/bill/eBank/verify", {{"creditCardId", "cc1"},
                                                              {"searchWay", 1},
                                                              {"account", kHolderId},
                                                              {"password", "secret"},
                                                              {"savePwd", 2}});
        EXPECT_EQ(error(reply), 0) << reply.dump();
        return reply["data"].value("taskId", "");
    };
    auto status = [&](const std::string& task) {
        return get("v1/creditCard/bill/status/query", {{"taskId", task}});
    };
    auto list = [&](const std::string& task) {
        return error(get("v1/creditCard/bill/list", {{"taskId", task}}));
    };

    // The timeline in minutes after kNow: this task starts and finishes at 0, is still readable at
    // 4 and is gone at 5. The abandoned one starts at 4, still counts at 5 and is gone at 34, 30
    // minutes after its start.
    const std::string done = start();
    // With polls and ask at 0 the first status query already reports phase 1, so this task counts
    // as finished from here on.
    EXPECT_EQ(status(done)["data"].value("proceedPhase", 0), 1);
    EXPECT_EQ(list(done), 0);
    core_->clock().setFixedMs(kNow + 4 * 60 * 1000);
    EXPECT_EQ(list(done), 0) << "the bills can be read again for a while";

    // Its status is deliberately not asked before minute 34, so the task stays unfinished and
    // falls under the longer limit.
    const std::string abandoned = start();
    core_->clock().setFixedMs(kNow + 5 * 60 * 1000);
    EXPECT_NE(list(done), 0);
    // The one task left is the abandoned one, a minute old. The finished task was dropped without
    // taking it along.
    EXPECT_EQ(creditCardBillTaskCount(user_.userId), 1u);

    core_->clock().setFixedMs(kNow + 34 * 60 * 1000);
    EXPECT_NE(error(status(abandoned)), 0);
    EXPECT_EQ(creditCardBillTaskCount(user_.userId), 0u);
}

// A finished import's bill reaches the card list and the repayment page, unpaid.
TEST_F(CreditCardRoutesTest, AnImportedBillReachesTheListAndTheRepaymentPage) {
    seedCardToImport({{"polls", 0},
                      {"ask", 0},
                      {"billTotal", "1500.00"},
                      {"billMin", "150.00"},
                      {"billRepayDate", "2026-01-21"}});
    // Read before the import starts, to have the page's state without a bill: type 1 here against
    // type 3 after the import.
    auto unimported = get("v2/creditCard/repay/info", {{"creditCardId", "cc1"}})["data"];
    EXPECT_EQ(unimported["billType"], 1);
    auto task = post("v1/creditCard/bill/eBank/verify", {{"creditCardId", "cc1"},
                                                         {"searchWay", 1},
                                                         {"account", kHolderId},
                                                         {"password", "secret"},
                                                         {"savePwd", 2}})["data"]
                    .value("taskId", "");
    // An ASSERT, because everything below reads the bill that a finished import brings.
    ASSERT_EQ(
        get("v1/creditCard/bill/status/query", {{"taskId", task}})["data"].value("proceedPhase", 0),
        1);

    // The account has the one seeded card, so row 0 is cc1.
    const auto row = get("v1/creditCard/list", nullptr)["data"]["creditCardList"][0];
    EXPECT_EQ(row["billButtonStatus"], 0) << "the bill shows instead of the import button";
    EXPECT_EQ(row["billDesc"], "本期账单1500.00元");
    // The row shows month and day only: 2026-01-21 becomes 01-21.
    EXPECT_EQ(row["billOverdueDesc"], "还款日01-21");
    const auto repay = get("v2/creditCard/repay/info", {{"creditCardId", "cc1"}})["data"];
    EXPECT_EQ(repay["billType"], 3);
    // The same bill comes in two forms on this page: as numbers in billInfo, 1500.0 and 150.0, and
    // as text with two decimals in repayment.
    EXPECT_EQ(repay["billInfo"]["totalAssets"], 1500.0);
    EXPECT_EQ(repay["billInfo"]["minRepay"], 150.0);
    EXPECT_EQ(repay["repayment"], "1500.00");
}

// An SMS import: the text the modes query offers, sent from the phone, brings the card's bill
// once; a text that comes too late or finds no bill is told on the card's row, and a text
// the server never offered moves nothing.
TEST_F(CreditCardRoutesTest, AnSmsImportBringsTheBillOrTellsWhyNot) {
    struct Case {
        const char* name;
        nlohmann::json config;  // "creditCardBill"
        // Counted from kNow. One minute is in time and 31 minutes is too late.
        std::int64_t sentAfterMs;
        const char* toNumber;
        bool forged;  // a reference the server never gave
        // Whether the server takes the text as one of its own, which isn't the same as a bill
        // arriving: the late text and the one that finds no bill are answered too.
        bool answered;
        const char* repayInfoDesc;  // the row's line that always shows
        // 0 once the bill is there, 1 as long as the card still offers the import.
        int billButtonStatus;
    } cases[] = {
        {"sent in time",
         {{"billTotal", "1500.00"}},
         60 * 1000,
         kCcBillSmsNumber,
         false,
         true,
         "本期待还1500.00元",
         0},
        {"too late", nlohmann::json::object(), 31 * 60 * 1000, kCcBillSmsNumber, false, true,
         "导入短信已过期，请重发", 1},
        {"the bank has no bill",
         {{"bills", nlohmann::json::array()}},
         0,
         kCcBillSmsNumber,
         false,
         true,
         "短信导入未查到账单",
         1},
        {"another number", nlohmann::json::object(), 0, "10086", false, false, "", 1},
        {"a reference never given", nlohmann::json::object(), 0, kCcBillSmsNumber, true, false, "",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs the fixture's teardown and setup by hand, so a bill, a used text or a moved clock
        // doesn't carry over into the next case. The calls stay paired: gtest's own SetUp is
        // undone by the first TearDown here, and the last SetUp by gtest's own TearDown.
        TearDown();
        SetUp();
        seedCardToImport(c.config);
        const auto modes = get("v1/creditCard/bill/mode/query", {{"creditCardId", "cc1"}})["data"];
        EXPECT_EQ(modes.value("smsNumber", ""), kCcBillSmsNumber);
        std::string text = modes.value("smsMessage", "");
        // The text starts with ZD and the card's last four digits, 5678 for cc1. What follows the
        // second # is the reference that ties it to this offer.
        ASSERT_EQ(text.rfind("ZD#5678#", 0), 0u) << text;
        // Keeps the card's digits right and replaces just the reference, so nothing else can cause
        // the refusal.
        if (c.forged) text = "ZD#5678#000000";
        // The clock moves after the offer was made and before the text arrives, so the difference
        // is the age of the offer.
        core_->clock().setFixedMs(kNow + c.sentAfterMs);
        EXPECT_EQ(receiveCreditCardBillSms(*core_, kPhone, c.toNumber, text), c.answered);
        const auto row = get("v1/creditCard/list", nullptr)["data"]["creditCardList"][0];
        // A row without this line reads as empty, which is what the two unanswered cases expect.
        EXPECT_EQ(row.value("repayInfoDesc", ""), c.repayInfoDesc);
        EXPECT_EQ(row["billButtonStatus"], c.billButtonStatus);
        // An answered text is good once.
        if (c.answered) {
            // Sent again at the same clock time, to the right number. It is refused even where the
            // first sending brought no bill, so a late or fruitless text is used up as well.
            EXPECT_FALSE(receiveCreditCardBillSms(*core_, kPhone, kCcBillSmsNumber, text));
        }
    }
    // A newer offer replaces the card's last one.
    core_->clock().setFixedMs(kNow);
    const auto first = get("v1/creditCard/bill/mode/query", {{"creditCardId", "cc1"}})["data"];
    const auto second = get("v1/creditCard/bill/mode/query", {{"creditCardId", "cc1"}})["data"];
    // The older text has to be tried first. After the newer one was accepted, a refusal could also
    // come from the import being done.
    EXPECT_FALSE(
        receiveCreditCardBillSms(*core_, kPhone, kCcBillSmsNumber, first.value("smsMessage", "")));
    EXPECT_TRUE(
        receiveCreditCardBillSms(*core_, kPhone, kCcBillSmsNumber, second.value("smsMessage", "")));
}

// Deleting a card cancels its booked repayment; a card added later gets a new id and no
// booking of the deleted one.
TEST_F(CreditCardRoutesTest, ADeletedCardTakesItsBookingAndItsIdWithIt) {
    knownHolder();
    std::string why;
    // cc2 is both the last card and the one to be deleted, so an id made from the number of cards
    // left (1 + 1) or from the highest id left would be cc2 again. The booking sits on that same
    // id to show whether it would be inherited.
    ASSERT_TRUE(core_->seedAccount(
        user_.userId,
        {{"creditCards",
          {{{"id", "cc1"}, {"bankSimpleCode", "CMB"}, {"lastFour", "1111"}},
           {{"id", "cc2"}, {"bankSimpleCode", "ICBC"}, {"lastFour", "2222"}}}},
         {"creditCardRepay",
          {{"cards",
            {{{"creditCardId", "cc2"},
              {"reservation", {{"displayDate", "01-20"}, {"amount", "800.00"}}}}}},
           {"coupons", nlohmann::json::array()}}}},
        &why))
        << why;
    // Makes sure that the seeded booking is really there; without this the check after the
    // deletion could pass on an empty table.
    ASSERT_TRUE(creditCardReservations(core_->store(), user_.userId).contains("cc2"));
    ASSERT_EQ(error(post("v1/creditCard/manage/delete", {{"creditCardId", "cc2"}})), 0);
    EXPECT_FALSE(creditCardReservations(core_->store(), user_.userId).contains("cc2"))
        << "the booking went with the card";

    const std::string order = orderOf(verify(kHolderName, kHolderId));
    ASSERT_EQ(report(order, true), 200);
    ASSERT_EQ(error(add(order)), 0);
    const auto cards = creditCardsOf(core_->store(), user_.userId);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[1].id, "cc3") << "a deleted card's id is not given again";
    const auto repay = get("v2/creditCard/repay/info", {{"creditCardId", cards[1].id}})["data"];
    // Status 2 is the page's answer for a card without a booking, read here for the new card's own
    // id.
    EXPECT_EQ(repay["reserveRepayData"]["reserveStatus"], 2);
}

}  // namespace creditcardroutes
