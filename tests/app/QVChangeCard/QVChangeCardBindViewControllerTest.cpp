// The new-card form of a bound-card replacement against qv-server: its rows once the binding
// texts are in, the bank row that follows the typed number, the checks before each request,
// the countdown on the manual clock, and where a verified code leads (the result screen with
// the bound card replaced, or the face check with the carrier filled).

#include <gtest/gtest.h>

#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVBindCards/Controller/QVFaceIntroductionViewController.h"
#include "QVBindCards/Controller/QVMyBankCardsViewController.h"
#include "QVChangeCard/Model/ProtocolModel/Bind/QVChangeCardBindRequests.h"
#include "QVChangeCard/ViewController/Bind/QVChangeCardBindViewController.h"
#include "QVChangeCard/ViewController/changeCard/QVChangeCardResultViewController.h"
#include "QVChangeCard/ViewController/changeCard/QVChangeCardViewController.h"
#include "QVCommonUI/QVPictureAuthCode/QVPictureCodeLayerViewController.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Reachability.h"
#include "platform/ui/KeyboardAvoidance.h"
#include "server/ServerCore.h"
#include "server/Store.h"
#include "server/routes/BankCardRoutes.h"
#include "server/routes/ChangeCardLedger.h"
#include "tests/app/QVBindCards/QVBindCardTestFixture.h"
#include "tests/app/QVTradeResult/QVTradeFaultCases.h"
#include "tests/support/KeyboardRise.h"

namespace changecardbindform {

using platform::ui::ControlStateDisabled;
using platform::ui::ViewController;

// Drives the form from typed text to the screen a verified code leads to, against a server whose
// store and ledger the tests also read directly. The order matters: makeBoundUser binds the card
// to be replaced, openForm waits for the rows and the bank list, typeCard brings up the bank row
// that holds the phone and code fields, and askCode must precede smsCode, which reads what the
// server last sent. Checks on the server's records sit beside those on the screen, so a form that
// merely looks right does not pass. The last test needs no form and works on requests and parsers
// alone.
constexpr const char* kOldCard = "6217000010012345678";  // CCB, the bound card
constexpr const char* kCreditCard = "6225880012345678";  // a credit-card BIN: not usable

// Adds a bound card to the bank-card fixture, with helpers that each leave the form one stage
// further: open, filled, code asked. The ones that return a form give null on failure, so a test
// should assert the form before using it.
class QVChangeCardBindViewControllerTest : public QVBindCardTest {
  protected:
    // A certified user whose CCB card is bound.
    void makeBoundUser(nlohmann::json state = nlohmann::json::object()) {
        // These three are written over whatever the caller passed. A test can add a switch such as
        // changeCardFaceCheck, but the holder stays the one the other checks expect.
        state["certificationStatus"] = 1;
        state["userName"] = kHolderName;
        state["identityCard"] = kHolderId;
        makeUser(std::move(state));
        std::string why;
        // A refused card becomes id 0, which the assertion below reports together with the
        // server's reason.
        oldCardId_ =
            qvserver::putBankCard(
                server_->store(), server_->ledger(), session_.phone,
                {{"bankName", "建设银行"}, {"bankCode", "CCB"}, {"cardNo", kOldCard}}, &why)
                .value_or(0);
        // A fatal assertion in a helper leaves the helper alone; the calling test runs on with the
        // id at 0.
        ASSERT_NE(oldCardId_, 0) << why;
    }

    // The form pushed by name, as the replacement's screens open it, once its texts and
    // banks are in.
    std::shared_ptr<QVChangeCardBindViewController> openForm() {
        auto card = std::make_shared<QVMyBankCardInfo>();
        card->bankName = "建设银行";
        auto form = std::dynamic_pointer_cast<QVChangeCardBindViewController>(
            QVAppRoutes::makeScreen("QVChangeCardBindViewController", card));
        // ASSERT_TRUE cannot be used in a function that returns a value, so the failure is
        // recorded here and null is handed to the caller.
        EXPECT_TRUE(form);
        if (!form) return nullptr;
        push(form);
        EXPECT_EQ(form->myBankCardInfo(), card);
        // Four rows show that the texts are in. The bank list is waited for by has_value and not
        // by its size, so a list that has not arrived differs from an empty one.
        EXPECT_TRUE(waitFor([&] {
            return form->itemList().size() == 4 && form->bankListItem()->bankList.has_value();
        }));
        settle();
        window_->layoutIfNeeded();
        return form;
    }

