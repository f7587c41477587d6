// Bill import: the readers and requests, the code pop-up's input rules, the mailbox import
// followed through the task's polls on the manual clock (running, a code, done), the server
// codes -10506 and -10507, the imported bills page's rows and the mailbox deletion.

#include <gtest/gtest.h>

#include "QVBaseUI/QVActionSheetView/QVActionSheetViewMgr.h"
#include "QVBuriedPointSDK/QVAppAnalyticsMgr.h"
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillCheckMgr.h"
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillEbankVerifyViewController.h"
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillInfoViewController.h"
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillMailDeleteViewController.h"
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillMailVerifyViewController.h"
#include "QVCreditCardPayment/Controller/QVCreditCardListViewController.h"
#include "QVCreditCardPayment/Model/ItemModel/CreditCardList/QVCreditCardBankInfoItem.h"
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardBill/QVCreditCardBillRequests.h"
#include "QVSourcePaths.h"
#include "platform/render/Renderer.h"
#include "platform/services/AppAnalytics.h"
#include "platform/services/Services.h"
#include "platform/ui/Screen.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"
#include "tests/app/QVTradeResult/QVTradeFaultCases.h"
#include "tests/support/GoldenImage.h"

namespace {

using nlohmann::json;
using platform::ui::ControlEventTouchUpInside;
using platform::ui::ViewController;

// Compares the address, the method and the full parameter object of each request. The JSON
// comparison is exact, so an additional key, a missing key or a number sent as text fails the
// case.
TEST(QVCreditCardBillReaderTest, RequestsSendEveryParameter) {
    struct Case {
        std::shared_ptr<QVBaseRequest> request;
        const char* path;
        QVRequestMethod method;
        json parameters;
    };
    // A missing argument must travel as an empty string and not be left out, as the std::nullopt
    // cases show. Accounts and passwords keep their blanks at this level: " p w " stays " p w ".
    // Any trimming is the business of the pages that build the request.
    const Case cases[] = {
        {QVCreditCardBillQueryStatusRequest::initWithVerifyCode(std::nullopt, std::nullopt, 1, 0,
                                                                0),
         "v1/creditCard/bill/status/query",
         QVRequestMethodGet,
         {{"verifyCode", ""}, {"taskId", ""}, {"useWay", 1}, {"searchWay", 0}, {"codeType", 0}}},
        {QVCreditCardBillCheckRequest::initWithCreditCardId(std::nullopt),
         "v1/creditCard/bill/mode/query",
         QVRequestMethodGet,
         {{"creditCardId", ""}}},
        {QVCreditCardBillMailVerifyRequest::initWithCreditCardId("c1", "a b@x.com", " p w "),
         "v1/creditCard/bill/mail/login",
         QVRequestMethodPost,
         {{"creditCardId", "c1"}, {"account", "a b@x.com"}, {"password", " p w "}}},
        {QVCreditCardBillPasswordVerifyRequest::initWithMailId("m1", "pw", std::nullopt),
         "v1/creditCard/bill/mail/password/update",
         QVRequestMethodPost,
         {{"mailId", "m1"}, {"mailCode", "pw"}, {"creditCardId", ""}}},
        {QVCreditCardBillEbankVerifyRequest::initWithSearchWay(3, "13800001234", "", 2, "c1"),
         "v1/creditCard/bill/eBank/verify",
         QVRequestMethodPost,
         {{"searchWay", 3},
          {"account", "13800001234"},
          {"password", ""},
          {"savePwd", 2},
          {"creditCardId", "c1"}}},
        {QVCreditCardBillMailDeleteRequest::initWithMailIds("11|13"),
         "v1/creditCard/bill/deleteMail",
         QVRequestMethodGet,
         {{"mailIds", "11|13"}}},
        {QVCreditCardBillQueryRequest::initWithCreditCardId("c1", std::nullopt),
         "v1/creditCard/bill/list",
         QVRequestMethodGet,
         {{"creditCardId", "c1"}, {"taskId", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.request->requestUrl(), c.path);
        EXPECT_EQ(c.request->requestMethod(), c.method);
        EXPECT_EQ(*c.request->requestParameters(), c.parameters);
    }
}

TEST(QVCreditCardBillReaderTest, ReadersKeepTheirLastReplyAndReadTheirKeys) {
    // Four entries go in and three come out: the plain string "bad" is skipped, while the entry
    // with a null title is kept with an empty title and type 0. The type is read from a number or
    // from text, so "2" gives 2.
    auto modes = QVCreditCardBillCheckParser::jsonParserWithSelfClass();
    modes->setDataDictionary(json{{"queryMode",
                                   {{{"title", "短信"}, {"type", 1}},
                                    {{"title", "邮箱"}, {"type", "2"}},
                                    {{"title", nullptr}},
                                    "bad"}},
                                  {"smsNumber", 95555},
                                  {"smsMessage", "ZD"}});
    auto model = modes->creditCardBillCheckModel();
    ASSERT_TRUE(model);
    ASSERT_EQ(model->queryMode.size(), 3u);
    EXPECT_EQ(model->queryMode[0]->billCheckType, 1u);
    EXPECT_EQ(model->queryMode[1]->billCheckType, 2u);
    EXPECT_EQ(model->queryMode[2]->title, "");
    EXPECT_EQ(model->queryMode[2]->billCheckType, 0u);
    EXPECT_EQ(model->smsNumber, "95555");
    // The comparison is between pointers, so the reader must hold on to the very same model and
    // not build an equal one.
    modes->setDataDictionary(json::array());
    EXPECT_EQ(modes->creditCardBillCheckModel(), model) << "no dictionary, no change";

    auto task = QVCreditCardBillVerifyParser::jsonParserWithSelfClass();
    task->setDataDictionary(json{{"taskId", 4711}});
    EXPECT_EQ(task->taskId(), "4711");
    task->setDataDictionary(json("x"));
    EXPECT_EQ(task->taskId(), "4711");
    // A dictionary whose value is null counts as a reply and clears the id, whereas the bare
    // string before it is no dictionary and leaves "4711" in place.
    task->setDataDictionary(json{{"taskId", nullptr}});
    EXPECT_EQ(task->taskId(), "");

    auto status = QVCreditCardBillQueryStatusParser::jsonParserWithSelfClass();
    status->setDataDictionary(json{{"proceedPhase", 3}, {"imageData", "iVBO"}});
    ASSERT_TRUE(status->queryStatusItem());
    EXPECT_EQ(status->queryStatusItem()->proceedPhase, 3);
    // The reply has no message key, and the item then gives an empty string.
    EXPECT_EQ(status->queryStatusItem()->popMessage, "");
}

// ---- The code pop-up

class QVCreditCardBillPopupTest : public QVPaymentTest {
  protected:
    // The kind is set before the pop-up is shown, and settle() runs before it is returned, so a
    // test gets a pop-up that has finished appearing. The host page is pushed first because the
    // pop-up is shown inside it.
    std::shared_ptr<QVCreditCardBillVerifyCodeViewController> showPopup(long kind) {
        auto host = push(ViewController::make<QVBaseViewController>());
        auto popup = ViewController::make<QVCreditCardBillVerifyCodeViewController>();
        popup->setViewType(kind);
        popup->showInViewController(host);
        settle();
        return popup;
    }
    // Plays the keyboard by asking the delegate to insert one character at the end of the text.
    // The field is never written to here, so whatever it shows afterwards was put there by the
    // delegate. It goes byte by byte and therefore suits ASCII text.
    static void type(platform::ui::TextField& field, const std::string& text) {
        for (char c : text) {
            const auto at = field.text().size();
            field.delegate()->textField(field, {at, 0}, std::string(1, c));
        }
    }
    // Replaces the last character with nothing, as the delete key does. The field must hold text,
    // since size - 1 would wrap around on an empty one.
    static void backspace(platform::ui::TextField& field) {
        const auto size = field.text().size();
        field.delegate()->textField(field, {size - 1, 1}, "");
    }
};

TEST_F(QVCreditCardBillPopupTest, CodesShowOneBlankApartAndOkRunsOncePerArming) {
    auto popup = showPopup(1);
    EXPECT_TRUE(popup->isShow());
    auto& field = *popup->verifyCodeTextField();
    EXPECT_EQ(field.placeholder(), "请输验证码");
    type(field, "1234");
    EXPECT_EQ(field.text(), "1 2 3 4");
    // "1 2 3 4" has seven characters and the deletion covers only the last, at index 6. The blank
    // before it must go as well, which leaves "1 2 3" and not "1 2 3 ".
    backspace(field);
    EXPECT_EQ(field.text(), "1 2 3");

    int oks = 0;
    // Installing the block arms OK for one answer. The empty answer that follows must not use up
    // that arming, because the "1 2" after it still has to get through once.
    popup->updateOkButtonBlock([&](QVSender) { ++oks; }, nullptr);
    field.setText("");
    popup->handleOKEvent(nullptr);
    EXPECT_EQ(oks, 0) << "an empty answer is ignored";
    field.setText("1 2");
    popup->handleOKEvent(nullptr);
    popup->handleOKEvent(nullptr);
    EXPECT_EQ(oks, 1) << "a second tap waits for the next question";

    // The mailbox password: as typed, masked.
    popup->setViewType(4);
    field.setText("");
    type(field, "ab c");
    EXPECT_EQ(field.text(), "ab c");
    EXPECT_TRUE(field.isSecureTextEntry());
    EXPECT_EQ(field.placeholder(), "请输邮箱密码");
    // Kind 2 hides the text field and shows the picture view in its place.
    popup->setViewType(2);
    EXPECT_TRUE(field.isHidden());
    EXPECT_FALSE(popup->imageDataView()->isHidden());
    popup->hiddenSelf();
    EXPECT_FALSE(popup->isShow());
}

// ---- Mailbox deletion lists

TEST(QVCreditCardBillMailDeleteTest, TicksKeepTheirOrderAndUntickWholeEntries) {
    using Page = QVCreditCardBillMailDeleteViewController;
    // One tap on a mailbox: whether it was ticked or unticked, its id, and the list expected
    // afterwards.
    struct Step {
        bool selected;
        const char* id;
        const char* after;
    };
    // The first walk shows that new ids go to the end and that removal works in the middle, at the
    // front and for the last one left. The other two use "12" and "1", where one id is the
    // beginning of the other: unticking "1" in "12|1" must leave "12", and unticking "12" must
    // leave "1".
    const std::vector<std::vector<Step>> walks = {
        {{true, "11", "11"},
         {true, "12", "11|12"},
         {true, "13", "11|12|13"},
         {false, "12", "11|13"},
         {false, "11", "13"},
         {false, "13", ""}},
        {{true, "12", "12"}, {true, "1", "12|1"}, {false, "1", "12"}},
        {{true, "12", "12"}, {true, "1", "12|1"}, {false, "12", "1"}},
    };
    for (const auto& walk : walks) {
        std::string list;
        for (const auto& step : walk) {
            // The result is passed back in as the next input, so a stray separator left by one
            // step would show up in the following ones.
            list = Page::handleFinalMailString(step.selected, step.id, "|", list);
            EXPECT_EQ(list, step.after);
        }
    }
}

// ---- Against the stand-in back end

class QVCreditCardBillFlowTest : public QVPaymentTest {
  protected:
    // Gives the signed-in account one card, "cc1", together with the script the server follows for
    // the import. makeUser() has to come first because session_ supplies the user id. The ASSERT
    // leaves only this helper, not the test that called it.
    void seedBill(const json& config) {
        std::string error;
        const json cards =
            json::array({json{{"id", "cc1"}, {"bankName", "招商银行"}, {"lastFour", "1234"}}});
        ASSERT_TRUE(server_->core().seedAccount(
            session_.userId, json{{"creditCardBill", config}, {"creditCards", cards}}, &error))
            << error;
    }
    // The card list, then the online-bank ways of its card, once all three have loaded.
    std::shared_ptr<QVCreditCardBillEbankVerifyViewController> openOnlineBankWays() {
        // The card list is put underneath because finishing or leaving an import returns to it. A
        // failed wait is only recorded here, since ASSERT cannot be used in a function that
        // returns a value; callers check the count themselves before they index into the pages.
        push(ViewController::make<QVCreditCardListViewController>());
        auto ways = ViewController::make<QVCreditCardBillEbankVerifyViewController>();
        ways->setCreditCardId("cc1");
        ways->setBankName("招商银行");
        push(ways);
        EXPECT_TRUE(waitFor([&] { return ways->listViewControllers().size() == 3; }));
        return ways;
    }
    // Opens the mailbox page above a card list, with card, bank and view type set before the push.
    // The network is settled before the interface, so the rows that depend on the mailbox reply
    // are in place when the page is returned.
    std::shared_ptr<QVCreditCardBillMailVerifyViewController> openMail(long viewType) {
        push(ViewController::make<QVCreditCardListViewController>());
        auto page = ViewController::make<QVCreditCardBillMailVerifyViewController>();
        page->setCreditCardId("cc1");
        page->setBankName("招商银行");
        page->setViewType(viewType);
        push(page);
        settleNetwork();
        settle();
        return page;
    }
    void fillForm(QVCreditCardBillMailVerifyViewController& page, const std::string& account,
                  const std::string& password) {
        // The cells are built during layout, so without this call there may be no input cell or
        // submit cell to fill.
        page.tableView()->layoutIfNeeded();
        ASSERT_TRUE(page.inputCell());
        ASSERT_TRUE(page.submitCell());
        page.inputCell()->userNameTextField()->setText(account);
        // The change handler is called by hand after the text is set, so that the page takes note
        // of the new account and password and can update its submit button.
        page.textFieldDidChange(*page.inputCell()->userNameTextField());
        page.inputCell()->passwordTextField()->setText(password);
        page.textFieldDidChange(*page.inputCell()->passwordTextField());
    }
    std::size_t statusQueries() {
        return requestsTo("/app/v1/creditCard/bill/status/query").size();
    }
    // Needs at least one status query to have been sent, because back() on an empty list is
    // undefined.
    json lastStatusParams() {
        return requestsTo("/app/v1/creditCard/bill/status/query").back().params;
    }
    // Answers the pop-up that is up.
    void answer(QVCreditCardBillMailVerifyViewController& page, const std::string& text) {
        // Writes the answer into the field directly, bypassing the per-character rules that type()
        // goes through, and then presses OK and lets the resulting request finish.
        auto popup = page.polling()->verifyCodeViewController();
        popup->verifyCodeTextField()->setText(text);
        popup->handleOKEvent(nullptr);
        settleNetwork();
    }
};

TEST_F(QVCreditCardBillFlowTest, MailboxImportPollsAsksForACodeAndEndsOnTheBills) {
    makeUser();
    // Two status replies say the import is running and the third asks for a code. That is why the
    // pop-up is expected at query 3 and not before.
    seedBill({{"polls", 2}, {"ask", 2}});
    auto page = openMail(1);
    // Kinds 1, 2 and 3 make up the login form. A user with a known mailbox gets kind 0 for the
    // mailbox and a closing row of kind 4 instead, as the end of this test shows.
    EXPECT_EQ(page->rowKinds(), (std::vector<long>{1, 2, 3})) << "no mailbox yet: the form";
    fillForm(*page, "me@qq.com", "secret pw");
    auto submit = page->submitCell()->submitButton();
    EXPECT_TRUE(submit->isEnabled());
    // The handler toggles the agreement, which starts ticked: the first call takes it away and the
    // button goes off, the second brings it back.
    page->submitCell()->handleCheckBoxBtnEvent(nullptr);
    EXPECT_FALSE(submit->isEnabled()) << "the agreement is needed";
    page->submitCell()->handleCheckBoxBtnEvent(nullptr);
    ASSERT_TRUE(submit->isEnabled());
    page->submitCell()->handleSubmitBtnEvent(nullptr);
    settleNetwork();
    auto login = requestsTo("/app/v1/creditCard/bill/mail/login");
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].params["password"], "secret pw") << "sent as typed";
    // The first status query follows the login at once, without waiting for the five seconds.
    ASSERT_EQ(statusQueries(), 1u);
    EXPECT_EQ(toastText(), "邮箱登录中...") << "running: the message stays";

    // Running: one query every 5 s on the manual clock, none in between.
    settle(4.5);
    // 4.5 s is just short of the interval, and the 0.5 s that follows completes it. A shorter
    // period would already show a second query here, and a longer one would miss it at 5 s.
    EXPECT_EQ(statusQueries(), 1u);
    settle(0.5);
    settleNetwork();
    EXPECT_EQ(statusQueries(), 2u);
    settle(5);
    settleNetwork();
    ASSERT_EQ(statusQueries(), 3u);
    auto popup = page->polling()->verifyCodeViewController();
    ASSERT_TRUE(popup->isShow()) << "the server asks for the SMS code";
    EXPECT_EQ(popup->titleLabel()->text(), "请输入短信验证码");
    EXPECT_TRUE(popup->warningView()->isHidden());

    // A wrong code is asked for again over the same pop-up.
    answer(*page, "1 1 1 1");
    // The blanks the pop-up shows between the digits are taken out before sending: "1 1 1 1"
    // travels as "1111". The code type is compared as text because these are query parameters of a
    // GET.
    EXPECT_EQ(lastStatusParams()["verifyCode"], "1111");
    EXPECT_EQ(lastStatusParams()["codeType"], "1");
    EXPECT_TRUE(popup->isShow());
    EXPECT_FALSE(popup->warningView()->isHidden());

    // The code the server sent to the phone when it asked.
    const auto sent = server_->store().lastSmsCode(kPhone);
    ASSERT_TRUE(sent);
    answer(*page, *sent);
    EXPECT_EQ(lastStatusParams()["verifyCode"], *sent);
    // After the wait the code is not sent again.
    settle(5);
    settleNetwork();
    EXPECT_EQ(lastStatusParams()["verifyCode"], "");
    EXPECT_EQ(lastStatusParams()["codeType"], "0");
    settle();
    auto bills = std::dynamic_pointer_cast<QVCreditCardBillInfoViewController>(top());
    ASSERT_TRUE(bills) << "done: the imported bills";
    // The page is on top before its own request has been answered, so the rows need a wait of
    // their own.
    ASSERT_TRUE(waitFor([&] { return !bills->rows().empty(); }));
    settle();
    EXPECT_TRUE(bills->imageSuccess());
    ASSERT_EQ(bills->rows().size(), 4u);
    EXPECT_EQ(bills->rows()[2].billItem->bankName, "招商银行");
    EXPECT_EQ(bills->viewType(), 1);

    // Complete returns to the card list in one step; the mailbox is known from now on.
    QVAppAnalyticsMgr::appAnalyticsSettings();
    auto& kit = platform::services::Services::shared().appAnalytics();
    const auto before = kit.acceptedEventIds().size();
    bills->handleCompleteEvent();
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<QVCreditCardListViewController>(top()));
    const auto events = kit.acceptedEventIds();
    ASSERT_GT(events.size(), before);
    EXPECT_EQ(events[before], "creditcard03015");
    // A second visit must find the mailbox just imported, so the page opens with one mailbox row
    // and the closing row, and not with the form.
    auto again = openMail(1);
    ASSERT_EQ(again->rowKinds(), (std::vector<long>{0, 4}));
    EXPECT_EQ(again->rows()[0].mailItem->mailName, "me@qq.com");
}

