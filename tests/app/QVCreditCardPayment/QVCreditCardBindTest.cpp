// Adding a credit card: the request bodies, the verification reader (enciphered order
// fields), qv-server's bank lookup, verification and adding (the full number is never
// kept), the form's rows as the number is typed, the reminder day, and the walk through the
// face check to the new card in the list.

#include <QVBuildSettings.h>
#include <gtest/gtest.h>

#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVBindCards/Controller/QVFaceIntroductionViewController.h"
#include "QVBindCards/View/QVBindCardCells.h"
#include "QVCreditCardPayment/Controller/QVCreditCardBindViewController.h"
#include "QVCreditCardPayment/Controller/QVCreditCardListViewController.h"
#include "QVCreditCardPayment/Controller/creditCardManage/QVCreditCardRemindDateViewController.h"
#include "QVCreditCardPayment/View/CreditCardBind/QVCreditCardBindCells.h"
#include "QVCreditCardPayment/View/creditCardManage/QVCreditCardManageCells.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/HttpClient.h"
#include "platform/services/FaceVendorVerdict.h"
#include "platform/services/Services.h"
#include "platform/ui/KeyboardAvoidance.h"
#include "server/ServerSecrets.h"
#include "server/routes/CreditCardRoutes.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"
#include "tests/app/QVTradeResult/QVTradeFaultCases.h"

