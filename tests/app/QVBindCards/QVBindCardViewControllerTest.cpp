// The debit-card binding page against qv-server: the form's checks before each request, the
// bank lookup while the number is typed (only the newest reply counts), the SMS countdown on
// the manual clock, a whole binding, the face-check demand, and where each opener code leads.

#include <gtest/gtest.h>

#include <chrono>

#include "QVAddRate/Controller/QVAddRateInfoViewController.h"
#include "QVBindCards/Controller/QVFaceIntroductionViewController.h"
#include "QVBindCards/Controller/QVMyBankCardsViewController.h"
#include "QVBindCards/View/QVSupportBandCardListCell.h"
#include "QVCommonUI/QVPictureAuthCode/QVPictureCodeLayerViewController.h"
#include "QVPayPassword/Controller/QVSetPayPasswordController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSettingViewController.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanSettingViewController.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Screen.h"
#include "server/ServerCore.h"
#include "server/Store.h"
#include "tests/app/QVBindCards/QVBindCardTestFixture.h"
#include "tests/app/QVTradeResult/QVTradeFaultCases.h"
#include "tests/support/GoldenImage.h"

namespace {

using platform::ui::ViewController;

// Runs the page through its handlers and through typed text and taps, with the in-process server
// answering. A binding passes from the filled form to the check-power request, which brings the
// checkPowerId and starts the countdown, then to the submit with the SMS code, and on to the
// set-password page or the face check. Tests that only ask where the page leads next enter at the
// step after the binding and skip the form. Replies arrive later than the call that asks for them,
// so checks on them wait first.
class QVBindCardViewControllerTest : public QVBindCardTest {};

// The screen class is process-wide: the tests after a golden get theirs back.
struct RestoreSizeClass {
    int sizeClass = platform::ui::Screen::mainScreen().sizeClass();
    // Runs at the end of the test body even when an ASSERT leaves it early, which a plain call at
    // the end would not.
    ~RestoreSizeClass() { platform::ui::Screen::mainScreen().setSizeClass(sizeClass); }
};

TEST_F(QVBindCardViewControllerTest, TitleFollowsTheOpenerCode) {
    makeCardlessUser();
    for (QVBindBankcardType code : {0ull, 1000ull, 1001ull, 1002ull, 1009ull}) {
        SCOPED_TRACE(code);
        auto page = ViewController::make<QVBindCardViewController>();
        page->setBindBankcardType(code);
        // Asking for the view loads it, and the title is set by then; the page is not pushed, so
        // the code has to be set before this call.
        page->view();
        EXPECT_EQ(page->navigationBar()->barTitle(), code == 1002 ? "更换银行卡" : "添加银行卡");
    }
}

// Each check before the SMS code and before the submit, with the form otherwise valid.
TEST_F(QVBindCardViewControllerTest, FormChecksComeInOrderWithTheirMessages) {
    makeCardlessUser();
    auto page = openPage();
    fillForm(page);
    ASSERT_TRUE(page->bankInfo());
    EXPECT_EQ(page->bankInfo()->bankSimpleCode, "ICBC");

    // The bank row comes only with a card number, so its phone field can be fetched no earlier
    // than after filling the form.
    auto top = page->bindCardTopCell();
    auto number = page->bindCardNumberCell()->cardNumberTextField;
    auto phone = page->currentBankCell()->phoneNumberTextField;
    const std::string name = top->textFieldCardOwner->text();
    const std::string id = top->textFieldOwnerIDNumber->text();
    const std::string card = number->text();
    const std::string phoneText = phone->text();
    EXPECT_EQ(card, "6222 0202 0011 2233 445");  // grouped by four as typed
    EXPECT_EQ(phoneText, "139 0000 7777");

    struct Case {
        const char* what;
        std::string name, id, card, phone;
        const char* message;  // "" passes every check
    };
    // The card number is measured with its blanks: 12 digits and 2 blanks make 14 characters and
    // pass, 11 and 2 make 13 and do not. The phone is judged by its digits, so 139 0000 7777 and
    // 13900007777 both pass.
    const Case cases[] = {
        {"no name", "", id, card, phoneText, "请输入持卡人姓名"},
        {"no ID number", name, "", card, phoneText, "请输入身份证号码"},
        {"no card number", name, id, "", phoneText, "请输入卡号"},
        {"11 digits are 13 characters", name, id, "6222 0202 001", phoneText, "请输入正确的卡号"},
        {"12 digits are 14 characters", name, id, "6222 0202 0011", phoneText, ""},
        {"no phone", name, id, card, "", "请输入手机号"},
        {"10 digits", name, id, card, "139 0000 777", "请输入正确的11位手机号码"},
        {"11 digits not beginning with 1", name, id, card, "239 0000 7777",
         "请输入正确的11位手机号码"},
        {"11 digits typed without spaces", name, id, card, "13900007777", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Texts are put in whole, not typed, so that 13900007777 reaches the checks without being
        // grouped on the way.
        top->textFieldCardOwner->setText(c.name);
        top->textFieldOwnerIDNumber->setText(c.id);
        number->setText(c.card);
        phone->setText(c.phone);
        // Wipes the message of the case before, so a check that says nothing cannot pass on an old
        // text.
        page->handleWarningLabelUpdateEvent("");
        // Submit checks the same fields first; before any code it then asks for one.
        page->handleBindCardInfoSubmitEvent(nullptr);
        // An empty message stands for a form that passes; submit then stops at the missing SMS
        // code, which shows that the field checks are behind it.
        EXPECT_EQ(page->warningText(), *c.message ? c.message : "请先获取验证码");
    }
    // A refused check must stop before the network, so neither request was sent in the whole loop.
    EXPECT_TRUE(requestsTo("/app/cmbc/v5/bankCardCheckPower").empty());
    EXPECT_TRUE(requestsTo("/app/v1/bankCard/bind/sms/verify").empty());

    // The ID field takes digits and X only, at most 18, grouped 6-8-4.
    top->textFieldOwnerIDNumber->setText("");
    typeInto("bindCardOwnerIdNo", "11010119900307777XA9");
    // The A is dropped, the X is kept as the 18th character and the 9 is one too many, which
    // leaves 6 + 8 + 4.
    EXPECT_EQ(top->textFieldOwnerIDNumber->text(), "110101 19900307 777X");
    top->textFieldOwnerIDNumber->setText("");
    typeInto("bindCardOwnerIdNo", "110101900307777");
    // 15 digits are cut at the same places, so the groups are 6, 8 and a last one of 1.
    EXPECT_EQ(top->textFieldOwnerIDNumber->text(), "110101 90030777 7");
}

TEST_F(QVBindCardViewControllerTest, ABankThatNeedsAnAreaAsksForItAndSendsIt) {
    makeCardlessUser();
    auto page = openPage();
    fillForm(page, kAbcCard);
    ASSERT_TRUE(page->bankInfo());
    // Kind 1 is the row with the area field, held in bindCardCommunicationsBankCell; a bank such
    // as ICBC gives kind 0, the row without it.
    EXPECT_EQ(page->bankType(), 1);
    ASSERT_TRUE(page->bindCardCommunicationsBankCell());
    EXPECT_DOUBLE_EQ(page->tableView_heightForRowAtIndexPath(
                         *page->tableView(), platform::ui::IndexPath::indexPathForRow(2, 0)),
                     200);
    // Holder, card and phone are filled in, so the code request and the submit both stop at the
    // missing area; submit asks for it before it asks for the code.
    page->handleGetVerifyCodeEvent();
    EXPECT_EQ(page->warningText(), "请选择开户地区");
    page->handleBindCardInfoSubmitEvent(nullptr);
    EXPECT_EQ(page->warningText(), "请选择开户地区");

    // The picker: a province's first city after turning the province wheel.
    tap("bindCardAreaButton");
    settle();
    auto picker = page->pickerViewController();
    ASSERT_FALSE(picker->areaArray().empty());
    // Row 1 of wheel 0 is the second province, chosen through the delegate method for a turn of
    // the wheel. No city is picked, so the first one of that province must be taken.
    picker->pickerView_didSelectRow_inComponent(*picker->pickerView(), 1, 0);
    const auto& province = picker->areaArray()[1];
    tap("pickerConfirmButton");
    settle();
    // The single blank between the two names matters: the shared helper splits an area there into
    // province and city, and takes just two parts.
    EXPECT_EQ(page->areaString(), province.province + " " + province.city[0]);
    EXPECT_EQ(page->bindCardCommunicationsBankCell()->areaLabel->text(), page->areaString());

    ASSERT_TRUE(requestCode(page));
    EXPECT_EQ(page->warningText(), "验证码已发送");
    auto sent = requestsTo("/app/cmbc/v5/bankCardCheckPower");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].body.find("bankProvince="), std::string::npos);
    // An empty province would be followed at once by the next &.
    EXPECT_EQ(sent[0].body.find("bankProvince=&"), std::string::npos);
}

