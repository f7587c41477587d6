// The new card of a bound-card replacement: the SMS code is sent only for the account's own
// holder and a card of a known bank; the verification checks the code and its token, then
// swaps the bound card or keeps the new one pending for a face check.

#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Store.h"
#include "server/routes/BankCardRoutes.h"
#include "server/routes/BindCardRoutes.h"
#include "server/routes/ChangeCardBindRoutes.h"
#include "server/routes/ChangeCardLedger.h"
#include "server/routes/WithdrawalRoutes.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace changecardbindroutes {

constexpr char kHolderName[] = "张三";
constexpr char kHolderId[] = "11010119900307777X";
constexpr char kOldCard[] = "6217000010012345678";  // CCB, bound
constexpr char kNewCard[] = "6222020200112233445";  // ICBC
constexpr char kBankPhone[] = "13900007777";

struct SendFields {
    std::string realName = kHolderName;
    std::string idNo = kHolderId;
    std::string cardNo = kNewCard;
    std::string bankSimpleCode = "ICBC";
    std::string phoneNumber = kBankPhone;
};

class ChangeCardBindRoutesTest : public ServerTest {
  protected:
    void SetUp() override {
        ServerTest::SetUp();
        std::string why;
        oldCardId_ =
            putBankCard(core_->store(), core_->ledger(), kPhone,
                        {{"bankName", "建设银行"}, {"bankCode", "CCB"}, {"cardNo", kOldCard}}, &why)
                .value_or(0);
        ASSERT_NE(oldCardId_, 0) << why;
        core_->store().updateUserState(user_.userId,
                                       {{"userName", kHolderName}, {"identityCard", kHolderId}});
    }
    nlohmann::json sendCode(const SendFields& f = {}) {
        return envelopeOf(send(newRequest(HttpMethod::Post, "v1/bankCard/change/sms/send",
                                          {{"realName", f.realName},
                                           {"idNo", f.idNo},
                                           {"cardNo", f.cardNo},
                                           {"bankProvince", ""},
                                           {"bankCity", ""},
                                           {"bankName", "工商银行"},
                                           {"bankSimpleCode", f.bankSimpleCode},
                                           {"phoneNumber", f.phoneNumber}})));
    }
    nlohmann::json verify(const std::string& code, const std::string& checkPowerId,
                          const std::string& cardNo = kNewCard) {
        return envelopeOf(send(newRequest(HttpMethod::Post, "v1/bankCard/change/sms/verify",
                                          {{"phoneVerCode", code},
                                           {"checkPowerId", checkPowerId},
                                           {"bankSimpleCode", "ICBC"},
                                           {"cardNo", cardNo}})));
    }
    std::string requestCode() {
        auto reply = sendCode();
        EXPECT_EQ(error(reply), 0) << reply.dump();
        return reply["data"].value("checkPowerId", "");
    }
    std::string lastCode() { return core_->store().lastSmsCode(kBankPhone).value_or(""); }
    static long error(const nlohmann::json& envelope) {
        return envelope["control"].value("error", 1L);
    }
    std::optional<std::int64_t> bound() { return boundCardId(core_->ledger(), user_.userId); }
    // A person's next code comes after the resend gap.
    void waitToResend() { core_->clock().advanceMs(Store::kSmsResendGapMs); }

    std::int64_t oldCardId_ = 0;
};

TEST_F(ChangeCardBindRoutesTest, VerifiedCodeReplacesTheBoundCard) {
    const std::string checkPowerId = requestCode();
    ASSERT_FALSE(checkPowerId.empty());
    auto reply = verify(lastCode(), checkPowerId);
    ASSERT_EQ(error(reply), 0) << reply.dump();
    EXPECT_EQ(reply["data"].value("assetsStatus", -1), 0);
    EXPECT_EQ(reply["data"].value("encodedName", ""), "*三");
    EXPECT_EQ(reply.dump().find(kNewCard), std::string::npos);

    auto now = bound();
    ASSERT_TRUE(now);
    EXPECT_NE(*now, oldCardId_);
    EXPECT_EQ(core_->ledger().card(*now)->cardNo, kNewCard);
    EXPECT_EQ(core_->ledger().card(*now)->bankCode, "ICBC");
    EXPECT_NE(core_->ledger().card(oldCardId_)->status, 0);
    // The code is used up: the same verification again is refused.
    EXPECT_NE(error(verify(lastCode(), checkPowerId)), 0);
}