    // Types the number and waits for its lookups and the bank row.
    void typeCard(const std::shared_ptr<QVChangeCardBindViewController>& form,
                  const std::string& card) {
        // Counted before typing, as the lookups set off by the typing itself are the ones to wait
        // for.
        const std::size_t before = requestsTo("/app/v1/bank/byBin").size();
        typeInto("bindCardNumber", card);
        // A number of ten or more digits asks the server twice on its way in, a shorter one once.
        // With no earlier lookup, a 19-digit card waits until the count reaches 2.
        waitForLookups(before + (card.size() >= 10 ? 2 : 1));
        // The server having seen a lookup does not mean the form has applied its answer, so the
        // row and the bank are waited for as well.
        EXPECT_TRUE(waitFor([&] { return form->bankCellShow() && form->bankInfo(); }));
        settle();
        window_->layoutIfNeeded();
    }

    // The certified holder's form with the ICBC card and the phone.
    std::shared_ptr<QVChangeCardBindViewController> filledForm() {
        auto form = openForm();
        if (!form) return nullptr;
        // The card comes before the phone because the phone field belongs to the bank row, which
        // appears once a lookup has been answered.
        typeCard(form, kIcbcCard);
        typeInto("bindCardPhone", kBankPhone);
        return form;
    }

    // True once a new send has reached the server and the form holds a token or shows a toast. A
    // refusal with a toast therefore counts as well, and so does a token from an earlier ask; a
    // test that needs one particular outcome must check it itself.
    bool askCode(const std::shared_ptr<QVChangeCardBindViewController>& form) {
        const std::size_t before = requestsTo("/app/v1/bankCard/change/sms/send").size();
        form->handleVerifyCodeEvent();
        return waitFor([&] {
            return requestsTo("/app/v1/bankCard/change/sms/send").size() > before &&
                   (form->checkPowerId().has_value() || !toastText().empty());
        });
    }

    // Empty when the server has sent this phone no code, which keeps a test from failing on a
    // missing value before its own assertion.
    std::string smsCode() { return server_->store().lastSmsCode(kBankPhone).value_or(""); }

    // The id of the card bound at the start, 0 when there is none. Comparing it with the ledger's
    // bound card tells whether a replacement took place.
    std::int64_t oldCardId_ = 0;
};

// Before a number is typed there is no bank row, and the next step stays disabled until a code has
// been asked.
TEST_F(QVChangeCardBindViewControllerTest, RowsOfACertifiedHolderOnceTheTextsArrive) {
    makeBoundUser();
    auto form = openForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->navigationBar()->barTitle(), "更换银行卡");
    const long expected[] = {QVChangeCardBindRowTypeInfo, QVChangeCardBindRowTypeCardNumber,
                             QVChangeCardBindRowTypeTips, QVChangeCardBindRowTypeButton};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(form->rowTypeAt(i), expected[i]) << i;
    // The table must count the same rows as the form's own list; the later tests compare the two
    // again after each insertion or removal.
    EXPECT_EQ(form->tableView()->numberOfRowsInSection(0), 4);
    auto top = form->bindCardTopCell();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->textFieldCardOwner->text(), kHolderName);
    EXPECT_EQ(top->textFieldOwnerIDNumber->text(), "1101**********777X") << "shown masked";
    // The holder is filled in from the account and locked against typing, so tests that need
    // another name set the text from code.
    EXPECT_FALSE(top->textFieldCardOwner->isEnabled());
    EXPECT_FALSE(top->textFieldOwnerIDNumber->isEnabled());
    auto button = form->bindCardButtonCell()->okButton;
    EXPECT_EQ(button->titleForState(platform::ui::ControlStateNormal), "下 一 步");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(form->phoneDescription().empty());
    EXPECT_FALSE(form->notReceiveCheckCodeDesc().empty());
}