// Two lookups in flight: the older one's reply arrives last and must not replace the bank
// of the newer one.
TEST_F(QVBindCardViewControllerTest, OnlyTheNewestBankLookupCounts) {
    makeCardlessUser();
    auto page = openPage();
    // Six digits are enough to start a lookup, so the page begins with the ABC bank, the same one
    // the slow reply will bring.
    typeInto("bindCardNumber", "622848");  // the ABC prefix
    ASSERT_TRUE(waitFor([&] { return page->bankInfo() != nullptr; }));
    ASSERT_EQ(page->bankInfo()->bankSimpleCode, "ABC");

    auto field = page->bindCardNumberCell()->cardNumberTextField;
    qvserver::Fault slow;
    slow.kind = qvserver::Fault::Kind::Delay;
    slow.delaySeconds = 3600;  // held until the newer lookup has been answered
    slow.path = "v1/bank/byBin";
    server_->core().injectFault(slow);
    field->setText("6228 4800 12");  // the slow lookup: ABC
    page->loadBankInfoNetRequest();
    // The fault is used up once the slow lookup has reached the server. Sending the second one
    // earlier could let the delay fall on it instead.
    ASSERT_TRUE(waitFor([&] { return server_->core().pendingFaultCount() == 0; }));
    field->setText("6222 0202 00");  // the newer, quick lookup: ICBC
    page->loadBankInfoNetRequest();
    EXPECT_TRUE(waitFor([&] { return page->bankInfo()->bankSimpleCode == "ICBC"; }));
    // Now the stale reply arrives, and changes nothing.
    server_->core().releaseDelays();
    EXPECT_TRUE(waitFor([&] { return requestsTo("/app/v1/bank/byBin").size() >= 3; }));
    // Without waiting for the delivery, the last checks could run before the stale reply is read
    // and would prove nothing.
    EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
    settle();
    EXPECT_EQ(page->bankInfo()->bankSimpleCode, "ICBC");
    // ABC would have made it 1, so the stale reply did not change the kind of row either.
    EXPECT_EQ(page->bankType(), 0);
}

