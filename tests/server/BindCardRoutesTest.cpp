// Debit-card binding as the app calls it: the BIN lookup, the bank's SMS code and its
// verification, the refusals the binding page tells apart, and the face check of a risky
// card; a binding ends with the card in the ledger and the user marked as bound.

#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Store.h"
#include "server/routes/BindCardRoutes.h"
#include "server/routes/WithdrawalRoutes.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

// Walks a card binding through its two requests: the power check takes the holder and card, has a
// code sent to the bank phone and answers a checkPowerId, and the verification hands back that id
// with the code. The tests read the sent code from the store. Until it is verified the card waits
// in the account state as bindCardPending; then it enters the ledger, or first has to pass a face
// check if the account asks for one. Because codes to one number are spaced, a test that wants a
// second code must move the clock with waitToResend first.
constexpr char kHolderName[] = "张三";
// The number ends in a letter, so a check that took digits only would refuse this holder.
constexpr char kHolderId[] = "11010119900307777X";
// Nineteen digits that start with 622202, the prefix that the lookup test expects to be ICBC.
constexpr char kIcbcCard[] = "6222020200112233445";
// Codes are sent to this number and looked up by it. It is the phone given to the bank, apart from
// the account's own.
constexpr char kBankPhone[] = "13900007777";

// The request helpers return the whole envelope and judge nothing, since the tests expect refusals
// as often as successes.
class BindCardRoutesTest : public ServerTest {
  protected:
    // The defaults describe the known holder with no area and no captcha, so a test names only
    // what it changes. Captcha fields are added to the form only when given.
    nlohmann::json checkPower(const std::string& bankCode, const std::string& cardNo,
                              const std::string& province = "", const std::string& city = "",
                              const std::string& idNo = kHolderId,
                              const std::string& realName = kHolderName,
                              const platform::QueryItems& captcha = {}) {
        // The sign stays made for kNow even when waitToResend has moved the clock, so the tests
        // rely on the server still taking it after those few gaps.
        platform::QueryItems form{{"userId", user_.userId},
                                  {"token", user_.token},
                                  {"verificationSign", verificationSign(kNow)},
                                  {"realName", realName},
                                  {"idNo", idNo},
                                  {"cardNo", cardNo},
                                  {"bankProvince", province},
                                  {"bankCity", city},
                                  {"bankName", "银行"},
                                  {"bankSimpleCode", bankCode},
                                  {"phoneNumber", rsaField(kBankPhone)},
                                  {"statistics", "iPhone|375*667|wifi|5.3.0"},
                                  {"sign", rsaField(user_.token)},
                                  {"packageName", KQVBundleIdentifier}};
        form.insert(form.end(), captcha.begin(), captcha.end());
        return envelopeOf(send(oldRequest("cmbc/v5/bankCardCheckPower?", form)));
    }
    // The bank code sent is ICBC even when a CCB card is being bound. The replacement test passes
    // with it, because the card that gets bound is the one kept under the checkPowerId.
    nlohmann::json verify(const std::string& checkPowerId, const std::string& code) {
        return envelopeOf(send(newRequest(HttpMethod::Post, "v1/bankCard/bind/sms/verify",
                                          {{"checkPowerId", checkPowerId},
                                           {"phoneVerCode", code},
                                           {"bankSimpleCode", "ICBC"},
                                           {"sign", rsaField(user_.token)}})));
    }
    // Check power and the SMS code of the ICBC card; the checkPowerId.
    std::string requestCode() {
        // On a refusal this records a failure and returns an empty id, which a caller can assert
        // on before going further.
        auto reply = checkPower("ICBC", kIcbcCard);
        EXPECT_EQ(reply["control"].value("error", 1L), 0) << reply.dump();
        return reply["data"].value("checkPowerId", "");
    }
    static long error(const nlohmann::json& envelope) {
        return envelope["control"].value("error", 1L);
    }
    nlohmann::json state() { return core_->store().userById(user_.userId)->state; }
    // A person's next code comes after the resend gap.
    void waitToResend() { core_->clock().advanceMs(Store::kSmsResendGapMs); }
};