namespace {

using nlohmann::json;
using platform::ui::ViewController;

// Sixteen digits: the first six, 622588, are what the bank lookup answers to, and the last four,
// 5678, are what a masked card still shows. The checks below depend on both ends, so a change here
// has to be followed there.
constexpr const char kBindTestCard[] = "6225880012345678";
// Eighteen characters, so the masked form the page shows is four kept, ten stars, four kept:
// 1101**********1234.
constexpr const char kBindTestId[] = "110101199001011234";

// Builds an order field the way the reader expects it: AES first, then base64 over the cipher
// bytes. If enciphering fails the result is empty, so the comparison with the plain text fails
// instead of an empty optional being read.
std::string bindTestSealed(const std::string& plain) {
    auto cipher = QVAppSign::encryptAES128Data(plain);
    return cipher ? platform::base64Encode(*cipher) : std::string();
}

// The requests are built but not sent. A missing argument has to appear as an empty string under
// its key, not as an absent key or a null.
TEST(QVCreditCardBindRequestsTest, BodiesAlwaysCarryEveryField) {
    auto verify = QVCreditCardVerifyRequest::initWithProjectForCreditCardBankSimpleCode(
        std::nullopt, std::string(kBindTestCard), std::nullopt, std::string("X"));
    EXPECT_EQ(verify->requestMethod(), QVRequestMethodPost);
    EXPECT_EQ(verify->requestUrl(), "v2/creditCard/verify");
    // The whole object is compared, so an extra key fails the test just as a missing one does.
    EXPECT_EQ(*verify->requestParameters(), (json{{"bankSimpleCode", ""},
                                                  {"bankCardNo", kBindTestCard},
                                                  {"cardOwner", ""},
                                                  {"identifierNo", "X"}}));
    auto add = QVCreditCardAddRequest::initWithProjectForAdd(std::nullopt, 2, 0);
    // The body is const, so the lookups below need their keys to be there: on a const object,
    // operator[] does not insert a missing key.
    const json body = *add->requestParameters();
    EXPECT_EQ(body["tradeNo"], "");
    // Both values have to travel as JSON numbers, not as text; a day of 0 is still sent and is not
    // dropped as empty.
    EXPECT_TRUE(body["repaymentRemind"].is_number());
    EXPECT_TRUE(body["repaymentDate"].is_number());
    EXPECT_EQ(add->requestUrl(), "v2/creditCard/add");
    auto bin = QVCreditCardBinInfoRequest::initWithCreditCardNo(std::nullopt);
    EXPECT_EQ(*bin->requestParameters(), (json{{"creditCardNo", ""}}));
    EXPECT_EQ(bin->requestMethod(), QVRequestMethodGet);
}

// One parser is fed three times in a row, which shows what a later answer replaces and what it
// leaves alone. A fresh parser for each step would hide values left over from the answer before.
TEST(QVCreditCardBindRequestsTest, VerifyReaderDeciphersTheOrder) {
    auto parser = std::make_shared<QVCreditCardVerifyParser>();
    parser->setDataDictionary(json{{"tradeInfo",
                                    {{"name", bindTestSealed("张三")},
                                     {"identity", bindTestSealed(kBindTestId)},
                                     {"tradeNo", bindTestSealed("T1")},
                                     {"appId", "not a cipher"}}},
                                   {"encodedName", "*三"},
                                   {"apiUserId", "u"},
                                   {"apiNonce", "n"},
                                   {"apiSign", "s"}});
    // This reference is used just for the first answer. After the parser is fed again the checks
    // ask it for the item anew, since the old item may have been replaced.
    const auto& trade = *parser->tradeInfoItem();
    EXPECT_EQ(trade.name, "张三");
    EXPECT_EQ(trade.identity, kBindTestId);
    EXPECT_EQ(trade.tradeNo, "T1");
    EXPECT_EQ(trade.appId, "") << "a field that does not decipher has no text";
    EXPECT_EQ(parser->encodedName(), "*三");
    // Without an order: the plain values still come, the order's fields are empty.
    parser->setDataDictionary(json{{"apiSign", "s2"}});
    // The item is dereferenced without a check, so an answer with no tradeInfo must still leave an
    // item with empty fields, not a null pointer. The old name and trade number must not survive
    // from the first answer.
    EXPECT_EQ(parser->tradeInfoItem()->name, "");
    EXPECT_EQ(parser->tradeInfoItem()->tradeNo, "");
    EXPECT_EQ(parser->encodedName(), "");
    EXPECT_EQ(parser->apiSign(), "s2");
    // Data that is not an object keeps what was read.
    parser->setDataDictionary(json::array());
    // The value s2 comes from the second answer: an array is ignored as a whole and does not clear
    // the fields.
    EXPECT_EQ(parser->apiSign(), "s2");
}

// Adds the steps the card tests share to the payment fixture, which supplies the running server,
// the signed-in session and the page stack. The tests can therefore compare what a page shows with
// what the server has stored.
class QVCreditCardBindTest : public QVPaymentTest {
  protected:
    // Reads the user from the server's store at every call, so a check after a request sees what
    // that request wrote. An unknown user gives an empty object.
    json userState() {
        auto user = server_->store().userById(session_.userId);
        return user ? user->state : json::object();
    }
    std::shared_ptr<QVCreditCardBindViewController> openForm() {
        auto page = push(ViewController::make<QVCreditCardBindViewController>());
        // EXPECT is used because ASSERT returns without a value and would not compile in a
        // function that returns the page. Four rows make up the form before a bank is known.
        EXPECT_TRUE(waitFor([&] { return page->itemList().size() == 4; }));
        settle();
        // The layout pass lets the table build its cells, which the tests then reach through the
        // page, such as cardNoCell().
        page->tableView()->layoutIfNeeded();
        return page;
    }
    // Types the digits into the card field one at a time, as the keyboard would.
    void typeCard(QVCreditCardBindViewController& page, const std::string& digits) {
        // A failure here leaves this helper but not the test that called it.
        ASSERT_TRUE(page.cardNoCell());
        // The typed digits go to the field that has the focus. A second call continues the text
        // already there: "6" and then "22588" give 622588.
        page.cardNoCell()->creditCardNoTextField->becomeFirstResponder();
        for (char c : digits) {
            typeDigits(std::string(1, c));
            // Requests started by one digit are finished before the next is typed, so an answer
            // such as the bank lookup's is handled at a known length of the number.
            settleNetwork();
            settle(0);
        }
    }
    bool okEnabled(QVCreditCardBindViewController& page) {
        // A button cell that does not exist counts as disabled, so callers need no null check of
        // their own.
        return page.bindCardButtonCell() && page.bindCardButtonCell()->okButton->isEnabled();
    }
};

// Talks to the server through the request classes, with no page open. The order of the steps
// matters: verification creates the trade number, the vendor's report passes it, adding uses it
// up, and the last verification needs the card to be held already.
TEST_F(QVCreditCardBindTest, ServerLookupAndVerification) {
    makeUser({{"userName", "张三"}, {"identityCard", kBindTestId}});
    // Gives the bank's name, or nothing when the request fails or carries no data. The callback
    // writes to locals by reference, so the lambda waits for it before returning.
    auto bin = [&](const std::string& number) {
        std::optional<std::string> bank;
        bool done = false;
        QVCreditCardBinInfoRequest::initWithCreditCardNo(number)->startRequestWithCompletionBlock(
            [&](bool failed, std::shared_ptr<QVBaseResponse> response,
                std::optional<QVRequestError>) {
                done = true;
                if (failed || !response || !response->data()) return;
                bank = QVCreditCardBankInfoItem::fromJSON(*response->data())->bankName;
            });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return bank;
    };
    EXPECT_EQ(bin("622588"), "招商银行");
    // More than six digits are accepted too: here ten are sent and the bank is still found.
    EXPECT_EQ(bin("4380881234"), "中国银行");
    EXPECT_EQ(bin("999999"), std::nullopt);

    // An empty result means success; any held value means refusal, with -1 when the failure brings
    // no error. The checks test whether a code is present, so even a code of 0 would count as a
    // refusal.
    auto verify = [&](const std::string& owner, const std::string& number) {
        std::optional<long> code;
        bool done = false;
        QVCreditCardVerifyRequest::initWithProjectForCreditCardBankSimpleCode(
            std::string("CMB"), number, owner, std::string(kBindTestId))
            ->startRequestWithCompletionBlock([&](bool failed,
                                                  std::shared_ptr<QVBaseResponse> response,
                                                  std::optional<QVRequestError> error) {
                done = true;
                if (failed) {
                    code = error ? error->code() : -1;
                    return;
                }
                // A successful answer goes into the shared parser, from which the trade number is
                // read further down. A refused one returns earlier and leaves the parser as it
                // was.
                QVCreditCardVerifyParser::jsonParserWithSelfClass()->setDataDictionary(
                    response->data());
            });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return code;
    };
    EXPECT_TRUE(verify("李四", kBindTestCard)) << "only the user's own card";
    EXPECT_TRUE(verify("张三", "6225")) << "too short";
    EXPECT_FALSE(verify("张三", kBindTestCard));
    auto parser = QVCreditCardVerifyParser::jsonParserWithSelfClass();
    EXPECT_EQ(parser->tradeInfoItem()->name, "张三");
    EXPECT_EQ(parser->encodedName(), "*三");
    // The steps that follow send this number to the vendor's route and to the adding route, so the
    // test stops here without it.
    ASSERT_FALSE(parser->tradeInfoItem()->tradeNo.empty());
    // The search runs over the user's whole state as text, so the number would be found under
    // whatever key it was stored.
    EXPECT_EQ(userState().dump().find(kBindTestCard), std::string::npos)
        << "the full number is never kept";

    // Adding: a reminder day outside 1 to 28 is refused; then the card is there, masked.
    auto add = [&](std::int64_t remind, std::int64_t day) {
        std::optional<long> code;
        bool done = false;
        // The trade number is read from the shared parser at each call, so the calls below all
        // concern the same order. As with verify, an empty result means success.
        QVCreditCardAddRequest::initWithProjectForAdd(parser->tradeInfoItem()->tradeNo, remind, day)
            ->startRequestWithCompletionBlock([&](bool failed, std::shared_ptr<QVBaseResponse>,
                                                  std::optional<QVRequestError> error) {
                done = true;
                if (failed) code = error ? error->code() : -1;
            });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return code;
    };
    // The face vendor's back end reports its pass for the order.
    {
        platform::HttpRequest report;
        report.method = platform::HttpMethod::Post;
        report.url = server_->core().origin() + platform::services::kFaceVendorVerdictPath;
        report.headers.set("Content-Type", "application/json");
        // The verdict names the order and the user and is signed with the key from the server's
        // test secrets. It must be accepted before the order can be added.
        const std::string body =
            platform::services::FaceVendorVerdict{parser->tradeInfoItem()->tradeNo, session_.userId,
                                                  true}
                .signedJson(qvserver::processTestSecrets().faceVerdictKey)
                .dump();
        report.body.assign(body.begin(), body.end());
        long status = 0;
        // Status starts at 0, meaning no answer yet, and the wait ends when the callback sets
        // another value. The request is moved away here and must not be used afterwards.
        platform::HttpClient::shared().send(
            std::move(report), [&](platform::HttpResponse r) { status = r.statusCode; });
        ASSERT_TRUE(waitFor([&] { return status != 0; }));
        ASSERT_EQ(status, 200);
    }
    // Day 29 is refused, yet 28 then succeeds with the same trade number: a refused day does not
    // use up the order.
    EXPECT_TRUE(add(1, 29));
    EXPECT_FALSE(add(1, 28));
    auto cards = qvserver::creditCardsOf(server_->store(), session_.userId);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].infoJson()["creditCardNo"], "**** **** **** 5678");
    EXPECT_EQ(cards[0].remindDate, 28);
    // Searched a second time because adding writes to the user's state as well.
    EXPECT_EQ(userState().dump().find(kBindTestCard), std::string::npos);
    EXPECT_TRUE(add(2, 0)) << "an order adds one card only";
    // The same card again is refused at verification.
    EXPECT_TRUE(verify("张三", kBindTestCard));
}

