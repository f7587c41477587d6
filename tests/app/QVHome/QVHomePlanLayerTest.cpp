// The restricted-purchase bar and the plan layer: their labels, their layout per screen
// class, and the order of a button's action and the layer's dismissal.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVHome/Controller/QVCommonRestrictionBuyTipsController.h"
#include "QVHome/Controller/QVHomePlanLayerViewController.h"
#include "QVHome/Model/QVHomeRecords.h"
#include "platform/ui/Screen.h"
#include "tests/support/QVTestEnvironment.h"

namespace {

using namespace platform::ui;

// Screens are built inside each test, never in the fixture, because a layer's layout depends on
// the screen class in force when it gets its record.
class QVHomePlanLayerTest : public ::testing::Test {
  protected:
    qvtest::QVTestEnvironment env_;

    // The main screen is one shared object, so a size class set by one test would carry over into
    // the next without this reset.
    void TearDown() override { Screen::mainScreen().reset(); }

    static std::shared_ptr<QVHomePlanLayerItem> planRecord(const std::string& description) {
        auto item = std::make_shared<QVHomePlanLayerItem>();
        item->recordId = "r1";
        item->planDescription = description;
        item->mainButtonText = "立即转入";
        item->secondBtnText = "查看我的工资计划";
        return item;
    }
    // The layer as a child of a parent screen, its view over the parent's.
    static std::shared_ptr<QVHomePlanLayerViewController> layerOver(
        const std::shared_ptr<ViewController>& parent) {
        // The controller link and the view link are made separately, as a dismissal has to undo
        // both; the button test checks the parent controller and the superview for that reason.
        auto layer = QVHomePlanLayerViewController::fromInterfaceFile();
        parent->addChildViewController(layer);
        parent->view()->addSubview(layer->view());
        return layer;
    }
};

TEST_F(QVHomePlanLayerTest, RestrictionBarKeepsItsTextsForEmptyOnes) {
    auto bar = QVCommonRestrictionBuyTipsController::fromInterfaceFile();
    // Called for its effect alone: the result is dropped, and the labels are read only after the
    // view has been asked for.
    bar->view();
    // Read from the bar instead of written here, so the test holds whatever title the interface
    // file carries.
    const std::string designedTitle = bar->restrictionBuyTitleLabel()->text();
    bar->setRestrictionTitle("");
    bar->setRestrictionTips("限购中，点击查看");
    EXPECT_EQ(bar->restrictionBuyTitleLabel()->text(), designedTitle);
    EXPECT_EQ(bar->restrictionBuyTipsLabel()->text(), "限购中，点击查看");
    bar->setRestrictionTitle("今日限购");
    bar->setRestrictionTips("");
    EXPECT_EQ(bar->restrictionBuyTitleLabel()->text(), "今日限购");
    EXPECT_EQ(bar->restrictionBuyTipsLabel()->text(), "限购中，点击查看");
    EXPECT_DOUBLE_EQ(bar->restrictionBuyView()->layer().cornerRadius(), 8);

    std::vector<std::string> taps;
    // This tap comes before any block is set and must pass without effect; the list at the end
    // holds exactly the two later taps.
    bar->restrictionBuyButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    bar->setRestrictionBuyTipsButtonBlock([&] { taps.push_back("tip"); });
    bar->setRestrictionBuyTipsCloseButtonBlock([&] { taps.push_back("close"); });
    bar->restrictionBuyButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    bar->restrictionBuyCloseButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(taps, (std::vector<std::string>{"tip", "close"}));
}

TEST_F(QVHomePlanLayerTest, CardLaysOutByScreenClass) {
    struct Case {
        int sizeClass;
        double inset, iconTop, tipTop, buyTop, salaryTop;
        std::optional<double> tipFont, buttonFont;
    };
    // An empty font entry means the size from the interface file stays. Class 4 sets both fonts
    // (15 and 20), class 2 only the tip's (12), and classes 3 and 5 neither.
    const Case cases[] = {
        {2, 55, 30, 18, 15, 13, 12, std::nullopt},
        {4, 75, 40, 24, 20, 15, 15, 20},
        {3, 65, 40, 18, 17, 14, std::nullopt, std::nullopt},
        {5, 65, 40, 18, 17, 14, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizeClass);
        Screen::mainScreen().setSizeClass(c.sizeClass);
        // A new layer for each case, made after the size class is set, so no constant or font from
        // the previous row can satisfy this one.
        auto layer = QVHomePlanLayerViewController::fromInterfaceFile();
        layer->view();
        // The designed sizes have to be noted before the record is set, since setting it is what
        // may change the fonts.
        const double designedTipFont = layer->tipLabel()->font().pointSize;
        const double designedButtonFont = layer->mainButton()->titleLabel()->font().pointSize;
        layer->setPlanLayerItem(planRecord("月薪##自动转入##稳健增值"));
        EXPECT_EQ(layer->containerLeadingConstraint()->constant(), c.inset);
        EXPECT_EQ(layer->containerTrailingConstraint()->constant(), c.inset);
        EXPECT_EQ(layer->iconTopConstraint()->constant(), c.iconTop);
        EXPECT_EQ(layer->tipLabelTopConstraint()->constant(), c.tipTop);
        EXPECT_EQ(layer->buyButtonTopConstraint()->constant(), c.buyTop);
        EXPECT_EQ(layer->salaryPlanButtonTopConstraint()->constant(), c.salaryTop);
        EXPECT_EQ(layer->tipLabel()->font().pointSize, c.tipFont.value_or(designedTipFont));
        EXPECT_EQ(layer->mainButton()->titleLabel()->font().pointSize,
                  c.buttonFont.value_or(designedButtonFont));
        // Two "##" give three centred lines.
        EXPECT_EQ(layer->tipLabel()->text(), "月薪\n自动转入\n稳健增值");
        EXPECT_EQ(layer->tipLabel()->textAlignment(), TextAlignment::Center);
        EXPECT_EQ(layer->mainButton()->titleForState(ControlStateNormal), "立即转入");
        EXPECT_EQ(layer->secondButton()->titleForState(ControlStateNormal), "查看我的工资计划");
    }
}

TEST_F(QVHomePlanLayerTest, ButtonsActAndDismissInTheirOrder) {
    auto parent = ViewController::make<ViewController>();
    // Each block notes whether its layer was still up when it ran.
    std::vector<std::pair<std::string, bool>> calls;
    auto wiredLayer = [&] {
        auto layer = layerOver(parent);
        // The blocks are kept by the layer, so a strong pointer captured in them would make the
        // layer own itself and never be freed.
        std::weak_ptr<QVHomePlanLayerViewController> weak = layer;
        auto stillUp = [weak] {
            auto l = weak.lock();
            // False in both cases of a dismissed layer: already freed, or still alive but without
            // a parent.
            return l && l->parentViewController() != nullptr;
        };
        layer->setHomePlanLayerMainButtonBlock(
            [&calls, stillUp] { calls.emplace_back("main", stillUp()); });
        layer->setHomePlanLayerSecondButtonBlock(
            [&calls, stillUp] { calls.emplace_back("second", stillUp()); });
        return layer;
    };

    // The main button runs its block first and dismisses afterwards, so the block notes true.
    auto layer = wiredLayer();
    layer->mainButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_FALSE(layer->parentViewController());
    EXPECT_FALSE(layer->view()->superview());

    // The second button goes the other way round: the layer has already left its parent when the
    // block runs, hence the false in the expected list.
    layer = wiredLayer();
    layer->secondButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_FALSE(layer->parentViewController());
    EXPECT_EQ(calls,
              (std::vector<std::pair<std::string, bool>>{{"main", true}, {"second", false}}));

    layer = wiredLayer();
    // The dismiss button only takes the layer away; the count of calls stays at the two from the
    // earlier taps.
    layer->dismissButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_TRUE(parent->childViewControllers().empty());
    EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
