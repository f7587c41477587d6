// Two buy controls drawn as a person reads them on every phone size: the home panel's award
// badge sits on the buy button's top corner, clear of the 买入 letters, and the product page's
// buy picture covers exactly the plate of its button.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVCurrentBaby/Model/QVCurrentBabyItems.h"
#include "QVCurrentBaby/View/QVCurrentBabyFootorView.h"
#include "QVHome/Controller/QVHomeTradeViewController.h"
#include "platform/ui/Screen.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"

namespace {

using platform::ui::Rect;
using platform::ui::View;

std::string tradeBadgeDescribe(const Rect& r) {
    return "(" + std::to_string(r.minX()) + ", " + std::to_string(r.minY()) + ", " +
           std::to_string(r.width()) + " x " + std::to_string(r.height()) + ")";
}

class QVHomeTradeBadgeAndBuyPillTest : public QVCoreTest {
  protected:
    void TearDown() override {
        platform::ui::Screen::mainScreen().reset();
        QVCoreTest::TearDown();
    }
};

TEST_F(QVHomeTradeBadgeAndBuyPillTest, AwardBadgeSitsOnTheBuyButtonsCornerClearOfItsTitle) {
    struct Case {
        int sizeClass;
        double cornerOffset;  // the badge's top from the buy button's top
    };
    const Case cases[] = {{1, -16}, {2, -16}, {3, -21}, {4, -24}, {5, -23}};
    for (const auto& c : cases) {
        SCOPED_TRACE("class " + std::to_string(c.sizeClass));
        platform::ui::Screen::mainScreen().setSizeClass(c.sizeClass);
        auto panel = platform::ui::ViewController::make<QVHomeTradeViewController>();
        auto root = panel->view();
        root->setFrame(
            Rect{0, 0, QVDeviceInfo::screenWidth(), QVHomeTradeViewController::viewHeight()});
        panel->setAwardImageUrl("http://127.0.0.1:1/award.png");
        root->layoutIfNeeded();
        ASSERT_FALSE(panel->experienceGlodImageView->isHidden());

        const auto& badgeView = *panel->experienceGlodImageView;
        const auto& button = *panel->buyButton;
        const auto& title = *button.titleLabel();
        const Rect badge = badgeView.convertRectToView(badgeView.bounds(), root.get());
        const Rect buy = button.convertRectToView(button.bounds(), root.get());
        const Rect letters = title.convertRectToView(
            title.textRectForBounds(title.bounds(), title.numberOfLines()), root.get());
        ASSERT_GT(letters.width(), 0);

        EXPECT_DOUBLE_EQ(badge.minY() - buy.minY(), c.cornerOffset);
        EXPECT_FALSE(badge.intersects(letters)) << "the badge " << tradeBadgeDescribe(badge)
                                                << " lies on 买入 " << tradeBadgeDescribe(letters);
        // On a top corner: over the button's top edge and past one of its sides.
        EXPECT_LT(badge.minY(), buy.minY());
        EXPECT_GT(badge.maxY(), buy.minY());
        const bool rightCorner = badge.maxX() >= buy.maxX() && badge.minX() < buy.maxX();
        const bool leftCorner = badge.minX() <= buy.minX() && badge.maxX() > buy.minX();
        EXPECT_TRUE(rightCorner || leftCorner) << "the badge " << tradeBadgeDescribe(badge)
                                               << " on the button " << tradeBadgeDescribe(buy);
    }
}

TEST_F(QVHomeTradeBadgeAndBuyPillTest, BuyPictureCoversItsButtonsPlateOnEveryPhone) {
    for (int sizeClass = 1; sizeClass <= 5; ++sizeClass) {
        SCOPED_TRACE("class " + std::to_string(sizeClass));
        platform::ui::Screen::mainScreen().setSizeClass(sizeClass);
        auto footer = View::make<QVCurrentBabyFootorView>();
        footer->setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(),
                              QVCurrentBabyFootorView::heightForCurrentBabyFootorView()});
        auto item = std::make_shared<QVCurrentBabyInfoItem>();
        item->demandStatus = 1;  // on sale: the buy picture
        footer->setupCurrentBabyFootorViewWithCurrentBabyInfoItem(item);
        footer->layoutIfNeeded();
        auto button = footer->immediateSubmitButton();
        ASSERT_TRUE(button->imageForState(platform::ui::ControlStateNormal));
        button->layoutIfNeeded();

        // The plate is the style's background, drawn over the whole button.
        const Rect plate = button->bounds();
        const Rect pill = button->imageView()->frame();
        EXPECT_DOUBLE_EQ(pill.width(), plate.width())
            << "pill " << tradeBadgeDescribe(pill) << " plate " << tradeBadgeDescribe(plate);
        EXPECT_DOUBLE_EQ(pill.height(), plate.height());
        EXPECT_DOUBLE_EQ(pill.minX(), plate.minX());
        EXPECT_DOUBLE_EQ(pill.minY(), plate.minY());
        // The plate's corners follow the pill's round ends.
        EXPECT_TRUE(button->layer().masksToBounds());
        EXPECT_DOUBLE_EQ(button->layer().cornerRadius(), plate.height() / 2);
    }
}

}  // namespace
