// The creation wizard against qv-server: the settings fill the one step row, a preset tag
// moves on with its id and name, an own title is checked by the server (a refusal empties
// it), the amount ruler settles on whole hundreds, previous steps back, and a start by hand
// makes the plan and lands on its detail page; the automatic start lands on the turn-in form
// (set-up) above a detail page; a refused creation keeps step 2. Opening it decodes no
// picture on the main loop.

#include <gtest/gtest.h>

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVTagView/QVTagListView.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVDreamPlan/Controller/QVAutoTurnInController/QVAutoTurnInViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanListViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanSettingAmountViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanSettingDateViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanSettingTitleViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanSettingViewController.h"
#include "QVDreamPlan/View/QVDreamPlanSettingScrollCell.h"
#include "platform/ui/TextField.h"
#include "tests/app/QVDreamPlan/QVDreamSaveInTestFixture.h"
#include "tests/app/QVTradeResult/QVTradeFaultCases.h"

namespace {

using platform::ui::ViewController;

class QVDreamCreateWizardTest : public QVDreamSaveInTestBase {
  protected:
    std::shared_ptr<QVDreamPlanSettingViewController> openWizard() {
        auto wizard = push(ViewController::make<QVDreamPlanSettingViewController>());
        EXPECT_TRUE(waitFor([&] { return !wizard->rowItems().empty(); }));
        settle();
        wizard->view()->layoutIfNeeded();
        return wizard;
    }
    void tapTag(QVDreamPlanSettingViewController& wizard, const std::string& tag) {
        const auto& tags = wizard.tagListView()->tagArray();
        const bool last = !tags.empty() && tags.back() == tag;
        wizard.tagListView()->clickTagExtendEventBlock()(tag, last);
        settle();
    }
    // Steps 0 and 1 with a preset tag and the goal.
    void fillToPeriod(QVDreamPlanSettingViewController& wizard, std::int64_t goalYuan) {
        tapTag(wizard, "去旅行");
        auto amount = wizard.dreamPlanSettingAmountViewController();
        ASSERT_TRUE(amount->scrollSlider());
        amount->scrollSlider()->setValue(goalYuan, false, true);
        ASSERT_TRUE(amount->nextButton()->isEnabled());
        amount->handleNextEvent(amount->nextButton());
        settle();
        ASSERT_EQ(wizard.selectedIndex(), 2);
    }
    std::vector<qvserver::DreamPlanRecord> plans() {
        return qvserver::DreamPlanStore::plans(server_->store(), session_.userId);
    }
};

TEST_F(QVDreamCreateWizardTest, StepsForwardAndBack) {
    makeUser();
    auto wizard = openWizard();
    ASSERT_EQ(wizard->rowItems().size(), 1u);
    EXPECT_EQ(wizard->settingItem()->dreamTypeId, "1");
    auto cell = wizard->scrollCell();
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->previousButton()->isHidden());
    EXPECT_TRUE(wizard->dreamPlanSettingTitleViewController()->isObservingKeyboard());

    tapTag(*wizard, "买新车");
    EXPECT_EQ(wizard->selectedIndex(), 1);
    EXPECT_EQ(wizard->selectedSubTagId(), "102");
    EXPECT_EQ(wizard->dreamPlanSettingTitleViewController()->titleTextField()->text(), "买新车");
    EXPECT_TRUE(requestsTo("/app/checkSensitiveWords").empty()) << "a preset tag is not checked";
    EXPECT_EQ(cell->steppedProgressBar()->currentStep(), 1);
    EXPECT_FALSE(cell->previousButton()->isHidden());
    EXPECT_TRUE(wizard->dreamPlanSettingAmountViewController()->isObservingKeyboard());
    EXPECT_FALSE(wizard->dreamPlanSettingTitleViewController()->isObservingKeyboard());