// On every phone size a field taking the keyboard comes up above it inside the form, under
// a bar that stays whole with its back item; the form scrolls back when the keyboard goes.
TEST_F(QVChangeCardBindViewControllerTest, AFocusedFieldRisesUnderAWholeBarAndComesBack) {
    makeBoundUser();
    platform::ui::KeyboardAvoidance::sharedManager();  // as the app's start-up makes it
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        // Set before the form is made, so that the form is laid out for this size from the start.
        onScreenClass(sizeClass);
        auto form = filledForm();
        ASSERT_TRUE(form);
        auto table = form->tableView();
        // Drops any focus left by the typing, so the offset read next is that of a form at rest
        // and can serve as the target for all three fields.
        window_->endEditing(true);
        settle(1);
        const double restingOffset = table->contentOffset().y;
        for (const char* id : {"bindCardNumber", "bindCardPhone", "bindCardSmsCode"}) {
            SCOPED_TRACE(id);
            tap(id);
            settle(1);
            auto field =
                platform::ui::Driver(window_).find(platform::ui::Query::identifier(id)).view;
            ASSERT_TRUE(field);
            qvtest::expectFieldRisenUnderAWholeBar(*window_, *form->navigationBar(),
                                                   form->navigationBar()->leftBarItem(), *field);
            window_->endEditing(true);
            settle(1);
            // Three things must return separately: the position of the root view, the table's own
            // scroll, and the room made for the keyboard at its bottom.
            EXPECT_DOUBLE_EQ(root_->view()->frame().y(), 0);
            EXPECT_DOUBLE_EQ(table->contentOffset().y, restingOffset);
            EXPECT_DOUBLE_EQ(table->contentInset().bottom, 0);
        }
    }
}

TEST_F(QVChangeCardBindViewControllerTest, SignedOutFormSendsNothing) {
    makeBoundUser();
    QVUserAccount::sharedUserAccount().clearUserAccount();
    // Counted after the account is cleared, so requests made while setting up the user are not
    // mistaken for the form's.
    const std::size_t before = server_->core().requests().size();
    // Made directly, since openForm would wait for rows that a signed-out form does not get.
    auto form = ViewController::make<QVChangeCardBindViewController>();
    push(form);
    settleNetwork();
    // Both entry points are called by hand: loading must refuse on its own, not just because no
    // row offers a button.
    form->loadBankInfoRequest();
    form->handleVerifyCodeEvent();
    settleNetwork();
    EXPECT_EQ(server_->core().requests().size(), before);
    EXPECT_TRUE(form->itemList().empty());
}

// The bank row comes with a lookup's answer, follows an area bank, and goes under 6 digits.
TEST_F(QVChangeCardBindViewControllerTest, BankRowFollowsTheTypedNumber) {
    makeBoundUser();
    auto form = openForm();
    typeCard(form, kAbcCard);
    ASSERT_TRUE(form->bankInfo());
    EXPECT_EQ(form->bankInfo()->bankSimpleCode, "ABC");
    EXPECT_EQ(form->showType(), 1);  // the bank needs the account's area
    // The bank row goes in at index 2, between the number and the tips, which turns four rows into
    // five.
    EXPECT_EQ(form->rowTypeAt(2), QVChangeCardBindRowTypeBank);
    EXPECT_EQ(form->tableView()->numberOfRowsInSection(0), 5);
    ASSERT_TRUE(form->bindCardCommunicationsBankCell());
    EXPECT_FALSE(form->bindCardTipsCell()->didNotGetCodeButton->isHidden());

    // The picker hands over province and city as one text with a blank between them, and the label
    // shows it unchanged.
    form->handlePickerViewSelectButtonEvent(std::string("江苏省 南京市"));
    EXPECT_EQ(form->areaString(), "江苏省 南京市");
    EXPECT_EQ(form->bindCardCommunicationsBankCell()->areaLabel->text(), "江苏省 南京市");
    typeInto("bindCardPhone", kBankPhone);

    // Deleting down to 5 digits takes the row, its fields and the bank away.
    auto field = form->bindCardNumberCell()->cardNumberTextField;
    field->becomeFirstResponder();
    // The field groups its digits in fours, so its length is not the digit count: "6222 0" is six
    // characters but five digits. The limit is on digits, hence the blanks are taken out first.
    while (QVChangeCardBindViewController::withoutBlanks(field->text()).size() > 5)
        field->deleteBackward();
    settle();
    EXPECT_FALSE(form->bankCellShow());
    EXPECT_FALSE(form->bankInfo());
    EXPECT_EQ(form->showType(), 2);
    EXPECT_EQ(form->itemList().size(), 4u);
    EXPECT_EQ(form->tableView()->numberOfRowsInSection(0), 4);
    // The cell is still reachable after its row has gone, so its phone must be emptied or it would
    // come back with the next bank row.
    EXPECT_EQ(form->bindCardCommunicationsBankCell()->phoneNumberTextField->text(), "");
    EXPECT_EQ(form->areaString(), "江苏省 南京市");  // nothing clears the area
    EXPECT_FALSE(form->bindCardNumberCell()->eventButton->isEnabled());
    while (!field->text().empty()) field->deleteBackward();
    settle();
    // The button beside the number was disabled with five digits left and works again once none
    // are.
    EXPECT_TRUE(form->bindCardNumberCell()->eventButton->isEnabled());
    EXPECT_EQ(form->bindCardNumberCell()->trailingConstantOfTextField(), 47);
}

