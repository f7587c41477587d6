// The withdrawal page against qv-server: the rows after a load, the live rule in the warning
// row, a withdrawal confirmed by the payment password that ends on the success page and
// moves the holding by exactly the amount, a refusal that moves nothing and ends on the
// failure page, the server's refusal in the warning row, the fee tips dialog, biometric
// confirmation and its fallback to the password, every apply outcome told to the user, the
// questionnaire's answer, and how the page looks on screen classes 1, 2 and 5.

#include <gtest/gtest.h>

#include "QVBaseUI/QVDialogViewController.h"
#include "QVCommonUI/QVCommonCell/QVCommonTipsCell.h"
#include "QVPayPassword/Controller/QVPayPasswordViewController.h"
#include "QVTouchID/QVTouchID.h"
#include "QVTradeResult/Controller/QVTradeResultFailViewController.h"
#include "QVTradeResult/Controller/QVTradeResultSuccessViewController.h"
#include "QVTradeResult/Model/QVTradeResultRecords.h"
#include "QVWithdrawals/Controller/QVWithdrawalTipsViewController.h"
#include "QVWithdrawals/Controller/QVWithdrawalsViewController.h"
#include "QVWithdrawals/View/QVWithdrawalsCells.h"
#include "platform/render/Renderer.h"
#include "platform/services/Services.h"
#include "platform/ui/Screen.h"
#include "server/Ledger.h"
#include "server/routes/WithdrawalRoutes.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"
#include "tests/app/QVTradeResult/QVTradeFaultCases.h"
#include "tests/support/GoldenImage.h"

namespace {

using platform::ui::ViewController;

class QVWithdrawalsViewControllerTest : public QVPaymentTest {
  protected:
    void TearDown() override {
        platform::ui::Screen::mainScreen().reset();
        QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
        QVPaymentTest::TearDown();
    }
    // A user with a payment password, a bound card and a holding.
    void makeFundedUser(std::int64_t fen, nlohmann::json state = nlohmann::json::object()) {
        makeUser(std::move(state));
        setHolding(fen, true);
    }
    void setHolding(std::int64_t fen, bool withCard = false) {
        nlohmann::json members = {{"demandFen", fen}};
        if (withCard)
            members["debitCard"] = {{"bankName", "招商银行"}, {"cardNo", "6225880012345678"}};
        std::string error;
        ASSERT_TRUE(qvserver::applyAccountMoney(server_->store(), server_->ledger(),
                                                session_.userId, members, &error))
            << error;
    }
    std::int64_t holding() { return server_->ledger().holdingFen(session_.userId, "demand"); }