// Follows one form as its number grows from 1 to 6 to 16 digits, then shrinks to 5 and to none.
// Every stage starts from the rows the last one left, so the steps cannot be reordered.
TEST_F(QVCreditCardBindTest, FormRowsFollowTheNumber) {
    makeUser({{"userName", "张三"}, {"identityCard", kBindTestId}});
    auto page = openForm();
    ASSERT_TRUE(page->bindOwnerCell());
    EXPECT_EQ(page->bindOwnerCell()->textFieldCardOwner->text(), "张三");
    EXPECT_EQ(page->bindOwnerCell()->textFieldOwnerIDNumber->text(), "1101**********1234")
        << "the known ID number is shown masked";
    EXPECT_FALSE(page->bindOwnerCell()->textFieldCardOwner->isEnabled());
    EXPECT_FALSE(okEnabled(*page));

    typeCard(*page, "6");
    // The width is 20 as soon as there is a digit, and goes back to 55 at the end when the field
    // is empty.
    EXPECT_EQ(page->cardNoCell()->ocrButtonWidth(), 20);
    EXPECT_TRUE(page->cardNoCell()->ocrImageView->isHidden());
    // The narrow button keeps the margin only: no empty spot that takes a touch.
    EXPECT_TRUE(page->cardNoCell()->ocrButton->isHidden());
    typeCard(*page, "22588");
    // The 6th digit asked for the bank: its rows stand between the number and the tips.
    ASSERT_TRUE(waitFor([&] { return page->bankCellShow(); }));
    settle();
    // Rows 2 to 4 are new: two rows stay above them and two below, which takes the table from 4 to
    // 7.
    EXPECT_EQ(page->rowKindAt(2), QVCreditCardBindRowKindBank);
    EXPECT_EQ(page->rowKindAt(4), QVCreditCardBindRowKindRemindSwitch);
    EXPECT_EQ(page->bankInfoItem()->bankName, "招商银行");
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 7);
    typeCard(*page, "0012345678");
    // The number now has 16 digits, 6 typed earlier and 10 here.
    EXPECT_TRUE(okEnabled(*page));

    // The reminder: on inserts the day row at day 1; a chosen day lands in the order.
    page->handleSwitchStatus(true);
    settle();
    EXPECT_EQ(page->remindDay(), 1);
    EXPECT_EQ(page->rowKindAt(5), QVCreditCardBindRowKindRemindDate);
    page->handleChangeRemindDateEvent();
    settle();
    auto picker = page->remindDateViewController();
    ASSERT_TRUE(picker);
    // Rows count from 0, so row 27 is day 28, the last one offered. The picker's delegate method
    // is called directly, as a turn of the wheel would do.
    picker->pickerView_didSelectRow_inComponent(*picker->datePickerView(), 27, 0);
    picker->completionAction();
    settle();
    EXPECT_EQ(page->remindDay(), 28);
    EXPECT_EQ(page->remindDateCell()->remindDatelabel->text(), "每月28日");
    EXPECT_EQ(picker->parentViewController(), nullptr) << "the page closed the picker";

    // Back to five digits: the bank rows, the day row and the reminder go.
    page->cardNoCell()->creditCardNoTextField->setText("62258");
    page->textFieldDidChange(*page->cardNoCell()->creditCardNoTextField);
    settle();
    EXPECT_FALSE(page->bankCellShow());
    EXPECT_EQ(page->remindDay(), 0);
    // Eight rows stood here, seven plus the day row; all four added ones must go together. A
    // remind day of 0 means no reminder is set.
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 4);
    EXPECT_FALSE(okEnabled(*page));

    // Emptied, the field gets its scan button back with the icon.
    page->cardNoCell()->creditCardNoTextField->setText("");
    page->textFieldDidChange(*page->cardNoCell()->creditCardNoTextField);
    settle();
    EXPECT_EQ(page->cardNoCell()->ocrButtonWidth(), 55);
    EXPECT_FALSE(page->cardNoCell()->ocrButton->isHidden());
    EXPECT_TRUE(page->cardNoCell()->ocrButton->isEnabled());
    EXPECT_FALSE(page->cardNoCell()->ocrImageView->isHidden());
    EXPECT_TRUE(page->cardNoCell()->ocrImageView->image());
}