// A lookup whose number was cut under 6 digits before its answer came is not applied.
TEST_F(QVChangeCardBindViewControllerTest, StaleLookupAnswerIsDropped) {
    makeBoundUser();
    auto form = openForm();
    ASSERT_TRUE(form);
    auto field = form->bindCardNumberCell()->cardNumberTextField;
    const std::size_t before = requestsTo("/app/v1/bank/byBin").size();
    // Six digits are enough for a lookup. Both changes are made without letting the network run in
    // between, so the answer finds five digits in the field. The handler is called by hand after
    // each text set from code.
    field->setText("622848");
    form->textFieldDidChange(*field);
    field->setText("62284");
    form->textFieldDidChange(*field);
    // Without this wait the test would also pass if no lookup had been sent at all.
    ASSERT_TRUE(waitFor([&] { return requestsTo("/app/v1/bank/byBin").size() > before; }));
    settleNetwork();
    settle();
    EXPECT_FALSE(form->bankInfo());
    EXPECT_FALSE(form->bankCellShow());
    EXPECT_EQ(form->itemList().size(), 4u);
    EXPECT_EQ(form->tableView()->numberOfRowsInSection(0), 4);
}

TEST_F(QVChangeCardBindViewControllerTest, ChecksComeInOrderAndAnEmptyCodeStillAsksOne) {
    makeBoundUser();
    auto form = filledForm();
    // The phone and code fields are taken from the current bank cell, so a missing bank row has to
    // stop the test here.
    ASSERT_TRUE(form && form->currentBankCell());
    auto top = form->bindCardTopCell();
    auto number = form->bindCardNumberCell()->cardNumberTextField;
    auto phone = form->currentBankCell()->phoneNumberTextField;
    auto code = form->currentBankCell()->verifyCodeTextField;
    const std::string card = number->text();
    const std::string phoneText = phone->text();
    EXPECT_EQ(card, "6222 0202 0011 2233 445");
    // A case without a message is one that passes every check.
    struct Case {
        const char* what;
        std::string name, card, phone, code;
        std::optional<std::string> message;
    };
    // Each refused row spoils one field and keeps the others good, so the message can come from
    // that field alone. The card's length is counted with its blanks: "6222 0202 001" has 13
    // characters and is refused, "6222 0202 0011" has 14 and passes with twelve digits. For the
    // phone, eleven digits starting with 2 fail just as ten digits starting with 1 do.
    const Case cases[] = {
        {"no name", "", card, phoneText, "123456", "请输入持卡人姓名"},
        {"no card", kHolderName, "", phoneText, "123456", "请输入卡号"},
        {"13 characters", kHolderName, "6222 0202 001", phoneText, "123456", "请输入正确的卡号"},
        {"14 characters", kHolderName, "6222 0202 0011", phoneText, "123456", std::nullopt},
        {"no phone", kHolderName, card, "", "123456", "请输入手机号"},
        {"not a mobile", kHolderName, card, "239 0000 7777", "123456", "请输入正确的11位手机号码"},
        {"ten digits", kHolderName, card, "139 0000 777", "123456", "请输入正确的11位手机号码"},
        {"no code", kHolderName, card, phoneText, "", "请输入验证码"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        top->textFieldCardOwner->setText(c.name);
        number->setText(c.card);
        phone->setText(c.phone);
        code->setText(c.code);
        EXPECT_EQ(form->handleWarningString(), c.message);
    }
    // Everything but the code is put back to good values, so the steps below do not depend on
    // which row of the table came last.
    top->textFieldCardOwner->setText(kHolderName);
    number->setText(card);
    phone->setText(phoneText);
    code->setText("");
    // The next step needs the code; asking one does not.
    form->handleBindCardInfoSubmitEvent(nullptr);
    EXPECT_EQ(form->warningText(), "请输入验证码");
    // The code field is still empty, the very state that has just stopped the next step.
    ASSERT_TRUE(askCode(form));
    auto sent = requestsTo("/app/v1/bankCard/change/sms/send");
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(form->checkPowerId().has_value());
    EXPECT_EQ(form->warningText(), "验证码已发送");
    // A sent code is what enables the next step, which the form starts with disabled.
    EXPECT_TRUE(form->bindCardButtonCell()->okButton->isEnabled());
}

// A bank phone whose first few codes others asked for: the form offers the picture code the
// server asks, and with the answer the code goes.
TEST_F(QVChangeCardBindViewControllerTest, ABankPhoneThatAsksAPictureCodeOffersItAndGoesOn) {
    makeBoundUser();
    // The sends are recorded straight in the store under another caller, so it is the phone's own
    // count that calls for the picture code and not anything this user did. They must be there
    // before the form asks.
    for (int i = 0; i < qvserver::Store::kSmsSendsBeforeCaptcha; ++i)
        server_->store().recordSmsSend(kBankPhone, 402,
                                       qvserver::SmsCaller{"", "10.0.0.9", "ANOTHER", false});
    auto form = filledForm();
    ASSERT_TRUE(form);
    // Called directly because askCode would wait for a token or a toast, and the form offers a
    // picture instead.
    form->handleVerifyCodeEvent();
    std::shared_ptr<QVPictureCodeLayerViewController> layer;
    // The layer is a child of the form, not a screen pushed over it. It may exist before its
    // picture has been fetched, so its id is waited for too; answering earlier would have nothing
    // to refer to.
    ASSERT_TRUE(waitFor([&] {
        for (const auto& child : form->childViewControllers())
            if ((layer = std::dynamic_pointer_cast<QVPictureCodeLayerViewController>(child)))
                return !layer->openId().empty();
        return false;
    })) << "the picture code is offered";
    EXPECT_NE(form->warningText(), "验证码已发送");
    const auto text = server_->store().lastCaptchaText();
    ASSERT_TRUE(text);
    typeInto("pictureCodeField", *text);
    tap("pictureCodeConfirm");
    // Nothing in the test asks again: confirming the picture makes the form repeat the send by
    // itself.
    ASSERT_TRUE(waitFor([&] { return form->checkPowerId().has_value(); }));
    EXPECT_EQ(form->warningText(), "验证码已发送");
    EXPECT_FALSE(smsCode().empty());
}

TEST_F(QVChangeCardBindViewControllerTest, CodeCountsDownOnTheClockAndARefusalDisablesNext) {
    makeBoundUser();
    auto form = filledForm();
    ASSERT_TRUE(form && askCode(form));
    auto button = form->currentBankCell()->verifyCodeButton;
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->titleForState(ControlStateDisabled), "60秒后重发");
    // The clock moves by hand, so the titles are exact: 1 second leaves 59, 58 more leave 1, and
    // the last 2 run one second past the end.
    settle(1);
    EXPECT_EQ(button->titleForState(ControlStateDisabled), "59秒后重发");
    settle(58);
    EXPECT_EQ(button->titleForState(ControlStateDisabled), "1秒后重发");
    settle(2);
    EXPECT_TRUE(button->isEnabled());
    // The title for the disabled state is reset as well, so disabling the button later does not
    // show an old count.
    EXPECT_EQ(button->titleForState(ControlStateDisabled), "获取验证码");
    // The finished countdown lets go of its timer.
    EXPECT_FALSE(form->timer());
    EXPECT_TRUE(form->bindCardButtonCell()->okButton->isEnabled());

    // The server refuses another holder: next step is disabled again, the message a toast.
    form->bindCardTopCell()->textFieldCardOwner->setText("李四");
    // The token of the first ask may still be held, and that satisfies askCode, so the toast of
    // the refusal is waited for separately.
    ASSERT_TRUE(askCode(form));
    EXPECT_TRUE(waitFor([&] { return !toastText().empty(); }));
    EXPECT_EQ(toastText(), "持卡人信息与您的实名信息不一致，请使用本人银行卡");
    EXPECT_FALSE(form->bindCardButtonCell()->okButton->isEnabled());
}