    // The ruler's start is raised to the minimum; settled values go to whole hundreds.
    auto amount = wizard->dreamPlanSettingAmountViewController();
    EXPECT_EQ(amount->scrollSlider()->amountInHundredths(), 50000);
    // A typed value is only checked until typing ends; then it settles on whole hundreds.
    auto field = amount->scrollSlider()->textField();
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setText("");
    typeDigits("1250");
    EXPECT_FALSE(amount->nextButton()->isEnabled());
    EXPECT_FALSE(amount->promptBgView()->isHidden());
    EXPECT_EQ(amount->promptLabel()->text(), QVDreamPlanSettingAmountRules::kNotHundreds);
    platform::ui::endEditing(*amount->view(), true);
    settle();
    EXPECT_EQ(amount->scrollSlider()->amountInHundredths(), 130000);
    EXPECT_TRUE(amount->nextButton()->isEnabled());
    EXPECT_TRUE(amount->promptBgView()->isHidden());
    amount->scrollSlider()->setValue(5000, false, true);
    amount->handleNextEvent(amount->nextButton());
    settle();
    EXPECT_EQ(wizard->selectedIndex(), 2);
    EXPECT_EQ(wizard->settingItem()->dreamPlanAmount, QVMoney::fromFen(500000));
    EXPECT_EQ(wizard->dreamPlanSettingDateViewController()->selectedIndex(), 2u);
    EXPECT_EQ(cell->steppedProgressBar()->currentStep(), 2);

    cell->handlePreviousButtonEvent(cell->previousButton());
    settle();
    EXPECT_EQ(wizard->selectedIndex(), 1);
    EXPECT_EQ(cell->steppedProgressBar()->currentStep(), 1);
    cell->handlePreviousButtonEvent(cell->previousButton());
    settle();
    EXPECT_EQ(wizard->selectedIndex(), 0);
    EXPECT_TRUE(cell->previousButton()->isHidden());
    cell->handlePreviousButtonEvent(cell->previousButton());
    EXPECT_EQ(wizard->selectedIndex(), 0) << "nothing before the first step";
}

TEST_F(QVDreamCreateWizardTest, OwnTitleIsCheckedByTheServer) {
    makeUser();
    auto wizard = openWizard();
    auto title = wizard->dreamPlanSettingTitleViewController();
    tapTag(*wizard, "自定义");
    EXPECT_FALSE(title->textFieldContainView()->isHidden());
    EXPECT_EQ(title->heightOfBottomArea(), KQVHeightOfTextFieldBgView);

    title->titleTextField()->setText("去澳门赌博");
    title->textFieldDidChange(*title->titleTextField());
    ASSERT_TRUE(title->nextButton()->isEnabled());
    title->handleNextEvent(title->nextButton());
    ASSERT_TRUE(waitFor([&] { return title->titleTextField()->text().empty(); }));
    EXPECT_EQ(toastText(), "梦想名称含有敏感词，请重新输入");
    EXPECT_FALSE(title->nextButton()->isEnabled());
    EXPECT_EQ(wizard->selectedIndex(), 0);

    nextTry();
    title->titleTextField()->setText("看极光 & 雪山");
    title->textFieldDidChange(*title->titleTextField());
    title->handleNextEvent(title->nextButton());
    ASSERT_TRUE(waitFor([&] { return wizard->selectedIndex() == 1; }));
    EXPECT_EQ(wizard->selectedSubTagId(), "106") << "an own title takes the last tag's id";
    EXPECT_EQ(title->titleTextField()->text(), "看极光 & 雪山");
}