TEST_F(QVBindCardViewControllerTest, TheBankRowComesAndGoesWithTheCardNumber) {
    makeCardlessUser();
    auto page = openPage();
    // A number the server cannot place: the row still shows at 14 digits, with the
    // placeholder, and the warning says to pick the bank.
    typeInto("bindCardNumber", "99999988887777");
    // Typing these 14 digits sends two lookups; both must be answered before the warning is final.
    waitForLookups(2);
    ASSERT_TRUE(waitFor([&] { return !page->warningText().empty(); }));
    EXPECT_TRUE(page->bankCellShow());
    EXPECT_EQ(page->cellList(), (std::vector<long>{0, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(page->bankInfo());
    EXPECT_FALSE(page->warningText().empty());
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 6);

    // A pick of a bank that needs an area switches the row's kind and keeps the phone.
    typeInto("bindCardPhone", "139");
    std::shared_ptr<QVBankInfo> abc;
    for (const auto& bank : page->bankList())
        if (bank->bankSimpleCode == "ABC") abc = bank;
    ASSERT_TRUE(abc);
    page->handleSelectBankCardEvent(abc);
    settle();
    window_->layoutIfNeeded();
    EXPECT_EQ(page->bankType(), 1);
    ASSERT_TRUE(page->bindCardCommunicationsBankCell());
    // The row of kind 0 was replaced by a cell of kind 1, so the 139 is there only because the
    // texts were handed over.
    EXPECT_EQ(page->bindCardCommunicationsBankCell()->phoneNumberTextField->text(), "139");
    EXPECT_EQ(page->bindCardCommunicationsBankCell()->bankNameLabel->text(), abc->bankName);

    // Back below 6 digits: no row, no bank, no warning, kind 0.
    page->bindCardNumberCell()->cardNumberTextField->setText("9999 9");
    // Called by hand, since the text was set and not typed.
    page->textFieldDidChange(*page->bindCardNumberCell()->cardNumberTextField);
    settle();
    EXPECT_FALSE(page->bankCellShow());
    EXPECT_FALSE(page->bankInfo());
    EXPECT_EQ(page->bankType(), 0);
    EXPECT_EQ(page->warningText(), "");
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 5);
}

TEST_F(QVBindCardViewControllerTest, TheCodeCountsDownOnTheClockAndTheBackItemStopsIt) {
    makeCardlessUser();
    auto page = openPage();
    fillForm(page);
    ASSERT_TRUE(requestCode(page));
    ASSERT_TRUE(page->checkPowerId());
    auto button = page->currentBankCell()->verifyCodeButton;
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->titleForState(platform::ui::ControlStateDisabled), "60秒后重发");
    EXPECT_TRUE(page->bindCardButtonCell()->okButton->isEnabled());
    settle(1);
    EXPECT_EQ(button->titleForState(platform::ui::ControlStateDisabled), "59秒后重发");
    // 1 + 58 seconds have gone, so 1 is left and the button must still be off.
    settle(58);
    EXPECT_EQ(button->titleForState(platform::ui::ControlStateDisabled), "1秒后重发");
    EXPECT_FALSE(button->isEnabled());
    // Goes to 61 seconds, past the end of the count, so the tick that ends it has run.
    settle(2);
    EXPECT_TRUE(button->isEnabled());
    // The title for the disabled state is put back as well; otherwise the old count would show
    // when the next request disables the button.
    EXPECT_EQ(button->titleForState(platform::ui::ControlStateDisabled), "获取验证码");
    EXPECT_FALSE(page->timer());

    // Again, then leave by the back item: the count stops.
    page->handleGetVerifyCodeEvent();
    ASSERT_TRUE(waitFor([&] { return page->timer() != nullptr; }));
    page->handleBackEvent(nullptr);
    EXPECT_FALSE(page->timer());
}