TEST_F(QVChangeCardBindViewControllerTest, UnusableBankKeepsItsTipAndSendsNothing) {
    makeBoundUser();
    auto form = openForm();
    typeCard(form, kCreditCard);
    ASSERT_TRUE(form->bankInfo());
    // A bank that cannot be used is still a bank found: the row is shown and typeCard's wait ends,
    // with the status telling the difference.
    EXPECT_EQ(form->bankInfo()->bankInfoStatus, QVBankInfoStatusBlocked);
    EXPECT_EQ(form->warningText(), "暂不支持信用卡，请使用储蓄卡");
    // With the phone filled in, the bank's status is what stops the send and not a missing number.
    typeInto("bindCardPhone", kBankPhone);
    form->handleVerifyCodeEvent();
    form->handleBindCardInfoSubmitEvent(nullptr);
    // Requests run in the background, so "nothing was sent" means something only after the network
    // has gone quiet.
    settleNetwork();
    EXPECT_TRUE(requestsTo("/app/v1/bankCard/change/sms/send").empty());
    EXPECT_TRUE(requestsTo("/app/v1/bankCard/change/sms/verify").empty());
    // The code is empty too, so seeing the bank's tip and not the one about the code shows that
    // the bank is checked first.
    EXPECT_EQ(form->warningText(), "暂不支持信用卡，请使用储蓄卡");
}