// While an own title is typed, the field and its Next button stand whole between the bar and
// the keyboard on every phone, the short steps of the tall phones included (the table gets room
// below them); so do the goal, its ruler and its Next button, but for the smallest phone, where
// the goal does. The room goes and the table is back at its top once the keyboard has gone.
TEST_F(QVDreamCreateWizardTest, TheStepsFieldsAndNextStayAboveTheKeyboard) {
    makeUser();
    for (int sizeClass : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(testing::Message() << "class " << sizeClass);
        onScreenClass(sizeClass);
        auto wizard = openWizard();
        auto table = wizard->tableView();
        const auto resting = table->contentInset();
        const auto bar = wizard->navigationBar();
        const double barBottom = bar->convertRectToView(bar->bounds(), nullptr).maxY();
        auto expectShownWhole = [&](std::vector<std::shared_ptr<platform::ui::View>> views) {
            window_->layoutIfNeeded();
            const double keyboardTop =
                platform::ui::Application::sharedApplication().keyboardFrame().minY();
            for (const auto& view : views) {
                SCOPED_TRACE(view->describe());
                const auto shown = view->convertRectToView(view->bounds(), nullptr);
                EXPECT_GE(shown.minY(), barBottom);
                EXPECT_LE(shown.maxY(), keyboardTop);
            }
            EXPECT_LE(table->contentOffset().y, table->maxContentOffset().y);
        };
        auto expectBackAtTheTop = [&](platform::ui::View& step) {
            platform::ui::endEditing(step, true);
            settle();
            EXPECT_EQ(table->contentInset(), resting);
            EXPECT_EQ(table->contentOffset().y, 0);
        };

        auto title = wizard->dreamPlanSettingTitleViewController();
        tapTag(*wizard, "自定义");
        ASSERT_TRUE(title->titleTextField()->isFirstResponder());
        expectShownWhole({title->titleTextField(), title->nextButton()});
        expectBackAtTheTop(*title->view());

        tapTag(*wizard, "去旅行");
        auto amount = wizard->dreamPlanSettingAmountViewController();
        auto slider = amount->scrollSlider();
        ASSERT_TRUE(slider && slider->textField()->becomeFirstResponder());
        if (sizeClass == 1)
            expectShownWhole({slider->textField()});
        else
            expectShownWhole({slider->textField(), slider, amount->nextButton()});
        expectBackAtTheTop(*amount->view());
    }
}

TEST_F(QVDreamCreateWizardTest, StartByHandMakesThePlanAndOpensIt) {
    makeUser();
    auto wizard = openWizard();
    fillToPeriod(*wizard, 5000);
    auto date = wizard->dreamPlanSettingDateViewController();
    date->datePickerView()->selectRowByUser(11, 0);
    settle();
    date->handleManualStartDreamPlanEvent(date->handOpenButton());
    ASSERT_TRUE(waitFor([&] { return !wizard->dreamPlanId().empty(); }));
    settle(3);
    const auto made = plans();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].title, "去旅行");
    EXPECT_EQ(made[0].goalFen, 500000);
    EXPECT_EQ(made[0].status, 1);
    auto detail = std::dynamic_pointer_cast<QVDreamPlanDetailViewController>(top());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->dreamPlanId(), made[0].id);
    EXPECT_EQ(detail->dreamPlanAssetsDetailListType(), 1);
    settle(2);
    for (const auto& vc : root_->viewControllers())
        EXPECT_FALSE(std::dynamic_pointer_cast<QVDreamPlanSettingViewController>(vc))
            << "the detail page takes the wizard off the stack";
}

TEST_F(QVDreamCreateWizardTest, AutomaticStartOpensTheTurnInForm) {
    makeUser();
    auto wizard = openWizard();
    fillToPeriod(*wizard, 1200);
    auto date = wizard->dreamPlanSettingDateViewController();
    date->handleAutoStartDreamPlanEvent(date->finishedButton());
    ASSERT_TRUE(waitFor([&] { return !wizard->dreamPlanId().empty(); }));
    settle(3);
    const auto id = plans()[0].id;
    const auto stack = root_->viewControllers();
    std::size_t detailAt = stack.size();
    for (std::size_t i = 0; i < stack.size(); ++i)
        if (std::dynamic_pointer_cast<QVDreamPlanDetailViewController>(stack[i])) detailAt = i;
    ASSERT_LT(detailAt, stack.size()) << "a detail page of the new plan";
    EXPECT_EQ(
        std::dynamic_pointer_cast<QVDreamPlanDetailViewController>(stack[detailAt])->dreamPlanId(),
        id);
    EXPECT_EQ(detailAt + 2, stack.size()) << "the form stands on top of the detail page";
    auto form = std::dynamic_pointer_cast<QVAutoTurnInViewController>(top());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->dreamPlanId(), id);
    EXPECT_EQ(form->autoTurnInViewControllerType(), QVAutoTurnInViewControllerTypeAdd);
}