TEST_F(QVBindCardViewControllerTest, ABindingPutsTheCardInTheLedgerAndOpensTheSetPasswordPage) {
    makeCardlessUser();
    auto page = openPage(QVBindBankcardTypeWithdrawal);
    fillForm(page);
    ASSERT_TRUE(requestCode(page));
    auto code = server_->store().lastSmsCode(kBankPhone);
    // Needed before typing: the wrong code below is chosen to differ from this one, even if it
    // happens to be 000000.
    ASSERT_TRUE(code);

    // A wrong code empties the field and says why; the right one binds.
    typeInto("bindCardSmsCode", *code == "000000" ? "111111" : "000000");
    tap("bindCardSubmitButton");
    ASSERT_TRUE(waitFor([&] { return !page->warningText().empty(); }));
    EXPECT_EQ(page->currentBankCell()->verifyCodeTextField->text(), "");
    // A refused code must leave no card behind.
    EXPECT_TRUE(ledger().cards(session_.userId).empty());

    typeInto("bindCardSmsCode", *code + "9");  // a seventh character is cut
    // The field holds just the real code, so the submit below succeeds although one character more
    // was typed.
    EXPECT_EQ(page->currentBankCell()->verifyCodeTextField->text(), *code);
    tap("bindCardSubmitButton");
    ASSERT_TRUE(waitFor([&] { return top() != page; }));
    settle();
    auto setPassword = std::dynamic_pointer_cast<QVSetPayPasswordController>(top());
    ASSERT_TRUE(setPassword);
    // The opener code travels with the binding, since the set-password page decides by it where to
    // go next.
    EXPECT_EQ(setPassword->bindBankcardType(), QVBindBankcardTypeWithdrawal);
    // 0 tells that no face check came before; after one, the set-password page gets
    // QVFaceVerifyViewTypeBindCard here.
    EXPECT_EQ(setPassword->viewType(), 0);

    auto cards = ledger().cards(session_.userId);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].cardNo, kIcbcCard);
    EXPECT_EQ(cards[0].phone, kBankPhone);
    auto user = server_->store().userById(session_.userId);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->state.value("isBindCard", 0), 1);
    // The holder's data went to the server, never into a request's query string.
    for (const auto& request : server_->core().requests())
        EXPECT_EQ(request.query.find(kIcbcCard), std::string::npos) << request.path;
}

// A bank phone whose first few codes others have spent asks for a picture code: the page
// offers it over the form (never only a message), and with the answer the code goes.
TEST_F(QVBindCardViewControllerTest, ABankPhoneThatAsksAPictureCodeOffersItAndGoesOn) {
    makeCardlessUser();
    // Another account's codes to the same number, up to where a captcha is asked.
    for (int i = 0; i < qvserver::Store::kSmsSendsBeforeCaptcha; ++i)
        server_->store().recordSmsSend(kBankPhone, 401,
                                       qvserver::SmsCaller{"", "10.0.0.9", "ANOTHER", false});
    // The sends are counted for the phone number, not the account: those above were recorded for
    // user 401, yet this user's first request already meets the limit.
    auto page = openPage();
    fillForm(page);
    page->handleGetVerifyCodeEvent();
    std::shared_ptr<QVPictureCodeLayerViewController> layer;
    // The layer is a child of the page, not a page on the stack, and counts as ready once it has
    // an openId. The assignment inside the condition keeps the found layer for the steps below.
    ASSERT_TRUE(waitFor([&] {
        for (const auto& child : page->childViewControllers())
            if ((layer = std::dynamic_pointer_cast<QVPictureCodeLayerViewController>(child)))
                return !layer->openId().empty();
        return false;
    })) << "the picture code is offered";
    EXPECT_FALSE(page->checkPowerId());
    EXPECT_NE(page->warningText(), "验证码已发送");
    const auto text = server_->store().lastCaptchaText();
    ASSERT_TRUE(text);
    tap("pictureCodeConfirm");
    // Confirming an empty field is answered by the layer itself; the count of two requests further
    // down shows that nothing was sent for it.
    EXPECT_EQ(layer->warningLabel()->text(), QVPictureCodeLayerViewController::kEmptyWarning);
    typeInto("pictureCodeField", *text);
    tap("pictureCodeConfirm");
    ASSERT_TRUE(waitFor([&] { return page->checkPowerId().has_value(); }));
    EXPECT_EQ(page->warningText(), "验证码已发送");
    EXPECT_FALSE(layer->parentViewController()) << "the layer went";
    auto sent = requestsTo("/app/cmbc/v5/bankCardCheckPower");
    // The first was answered with the demand for a picture code; the second repeats the request
    // with validateCode filled in.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[1].body.find("validateCode=" + *text), std::string::npos);
}