TEST_F(ChangeCardBindRoutesTest, FaceCheckKeepsTheNewCardPending) {
    core_->store().updateUserState(user_.userId, {{"changeCardFaceCheck", 1}});
    const std::string checkPowerId = requestCode();
    auto reply = verify(lastCode(), checkPowerId);
    ASSERT_EQ(error(reply), 0) << reply.dump();
    EXPECT_EQ(reply["data"].value("assetsStatus", -1), 1);
    EXPECT_EQ(bound(), oldCardId_);
    auto pending = pendingCardChange(core_->store(), user_.userId);
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->cardNo, kNewCard);
    EXPECT_EQ(pending->bankCode, "ICBC");
    EXPECT_EQ(pending->phone, kBankPhone);
}

// The server decides the face check from what the account holds, not from the client's road:
// money in the account keeps the new card pending whatever the entry screen showed.
TEST_F(ChangeCardBindRoutesTest, MoneyInTheAccountAsksForTheFaceCheck) {
    std::string why;
    ASSERT_TRUE(applyAccountMoney(core_->store(), core_->ledger(), user_.userId,
                                  {{"demandFen", 100}}, &why))
        << why;
    const std::string checkPowerId = requestCode();
    auto reply = verify(lastCode(), checkPowerId);
    ASSERT_EQ(error(reply), 0) << reply.dump();
    EXPECT_EQ(reply["data"].value("assetsStatus", -1), 1);
    EXPECT_EQ(bound(), oldCardId_);
    EXPECT_TRUE(pendingCardChange(core_->store(), user_.userId));
}

// A replacement under review blocks another one, at the code and again at its verification.
TEST_F(ChangeCardBindRoutesTest, AChangeUnderReviewBlocksAnother) {
    const std::string checkPowerId = requestCode();
    PendingCardChange other;
    other.bankCode = "ABC";
    other.bankName = "农业银行";
    other.cardNo = "6228480000000001234";
    other.phone = kBankPhone;
    ASSERT_NE(putCardChangeInReview(core_->ledger(), user_.userId, other), 0);

    EXPECT_EQ(error(verify(lastCode(), checkPowerId)), KQVErrorCodeChangeCardRefused);
    EXPECT_EQ(error(sendCode()), KQVErrorCodeChangeCardRefused);
    EXPECT_EQ(bound(), oldCardId_) << "the old card stays while the review runs";
    EXPECT_EQ(core_->ledger().cards(user_.userId).size(), 2u);
}

TEST_F(ChangeCardBindRoutesTest, SendRefusesOtherHoldersAndUnknownCards) {
    struct Case {
        const char* what;
        SendFields fields;
        long code;
    };
    auto with = [](auto change) {
        SendFields f;
        change(f);
        return f;
    };
    const Case cases[] = {
        {"another name", with([](SendFields& f) { f.realName = "李四"; }),
         KQVErrorCodeChangeCardRefused},
        {"another ID", with([](SendFields& f) { f.idNo = "110101199003071234"; }),
         KQVErrorCodeChangeCardRefused},
        {"another ID, masked", with([](SendFields& f) { f.idNo = "1101**********1234"; }),
         KQVErrorCodeChangeCardRefused},
        {"unknown BIN", with([](SendFields& f) { f.cardNo = "9999990200112233445"; }),
         KQVErrorCodeChangeCardRefused},
        {"card of another bank", with([](SendFields& f) { f.bankSimpleCode = "CCB"; }),
         KQVErrorCodeChangeCardRefused},
        {"the bound card itself", with([](SendFields& f) {
             f.cardNo = kOldCard;
             f.bankSimpleCode = "CCB";
         }),
         KQVErrorCodeChangeCardRefused},
        {"bad phone", with([](SendFields& f) { f.phoneNumber = "2390000777"; }),
         KQVErrorCodeChangeCardRefused},
        {"short card", with([](SendFields& f) { f.cardNo = "62220202"; }),
         KQVErrorCodeChangeCardRefused},
    };
    for (const auto& c : cases) {
        auto reply = sendCode(c.fields);
        EXPECT_EQ(error(reply), c.code) << c.what;
        EXPECT_FALSE(reply["control"].value("message", "").empty()) << c.what;
    }
    EXPECT_FALSE(core_->store().lastSmsCode(kBankPhone));
    // A lower-case "x" is the same ID number, and so is its masked form, as the holder data
    // fills the form.
    EXPECT_EQ(error(sendCode(with([](SendFields& f) { f.idNo = "11010119900307777x"; }))), 0);
    waitToResend();
    EXPECT_EQ(error(sendCode(with([](SendFields& f) { f.idNo = "1101**********777X"; }))), 0);
    // The bank phone's codes are spaced as every number's are.
    const std::string sent = lastCode();
    const auto tooSoon = sendCode();
    EXPECT_EQ(error(tooSoon), KQVErrorCodeChangeCardRefused);
    EXPECT_FALSE(tooSoon["control"].value("message", "").empty());
    EXPECT_EQ(lastCode(), sent) << "no new code went";
}