TEST_F(QVDreamCreateWizardTest, RefusedCreationStaysOnThePeriod) {
    makeUser();
    seedPlans({{{"id", "a"}}, {{"id", "b"}}, {{"id", "c"}}}, 0);
    auto wizard = openWizard();
    fillToPeriod(*wizard, 800);
    auto date = wizard->dreamPlanSettingDateViewController();
    date->handleManualStartDreamPlanEvent(date->handOpenButton());
    ASSERT_TRUE(waitFor([&] { return childOf<QVMarkToastViewController>(wizard) != nullptr; }))
        << "the refusal shows as a failure mark";
    settle(4);
    EXPECT_EQ(top(), wizard);
    EXPECT_EQ(wizard->selectedIndex(), 2);
    EXPECT_EQ(plans().size(), 3u);
}

// A creation without a readable answer, under each fault: the wizard says the outcome is
// unknown with no spinner left, its button goes back to the list, which reloads what the server
// holds; no plan is made twice.
TEST_F(QVDreamCreateWizardTest, ACreationWithoutAReadableAnswerIsToldAndNeverRepeated) {
    makeUser();
    const std::string listPath = "/app/plan/loadDreamPlanCurrentList";
    const std::string createPath = "/app/plan/v2/createDreamPlan";
    auto list = push(ViewController::make<QVDreamPlanListViewController>());
    settleNetwork();
    std::size_t made = 0;
    for (const auto& fault : kQVTradeFaults) {
        SCOPED_TRACE(fault.name);
        auto wizard = openWizard();
        fillToPeriod(*wizard, 5000);
        auto date = wizard->dreamPlanSettingDateViewController();
        const auto sent = requestsTo(createPath).size();
        qvArmTradeFault(*server_, fault, "plan/v2/createDreamPlan");
        date->handleManualStartDreamPlanEvent(date->handOpenButton());
        ASSERT_TRUE(qvToldOutcomeUnknown(*server_));
        if (fault.serverActs) ++made;
        EXPECT_EQ(plans().size(), made);
        const auto loads = requestsTo(listPath).size();
        tapAlertButton(QVTradeOutcomeUnknown::kButton);
        ASSERT_TRUE(waitFor([&] { return requestsTo(listPath).size() > loads; }));
        settleNetwork();
        settle(1);
        EXPECT_EQ(top(), list);
        EXPECT_EQ(requestsTo(createPath).size(), sent + 1);
        EXPECT_EQ(plans().size(), made);
    }
}

// Loading the wizard's view (what the tap that opens it runs) decodes no picture: the
// background starts as the plain sky, the bundle's large picture is decoded off the main
// loop and handed over later, and the category's picture is the one left showing.
TEST_F(QVDreamCreateWizardTest, BackgroundPicturesAreDecodedOffTheOpeningTask) {
    makeUser();
    // The bundle's picture is there to be decoded.
    ASSERT_TRUE(QVBaseUICommon::imageForResource("plan_background", "webp"));
    auto wizard = ViewController::make<QVDreamPlanSettingViewController>();
    (void)wizard->view();
    auto motion = wizard->motionView();
    ASSERT_TRUE(motion && motion->image());
    EXPECT_EQ(motion->image()->pixelWidth(), 1);
    EXPECT_EQ(motion->image()->pixelHeight(), 1);

    push(wizard);
    ASSERT_TRUE(waitFor([&] {
        auto category = wizard->backgroundImageView()->image();
        return !motion->isHidden() && category && motion->image() == category;
    }));
    EXPECT_GT(motion->image()->pixelWidth(), 1);
    // Nothing decoded later covers it.
    settle();
    EXPECT_EQ(motion->image(), wizard->backgroundImageView()->image());
}

}  // namespace