// A binding without a readable answer, under each fault: the page says the outcome is unknown
// with no spinner left, and its button asks the server's card status: a bound card goes on
// as a binding does, an unbound one is told so; the code is never sent again by itself.
TEST_F(QVBindCardViewControllerTest, ABindingWithoutAReadableAnswerAsksTheServer) {
    for (const auto& fault : kQVTradeFaults) {
        SCOPED_TRACE(fault.name);
        // The framework has already run SetUp, so it is undone first, and each fault then starts
        // from a new set-up. A card bound under one fault would otherwise still be there under the
        // next.
        TearDown();
        SetUp();
        makeCardlessUser();
        auto page = openPage(QVBindBankcardTypeWithdrawal);
        fillForm(page);
        ASSERT_TRUE(requestCode(page));
        typeInto("bindCardSmsCode", *server_->store().lastSmsCode(kBankPhone));
        // Armed after the SMS code has come and for the verify path alone, so the steps before it
        // run undisturbed.
        qvArmTradeFault(*server_, fault, "v1/bankCard/bind/sms/verify");
        tap("bindCardSubmitButton");
        ASSERT_TRUE(qvToldOutcomeUnknown(*server_));
        // The answer is unreadable in both groups; serverActs tells whether the card was bound all
        // the same. The page cannot tell the two apart, which is why it has to ask.
        EXPECT_EQ(ledger().cards(session_.userId).size(), fault.serverActs ? 1u : 0u);
        tapAlertButton(QVTradeOutcomeUnknown::kButton);
        if (fault.serverActs) {
            ASSERT_TRUE(waitFor([&] { return top() != page; }));
            settle();
            EXPECT_TRUE(std::dynamic_pointer_cast<QVSetPayPasswordController>(top()))
                << "bound: on as a binding goes";
        } else {
            ASSERT_TRUE(waitFor([&] { return !page->warningText().empty(); }));
            EXPECT_EQ(top(), page);
            EXPECT_EQ(page->currentBankCell()->verifyCodeTextField->text(), "");
        }
        // Asking for the card status must not repeat the binding: there is one verify request in
        // both outcomes.
        EXPECT_EQ(requestsTo("/app/v1/bankCard/bind/sms/verify").size(), 1u);
    }
}

TEST_F(QVBindCardViewControllerTest, ARiskyCardOpensTheFaceCheckWithTheCard) {
    makeCardlessUser({{"bindCardFaceCheck", 1}});
    auto page = openPage(QVBindBankcardTypeBuy);
    fillForm(page);
    ASSERT_TRUE(requestCode(page));
    typeInto("bindCardSmsCode", *server_->store().lastSmsCode(kBankPhone));
    tap("bindCardSubmitButton");
    ASSERT_TRUE(waitFor([&] { return top() != page; }));
    settle();
    auto face = std::dynamic_pointer_cast<QVFaceIntroductionViewController>(top());
    ASSERT_TRUE(face);
    EXPECT_EQ(face->viewType(), QVFaceVerifyViewTypeBindCard);
    ASSERT_TRUE(face->faceSignUpPassby());
    // The card number is handed over without its blanks, and the name with its first character
    // masked, 张三 as *三.
    EXPECT_EQ(face->faceSignUpPassby()->cardNo, kIcbcCard);
    EXPECT_EQ(face->faceSignUpPassby()->simpleBankCode, "ICBC");
    EXPECT_EQ(face->faceSignUpPassby()->encodedName, "*三");
    EXPECT_EQ(page->bankFaceVerify(), 1);
    // The code was right, but no card is bound while the face check is still to come.
    EXPECT_TRUE(ledger().cards(session_.userId).empty());

    // After a passed face check the page goes on; the set-password page knows it came
    // through the face check.
    page->handleBindCardCertificationSuccess();
    settle();
    auto setPassword = std::dynamic_pointer_cast<QVSetPayPasswordController>(top());
    ASSERT_TRUE(setPassword);
    EXPECT_EQ(setPassword->viewType(), QVFaceVerifyViewTypeBindCard);
}