// The whole road: form, verification, face check (the stand-in passes), the new card in a
// new list.
TEST_F(QVCreditCardBindTest, AddedAfterTheFaceCheck) {
    makeUser({{"userName", "张三"}, {"identityCard", kBindTestId}});
    auto page = openForm();
    typeCard(*page, kBindTestCard);
    ASSERT_TRUE(okEnabled(*page));
    // Switching on without opening the picker leaves the day at 1, which is why the order checked
    // below carries remind 1 and day 1.
    page->handleSwitchStatus(true);
    settle();
    // Typing again brings the keyboard back over the form, as before a real submit.
    page->cardNoCell()->creditCardNoTextField->becomeFirstResponder();
    settle();
    tap("creditCardSubmitButton");
    // The face page appears after the server has answered the verification, so the test waits for
    // it instead of looking right after the tap.
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<QVFaceIntroductionViewController>(top()) != nullptr;
    }));
    settle();
    // The keyboard went with the form: nothing stays moved up for it under the face check.
    EXPECT_FALSE(page->cardNoCell()->creditCardNoTextField->isFirstResponder());
    EXPECT_EQ(platform::ui::KeyboardAvoidance::sharedManager().movedDistance(), 0);
    auto face = std::dynamic_pointer_cast<QVFaceIntroductionViewController>(top());
    const auto& order = *face->faceSignUpPassby();
    // The full number travels with the order inside the app, while the card list later shows just
    // its last four digits.
    EXPECT_EQ(order.cardNo, kBindTestCard);
    EXPECT_EQ(order.simpleBankCode, "CMB");
    EXPECT_EQ(order.name, "张三");
    EXPECT_EQ(order.repaymentRemind, 1);
    EXPECT_EQ(order.repaymentDate, 1);
    EXPECT_EQ(face->warningLabel()->text(), "请确保是*三本人操作");

    tap("faceNextButton");
    ASSERT_TRUE(waitFor([&] {
        // Settling inside the condition moves the pages on at each try; waiting alone might never
        // bring the list to the top.
        settle(0.5);
        return std::dynamic_pointer_cast<QVCreditCardListViewController>(top()) != nullptr;
    }));
    auto list = std::dynamic_pointer_cast<QVCreditCardListViewController>(top());
    ASSERT_TRUE(waitFor([&] { return list->listModel() != nullptr; }));
    ASSERT_EQ(list->listModel()->creditCardList.size(), 1u);
    EXPECT_EQ(list->listModel()->creditCardList[0]->creditCardNo, "**** **** **** 5678");
    EXPECT_FALSE(list->backToLast());
}