    std::shared_ptr<QVWithdrawalsViewController> openPage() {
        auto page = push(ViewController::make<QVWithdrawalsViewController>());
        EXPECT_TRUE(waitFor([&] { return page->tableView()->numberOfRowsInSection(0) == 5; }));
        page->view()->layoutIfNeeded();
        return page;
    }
    void typeAmount(const std::string& amount) {
        tap("withdrawalAmount");
        typeDigits(amount);
        settle();
    }
    std::string warningShown(const std::shared_ptr<QVWithdrawalsViewController>& page) {
        auto cell = page->withdrawalWarningCell();
        if (!cell || cell->contentView()->isHidden()) return "";
        return cell->warningLabel->text();
    }
    template <class T>
    std::shared_ptr<T> childOf(const std::shared_ptr<ViewController>& screen) {
        for (const auto& child : screen->childViewControllers())
            if (auto found = std::dynamic_pointer_cast<T>(child)) return found;
        return nullptr;
    }
    // Submit, then the password pop-up.
    std::shared_ptr<QVPayPasswordViewController> submitToPassword(
        const std::shared_ptr<QVWithdrawalsViewController>& page) {
        tap("withdrawalSubmit");
        std::shared_ptr<QVPayPasswordViewController> popup;
        EXPECT_TRUE(waitFor([&] { return (popup = childOf<QVPayPasswordViewController>(page)); }));
        return popup;
    }
};

TEST_F(QVWithdrawalsViewControllerTest, RowsAndTheLiveRuleInTheWarningRow) {
    makeFundedUser(100000);  // 1,000.00
    auto page = openPage();
    ASSERT_TRUE(page->withdrawalInfoItem());
    EXPECT_EQ(page->withdrawalInfoItem()->currentAssets, "1000.00");
    auto table = page->tableView();
    const double heights[] = {
        200, 0, 30, QVWithdrawalsBtnCell::cellHeight(),
        QVCommonTipsCell::cellHeight(page->itemAt<QVWithdrawalRuleItem>(4)->tips)};
    for (long row = 0; row < 5; ++row)
        EXPECT_EQ(page->tableView_heightForRowAtIndexPath(*table, {0, row}), heights[row]) << row;
    EXPECT_EQ(page->tableView_heightForRowAtIndexPath(*table, {0, 5}), 0) << "beyond the list";
    EXPECT_FALSE(page->withdrawalButton()->isEnabled()) << "nothing typed";

    typeAmount("0.5");
    EXPECT_EQ(warningShown(page), "最少转出金额1.00元");
    EXPECT_FALSE(page->withdrawalButton()->isEnabled());
    typeAmount("0");  // 0.50
    EXPECT_EQ(warningShown(page), "最少转出金额1.00元");
    page->inputTextField()->setText("");
    typeAmount("123.455");
    EXPECT_EQ(page->inputTextField()->text(), "123.45") << "a third decimal cannot be typed";
    EXPECT_EQ(warningShown(page), "");
    EXPECT_TRUE(page->withdrawalButton()->isEnabled());
    page->inputTextField()->setText("");
    typeAmount("50000.01");
    EXPECT_EQ(warningShown(page), "单笔转出上限为50,000.00元，请分笔转出");
    EXPECT_FALSE(page->withdrawalButton()->isEnabled());
}

TEST_F(QVWithdrawalsViewControllerTest, PasswordConfirmedWithdrawalEndsOnTheSuccessPage) {
    makeFundedUser(100000);
    auto page = openPage();
    typeAmount("123.45");
    auto popup = submitToPassword(page);
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->amountLabel()->text(), "123.45元");
    typeDigits(kPassword);
    std::shared_ptr<QVTradeResultSuccessViewController> success;
    ASSERT_TRUE(waitFor([&] {
        return (success = std::dynamic_pointer_cast<QVTradeResultSuccessViewController>(top()));
    }));
    EXPECT_EQ(holding(), 100000 - 12345) << "exactly the amount typed";
    EXPECT_EQ(success->tradeResultType(), QVTradeResultTypeWithdrawal);
    ASSERT_EQ(success->completeArray().size(), 3u);
    EXPECT_EQ(success->completeArray()[2]->cellType, 2);
    ASSERT_TRUE(success->withdrawalResultItem());
    EXPECT_EQ(success->withdrawalResultItem()->withdrawResultId,
              server_->ledger().trades(session_.userId, {"withdraw"}).at(0).orderNo);

    const auto applied = requestsTo("/app/v1/cash/apply");
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].params.value("cashAmount", ""), "123.45") << "the text as typed";
    EXPECT_EQ(applied[0].params.value("passwordType", -1), 0);
}

// "100." passes the page's rules as 100: it goes to the server as that amount, which the
// server reads, rather than being refused after the password.
TEST_F(QVWithdrawalsViewControllerTest, AnAmountEndingInAPointIsSentAsTheAmountRead) {
    makeFundedUser(100000);
    auto page = openPage();
    typeAmount("100.");
    ASSERT_TRUE(page->withdrawalButton()->isEnabled());
    auto popup = submitToPassword(page);
    ASSERT_TRUE(popup);
    typeDigits(kPassword);
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<QVTradeResultSuccessViewController>(top()) != nullptr;
    }));
    EXPECT_EQ(holding(), 100000 - 10000);
    EXPECT_EQ(requestsTo("/app/v1/cash/verify").at(0).params.value("cashAmount", ""), "100.00");
    EXPECT_EQ(requestsTo("/app/v1/cash/apply").at(0).params.value("cashAmount", ""), "100.00");
}

