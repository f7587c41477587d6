/*
 * Builds a tag grid inside the bottom sheet, sizes the sheet to it and reports the tapped tag once
 * the sheet is gone. loadView lays out the views with a grid height of zero; viewDidLoad then
 * fills the grid, measures it and hides the sheet below the edge by its real height, so the tag
 * list has to be set before the view loads. A tag tap, the cancel button and the backdrop all end
 * in cancelAction, and selectedItem_ is what tells them apart afterwards.
 */
#include "QVHome/Controller/QVCurrentDayAssetsChooseResultCategoryViewController.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVHome/View/QVCurrentAssetsRowLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {

constexpr double kCategorySheetTitleHeight = 50;

}  // namespace

void QVCurrentDayAssetsChooseResultCategoryViewController::loadView() {
    QVCurrentAssetsSheetViewController::loadView();
    // A tap on the dimmed backdrop closes the sheet.
    auto backdrop = loadSheetViews("categorySheetBackdrop", "categorySheet", 0);
    const double width = QVDeviceInfo::screenWidth();
    auto title = View::make<Label>(Rect{20, 0, width - 80, kCategorySheetTitleHeight});
    title->setFont(QVFont::fontSize(15));
    title->setTextColor(QVColor::colorWithValue(0xFF333333));
    title->setText("选择类型");
    containedView->addSubview(title);
    auto close = Button::buttonWithType(ButtonType::Custom);
    close->setFrame(Rect{width - 60, 0, 60, kCategorySheetTitleHeight});
    close->setTitle(std::string("取消"), ControlStateNormal);
    close->setTitleColor(QVColor::colorWithValue(0xFF999999), ControlStateNormal);
    close->setAccessibilityIdentifier("categorySheetCancel");
    containedView->addSubview(close);

    tagListView = View::make<QVTagView>(Rect{0, kCategorySheetTitleHeight, width, 0});
    tagListView->setTranslatesAutoresizingMaskIntoConstraints(false);
    tagListView->setAccessibilityIdentifier("categorySheetTags");
    containedView->addSubview(tagListView);

    // Zero holds the place until setupSubviews has measured the filled grid and sets the real
    // height through this member.
    tagListViewHeightConstraint = tagListView->heightAnchor().constraintEqualToConstant(0);
    auto constraints = sheetConstraints();
    // The sheet's height follows the grid: 50 for the title row, then the grid, then 41 left below
    // it, since kChromeHeight is 91.
    constraints.insert(
        constraints.end(),
        {
            tagListView->topAnchor().constraintEqualToAnchor(containedView->topAnchor(),
                                                             kCategorySheetTitleHeight),
            tagListView->leadingAnchor().constraintEqualToAnchor(containedView->leadingAnchor()),
            tagListView->trailingAnchor().constraintEqualToAnchor(containedView->trailingAnchor()),
            tagListViewHeightConstraint,
            containedView->heightAnchor().constraintEqualToAnchor(tagListView->heightAnchor(), 1.0,
                                                                  kChromeHeight),
        });
    LayoutConstraint::activateConstraints(constraints);

    // The controls belong to the sheet's own views, so a strong capture would form a cycle and
    // keep the sheet alive.
    std::weak_ptr<QVCurrentDayAssetsChooseResultCategoryViewController> weak =
        std::static_pointer_cast<QVCurrentDayAssetsChooseResultCategoryViewController>(
            shared_from_this());
    for (const auto& control : {backdrop, close}) {
        control->addTarget(
            [weak](Control& sender) {
                if (auto sheet = weak.lock()) sheet->cancelAction(sender.shared_from_this());
            },
            ControlEventTouchUpInside);
    }
}

void QVCurrentDayAssetsChooseResultCategoryViewController::viewDidLoad() {
    QVCurrentAssetsSheetViewController::viewDidLoad();
    setupSubviews();
}

void QVCurrentDayAssetsChooseResultCategoryViewController::setupSubviews() {
    setIsHiddenNavigationBar(true);
    QVCurrentAssetsRowLayout::styleTagView(*tagListView, QVDeviceInfo::screenWidth());
    // The grid receives the tags in the order of tagList_, which lets the click block use its
    // index on tagList_ directly.
    tagListView->setTagList(QVTagItemArray(tagList_.begin(), tagList_.end()));

    // Measured after styling and filling, because both shape the height. A grid 120 high gives a
    // sheet of 211 and a bottom of -211, just out of sight.
    const double height = tagListView->totalHeight();
    tagListViewHeightConstraint->setConstant(height);
    containedViewBottomConstraint->setConstant(-(kChromeHeight + height));

    std::weak_ptr<QVCurrentDayAssetsChooseResultCategoryViewController> weak =
        std::static_pointer_cast<QVCurrentDayAssetsChooseResultCategoryViewController>(
            shared_from_this());
    tagListView->setTagClickBlock([weak](long index) {
        auto sheet = weak.lock();
        if (!sheet || index < 0 || index >= static_cast<long>(sheet->tagList_.size())) return;
        // Stored before the slide starts, because sheetDidSlideAway reads it when the slide ends.
        sheet->selectedItem_ = sheet->tagList_[static_cast<std::size_t>(index)];
        sheet->cancelAction(nullptr);
    });
    view()->layoutIfNeeded();
}

void QVCurrentDayAssetsChooseResultCategoryViewController::cancelAction(QVSender sender) {
    (void)sender;
    slideSheetAway(-(kChromeHeight + tagListView->totalHeight()));
}

// The block runs with the sheet already removed from its opener. After a plain close selectedItem_
// is still null and the block is not called.
void QVCurrentDayAssetsChooseResultCategoryViewController::sheetDidSlideAway() {
    if (completionBlock_ && selectedItem_) completionBlock_(selectedItem_);
}