TEST_F(BindCardRoutesTest, BinLookupAnswersTheBankAndHowItMayBeBound) {
    struct Case {
        const char* prefix;
        long status;
        const char* code;  // "" when no bank record
        long needsArea;
        bool tips;
    };
    // Status 1 gives a bank without tips, 2 gives a bank with tips, and 3 and 0 give tips but no
    // bank record. A prefix longer than six digits is matched by its beginning, as 6217001234 is.
    // 622588 also starts the card that is refused as a credit card further down, and an empty
    // prefix is answered like an unknown one.
    const Case cases[] = {
        {"622202", 1, "ICBC", 0, false}, {"6217001234", 1, "CCB", 0, false},
        {"622848", 1, "ABC", 1, false},  {"622260", 1, "BOCOM", 1, false},
        {"621799", 2, "PSBC", 0, true},  {"622588", 3, "", 0, true},
        {"999999", 0, "", 0, true},      {"", 0, "", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        auto data = envelopeOf(send(
            newRequest(HttpMethod::Get, "v1/bank/byBin", {{"bankCardPreNum", c.prefix}})))["data"];
        // The default of -1 keeps a missing member from passing for status 0, which is a real
        // answer here.
        EXPECT_EQ(data.value("bankInfoStatus", -1L), c.status);
        EXPECT_EQ(!data.value("tips", "").empty(), c.tips);
        if (*c.code) {
            ASSERT_TRUE(data.contains("bankInfo"));
            EXPECT_EQ(data["bankInfo"].value("bankSimpleCode", ""), c.code);
            EXPECT_EQ(data["bankInfo"].value("showBankAccountArea", -1L), c.needsArea);
        } else {
            EXPECT_FALSE(data.contains("bankInfo"));
        }
    }
    auto list = envelopeOf(send(newRequest(HttpMethod::Get, "v1/banks")))["data"]["bankList"];
    ASSERT_TRUE(list.is_array());
    EXPECT_GE(list.size(), 5u);
    // Each bank's logo is served where the list says.
    const std::string logo = list[0].value("bankIconImageUrl", "");
    // The request is made from the listed address alone, without login headers, so the image has
    // to be served without a session.
    HttpRequest image;
    image.url = logo;
    auto reply = send(std::move(image));
    EXPECT_EQ(reply.statusCode, 200);
    EXPECT_EQ(reply.headers.get("Content-Type").value_or(""), "image/png");
}

TEST_F(BindCardRoutesTest, ABindingPutsTheCardInTheLedgerAndMarksTheUser) {
    EXPECT_TRUE(core_->ledger().cards(user_.userId).empty());
    const std::string checkPowerId = requestCode();
    ASSERT_FALSE(checkPowerId.empty());
    // The code is known only once the power check has sent it. The ASSERT guards the dereferences
    // below.
    auto code = core_->store().lastSmsCode(kBankPhone);
    ASSERT_TRUE(code);

    // A wrong code binds nothing and the right one still works afterwards.
    EXPECT_EQ(error(verify(checkPowerId, "000000" == *code ? "111111" : "000000")),
              KQVErrorCodeBindCardWarning);
    // The right code with an id that was not issued is refused too, and this attempt does not use
    // the code up.
    EXPECT_EQ(error(verify("another", *code)), KQVErrorCodeBindCardWarning);
    auto reply = verify(checkPowerId, *code);
    ASSERT_EQ(error(reply), 0) << reply.dump();
    EXPECT_EQ(reply["data"].value("isFaceVerify", -1L), 0);
    // This mask hides the first character and shows the rest, the reverse of the masked name in
    // the card list.
    EXPECT_EQ(reply["data"].value("encodedName", ""), "*三");

    auto cards = core_->ledger().cards(user_.userId);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].cardNo, kIcbcCard);
    EXPECT_EQ(cards[0].bankCode, "ICBC");
    // The card keeps the bank's phone and not the phone of the account.
    EXPECT_EQ(cards[0].phone, kBankPhone);
    EXPECT_EQ(cards[0].status, 0);
    auto s = state();
    EXPECT_EQ(s.value("isBindCard", 0), 1);
    // The binding also makes the card's holder the known holder of the account, against whom later
    // bindings are compared.
    EXPECT_EQ(s.value("userName", ""), kHolderName);
    EXPECT_EQ(s.value("identityCard", ""), kHolderId);
    EXPECT_FALSE(s.contains("bindCardPending"));

    // What the pay-status check reads, and the binding page's holder data, follow.
    auto status = envelopeOf(send(newRequest(HttpMethod::Get, "v1/recharge/status")))["data"];
    EXPECT_EQ(status.value("isBindCard", 0), 1);
    // The same code cannot bind twice, and while the account holds money a second card is
    // refused with the closing dialog.
    EXPECT_EQ(error(verify(checkPowerId, *code)), KQVErrorCodeBindCardWarning);
    std::string why;
    // 1000 fen, or 10.00 yuan, is enough to count as holding money.
    ASSERT_TRUE(qvserver::applyAccountMoney(core_->store(), core_->ledger(), user_.userId,
                                            {{"demandFen", 1000}}, &why))
        << why;
    EXPECT_EQ(error(checkPower("CCB", "6217001234567890123")), KQVErrorCodeBindCardClosePage);
    EXPECT_EQ(core_->ledger().cards(user_.userId).size(), 1u);
}