TEST_F(QVCreditCardBillFlowTest, PollingStopsWhenThePageGoes) {
    makeUser();
    // Five running replies mean that the import is far from done when the page is left, so a poll
    // still alive would have something to ask for.
    seedBill({{"polls", 5}, {"ask", 0}});
    auto page = openMail(2);
    fillForm(*page, "me@qq.com", "pw");
    page->handleSubmitEvent();
    settleNetwork();
    ASSERT_EQ(statusQueries(), 1u);
    // Confirms that a further poll is really scheduled before the page goes. Without this the
    // unchanged count below would prove nothing.
    ASSERT_TRUE(page->polling()->isWaiting());
    root_->popViewControllerAnimated(false);
    settle();
    // Twenty seconds cover four polling intervals, enough for a timer that survived the page to be
    // noticed.
    settle(20);
    settleNetwork();
    EXPECT_EQ(statusQueries(), 1u);
    EXPECT_EQ(toastText(), "") << "the loading message went with the page";
}

TEST_F(QVCreditCardBillFlowTest, RefusedMailboxShowsADialogAndAWrongPasswordIsAskedAgain) {
    makeUser();
    // With no running replies and no code to ask for, the outcome depends on the login alone: one
    // account is refused outright and one password is reported as wrong.
    seedBill({{"polls", 0}, {"ask", 0}, {"refusedMail", "no@qq.com"}, {"wrongPassword", "bad"}});
    auto page = openMail(2);
    fillForm(*page, "no@qq.com", "pw");
    page->handleSubmitEvent();
    settleNetwork();
    settle();
    ASSERT_TRUE(page->hasDialogViewController());
    EXPECT_EQ(statusQueries(), 0u) << "no task, no polling";
    // Takes the dialog off the screen so that the same page can be filled in and submitted again.
    page->dialogViewController()->view()->removeFromSuperview();

    // -10507: the password again, in the pop-up; the answer goes into a new login.
    fillForm(*page, "me@qq.com", "bad");
    page->handleSubmitEvent();
    settleNetwork();
    auto popup = page->polling()->verifyCodeViewController();
    ASSERT_TRUE(popup->isShow());
    EXPECT_EQ(popup->viewType(), 4);
    EXPECT_EQ(popup->titleLabel()->text(), "密码有误，请重新输入");
    answer(*page, "good pw");
    auto logins = requestsTo("/app/v1/creditCard/bill/mail/login");
    // One login for the refused mailbox, one with the wrong password and one from the pop-up's
    // answer. The last one keeps the account from the form, since the pop-up asks for the password
    // alone.
    ASSERT_EQ(logins.size(), 3u);
    EXPECT_EQ(logins.back().params["password"], "goodpw");
    EXPECT_EQ(logins.back().params["account"], "me@qq.com");
    EXPECT_EQ(popup->verifyCodeTextField()->text(), "") << "no password stays on screen";
    settle();
    EXPECT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<QVCreditCardBillInfoViewController>(top()) != nullptr;
    }));
}

