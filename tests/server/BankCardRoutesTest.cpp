// The card list as both protocols serve it from the Ledger: which cards show, in which state,
// masked; the certification fields; and putBankCard's account state for the status checks.

#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Store.h"
#include "server/routes/BankCardRoutes.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

// Puts cards into the ledger through putBankCard and reads them back as a user would, once in each
// protocol. Both lists are built from the same ledger and account state and must agree, so the
// content checks loop over the two replies with the same expectations. The holder's name and ID
// number and the amount that can be withdrawn belong to the account, not to a card, and have to be
// set before the lists are fetched. The last test looks at the account state that putting a card
// leaves behind.
class BankCardRoutesTest : public ServerTest {
  protected:
    // kPhone picks the account. A failure is recorded with its reason and gives 0, since an ASSERT
    // cannot be used in a function that returns a value.
    std::int64_t put(const nlohmann::json& cardJson) {
        std::string why;
        auto id = putBankCard(core_->store(), core_->ledger(), kPhone, cardJson, &why);
        EXPECT_TRUE(id) << why;
        return id.value_or(0);
    }
    nlohmann::json newList() {
        auto envelope = envelopeOf(send(
            newRequest(HttpMethod::Get, "v1/user/bankCards", nlohmann::json{{"dataType", 1}})));
        EXPECT_EQ(envelope["control"].value("error", 1L), 0) << envelope.dump();
        return envelope["data"];
    }
    // The old form carries dataType as text where the new request has a number. Its reply also
    // names the connection type, which is checked here for each caller.
    nlohmann::json oldList() {
        platform::QueryItems form{{"userId", user_.userId},
                                  {"token", user_.token},
                                  {"verificationSign", verificationSign(kNow)},
                                  {"dataType", "1"},
                                  {"statistics", "iPhone|375*667|wifi|5.3.0"},
                                  {"packageName", KQVBundleIdentifier}};
        auto envelope = envelopeOf(send(oldRequest("profile/v3/loadMyBankCardList", form)));
        EXPECT_EQ(envelope["control"].value("error", 1L), 0) << envelope.dump();
        EXPECT_EQ(envelope["control"].value("type", 0L), kLoadMyBankCardListConnectionType);
        return envelope["data"];
    }
    // Reads the user again on each call, so a test sees what the last put wrote.
    nlohmann::json state() { return core_->store().userById(user_.userId)->state; }
};

TEST_F(BankCardRoutesTest, NoCardsAndNoCertification) {
    for (const auto& data : {newList(), oldList()}) {
        // A user without cards gets an empty array; a null or a missing member would fail this
        // comparison.
        EXPECT_EQ(data["cardList"], nlohmann::json::array());
        EXPECT_EQ(data["showCertification"], 0);
        EXPECT_FALSE(data.contains("realName"));
        EXPECT_EQ(data["hint"], "");
    }
}