// Once the account holds nothing, the binding page opened for a replacement binds the new card
// in place of the old one. It comes filled with the holder as the card list shows it (masked),
// which stands for the known holder only.
TEST_F(BindCardRoutesTest, AReplacementThroughTheBindingPageTakesTheOldCardsPlace) {
    auto checkPowerId = requestCode();
    ASSERT_EQ(error(verify(checkPowerId, *core_->store().lastSmsCode(kBankPhone))), 0);
    // The id is taken before the replacement, to find the old card again once its state has
    // changed.
    const auto oldId = core_->ledger().cards(user_.userId).at(0).id;

    // The ID number is masked as the card list does it: the first four characters, ten stars and
    // the last four, of which the final one is the letter X.
    const std::string maskedId = "1101**********777X";
    EXPECT_EQ(error(checkPower("CCB", "6217001234567890123", "", "", maskedId, "李*")),
              KQVErrorCodeBindCardDialog)
        << "a masked name of someone else";
    waitToResend();
    // The masked name now fits the known holder, so the mask stands for the full name and number;
    // the end of the test checks that the stars were not stored in their place. The wait before
    // this is needed because a code already went to the same phone.
    auto reply = checkPower("CCB", "6217001234567890123", "", "", maskedId, "张*");
    ASSERT_EQ(error(reply), 0) << reply.dump();
    auto verified =
        verify(reply["data"].value("checkPowerId", ""), *core_->store().lastSmsCode(kBankPhone));
    ASSERT_EQ(error(verified), 0) << verified.dump();

    auto cards = core_->ledger().cards(user_.userId);
    // The old card is not removed from the ledger: it stays as a record with status 3, and the new
    // one comes after it.
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(core_->ledger().card(oldId)->status, 3) << "the old card is unbound";
    EXPECT_EQ(cards[1].cardNo, "6217001234567890123");
    EXPECT_EQ(cards[1].status, 0);
    EXPECT_EQ(state().value("userName", ""), kHolderName) << "the known holder is kept";
    EXPECT_EQ(state().value("identityCard", ""), kHolderId);
}