TEST_F(QVCreditCardBillFlowTest, EmptyImportOffersOtherWaysByOpener) {
    makeUser();
    // An empty bill list is still a finished import, so the flow must reach the bills page and not
    // stay on the mailbox page.
    seedBill({{"polls", 0}, {"ask", 0}, {"bills", json::array()}});
    auto mail = openMail(2);
    fillForm(*mail, "me@qq.com", "pw");
    mail->handleSubmitEvent();
    settleNetwork();
    settle();
    auto bills = std::dynamic_pointer_cast<QVCreditCardBillInfoViewController>(top());
    ASSERT_TRUE(bills);
    ASSERT_TRUE(waitFor([&] { return !bills->rows().empty(); }));
    std::vector<long> kinds;
    for (const auto& row : bills->rows()) kinds.push_back(row.type);
    // Kinds 11 and 12 are the offers of other ways. They appear when the mailbox page opened this
    // one; after an online-bank import, view type 2 below, the same empty reply gives two rows.
    EXPECT_EQ(kinds, (std::vector<long>{1, 2, 11, 12, 3}));
    EXPECT_FALSE(bills->imageSuccess());
    // The same reply after an online-bank import: state and complete only.
    auto ebank = ViewController::make<QVCreditCardBillInfoViewController>();
    ebank->setViewType(2);
    push(ebank);
    // Hands the reply to the page directly, so the outcome depends on the view type and the empty
    // list and not on a server script.
    ebank->handleCreditCardBillQueryRequest(json{{"billList", json::array()}});
    EXPECT_EQ(ebank->rows().size(), 2u);
    // Back from any depth returns to the list.
    ebank->handleBackEvent(nullptr);
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<QVCreditCardListViewController>(top()));
}