TEST_F(QVBindCardViewControllerTest, RefusalsAreToldTheWayTheirCodeSays) {
    struct Case {
        long code;
        bool dialog;
        bool pops;
        bool warning;
    };
    // Each known code has its own way of telling; one the page does not know, like -7777, falls
    // back to the warning row, so the message is not lost.
    const Case cases[] = {
        {KQVBindCardErrorToast, false, false, false},
        {KQVBindCardErrorDialogClose, true, true, false},
        {KQVBindCardErrorDialog, true, false, false},
        {KQVBindCardErrorWarning, false, false, true},
        {-7777, false, false, true},
    };
    makeCardlessUser();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        patchUser({{"bindCardRefuseCode", c.code}, {"bindCardRefuseMessage", "银行系统维护中"}});
        auto page = openPage();
        fillForm(page);
        page->handleGetVerifyCodeEvent();
        // Ends on whichever sign comes first; a dialog is noticed as a second child controller of
        // the page.
        ASSERT_TRUE(waitFor([&] {
            return !page->warningText().empty() || !toastText().empty() ||
                   page->childViewControllers().size() > 1;
        }));
        EXPECT_FALSE(page->checkPowerId());
        // Without a checkPowerId there is nothing to submit, so the button stays off.
        EXPECT_FALSE(page->bindCardButtonCell()->okButton->isEnabled());
        EXPECT_EQ(page->warningText(), c.warning ? "银行系统维护中" : "");
        std::shared_ptr<QVDialogViewController> dialog;
        for (const auto& child : page->childViewControllers())
            if (auto d = std::dynamic_pointer_cast<QVDialogViewController>(child)) dialog = d;
        ASSERT_EQ(dialog != nullptr, c.dialog);
        if (!c.dialog && !c.warning) {
            EXPECT_EQ(toastText(), "银行系统维护中");
        }
        if (dialog) {
            EXPECT_EQ(dialog->messageLabel()->text(), "银行系统维护中");
            dialog->handleOKEvent(nullptr);
            settle();
            // Only the DialogClose code takes the page away once the dialog is confirmed.
            EXPECT_EQ(top() == page, !c.pops);
        }
        root_->popToRootViewControllerAnimated(false);
        settle(2);
        nextTry();
    }
}