// Money that arrives between the code and its verification stops a replacement through the
// binding page: the old card stays bound.
TEST_F(BindCardRoutesTest, AReplacementIsCheckedAgainWhenItBinds) {
    auto first = requestCode();
    ASSERT_EQ(error(verify(first, *core_->store().lastSmsCode(kBankPhone))), 0);
    const auto oldId = core_->ledger().cards(user_.userId).at(0).id;
    waitToResend();
    // This check passes because the account is still empty; the money comes in only after the code
    // has been sent.
    auto reply = checkPower("CCB", "6217001234567890123");
    ASSERT_EQ(error(reply), 0) << reply.dump();
    std::string why;
    ASSERT_TRUE(qvserver::applyAccountMoney(core_->store(), core_->ledger(), user_.userId,
                                            {{"demandFen", 1000}}, &why))
        << why;
    // The code and the id are both right, so the refusal is for the money alone, with the same
    // error that the power check gives for it.
    EXPECT_EQ(error(verify(reply["data"].value("checkPowerId", ""),
                           *core_->store().lastSmsCode(kBankPhone))),
              KQVErrorCodeBindCardClosePage);
    // The waiting card did not reach the ledger, and the old one keeps status 0.
    ASSERT_EQ(core_->ledger().cards(user_.userId).size(), 1u);
    EXPECT_EQ(core_->ledger().card(oldId)->status, 0);
}

// The bank phone's codes are spaced and bounded as every number's are, and a refusal says why
// on the page.
TEST_F(BindCardRoutesTest, TheBankPhonesCodesAreSpacedAndBounded) {
    ASSERT_FALSE(requestCode().empty());
    const std::string first = *core_->store().lastSmsCode(kBankPhone);
    // The clock has not moved since the first code, so this request falls inside the resend gap.
    auto again = checkPower("ICBC", kIcbcCard);
    EXPECT_EQ(error(again), KQVErrorCodeBindCardWarning);
    EXPECT_FALSE(again["control"].value("message", "").empty());
    EXPECT_EQ(core_->store().lastSmsCode(kBankPhone), first) << "no new code went";
    // The count starts at 1 because one code has already gone out above. The loop uses up the
    // sends that need no captcha.
    for (int sent = 1; sent < Store::kSmsSendsBeforeCaptcha; ++sent) {
        waitToResend();
        ASSERT_FALSE(requestCode().empty()) << "send " << sent + 1;
    }
    // The number is not the account's: past its first few sends each code asks a captcha,
    // which the binding carries as the login does.
    auto withCaptcha = [&](const std::string& answer) {
        // Each call takes a new captcha id and sets its text to 5678, so a wrong answer in one
        // call has no bearing on the next. The EXPECT is needed because a lambda that returns a
        // value cannot use ASSERT.
        const std::string openId = core_->store().issueCaptchaId();
        EXPECT_TRUE(core_->store().setCaptchaText(openId, "5678"));
        return checkPower("ICBC", kIcbcCard, "", "", kHolderId, kHolderName,
                          {{"validateCode", answer}, {"openId", openId}});
    };
    // Goes on from the last free send up to the number's limit. Each round makes two refused
    // attempts and then a good one without waiting again, so an attempt refused for its captcha
    // neither counts as a send nor starts a new gap.
    for (int sent = Store::kSmsSendsBeforeCaptcha; sent < Store::kSmsSendsPerNumber; ++sent) {
        waitToResend();
        EXPECT_EQ(error(checkPower("ICBC", kIcbcCard)), KQVErrorCodeCaptchaInvalid);
        EXPECT_EQ(error(withCaptcha("1111")), KQVErrorCodeCaptchaInvalid) << "a wrong answer";
        ASSERT_EQ(error(withCaptcha("5678")), 0) << "send " << sent + 1;
    }
    waitToResend();
    // The gap has passed and the answer is right, so only the limit can refuse this; the error is
    // no longer the captcha one.
    EXPECT_EQ(error(withCaptcha("5678")), KQVErrorCodeBindCardWarning) << "the day's limit";
}