// Ticks belong to the mailboxes: a cell reused for another mailbox shows that one's tick,
// and ticking there never takes or drops the mailbox the cell showed before.
TEST_F(QVCreditCardBillFlowTest, MailboxTicksFollowTheMailboxesNotTheReusedCells) {
    // The mailboxes are made in memory and passed to the page, so neither an account nor a server
    // reply is involved. Their ids are the numbers 0 to 11 as text.
    QVCreditCardBillMailItemList mails;
    for (int i = 0; i < 12; ++i) {
        auto mail = std::make_shared<QVCreditCardBillMailItem>();
        mail->mailId = std::to_string(i);
        mail->mailName = "m" + std::to_string(i) + "@qq.com";
        mails.push_back(mail);
    }
    auto manage = ViewController::make<QVCreditCardBillMailDeleteViewController>();
    manage->setMailItems(mails);
    push(manage);
    auto first = std::dynamic_pointer_cast<QVCreditCardBillMailDeleteCell>(
        manage->tableView_cellForMailInfo(mails[0]));
    ASSERT_TRUE(first);
    // Ticks mailbox 0 through its cell. The page's mailIds(), not the cell, is what the later
    // steps rely on.
    first->handleSelectedButtonEvent(nullptr);
    ASSERT_EQ(manage->mailIds(), "0");
    // The same cell now shows mailbox 7: not ticked; a tap ticks 7 and keeps 0.
    first->setMailItem(mails[7], manage->isMailSelected("7"));
    EXPECT_FALSE(first->isSelected());
    // Asks the page for mailbox 7's cell, so the tick it shows comes from the page's selection and
    // the following tap goes the usual way.
    auto seventh = std::dynamic_pointer_cast<QVCreditCardBillMailDeleteCell>(
        manage->tableView_cellForMailInfo(mails[7]));
    ASSERT_TRUE(seventh);
    EXPECT_FALSE(seventh->isSelected());
    seventh->handleSelectedButtonEvent(nullptr);
    EXPECT_EQ(manage->mailIds(), "0|7");
    auto again = std::dynamic_pointer_cast<QVCreditCardBillMailDeleteCell>(
        manage->tableView_cellForMailInfo(mails[0]));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isSelected()) << "mailbox 0 is still ticked when it shows again";
    // A cell that was built as ticked must untick on the next tap. Removing 0 from "0|7" leaves
    // "7" with no separator in front.
    again->handleSelectedButtonEvent(nullptr);
    EXPECT_EQ(manage->mailIds(), "7");
}