// An addition without a readable answer after the face check, under each fault: the face
// page says the outcome is unknown with no spinner left, and its button opens the card list,
// which shows the cards the server holds; the addition is never sent again by itself.
TEST_F(QVCreditCardBindTest, AnAdditionWithoutAReadableAnswerShowsTheServersCards) {
    for (const auto& fault : kQVTradeFaults) {
        SCOPED_TRACE(fault.name);
        // The test framework sets up once per test, so the loop renews the fixture by hand: each
        // fault gets a new server, session and request log. The first TearDown ends the
        // framework's own setup, and the framework ends the last one.
        TearDown();
        SetUp();
        makeUser({{"userName", "张三"}, {"identityCard", kBindTestId}});
        auto page = openForm();
        typeCard(*page, kBindTestCard);
        ASSERT_TRUE(okEnabled(*page));
        tap("creditCardSubmitButton");
        ASSERT_TRUE(waitFor([&] {
            return std::dynamic_pointer_cast<QVFaceIntroductionViewController>(top()) != nullptr;
        }));
        settle();
        // Armed after verification has gone through and for the adding route alone, so the form
        // and the face page work normally up to this point.
        qvArmTradeFault(*server_, fault, "v2/creditCard/add");
        tap("faceNextButton");
        ASSERT_TRUE(waitFor([&] {
            settle(0.1);
            return qvTradeOutcomeUnknownShown();
        }));
        EXPECT_FALSE(qvLoadingToastShown());
        // The fault has to be over before the button is tapped, because the list it opens needs a
        // readable answer from the server.
        ASSERT_TRUE(qvSettleTradeFault(*server_));
        tapAlertButton(QVTradeOutcomeUnknown::kButton);
        ASSERT_TRUE(waitFor([&] {
            settle(0.5);
            return std::dynamic_pointer_cast<QVCreditCardListViewController>(top()) != nullptr;
        }));
        auto list = std::dynamic_pointer_cast<QVCreditCardListViewController>(top());
        ASSERT_TRUE(waitFor([&] { return list->listModel() != nullptr; }));
        // Some faults lose just the answer after the server has acted, leaving one card; the
        // others stop the request before it takes effect, leaving none.
        EXPECT_EQ(list->listModel()->creditCardList.size(), fault.serverActs ? 1u : 0u);
        // Counted after the list has loaded, so a repeat sent while leaving the face page would
        // show up as well.
        EXPECT_EQ(requestsTo("/app/v2/creditCard/add").size(), 1u);
    }
}