TEST_F(QVChangeCardBindViewControllerTest, VerifiedCodeReplacesTheCardAndShowsTheResult) {
    makeBoundUser();
    auto form = filledForm();
    ASSERT_TRUE(form && askCode(form));
    // The extra digit makes seven; the field keeps the first six, which are the code as sent.
    typeInto("bindCardSmsCode", smsCode() + "9");  // a 7th character is cut off
    EXPECT_EQ(form->currentBankCell()->verifyCodeTextField->text(), smsCode());
    form->handleBindCardInfoSubmitEvent(nullptr);
    ASSERT_TRUE(waitFor([&] { return topAs<QVChangeCardResultViewController>() != nullptr; }));
    auto result = topAs<QVChangeCardResultViewController>();
    EXPECT_EQ(result->bankcardName(), "工商银行");
    EXPECT_EQ(result->bankcardNumber(), kIcbcCard);
    EXPECT_FALSE(result->bankcardIconUrl().empty());

    // The ledger is read as well as the screen: the bound card must be a new entry with the typed
    // number, not the old entry left in place.
    auto bound = qvserver::boundCardId(server_->ledger(), session_.userId);
    ASSERT_TRUE(bound);
    EXPECT_NE(*bound, oldCardId_);
    EXPECT_EQ(server_->ledger().card(*bound)->cardNo, kIcbcCard);

    // The carrier holds the new card; its card line decrypts with the server's key.
    auto passby = form->takePhotoPassby();
    EXPECT_EQ(passby->cardNo, kIcbcCard);
    EXPECT_EQ(passby->identityNo, "1101**********777X");
    ASSERT_TRUE(passby->bankInfo);
    EXPECT_EQ(passby->bankInfo->bankSimpleCode, "ICBC");
    // The line has five fields split by four bars: bank name, card number, bank code and two that
    // are empty for this card. It is encrypted in the carrier, so comparing it needs the server's
    // key.
    EXPECT_EQ(server_->core().rsaDecrypt(passby->userInfo),
              std::string("工商银行|") + kIcbcCard + "|ICBC||");
}

// A replacement without a readable answer, under each fault: the form says the outcome is
// unknown with no spinner left, its button asks the server again (the change-card page, here
// the form's own texts), and the code is never sent again by itself.
TEST_F(QVChangeCardBindViewControllerTest, AReplacementWithoutAReadableAnswerIsToldAndNotRepeated) {
    for (const auto& fault : kQVTradeFaults) {
        SCOPED_TRACE(fault.name);
        // Each fault gets a fresh server and user. Tearing down first and setting up after keeps
        // the calls paired with those the test framework makes around the whole test.
        TearDown();
        SetUp();
        makeBoundUser();
        auto form = filledForm();
        ASSERT_TRUE(form && askCode(form));
        typeInto("bindCardSmsCode", smsCode());
        // Armed after the code was asked and just before the submit, so the verify request is the
        // one that meets it.
        qvArmTradeFault(*server_, fault, "v1/bankCard/change/sms/verify");
        form->handleBindCardInfoSubmitEvent(nullptr);
        ASSERT_TRUE(qvToldOutcomeUnknown(*server_));
        auto bound = qvserver::boundCardId(server_->ledger(), session_.userId);
        ASSERT_TRUE(bound);
        // Some faults strike after the server has acted and others before. The card has changed in
        // the first kind only, yet the form tells the user the same in both, as it cannot know.
        EXPECT_EQ(*bound != oldCardId_, fault.serverActs);
        // The texts were already loaded when the form opened, so the count is taken now and the
        // button must add to it.
        const auto loads = requestsTo("/app/profile/vII/loadBindCardInfo").size();
        tapAlertButton(QVTradeOutcomeUnknown::kButton);
        ASSERT_TRUE(waitFor(
            [&] { return requestsTo("/app/profile/vII/loadBindCardInfo").size() > loads; }));
        settleNetwork();
        settle(1);
        // With no cards page beneath it, the form stays where it is and reloads in place.
        EXPECT_EQ(top(), form);
        // One request in all: neither the fault nor the button sent the code a second time.
        EXPECT_EQ(requestsTo("/app/v1/bankCard/change/sms/verify").size(), 1u);
    }
}