TEST_F(QVCreditCardBillFlowTest, DeletingMailboxesReloadsTheMailboxPage) {
    makeUser();
    // Seeds three known mailboxes, so the page opens with three rows of kind 0 and the closing row
    // instead of the login form.
    seedBill({{"mailboxes",
               {{{"mailId", "11"}, {"mailName", "a@qq.com"}},
                {{"mailId", "12"}, {"mailName", "b@qq.com"}},
                {{"mailId", "13"}, {"mailName", "c@qq.com"}}}}});
    auto mail = openMail(1);
    ASSERT_EQ(mail->rowKinds(), (std::vector<long>{0, 0, 0, 4}));
    mail->handleRightItemEvent(nullptr);
    settle();
    auto manage = std::dynamic_pointer_cast<QVCreditCardBillMailDeleteViewController>(top());
    ASSERT_TRUE(manage);
    manage->tableView()->layoutIfNeeded();
    ASSERT_TRUE(manage->submitCell());
    // Nothing is ticked yet, so there is nothing to delete and the button stays off until the
    // first mailbox is chosen.
    EXPECT_FALSE(manage->submitCell()->submitButton()->isEnabled());
    // Ticked in the reverse of their order on the page. The names and the ids sent to the server
    // both follow the order of ticking: "13|11", not "11|13".
    manage->handleSelectedMail(true, "13", "c@qq.com");
    manage->handleSelectedMail(true, "11", "a@qq.com");
    EXPECT_TRUE(manage->submitCell()->submitButton()->isEnabled());
    EXPECT_EQ(manage->mailNames(), "c@qq.com\na@qq.com");
    // Counted just before the deletion, so the loads made while opening the page do not matter and
    // exactly one reload can be required below.
    const auto listsBefore = requestsTo("/app/v1/creditCard/bill/mail/list").size();
    manage->loadMailDeleteRequest();
    settleNetwork();
    auto deletes = requestsTo("/app/v1/creditCard/bill/deleteMail");
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0].params, (json{{"mailIds", "13|11"}}));
    // The clock is moved on three seconds and the network settled, so the test looks at the stack
    // after the page has had time to leave and the mailbox page to reload.
    settle(3);
    settleNetwork();
    settle();
    // It must be the same page object that comes back, now showing the one mailbox that was not
    // deleted.
    EXPECT_EQ(top(), mail);
    EXPECT_EQ(requestsTo("/app/v1/creditCard/bill/mail/list").size(), listsBefore + 1);
    ASSERT_EQ(mail->rowKinds(), (std::vector<long>{0, 4}));
    EXPECT_EQ(mail->rows()[0].mailItem->mailId, "12");
}

}  // namespace