// Where a binding continues for each opener code, through the set-password page.
TEST_F(QVBindCardViewControllerTest, EachOpenerCodeLeadsWhereItSays) {
    makeCardlessUser();
    struct Case {
        QVBindBankcardType code;
        std::vector<std::string> after;  // class names of the stack once the password is set
    };
    const std::string opener = "QVBaseViewController";
    // The opener is the plain page put under the binding page. Code 1000 replaces it with the buy
    // page, 1008 goes back past it to the main frame, and 1009 keeps it and puts the plan purchase
    // page on top. 1002 is not in the table, since a card change goes to a result page and not
    // through the set-password page; it is followed below.
    const Case cases[] = {
        {0, {"QVMainViewController", opener}},
        {1000, {"QVMainViewController", "QVBuyViewController"}},
        {1001, {"QVMainViewController", "QVWithdrawalsViewController"}},
        {1003, {"QVMainViewController", opener}},
        {1004, {"QVMainViewController", opener}},
        {1005, {"QVMainViewController", opener}},
        {1006, {"QVMainViewController", opener}},
        {1007, {"QVMainViewController", opener}},
        {1008, {"QVMainViewController"}},
        {1009, {"QVMainViewController", opener, "QVSevenDaysPlanPurchaseInfoViewController"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto page = ViewController::make<QVBindCardViewController>();
        page->setBindBankcardType(c.code);
        root_->setViewControllers({main_, ViewController::make<QVBaseViewController>(), page},
                                  false);
        settle();
        // Starts at the step that follows a binding or a passed face check, so the form stays
        // empty and no code is needed.
        page->handleBindCardCertificationSuccess();
        settle();
        auto setPassword = std::dynamic_pointer_cast<QVSetPayPasswordController>(top());
        ASSERT_TRUE(setPassword);
        EXPECT_EQ(setPassword->bindBankcardType(), c.code);
        // Reports the password as set without typing one.
        setPassword->handleSetPayPasswordSuccessEvent();
        settle();
        std::vector<std::string> names;
        for (const auto& screen : root_->viewControllers()) names.push_back(screen->className());
        EXPECT_EQ(names, c.after);
    }

    // A card change goes to its result page by name, with the bank and the bare number...
    QVChangeCardResultParams handed;
    QVAppRoutes::registerScreen(KQVChangeCardResultViewControllerName,
                                [&handed](const std::any& params) {
                                    if (auto p = std::any_cast<QVChangeCardResultParams>(&params))
                                        handed = *p;
                                    return ViewController::make<QVBaseViewController>();
                                });
    auto page = ViewController::make<QVBindCardViewController>();
    page->setBindBankcardType(QVBindBankcardTypeChangeCard);
    root_->setViewControllers({main_, page}, false);
    settle();
    page->bindCardNumberCell();
    window_->layoutIfNeeded();
    page->handleBindCardCertificationSuccess();
    settle();
    EXPECT_EQ(top()->className(), "QVBaseViewController");
    // ... and to the user's cards when no card-change result page is built.
    QVAppRoutes::reset();
    AppDelegate::installRoutes();
    QVAppRoutes::registerScreen(KQVChangeCardResultViewControllerName, nullptr);
    root_->setViewControllers({main_, page}, false);
    settle();
    page->handleBindCardCertificationSuccess();
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<QVMyBankCardsViewController>(top()));
}

TEST_F(QVBindCardViewControllerTest, APlanPageBeneathHearsOfTheBinding) {
    makeCardlessUser();
    std::vector<std::string> heard;
    auto addRate = platform::NotificationCenter::defaultCenter().addObserverForName(
        KQVAddRateBindCardSuccessNotification,
        [&](const platform::Notification&) { heard.push_back("addRate"); });
    auto plan = platform::NotificationCenter::defaultCenter().addObserverForName(
        KQVPlanBindCardSuccessNotification,
        [&](const platform::Notification&) { heard.push_back("plan"); });
    struct Case {
        std::vector<std::string> below;
        std::vector<std::string> heard;
    };
    // The pages are listed from the main frame up. The lowest plan page decides, and one notice
    // goes out: add-rate under salary gives addRate, salary under add-rate gives plan. With no
    // such page nothing is posted.
    const Case cases[] = {
        {{"QVAddRateInfoViewController", "QVSalaryPlanSettingViewController"}, {"addRate"}},
        {{"QVRentOrMortgagePlanSettingViewController"}, {"plan"}},
        {{"QVSalaryPlanSettingViewController", "QVAddRateInfoViewController"}, {"plan"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        // The observers stay for the whole test and write to one list, so it is emptied for each
        // case.
        heard.clear();
        std::vector<std::shared_ptr<ViewController>> stack{main_};
        for (const auto& name : c.below) {
            if (name == "QVAddRateInfoViewController")
                stack.push_back(ViewController::make<QVAddRateInfoViewController>());
            else if (name == "QVSalaryPlanSettingViewController")
                stack.push_back(ViewController::make<QVSalaryPlanSettingViewController>());
            else
                stack.push_back(ViewController::make<QVRentOrMortgagePlanSettingViewController>());
        }
        auto page = ViewController::make<QVBindCardViewController>();
        stack.push_back(page);
        root_->setViewControllers(stack, false);
        settle();
        page->handlePostBindCardSuccessNotification();
        EXPECT_EQ(heard, c.heard);
    }
}

TEST_F(QVBindCardViewControllerTest, GoldenPage) {
    makeCardlessUser();
    RestoreSizeClass restore;
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        qvtest::useScreenClass(sizeClass, *window_, *root_->view());
        main_->view()->setFrame(window_->bounds());
        settle();
        auto page = openPage();
        fillForm(page);
        page->handleWarningLabelUpdateEvent("请输入验证码");
        // The bank's logo comes from the server: the picture waits for it.
        ASSERT_TRUE(waitFor([&] { return page->currentBankCell()->bankLogo->image() != nullptr; }));
        auto expectGolden = [&](const std::string& stem) {
            settle();
            window_->layoutIfNeeded();
            // For example bind_card_class5, one picture for each stem and screen class.
            const std::string name = stem + "_class" + std::to_string(sizeClass);
            qvtest::expectWindowMatchesGolden(*window_, "app/QVBindCards", name);
        };
        expectGolden("bind_card");
        // The two bank lists it lays over itself.
        page->handleShowSupportBankcardListEvent();
        // The banks' logos come from the server too: the picture waits for every row's.
        auto list = page->supportBandCardListViewController()->bankListTableView();
        // Rows are made in the layout, so there is something in visibleCells to wait for.
        list->layoutIfNeeded();
        ASSERT_TRUE(waitFor([&] {
            for (const auto& cell : list->visibleCells()) {
                auto row = std::dynamic_pointer_cast<QVSupportBandCardListCell>(cell);
                if (row && !row->bankLogoImageView->image()) return false;
            }
            // An empty list has no missing logo either, but must not count as ready.
            return !list->visibleCells().empty();
        }));
        for (const auto& cell : list->visibleCells()) {
            auto row = std::dynamic_pointer_cast<QVSupportBandCardListCell>(cell);
            ASSERT_TRUE(row);
            // Truncation depends on the label's width, which is settled only after the row's
            // layout.
            row->layoutIfNeeded();
            EXPECT_FALSE(row->bankLimitAmountLabel->isTruncated()) << row->bankNameLabel->text();
        }
        expectGolden("support_banks");
        // Hidden first, so that it does not stand in the picture of the second list.
        page->supportBandCardListViewController()->handleHiddenEvent();
        page->handleShowChooseBankcardListEvent();
        settle(1);  // the panel's slide
        expectGolden("choose_bank");
        page->handleChooseBankCardListViewControllerDismiss();
        settle(1);
        root_->popToRootViewControllerAnimated(false);
        settle(2);
    }
}

// The area panel rests on the screen's bottom edge, its wheels ending above the home
// indicator where the phone has one, so their last row is not drawn under it.
TEST_F(QVBindCardViewControllerTest, TheAreaWheelsEndAboveTheHomeIndicator) {
    makeCardlessUser();
    RestoreSizeClass restore;
    const struct {
        int sizeClass;
        double homeIndicator;
    } cases[] = {{1, 0}, {2, 0}, {5, 34}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.sizeClass);
        qvtest::useScreenClass(c.sizeClass, *window_, *root_->view());
        main_->view()->setFrame(window_->bounds());
        settle();
        auto page = openPage();
        fillForm(page, kAbcCard);
        ASSERT_TRUE(page->bindCardCommunicationsBankCell());
        tap("bindCardAreaButton");
        settle(1);  // the panel's slide
        window_->layoutIfNeeded();
        auto picker = page->pickerViewController();
        const double screen = window_->bounds().height();
        auto inWindow = [&](const platform::ui::View& v) {
            // Frames are compared in window coordinates, since the wheels lie inside the panel and
            // their own frames are relative to it.
            return v.convertRectToView(v.bounds(), window_.get());
        };
        EXPECT_NEAR(inWindow(*picker->containerView()).maxY(), screen, 0.5);
        // On class 5 the wheels must end 34 points above the screen's edge; on classes 1 and 2
        // they may reach it. The half point allows for rounding.
        EXPECT_LE(inWindow(*picker->pickerView()).maxY(), screen - c.homeIndicator + 0.5);
        EXPECT_GE(inWindow(*picker->pickerView()).height(), 186 - 0.5)
            << "the wheels keep their size";
        tap("pickerConfirmButton");
        settle(1);
        root_->popToRootViewControllerAnimated(false);
        settle(2);
    }
}

TEST_F(QVBindCardViewControllerTest, GoldenAreaPickerOverTheForm) {
    makeCardlessUser();
    RestoreSizeClass restore;
    for (int sizeClass : {5, 1}) {
        SCOPED_TRACE(sizeClass);
        qvtest::useScreenClass(sizeClass, *window_, *root_->view());
        main_->view()->setFrame(window_->bounds());
        settle();
        auto page = openPage();
        fillForm(page, kAbcCard);
        ASSERT_TRUE(page->bindCardCommunicationsBankCell());
        // The logo comes over the network; a picture taken before it arrives would not match.
        ASSERT_TRUE(waitFor([&] { return page->currentBankCell()->bankLogo->image() != nullptr; }));
        tap("bindCardAreaButton");
        settle(1);  // the panel's slide
        auto picker = page->pickerViewController();
        ASSERT_GT(picker->areaArray().size(), 1u);
        // Turns the wheel as a person does, and the turn must be accepted, or the picture would
        // still show the first province.
        ASSERT_TRUE(picker->pickerView()->selectRowByUser(1, 0));  // the second province
        settle();
        window_->layoutIfNeeded();
        qvtest::expectWindowMatchesGolden(*window_, "app/QVBindCards",
                                          "area_picker_class" + std::to_string(sizeClass));
        tap("pickerConfirmButton");
        settle(1);
        // The page must go before the window changes its size for the next class.
        root_->popToRootViewControllerAnimated(false);
        settle(2);
    }
}

}  // namespace