TEST_F(QVWithdrawalsViewControllerTest, ARefusedWithdrawalMovesNothingAndEndsOnTheFailurePage) {
    makeFundedUser(100000);
    auto page = openPage();
    typeAmount("800");
    auto popup = submitToPassword(page);
    ASSERT_TRUE(popup);
    setHolding(50000);  // the balance falls while the user types the password
    typeDigits(kPassword);
    std::shared_ptr<QVTradeResultFailViewController> fail;
    ASSERT_TRUE(waitFor([&] {
        return (fail = std::dynamic_pointer_cast<QVTradeResultFailViewController>(top()));
    }));
    EXPECT_EQ(holding(), 50000);
    EXPECT_TRUE(server_->ledger().trades(session_.userId, {"withdraw"}).empty());
    EXPECT_NE(fail->titleText().find("500.00"), std::string::npos) << fail->titleText();
}

TEST_F(QVWithdrawalsViewControllerTest, TheUserAlwaysLearnsTheOutcomeOfAnApply) {
    makeFundedUser(100000);
    struct Case {
        const char* name;
        std::int64_t error;
        nlohmann::json data;
        const char* message;
        const char* expectTop;  // "success", "fail" or "page"
        std::string toast;
    };
    const nlohmann::json row = {{"title", "转出失败：余额不足"}, {"iconType", 0}};
    const Case cases[] = {
        {"success without rows", 0, nlohmann::json::object(), "", "success", ""},
        {"refusal with rows", -30201, {{"descriptionList", {row}}}, "余额不足", "fail", ""},
        {"refusal without rows", -30201, nlohmann::json::object(), "余额不足", "page", "余额不足"},
        {"refusal without rows or message", -30201, nlohmann::json::object(), "", "page",
         QVWithdrawalsViewController::kRefusedWithoutReasonText},
        {"ended session", KQVErrorCodeTokenInvalid, nlohmann::json::object(), "登录已失效", "page",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVToastView::sharedToastView()->hide();
        auto page = openPage();
        auto response = std::make_shared<QVBaseResponse>();
        response->setError(c.error);
        response->setData(c.data);
        std::optional<QVRequestError> error;
        if (c.error != 0) error = QVRequestError::errorWithCode(c.error, std::string(c.message));
        page->handleCashToAccountEvent(response, error);
        settle(0.5);
        const std::string expectTop = c.expectTop;
        if (expectTop == "success") {
            auto success = std::dynamic_pointer_cast<QVTradeResultSuccessViewController>(top());
            ASSERT_TRUE(success);
            ASSERT_EQ(success->completeArray().size(), 1u);
            EXPECT_EQ(success->completeArray()[0]->title,
                      QVWithdrawalsViewController::kAcceptedRowTitle);
        } else if (expectTop == "fail") {
            auto fail = std::dynamic_pointer_cast<QVTradeResultFailViewController>(top());
            ASSERT_TRUE(fail);
            EXPECT_EQ(fail->titleText(), "转出失败：余额不足");
        } else {
            EXPECT_EQ(top(), page);
        }
        EXPECT_EQ(toastText(), c.toast);
        root_->popToRootViewControllerAnimated(false);
        QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
        settle();
    }
}

// A withdrawal whose answer never reads, under each fault: the page says the outcome is
// unknown with no spinner left, its button reloads the balance the server holds, and the money
// left at most once: nothing is sent again.
TEST_F(QVWithdrawalsViewControllerTest, AnApplyWithoutAReadableAnswerIsToldAndNeverRepeated) {
    makeFundedUser(100000);
    auto page = openPage();
    std::int64_t expected = 100000;
    for (const auto& fault : kQVTradeFaults) {
        SCOPED_TRACE(fault.name);
        nextTry();
        const auto applies = requestsTo("/app/v1/cash/apply").size();
        page->inputTextField()->setText("");
        typeAmount("100");
        ASSERT_TRUE(submitToPassword(page));
        qvArmTradeFault(*server_, fault, "v1/cash/apply");
        typeDigits(kPassword);
        ASSERT_TRUE(qvToldOutcomeUnknown(*server_));
        if (fault.serverActs) expected -= 10000;
        EXPECT_EQ(holding(), expected);
        const auto loads = requestsTo("/app/v1/cash/withdrawals").size();
        tapAlertButton(QVTradeOutcomeUnknown::kButton);
        ASSERT_TRUE(waitFor([&] { return requestsTo("/app/v1/cash/withdrawals").size() > loads; }));
        settleNetwork();
        settle(1);
        EXPECT_EQ(top(), page);
        EXPECT_EQ(holding(), expected) << "asking the server moves nothing";
        EXPECT_EQ(requestsTo("/app/v1/cash/apply").size(), applies + 1);
    }
}

TEST_F(QVWithdrawalsViewControllerTest, ServerTipsAreConfirmedBeforeThePassword) {
    makeFundedUser(100000);
    // Today's free withdrawals are used up: the server asks the user to accept the fee.
    for (int i = 0; i < qvserver::kFreeWithdrawalsPerDay; ++i) {
        qvserver::TradeRecord trade;
        trade.userId = session_.userId;
        trade.kind = "withdraw";
        trade.product = "demand";
        trade.amountFen = 100;
        trade.holdingDeltaFen = -100;
        ASSERT_EQ(server_->ledger().post(trade), qvserver::Ledger::PostResult::Posted);
    }
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        auto page = openPage();
        typeAmount("10");
        tap("withdrawalSubmit");
        std::shared_ptr<QVDialogViewController> dialog;
        ASSERT_TRUE(waitFor([&] { return (dialog = childOf<QVDialogViewController>(page)); }));
        EXPECT_EQ(dialog->titleLabel()->text(), QVWithdrawalsViewController::kTipsDialogTitle);
        EXPECT_NE(dialog->messageLabel()->text().find("手续费1.00元"), std::string::npos);
        dialog->view()->layoutIfNeeded();
        window_->layoutIfNeeded();
        auto error = driver().tap(
            platform::ui::Query::text(confirm ? QVWithdrawalsViewController::kTipsDialogOK
                                              : QVWithdrawalsViewController::kTipsDialogCancel));
        EXPECT_FALSE(error) << (error ? error->message : "");
        settle();
        EXPECT_FALSE(childOf<QVDialogViewController>(page)) << "the dialog goes either way";
        EXPECT_EQ(static_cast<bool>(childOf<QVPayPasswordViewController>(page)), confirm);
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

TEST_F(QVWithdrawalsViewControllerTest, BiometricConfirmationAndItsWaysToThePassword) {
    using platform::services::Answer;
    using platform::services::NoValue;
    makeFundedUser(100000);
    auto& biometrics = platform::services::Services::shared().biometrics();
    // Biometric payment turned on as the settings do, confirmed by the server.
    biometrics.answers().enqueue(Answer<NoValue>::success());
    bool enrolled = false;
    QVTouchID::sharedInstance().handleTouchIDEvent(
        QVTouchIDActionTypeSetting, 0,
        [&](bool success, QVTouchIDFailureType, const std::optional<std::string>&) {
            enrolled = success;
        });
    ASSERT_TRUE(waitFor([&] { return enrolled; }));
    auto user = server_->store().userById(session_.userId);
    ASSERT_TRUE(user);
    patchUser({{"touchIdPayPwdMd5", user->state.value("touchIdPayPwdPendingMd5", "")}});
    QVTouchID::handleSaveCurrentUserTouchIDPaymentIndexEvent();
    ASSERT_TRUE(QVTouchID::touchIDPaymentAvailable());

    struct Case {
        const char* name;
        std::vector<Answer<NoValue>> answers;
        const char* outcome;  // "success" or "password"
    };
    const Case cases[] = {
        {"a match submits with password type 1", {Answer<NoValue>::success()}, "success"},
        {"the fallback button opens the password",
         {Answer<NoValue>::failure(
             platform::services::laError(platform::services::LAErrorUserFallback))},
         "password"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settle(1.5);  // a repeat of one address within a second is dropped
        for (const auto& a : c.answers) biometrics.answers().enqueue(a);
        const auto before = holding();
        auto page = openPage();
        typeAmount("10");
        tap("withdrawalSubmit");
        const std::string outcome = c.outcome;
        if (outcome == "success") {
            ASSERT_TRUE(waitFor([&] {
                return std::dynamic_pointer_cast<QVTradeResultSuccessViewController>(top());
            }));
            EXPECT_EQ(holding(), before - 1000);
            EXPECT_EQ(requestsTo("/app/v1/cash/apply").back().params.value("passwordType", -1), 1);
        } else if (outcome == "password") {
            ASSERT_TRUE(waitFor([&] { return biometrics.answers().queuedCount() == 0; }));
            settle(0.2);  // the pop-up follows the prompt 0.1 s later
            EXPECT_TRUE(childOf<QVPayPasswordViewController>(page));
            EXPECT_EQ(holding(), before);
        }
        QVAlertViewMgr::dismissAlertView();
        root_->popToRootViewControllerAnimated(false);
        QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
        settle();
    }
}

TEST_F(QVWithdrawalsViewControllerTest, TheServersRefusalShowsInTheWarningRow) {
    makeFundedUser(100000,
                   {{"singleDayWithdrawAmount", "100000.00"}, {"maxWithdrawAmount", "100000"}});
    auto page = openPage();
    // The balance falls after the page loaded: its figures are stale.
    std::string error;
    ASSERT_TRUE(qvserver::applyAccountMoney(server_->store(), server_->ledger(), session_.userId,
                                            {{"demandFen", 90000}}, &error))
        << error;
    typeAmount("1000.00");  // within the limits the page knows, above the holding
    EXPECT_TRUE(page->withdrawalButton()->isEnabled());
    tap("withdrawalSubmit");
    ASSERT_TRUE(waitFor([&] { return !warningShown(page).empty(); }));
    EXPECT_EQ(warningShown(page), "转出金额超过可转出金额900.00元");
    EXPECT_FALSE(page->withdrawalButton()->isEnabled());
    EXPECT_FALSE(childOf<QVPayPasswordViewController>(page)) << "no confirmation";
    page->inputTextField()->setText("");
    typeAmount("5");
    EXPECT_EQ(warningShown(page), "") << "the next edit replaces it";
}

TEST_F(QVWithdrawalsViewControllerTest, NoPaymentPasswordAsksToSetOneAndSendsNothing) {
    makeFundedUser(100000, {{"paymentPasswordStatus", 0}});
    auto page = openPage();
    typeAmount("10");
    tap("withdrawalSubmit");
    settle();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), QVPaymentMgr::kSetPasswordAlertMessage);
    EXPECT_TRUE(requestsTo("/app/v1/cash/verify").empty());
    tapAlertButton("取消");
}

TEST_F(QVWithdrawalsViewControllerTest, QuestionnaireSaysSubmittedOnlyWhenTheServerTookIt) {
    makeFundedUser(100000);
    auto host = push(ViewController::make<QVBaseViewController>());
    auto open = [&](std::vector<std::pair<std::string, std::string>> options) {
        auto item = std::make_shared<QVWithdrawalResultItem>();
        item->questionContent = "why?";
        for (auto& [id, name] : options) {
            auto option = std::make_shared<QVWithdrawalQuestionnaireItem>();
            option->optionId = id;
            option->optionName = name;
            item->questionnaireItemList.push_back(option);
        }
        auto tips = QVAppRoutes::makeScreen("QVWithdrawalTipsViewController", item);
        EXPECT_TRUE(tips);
        host->addChildViewController(tips);
        tips->view()->setFrame(host->view()->bounds());
        host->view()->addSubview(tips->view());
        settle();
        tips->view()->layoutIfNeeded();
        return std::static_pointer_cast<QVWithdrawalTipsViewController>(tips);
    };

    auto tips = open({{"1", "日常消费"}, {"2", "其他理财"}, {"3", "其他"}});
    EXPECT_FALSE(tips->submitBuuton()->isEnabled());
    tips->handleSubmitButtonClickEvent();
    EXPECT_EQ(toastText(), QVWithdrawalTipsViewController::kNothingTickedText);
    EXPECT_TRUE(tips->parentViewController()) << "stays";
    settle(3);  // the toast goes
    tap("questionnaireOption1");
    tap("questionnaireOption2");
    tap("questionnaireOption0");
    tap("questionnaireOption2");  // unticked again
    EXPECT_EQ(tips->operationIdArray(), (std::vector<std::string>{"2", "1"}));
    EXPECT_TRUE(tips->submitBuuton()->isEnabled());
    tap("questionnaireSubmit");
    EXPECT_FALSE(tips->parentViewController()) << "gone at once";
    ASSERT_TRUE(
        waitFor([&] { return toastText() == QVWithdrawalTipsViewController::kSubmittedText; }));
    EXPECT_EQ(server_->store().userById(session_.userId)->state.value("questionnaireAnswerIds", ""),
              "2|1");

    QVToastView::sharedToastView()->hide();
    auto refused = open({{"9", "不存在的答案"}});
    tap("questionnaireOption0");
    tap("questionnaireSubmit");
    ASSERT_TRUE(waitFor([&] { return !toastText().empty(); }));
    EXPECT_NE(toastText(), QVWithdrawalTipsViewController::kSubmittedText) << "the error instead";
}

// The first view of type T in the tree under view.
template <class T>
std::shared_ptr<T> findView(const std::shared_ptr<platform::ui::View>& view) {
    if (!view) return nullptr;
    if (auto found = std::dynamic_pointer_cast<T>(view)) return found;
    for (const auto& child : view->subviews())
        if (auto found = findView<T>(child)) return found;
    return nullptr;
}

TEST_F(QVWithdrawalsViewControllerTest, GoldenOnNarrowShortAndTallScreens) {
    makeFundedUser(123456);
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        platform::ui::Screen::mainScreen().setSizeClass(sizeClass);
        window_->setFrame(platform::ui::Screen::mainScreen().bounds());
        root_->view()->setFrame(window_->bounds());
        settle();
        auto page = openPage();
        typeAmount("0.5");
        endEditing(*page->view(), true);
        settle();
        // The bank's logo is downloaded and decoded off the main loop: drawn once it is in.
        ASSERT_TRUE(qvRunLoopUntil([&] {
            auto head = findView<QVWithDrawalsNormalHeadCell>(page->view());
            return head && head->bankIconImageView->image() != nullptr;
        }));
        window_->layoutIfNeeded();
        const std::string name = "withdrawals_class" + std::to_string(sizeClass);
        const std::string path =
            std::string(KQVSourceDir) + "/tests/app/QVWithdrawals/golden/" + name + ".png";
        qvtest::expectMatchesGoldenPNG(platform::render::renderToPNGData(*window_, 2), path, name);
        root_->popViewControllerAnimated(false);
        settle();
    }
}

}  // namespace