namespace {

// The online-bank login page, its ways in segments over a paging scroll, on the narrow and
// on the tall phone.
TEST_F(QVCreditCardBillFlowTest, GoldenOnlineBankLoginPage) {
    makeUser();
    seedBill({{"polls", 0}, {"ask", 0}});
    for (int sizeClass : {1, 5}) {
        SCOPED_TRACE(sizeClass);
        // The screen class is set before the pages are created, so they are laid out for that size
        // from the start and not resized afterwards.
        qvtest::useScreenClass(sizeClass, *window_, *root_->view());
        settle();
        auto ways = openOnlineBankWays();
        ASSERT_EQ(ways->listViewControllers().size(), 3u);
        // Network, interface and layout are brought to rest before the picture is compared, since
        // a running animation or a late reply would change it.
        settleNetwork();
        settle();
        window_->layoutIfNeeded();
        const std::string name = "ebank_verify_class" + std::to_string(sizeClass);
        qvtest::expectWindowMatchesGolden(*window_, "app/QVCreditCardPayment", name);
        // Both sizes share one window and one navigation stack, so the pages of this round are
        // removed before the next begins.
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

TEST_F(QVCreditCardBillFlowTest, OnlineBankLoginSendsTheSafeFormAndWarnsOnARefusedPassword) {
    makeUser();
    seedBill({{"polls", 0}, {"ask", 0}, {"wrongPassword", "bad"}});
    auto ways = openOnlineBankWays();
    ASSERT_EQ(ways->listViewControllers().size(), 3u);
    settle();
    EXPECT_EQ(ways->navigationBar()->barTitle(), "招商银行");
    // Selecting a segment has to move the scroll view along. Index 2 stands two page widths to the
    // right: with a width of 320 the offset is 640.
    ways->notifySegmentControl(*ways->segmentControl(), 2, false);
    EXPECT_EQ(ways->selectedIndex(), 2);
    EXPECT_EQ(ways->scrollView()->contentOffset().x, 2 * ways->scrollView()->bounds().size.width);

    auto phone = ways->listViewControllers()[2];
    phone->tableView()->layoutIfNeeded();
    ASSERT_TRUE(phone->loginCell() && phone->warningCell() && phone->submitCell());
    // The index and the search way are different numbers: the third page, index 2, carries search
    // way 3, and that is the value sent in the request.
    EXPECT_EQ(phone->supportSearchWayItem()->searchWay, 3);
    phone->loginCell()->accountContentTextField()->setText("138 0000 1234");
    phone->loginCell()->passwordContentTextField()->setText("bad");
    // The code is 1 for keeping the password and 2 for not keeping it. Two taps go from 2 to 1 and
    // back to 2, so the request below must carry savePwd 2.
    EXPECT_EQ(phone->rememberCode(), 2) << "keeping the bank password is off by default";
    EXPECT_FALSE(phone->warningCell()->isRemember());
    phone->warningCell()->handleRememberBtnEvent(nullptr);
    EXPECT_EQ(phone->rememberCode(), 1);
    phone->warningCell()->handleRememberBtnEvent(nullptr);
    EXPECT_EQ(phone->rememberCode(), 2);
    phone->handleSubmitEvent();
    settleNetwork();
    auto logins = requestsTo("/app/v1/creditCard/bill/eBank/verify");
    ASSERT_EQ(logins.size(), 1u);
    // The blanks typed into the phone number are dropped, so "138 0000 1234" is sent as
    // "13800001234". The whole object is compared, which also rules out additional parameters.
    EXPECT_EQ(logins[0].params, (json{{"searchWay", 3},
                                      {"account", "13800001234"},
                                      {"password", "bad"},
                                      {"savePwd", 2},
                                      {"creditCardId", "cc1"}}));
    settle();
    EXPECT_FALSE(phone->warningCell()->warningView()->isHidden()) << "-10507: the warning";
    // The refusal is shown by the warning on the page, so no toast may appear besides it.
    EXPECT_EQ(toastText(), "");
    // Starting to edit takes the warning away, before anything has been changed or sent again.
    phone->textFieldDidBeginEditing(*phone->loginCell()->accountContentTextField());
    EXPECT_TRUE(phone->warningCell()->warningView()->isHidden());

    phone->loginCell()->passwordContentTextField()->setText("good");
    phone->handleSubmitEvent();
    settleNetwork();
    settle();
    auto bills = std::dynamic_pointer_cast<QVCreditCardBillInfoViewController>(top());
    ASSERT_TRUE(bills);
    // View type 2 marks the bills as coming from an online bank, which decides the rows offered
    // when the list is empty.
    EXPECT_EQ(bills->viewType(), 2);
}

TEST_F(QVCreditCardBillFlowTest, AKeptOnlineBankPasswordIsNeverSentBack) {
    makeUser();
    seedBill({{"polls", 0}, {"ask", 0}});
    // Describes a way whose password was kept on an earlier visit. Code 1 is what makes the page
    // show the mask and start with the tick on.
    auto way = std::make_shared<QVCreditCardBillSupportSearchWayItem>();
    way->searchWay = 2;
    way->rememberCode = 1;
    way->accountContent = "zhang san";
    auto page = ViewController::make<QVCreditCardBillEbankListVerifyViewController>();
    page->setSupportSearchWayItem(way);
    page->setCreditCardId("cc1");
    push(page);
    page->tableView()->layoutIfNeeded();
    ASSERT_TRUE(page->loginCell() && page->submitCell());
    // The six stars are a placeholder and not the password. Submitting them untouched must send an
    // empty password, while the button is on although nothing was typed.
    EXPECT_EQ(page->loginCell()->passwordContentTextField()->text(), "******");
    EXPECT_TRUE(page->loginCell()->passwordContentTextField()->isSecureTextEntry());
    EXPECT_TRUE(page->submitCell()->submitButton()->isEnabled()) << "a kept password is enough";
    page->handleSubmitEvent();
    settleNetwork();
    auto logins = requestsTo("/app/v1/creditCard/bill/eBank/verify");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].params["password"], "");
    // The account loses its blank on the way, as the phone number does in the test above.
    EXPECT_EQ(logins[0].params["account"], "zhangsan");
    EXPECT_EQ(logins[0].params["savePwd"], 1) << "kept before: the tick starts on";
    EXPECT_TRUE(page->warningCell()->isRemember());

    // A password the user types goes as typed, even one that looks like the mask.
    auto field = page->loginCell()->passwordContentTextField();
    // This call tells the page that the user is replacing the six masked characters. The text set
    // next looks exactly like the mask, so the edit itself, and not the content, has to decide
    // that it is a real password.
    EXPECT_TRUE(page->textField(*field, platform::ui::TextRange{0, 6}, "******"));
    field->setText("******");
    settle(1.5);
    page->handleSubmitEvent();
    settleNetwork();
    logins = requestsTo("/app/v1/creditCard/bill/eBank/verify");
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1].params["password"], "******");
}