TEST_F(BindCardRoutesTest, CheckPowerRefusesWhatABankWouldRefuse) {
    struct Case {
        const char* name;
        const char* bank;
        const char* card;
        const char* province;
        const char* idNo;
        // Account state to set before the request; null means that the row needs none.
        nlohmann::json state;
        long error;
    };
    // The rows with trouble have one fault each: ten characters for an ID number, an ICBC card
    // sent as CCB, or another ID number under the verified name. The last row repeats the card of
    // the first with an area and is accepted, which shows that the missing area was the cause
    // there.
    const Case cases[] = {
        {"area missing for a bank that needs it", "ABC", "6228480012345678901", "", kHolderId,
         nullptr, KQVErrorCodeBindCardWarning},
        {"ID number too short", "ICBC", kIcbcCard, "", "1101011990", nullptr,
         KQVErrorCodeBindCardWarning},
        {"card of another bank", "CCB", kIcbcCard, "", kHolderId, nullptr,
         KQVErrorCodeBindCardWarning},
        {"credit card", "CMB", "6225880012345678", "", kHolderId, nullptr,
         KQVErrorCodeBindCardWarning},
        {"holder differs from the verified one",
         "ICBC",
         kIcbcCard,
         "",
         "110101199001011234",
         {{"certificationStatus", 1}, {"userName", kHolderName}, {"identityCard", kHolderId}},
         KQVErrorCodeBindCardDialog},
        {"refused by the operator",
         "ICBC",
         kIcbcCard,
         "",
         kHolderId,
         {{"bindCardRefuseCode", KQVErrorCodeBindCardToast},
          {"bindCardRefuseMessage", "银行系统维护中"}},
         KQVErrorCodeBindCardToast},
        {"area given", "ABC", "6228480012345678901", "浙江省", kHolderId, nullptr, 0},
    };
    // All rows use the same bank phone, and only the last one gets a code sent. Another accepted
    // row would have to call waitToResend before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Null clears what an earlier row has set; otherwise the verified holder or the operator's
        // refusal would decide the rows that follow.
        core_->store().updateUserState(user_.userId, {{"certificationStatus", nullptr},
                                                      {"userName", nullptr},
                                                      {"identityCard", nullptr},
                                                      {"bindCardRefuseCode", nullptr},
                                                      {"bindCardRefuseMessage", nullptr}});
        if (c.state.is_object()) core_->store().updateUserState(user_.userId, c.state);
        // The city goes along only when the row has a province, so the area is either complete or
        // missing.
        auto reply = checkPower(c.bank, c.card, c.province, *c.province ? "杭州市" : "", c.idNo);
        EXPECT_EQ(error(reply), c.error) << reply.dump();
        if (c.error == KQVErrorCodeBindCardToast) {
            EXPECT_EQ(reply["control"].value("message", ""), "银行系统维护中");
        }
    }
    // Even the accepted row binds nothing, since a passed power check still waits for its code.
    EXPECT_TRUE(core_->ledger().cards(user_.userId).empty());
}