TEST_F(ChangeCardBindRoutesTest, SendRefusesWithoutKnownIdentityOrBoundCard) {
    core_->store().updateUserState(user_.userId, {{"userName", nullptr}});
    EXPECT_EQ(error(sendCode()), KQVErrorCodeChangeCardRefused);
    core_->store().updateUserState(user_.userId, {{"userName", kHolderName}});
    core_->ledger().setCardStatus(oldCardId_, 3);
    EXPECT_EQ(error(sendCode()), KQVErrorCodeChangeCardRefused);
}

TEST_F(ChangeCardBindRoutesTest, VerifyRefusesWrongCodeTokenOrCard) {
    const std::string checkPowerId = requestCode();
    const std::string code = lastCode();
    const std::string wrong = code == "000000" ? "111111" : "000000";
    EXPECT_EQ(error(verify(wrong, checkPowerId)), KQVLoginAuthCodeErrorCode);
    EXPECT_EQ(error(verify(code, "not-the-token")), KQVErrorCodeChangeCardRefused);
    EXPECT_EQ(error(verify(code, checkPowerId, "6222020200112233446")),
              KQVErrorCodeChangeCardRefused);
    EXPECT_EQ(error(verify(code, "")), KQVErrorCodeChangeCardRefused);
    EXPECT_EQ(bound(), oldCardId_);
    // The right code still works after the refusals above.
    EXPECT_EQ(error(verify(code, checkPowerId)), 0);
}

TEST_F(ChangeCardBindRoutesTest, NewerCodeSupersedesTheEarlierToken) {
    const std::string first = requestCode();
    waitToResend();
    const std::string second = requestCode();
    EXPECT_NE(first, second);
    EXPECT_EQ(error(verify(lastCode(), first)), KQVErrorCodeChangeCardRefused);
    EXPECT_EQ(error(verify(lastCode(), second)), 0);
}

// Another account's card is never taken over: refused while that account holds it, and the
// code of a card the bank knows goes only to the phone the bank holds for it.
TEST_F(ChangeCardBindRoutesTest, AnotherAccountsCardIsRefusedAndItsBankPhoneKept) {
    constexpr char kOtherPhone[] = "13800005678";
    ASSERT_TRUE(core_->createUserWithSession(kOtherPhone));
    std::string why;
    const auto othersCard =
        putBankCard(core_->store(), core_->ledger(), kOtherPhone,
                    {{"bankName", "工商银行"}, {"bankCode", "ICBC"}, {"cardNo", kNewCard}}, &why);
    ASSERT_TRUE(othersCard) << why;

    auto reply = sendCode();
    EXPECT_EQ(error(reply), KQVErrorCodeChangeCardRefused);
    EXPECT_EQ(reply["control"].value("message", ""), kBindCardMessageHeldByAnother);
    EXPECT_FALSE(core_->store().lastSmsCode(kBankPhone));

    // Unbound there, the card is free again, but the bank still holds the other phone.
    core_->ledger().setCardStatus(*othersCard, 3);
    reply = sendCode();
    EXPECT_EQ(error(reply), KQVErrorCodeChangeCardRefused);
    EXPECT_EQ(reply["control"].value("message", ""), kBindCardMessageNotBankPhone);
    EXPECT_FALSE(core_->store().lastSmsCode(kBankPhone));
    EXPECT_FALSE(core_->store().lastSmsCode(kOtherPhone));
    EXPECT_EQ(error(sendCode(SendFields{.phoneNumber = kOtherPhone})), 0);
    EXPECT_TRUE(core_->store().lastSmsCode(kOtherPhone));
    EXPECT_EQ(bound(), oldCardId_);
}

// Bound by another account between the code and its verification: the code binds nothing.
TEST_F(ChangeCardBindRoutesTest, ACardTakenMeanwhileIsNotBound) {
    const std::string checkPowerId = requestCode();
    constexpr char kOtherPhone[] = "13800005678";
    ASSERT_TRUE(core_->createUserWithSession(kOtherPhone));
    ASSERT_TRUE(
        putBankCard(core_->store(), core_->ledger(), kOtherPhone,
                    {{"bankName", "工商银行"}, {"bankCode", "ICBC"}, {"cardNo", kNewCard}}));
    EXPECT_EQ(error(verify(lastCode(), checkPowerId)), KQVErrorCodeChangeCardRefused);
    EXPECT_EQ(bound(), oldCardId_);
}

}  // namespace changecardbindroutes