// The code goes to the bank and no answer comes back (no network, a dropped connection, an
// unreadable reply, a late one): the pop-up stays with the code typed, and its OK sends the
// code again.
TEST_F(QVCreditCardBillFlowTest, TheCodePopUpAnswersAgainAfterTheQueryGetsNoAnswer) {
    // The fault kind plays no part in the offline case, where the request does not leave the
    // phone.
    struct Case {
        const char* name;
        bool offline;
        qvserver::Fault::Kind kind;
    };
    const Case cases[] = {{"offline", true, qvserver::Fault::Kind::HttpStatus},
                          {"dropped", false, qvserver::Fault::Kind::Drop},
                          {"unreadable", false, qvserver::Fault::Kind::Garbage},
                          {"late", false, qvserver::Fault::Kind::Delay}};
    makeUser();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nextTry();
        // Seeded anew for each case, so the server starts its script again: no running replies,
        // and the first status query asks for a code.
        seedBill({{"polls", 0}, {"ask", 2}});
        auto way = std::make_shared<QVCreditCardBillSupportSearchWayItem>();
        way->searchWay = 3;
        way->rememberCode = 2;
        auto page = ViewController::make<QVCreditCardBillEbankListVerifyViewController>();
        page->setSupportSearchWayItem(way);
        page->setCreditCardId("cc1");
        // The list goes under the page so that the import runs on the same stack as in the app:
        // card list, login page, bills.
        push(ViewController::make<QVCreditCardListViewController>());
        push(page);
        page->tableView()->layoutIfNeeded();
        ASSERT_TRUE(page->loginCell() && page->submitCell());
        page->loginCell()->accountContentTextField()->setText("13800001234");
        page->loginCell()->passwordContentTextField()->setText("pw");
        page->handleSubmitEvent();
        settleNetwork();
        auto popup = page->polling()->verifyCodeViewController();
        ASSERT_TRUE(waitFor([&] { return popup->isShow(); }));
        const auto before = statusQueries();
        // If no code was issued the test goes on with "none", which the server does not accept, so
        // the final step to the bills fails.
        const std::string sent = server_->store().lastSmsCode(kPhone).value_or("none");
        popup->verifyCodeTextField()->setText(sent);
        // The trouble starts only now, after the login and the first query have gone through. The
        // fault is bound to the status query, so it hits the request that carries the code.
        if (c.offline) {
            platform::HttpClient::setOffline(true);
        } else {
            qvArmTradeFault(*server_, {c.name, c.kind, false}, "v1/creditCard/bill/status/query");
        }
        popup->handleOKEvent(nullptr);
        ASSERT_TRUE(waitFor([&] { return toastText() == KQVRequestErrorNetMessage; }))
            << "the page says the network failed";
        settleNetwork();
        settle();
        // Connection and server are put right before the second OK, so that a further failure can
        // only come from the pop-up or the page.
        platform::HttpClient::setOffline(false);
        ASSERT_TRUE(qvSettleTradeFault(*server_));
        ASSERT_TRUE(popup->isShow()) << "no answer keeps the pop-up";
        EXPECT_EQ(popup->verifyCodeTextField()->text(), sent) << "with the code typed";
        // A dropped or late request may already have been counted by the server. Taking the count
        // after the failure makes sure that a higher one comes from the second OK.
        const auto tried = statusQueries();
        nextTry();
        popup->handleOKEvent(nullptr);
        ASSERT_TRUE(waitFor([&] { return statusQueries() > tried; })) << "OK sends the code again";
        EXPECT_EQ(lastStatusParams().value("verifyCode", ""), sent);
        EXPECT_GE(statusQueries(), before);
        settleNetwork();
        // Lets one polling interval pass after the accepted code, so that the next query can
        // report the import as done.
        settle(5);
        settleNetwork();
        settle();
        EXPECT_TRUE(std::dynamic_pointer_cast<QVCreditCardBillInfoViewController>(top()))
            << "the import goes on to the bills";
        // The cases share one stack, so the pages of this one are cleared away before the next.
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

}  // namespace