// The phone's kit says the check passed, but the vendor reports otherwise (or nothing): the
// server goes by the vendor, the user sees the failure alert and no card is added.
TEST_F(QVCreditCardBindTest, FailedFaceCheckAddsNothing) {
    makeUser({{"userName", "张三"}, {"identityCard", kBindTestId}});
    using Verdict = platform::services::FaceVerificationStandIn::VendorVerdict;
    // Set before the check starts, since it applies to the next verdict. It changes what the
    // vendor reports to the server, not what the phone's kit tells the app.
    platform::services::Services::shared().faceVerification().setNextVendorVerdict(
        Verdict::NotPassed);
    auto page = openForm();
    typeCard(*page, kBindTestCard);
    tap("creditCardSubmitButton");
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<QVFaceIntroductionViewController>(top()) != nullptr;
    }));
    settle();
    tap("faceNextButton");
    ASSERT_TRUE(waitFor([&] {
        settle(0.5);
        return alert() != nullptr;
    }));
    // The face page must still be on top under the alert, and the store is asked directly, so a
    // card added behind the alert would be noticed.
    EXPECT_TRUE(std::dynamic_pointer_cast<QVFaceIntroductionViewController>(top()));
    EXPECT_TRUE(qvserver::creditCardsOf(server_->store(), session_.userId).empty());
}

TEST_F(QVCreditCardBindTest, DayPickerRange) {
    struct Case {
        long remindDay;
        long selected;
    };
    // Days outside 1 to 28 fall back to 1 and are not moved to the nearest end: 29 and 31 give 1,
    // not 28. Both ends, 1 and 28, are kept.
    const Case cases[] = {{15, 15}, {0, 1}, {-3, 1}, {29, 1}, {31, 1}, {28, 28}, {1, 1}};
    // One host serves all the cases, so each picker has to be gone from it before the next is
    // shown.
    auto host = push(ViewController::make<QVBaseViewController>());
    for (const auto& c : cases) {
        auto picker = ViewController::make<QVCreditCardRemindDateViewController>();
        picker->setRemindDay(c.remindDay);
        std::optional<long> heard;
        picker->setCompletionBlock([&heard](long day) { heard = day; });
        picker->showInViewController(host);
        settle();
        EXPECT_EQ(picker->daysList().size(), 28u);
        EXPECT_EQ(picker->daysList().front(), "每月1日");
        // The row is the day less one: day 15 stands in row 14.
        EXPECT_EQ(picker->datePickerView()->selectedRowInComponent(0), c.selected - 1)
            << c.remindDay;
        picker->completionAction();
        EXPECT_EQ(heard, c.selected) << c.remindDay;
        EXPECT_EQ(picker->parentViewController(), host) << "confirm leaves the panel up";
        EXPECT_EQ(picker->containedViewBottomConstraint()->constant(), 0);
        // Cleared so that a day reported by the cancel below would be noticed and not mistaken for
        // the confirmed one.
        heard.reset();
        picker->cancelAction();
        settle();
        EXPECT_FALSE(heard);
        EXPECT_EQ(picker->parentViewController(), nullptr);
    }
}

}  // namespace