// Opened from the cards page, the unknown outcome's button goes back to it: it reloads the
// card the server holds, where the replacement's entry would still show the card it was
// opened with.
TEST_F(QVChangeCardBindViewControllerTest, AnUnknownReplacementShowsTheCardsPageReloaded) {
    for (const auto& fault : kQVTradeFaults) {
        SCOPED_TRACE(fault.name);
        TearDown();
        SetUp();
        makeBoundUser();
        // Builds the stack a user would have: cards page, replacement entry, form. The button must
        // go back past the entry to the first of them.
        auto cards = push(ViewController::make<QVMyBankCardsViewController>());
        auto entry = ViewController::make<QVChangeCardViewController>();
        entry->setMyBankCardInfo(std::make_shared<QVMyBankCardInfo>());
        push(entry);
        settleNetwork();
        auto form = filledForm();
        ASSERT_TRUE(form && askCode(form));
        typeInto("bindCardSmsCode", smsCode());
        qvArmTradeFault(*server_, fault, "v1/bankCard/change/sms/verify");
        form->handleBindCardInfoSubmitEvent(nullptr);
        ASSERT_TRUE(qvToldOutcomeUnknown(*server_));
        const auto loads = requestsTo("/app/v1/user/bankCards").size();
        tapAlertButton(QVTradeOutcomeUnknown::kButton);
        // Both are required, since coming back to the page without a new request would leave the
        // old card on show.
        ASSERT_TRUE(waitFor(
            [&] { return top() == cards && requestsTo("/app/v1/user/bankCards").size() > loads; }));
        settleNetwork();
        EXPECT_EQ(requestsTo("/app/v1/bankCard/change/sms/verify").size(), 1u);
    }
}

TEST_F(QVChangeCardBindViewControllerTest, FaceCheckDemandOpensTheFaceScreenWithTheCarrier) {
    // The switch in the account's state makes the server answer a good code with a demand for a
    // face check.
    makeBoundUser({{"changeCardFaceCheck", 1}});
    auto form = filledForm();
    ASSERT_TRUE(form && askCode(form));
    typeInto("bindCardSmsCode", smsCode());
    form->handleBindCardInfoSubmitEvent(nullptr);
    ASSERT_TRUE(waitFor([&] { return topAs<QVFaceIntroductionViewController>() != nullptr; }));
    auto face = topAs<QVFaceIntroductionViewController>();
    EXPECT_EQ(face->viewType(), QVFaceVerifyViewTypeChangeCard);
    ASSERT_TRUE(face->faceSignUpPassby());
    EXPECT_EQ(face->faceSignUpPassby()->encodedName, "*三");
    EXPECT_EQ(face->faceSignUpPassby()->cardNo, kIcbcCard);
    ASSERT_TRUE(face->takePhotoPassby());
    // The same carrier object, not an equal one, so what one screen puts into it the other sees.
    EXPECT_EQ(face->takePhotoPassby(), form->takePhotoPassby());
    // The bound card stays until the face check; the new one waits.
    EXPECT_EQ(qvserver::boundCardId(server_->ledger(), session_.userId), oldCardId_);
    EXPECT_TRUE(qvserver::pendingCardChange(server_->store(), session_.userId));
}