TEST_F(BindCardRoutesTest, ARiskyCardIsBoundOnlyAfterThePassedFaceCheck) {
    core_->store().updateUserState(user_.userId, {{"bindCardFaceCheck", 1}});
    const std::string checkPowerId = requestCode();
    auto reply = verify(checkPowerId, *core_->store().lastSmsCode(kBankPhone));
    ASSERT_EQ(error(reply), 0) << reply.dump();
    // The code was right and the reply is a success, but the 1 says that a face check comes next,
    // and the ledger stays empty until then.
    EXPECT_EQ(reply["data"].value("isFaceVerify", 0L), 1);
    EXPECT_TRUE(core_->ledger().cards(user_.userId).empty());

    auto order = [&](const std::string& cardNo) {
        return envelopeOf(
            send(newRequest(HttpMethod::Get, "v2/bankCard/bind/verify",
                            {{"cardNo", rsaField(cardNo)}, {"simpleBankCode", "ICBC"}})));
    };
    auto result = [&](const std::string& tradeNo) {
        return envelopeOf(send(newRequest(HttpMethod::Get, "v1/bankCard/bind/faceAuth",
                                          {{"tradeNo", rsaField(tradeNo)}})));
    };
    // This refusal is not counted among the orders: three more are still granted below.
    EXPECT_NE(error(order("6217001234567890123")), 0);  // not the card waiting
    auto first = order(kIcbcCard);
    ASSERT_EQ(error(first), 0);
    // The order carries the holder's full name and ID number, not the masked forms that the card
    // list shows.
    EXPECT_EQ(first["data"]["tradeInfo"].value("name", ""), kHolderName);
    EXPECT_EQ(first["data"]["tradeInfo"].value("identity", ""), kHolderId);
    const std::string tradeNo = first["data"]["tradeInfo"].value("tradeNo", "");
    ASSERT_FALSE(tradeNo.empty());

    // A failed face check binds nothing; an old order number is not accepted.
    core_->store().updateUserState(user_.userId, {{"bindCardFaceFail", 1}});
    EXPECT_EQ(error(result(tradeNo)), KQVErrorCodeFaceVerifyFailed);
    // The forced failure is lifted, so that the next refusal comes from the outdated order number
    // alone.
    core_->store().updateUserState(user_.userId, {{"bindCardFaceFail", nullptr}});
    // A second order takes the place of the first, whose number is then refused although the face
    // check would pass.
    auto second = order(kIcbcCard);
    EXPECT_EQ(error(result(tradeNo)), KQVErrorCodeFaceVerifyFailed);
    EXPECT_TRUE(core_->ledger().cards(user_.userId).empty());

    // A third order is the last one offered.
    EXPECT_EQ(error(order(kIcbcCard)), 0);
    // The first, second and third orders were granted; the fourth meets the limit.
    EXPECT_EQ(error(order(kIcbcCard)), KQVErrorCodeFaceVerifyOverrun);
    // The number of the third order is read from the waiting binding. That it still leads to the
    // card shows that the refused fourth order did not replace it.
    auto third = state()["bindCardPending"].value("tradeNo", "");
    EXPECT_EQ(error(result(third)), 0);
    ASSERT_EQ(core_->ledger().cards(user_.userId).size(), 1u);
    EXPECT_EQ(state().value("isBindCard", 0), 1);
    (void)second;
}

TEST_F(BindCardRoutesTest, HolderDataShowsTheVerifiedHolderOnly) {
    // Loads the same form before and after the holder is verified, so the two replies differ only
    // by the account state.
    auto load = [&] {
        platform::QueryItems form{{"userId", user_.userId},
                                  {"token", user_.token},
                                  {"verificationSign", verificationSign(kNow)},
                                  {"statistics", "iPhone|375*667|wifi|5.3.0"},
                                  {"packageName", KQVBundleIdentifier}};
        return envelopeOf(send(oldRequest("profile/vII/loadBindCardInfo", form)));
    };
    auto before = load();
    EXPECT_EQ(before["control"].value("type", 0L), 222);
    EXPECT_EQ(before["data"].value("showCertification", -1L), 0);
    // Before verification the name is left out of the reply, not sent empty.
    EXPECT_FALSE(before["data"].contains("realName"));
    EXPECT_NE(before["data"].value("cardHolderDesc", "").find("##"), std::string::npos);
    core_->store().updateUserState(
        user_.userId,
        {{"certificationStatus", 1}, {"userName", kHolderName}, {"identityCard", kHolderId}});
    auto after = load()["data"];
    EXPECT_EQ(after.value("showCertification", -1L), 1);
    // The name comes back whole here, while the ID number is masked.
    EXPECT_EQ(after.value("realName", ""), kHolderName);
    // The ID number goes out masked, and the page's holder fields, sent back as filled, still
    // bind the holder's card.
    EXPECT_EQ(after.value("identityCard", ""), "1101**********777X");
    // The masked number is sent back exactly as received. The server has to match it to the known
    // holder and put the full number in its place, or the check for a differing holder would
    // refuse it.
    auto reply = checkPower("ICBC", kIcbcCard, "", "", after.value("identityCard", ""),
                            after.value("realName", ""));
    ASSERT_EQ(error(reply), 0) << reply.dump();
    EXPECT_EQ(error(verify(reply["data"].value("checkPowerId", ""),
                           *core_->store().lastSmsCode(kBankPhone))),
              0);
    // The binding writes the holder to the account, so a mask taken literally would have
    // overwritten the real number here.
    EXPECT_EQ(state().value("identityCard", ""), kHolderId) << "the known number is kept";
}

}  // namespace