namespace {

TEST_F(QVCreditCardBillFlowTest, ModeManagerOffersTheCardsWaysAndStartsTheChosenOne) {
    auto card = std::make_shared<QVCreditCardBankInfoItem>();
    card->creditCardId = "cc1";
    card->bankName = "招商银行";
    auto host = push(ViewController::make<QVBaseViewController>());
    auto mgr = std::make_shared<QVCreditCardBillCheckMgr>();
    int calls = 0;
    std::shared_ptr<QVCreditCardBillCheckModel> kept;
    // Counts the calls and keeps the model. The counter serves below as the sign that a mode query
    // was answered, and a message at any call fails the test.
    auto block = [&](const std::optional<std::string>& message,
                     const std::shared_ptr<QVCreditCardBillCheckModel>& model) {
        ++calls;
        EXPECT_FALSE(message);
        kept = model;
    };
    // Signed out: nothing is asked and the block stays silent.
    mgr->showCheckBillLayerInViewController(host, 0, card, block);
    settleNetwork();
    EXPECT_TRUE(requestsTo("/app/v1/creditCard/bill/mode/query").empty());
    EXPECT_EQ(calls, 0);

    makeUser();
    // The account now offers the SMS, mailbox and online-bank ways. The sheet lists them in that
    // order and adds the cancel row at the end, so row 0 is SMS, row 1 the mailbox, row 2 the
    // online bank and row 3 cancel.
    seedBill({{"ways", {1, 2, 3}}});
    QVAppAnalyticsMgr::appAnalyticsSettings();
    auto& kit = platform::services::Services::shared().appAnalytics();
    mgr->showCheckBillLayerInViewController(host, 0, card, block);
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));
    settle();
    ASSERT_TRUE(kept);
    // The sheet belongs to a shared manager and not to mgr, so it is fetched from there once the
    // block has run.
    auto sheet = QVActionSheetViewMgr::sharedInstance().actionSheetViewController();
    ASSERT_TRUE(sheet);
    std::vector<std::string> titles;
    for (const auto& item : sheet->actionSheetItemArray()) titles.push_back(item->title);
    EXPECT_EQ(titles, (std::vector<std::string>{"短信导入", "邮箱导入", "网银导入", "取消"}));

    // From the reservation page: the mailbox opens for the card, no event.
    const auto before = kit.acceptedEventIds().size();
    // The argument is the row in the sheet, not the type of the way: row 1 is the mailbox, which
    // has type 2.
    mgr->handleActionSheetSelectedAction(1);
    settle();
    auto mail = std::dynamic_pointer_cast<QVCreditCardBillMailVerifyViewController>(top());
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->creditCardId(), "cc1");
    EXPECT_EQ(mail->viewType(), 1);
    EXPECT_EQ(kit.acceptedEventIds().size(), before);
    root_->popViewControllerAnimated(false);
    settle();

    // From the list: the SMS way records its event and addresses the bank's number.
    auto& sms = platform::services::Services::shared().smsComposer();
    // The second argument tells where the user came from: 0 above stands for the reservation page,
    // 1 for the list. Only the latter records an event for the chosen way.
    mgr->showCheckBillLayerInViewController(host, 1, card, block);
    ASSERT_TRUE(waitFor([&] { return calls == 2; }));
    settle();
    mgr->handleActionSheetSelectedAction(0);
    EXPECT_EQ(kit.acceptedEventIds().back(), "creditcard03002");
    ASSERT_TRUE(sms.shownRequest());
    // The bank's command for the card, with the reference the server gave for this import.
    EXPECT_EQ(sms.shownRequest()->body.rfind("ZD#1234#", 0), 0u) << sms.shownRequest()->body;
    EXPECT_EQ(sms.shownRequest()->recipients, (std::vector<std::string>{"95555"}));
    settle();
    // A phone that cannot send texts says so over the page.
    sms.setCanSendText(false);
    mgr->handleActionSheetSelectedAction(0);
    EXPECT_EQ(toastText(), "设备没有短信功能");
    // The composer is a shared service, so its ability to send is restored as soon as the message
    // has been checked.
    sms.setCanSendText(true);
    settle(5);

    // A way of an unknown type, and the cancel row: the sheet only closes.
    auto odd = std::make_shared<QVCreditCardBillCheckModel>();
    auto way = std::make_shared<QVCreditCardBillCheckItem>();
    way->title = "其他";
    way->billCheckType = 4;
    odd->queryMode.push_back(way);
    mgr->handleShowActionSheetView(odd);
    settle();
    // Events and stack depth are noted after the sheet is up and compared after both rows were
    // chosen, so neither row may record an event or open a page.
    const auto events = kit.acceptedEventIds().size();
    const auto depth = root_->viewControllers().size();
    mgr->handleActionSheetSelectedAction(0);
    mgr->handleActionSheetSelectedAction(1);
    settle();
    EXPECT_EQ(kit.acceptedEventIds().size(), events);
    EXPECT_EQ(root_->viewControllers().size(), depth);
}

}  // namespace