// Lost connection while asking the code: the network-error view, whose retry reloads the
// binding texts; the rebuilt rows keep the bank row that was up, and the bank with it.
TEST_F(QVChangeCardBindViewControllerTest, LostConnectionRetryReloadsTheTextsKeepingTheBank) {
    makeBoundUser();
    auto form = filledForm();
    ASSERT_TRUE(form);
    // Opening the form has already asked for the texts once or more, so the retry is recognised by
    // a rise in this count.
    const std::size_t infoRequests = requestsTo("/app/profile/vII/loadBindCardInfo").size();
    platform::HttpClient::setOffline(true);
    form->handleVerifyCodeEvent();
    auto bad = QVNetWorkBadView::sharedNetWorkBadView();
    // The view is shared, so being on screen somewhere is not enough; its parent has to be this
    // form.
    ASSERT_TRUE(waitFor([&] { return bad->superview() == form->view(); }));
    EXPECT_FALSE(form->checkPowerId());

    // The client goes back online before the retry is tapped, as the reload could not reach the
    // server otherwise.
    platform::HttpClient::setOffline(false);
    platform::Reachability::setNetworkStatus(platform::ReachableViaWiFi);
    bad->reloadButton()->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
    ASSERT_TRUE(waitFor(
        [&] { return requestsTo("/app/profile/vII/loadBindCardInfo").size() > infoRequests; }));
    settleNetwork();
    settle();
    EXPECT_FALSE(bad->superview());
    EXPECT_TRUE(form->bankCellShow());
    ASSERT_TRUE(form->bankInfo());
    EXPECT_EQ(form->bankInfo()->bankSimpleCode, "ICBC");
    // The reloaded texts alone make four rows; the fifth, at index 2 again, is the bank row put
    // back among them.
    EXPECT_EQ(form->itemList().size(), 5u);
    EXPECT_EQ(form->rowTypeAt(2), QVChangeCardBindRowTypeBank);
    EXPECT_EQ(form->tableView()->numberOfRowsInSection(0), 5);
    // The form works on: the code is asked now.
    ASSERT_TRUE(askCode(form));
    EXPECT_TRUE(form->checkPowerId());
}

TEST(QVChangeCardBindRequestsTest, BodiesAndAnswers) {
    QVChangeCardSendSmsRequest send("张三", std::nullopt, "6222", "江苏省", "南京市", "工商银行",
                                    "ICBC", "13900007777");
    const auto body = send.requestParameters().value();
    // Eight arguments, eight keys: the missing identity number is sent as an empty text and its
    // key is not dropped.
    EXPECT_EQ(body.size(), 8u);
    EXPECT_EQ(body["idNo"], "");
    EXPECT_EQ(body["bankCity"], "南京市");
    EXPECT_EQ(send.requestMethod(), QVRequestMethodPost);
    QVChangeCardBindAuthRequest verify("123456", std::nullopt, "ICBC", "6222");
    // Compared whole, so an added key fails too. A missing token is sent as empty text, as the
    // identity number is above.
    EXPECT_EQ(verify.requestParameters().value(), (nlohmann::json{{"phoneVerCode", "123456"},
                                                                  {"checkPowerId", ""},
                                                                  {"bankSimpleCode", "ICBC"},
                                                                  {"cardNo", "6222"}}));

    auto sms = QVChangeCardSendSmsParser::jsonParserWithSelfClass();
    sms->setDataDictionary(nlohmann::json{{"checkPowerId", "abc"}});
    EXPECT_EQ(sms->checkPowerId(), "abc");
    sms->setDataDictionary(std::nullopt);  // an earlier token is not handed on
    EXPECT_EQ(sms->checkPowerId(), "");

    // The status may come as a number or as text, and a reply without it reads 0. One parser takes
    // all the rows in turn, so the last row, after a 2, also shows that nothing is carried over.
    const struct {
        nlohmann::json data;
        std::uint64_t assetsStatus;
    } cases[] = {
        {{{"assetsStatus", 1}, {"encodedName", "*三"}}, 1},
        {{{"assetsStatus", "1"}}, 1},
        {{{"assetsStatus", 2}}, 2},
        {nlohmann::json::object(), 0},
    };
    auto auth = QVChangeCardBindAuthParser::jsonParserWithSelfClass();
    for (const auto& c : cases) {
        auth->setDataDictionary(c.data);
        EXPECT_EQ(auth->bindAuthItem()->assetsStatus, c.assetsStatus) << c.data.dump();
    }
    // A null bank leaves its name and code empty but keeps all four bars, so the card number stays
    // in second place.
    EXPECT_EQ(QVChangeCardBindViewController::cardLine(nullptr, "6222", "", ""), "|6222|||");
}

}  // namespace changecardbindform