// Each Ledger state, and a change's roles set by the card's extra members.
TEST_F(BankCardRoutesTest, CardStatesAndMasking) {
    core_->store().updateUserState(
        user_.userId, {{"userName", "张三丰"}, {"identityCard", "110101199001011234"}});
    // Without a bindStatus of its own a card's state follows from its ledger status: 0 is shown as
    // bindStatus 1 and 1 as bindStatus 2. Six cards are put and two are left out, so four remain.
    put({{"bankName", "招商银行"}, {"cardNo", "6225880012345678"}, {"status", 0}});
    put({{"bankName", "工商银行"}, {"cardNo", "6222020200112233"}, {"status", 1}});
    put({{"cardNo", "6222020200445566"}, {"status", 2}});  // refused: not listed
    put({{"cardNo", "6222020200778899"}, {"status", 3}});  // unbound: not listed
    // The status is 1 again, which alone would show as bindStatus 2; the card's own bindStatus
    // takes precedence and gives 3.
    put({{"cardNo", "6217000010001111"}, {"status", 1}, {"bindStatus", 3}});
    put({{"cardNo", "6217000010002222"}, {"status", 1}, {"bindStatus", 4}, {"isNewCard", 2}});
    TradeRecord buy;
    buy.userId = user_.userId;
    buy.kind = "buy";
    buy.product = "demand";
    // The purchase raises the demand holding by its full amount. 12345 fen is what each card then
    // shows as "123.45" to withdraw, the balance being the account's and not split between the
    // cards.
    buy.amountFen = buy.holdingDeltaFen = 12345;
    ASSERT_EQ(core_->ledger().post(buy), Ledger::PostResult::Posted);

    for (const auto& data : {newList(), oldList()}) {
        const auto& cards = data["cardList"];
        ASSERT_EQ(cards.size(), 4u) << data.dump();
        struct Expected {
            std::int64_t bindStatus;
            std::int64_t isNewCard;
            const char* number;
        };
        // The cards come in the order they were put, with the unlisted ones skipped. isNewCard is
        // 1 unless the card says otherwise, as the last one does.
        const Expected expected[] = {{1, 1, "**** **** **** 5678"},
                                     {2, 1, "**** **** **** 2233"},
                                     {3, 1, "**** **** **** 1111"},
                                     {4, 2, "**** **** **** 2222"}};
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(cards[i]["bindStatus"], expected[i].bindStatus);
            EXPECT_EQ(cards[i]["isNewCard"], expected[i].isNewCard);
            EXPECT_EQ(cards[i]["cardNumber"], expected[i].number);
            // The name keeps its first character and gets one star for each of the others. The 18
            // characters of the ID number keep four at either end around ten stars.
            EXPECT_EQ(cards[i]["cardHolderName"], "张**");
            EXPECT_EQ(cards[i]["personalIdentificationNum"], "1101**********1234");
            EXPECT_EQ(cards[i]["withdrawalsAmount"], "123.45");
            EXPECT_EQ(cards[i]["hasCanWithDrawCash"], 1);
        }
        EXPECT_EQ(cards[0]["bankName"], "招商银行");
        // The card was put with a bank name and number but no bank code; the server has to work
        // out the CMB of the icon's path itself.
        EXPECT_EQ(cards[0]["bankIconImageUrl"], core_->origin() + "/images/banks/CMB.png");
        EXPECT_EQ(data["showCertification"], 1);
        EXPECT_EQ(data["realName"], "张**");
        EXPECT_EQ(data["idNumber"], "1101**********1234");
        EXPECT_FALSE(data["hint"].get<std::string>().empty());
        // No whole number leaves the server.
        EXPECT_EQ(data.dump().find("6225880012345678"), std::string::npos);
        EXPECT_EQ(data.dump().find("110101199001011234"), std::string::npos);
    }
}

TEST_F(BankCardRoutesTest, ListNeedsASession) {
    auto request =
        newRequest(HttpMethod::Get, "v1/user/bankCards", nlohmann::json{{"dataType", 1}});
    // The user is the right one and only the token is wrong, so the refusal is about the session.
    request.headers.set("Authorization", authorization(user_.userId, "not-the-token"));
    EXPECT_EQ(errorOf(send(std::move(request))), KQVErrorCodeTokenInvalid);
}

// The status checks read the account state putBankCard keeps in step with the cards.
TEST_F(BankCardRoutesTest, PutCardSetsTheStatusChecksState) {
    struct Case {
        nlohmann::json card;
        int isBindCard, approvalStatus;
    };
    // The rows run in this order on one account without a reset, so each state must also replace
    // the one before it. The first and last cards both have ledger status 1; the bindStatus alone
    // turns approvalStatus from 1 into 4.
    const Case cases[] = {
        {{{"status", 1}}, 0, 1},                     // in review: the review page
        {{{"status", 0}}, 1, 0},                     // then bound
        {{{"status", 1}, {"bindStatus", 3}}, 0, 4},  // a change under way: the cards page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card.dump());
        put(c.card);
        EXPECT_EQ(state()["isBindCard"], c.isBindCard);
        EXPECT_EQ(state()["approvalStatus"], c.approvalStatus);
        // The account keeps the same value under two names, and both have to change together.
        EXPECT_EQ(state()["verifyStatus"], c.approvalStatus);
    }
    std::string why;
    // A phone other than the fixture user's gives no id and a reason in why.
    EXPECT_FALSE(putBankCard(core_->store(), core_->ledger(), "13900000000", {}, &why));
    EXPECT_FALSE(why.empty());
    // The account is valid here, so the letters in the card number cause the refusal. The reason
    // is optional and may be left out.
    EXPECT_FALSE(putBankCard(core_->store(), core_->ledger(), kPhone, {{"cardNo", "12ab"}}));
}

}  // namespace
