#include "QVHome/Controller/QVCurrentDayAssetsChooseResultCategoryViewController.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {

constexpr double kCategorySheetAnimation = 0.3;
constexpr double kCategorySheetNotchedBottom = 34;
constexpr double kCategorySheetTitleHeight = 50;

}  // namespace

void QVCurrentDayAssetsChooseResultCategoryViewController::loadView() {
    QVBaseViewController::loadView();
    auto root = view();
    root->setBackgroundColor(Color{0, 0, 0, 0.4});
    const double width = QVDeviceInfo::screenWidth();

    // A tap on the dimmed backdrop closes the sheet.
    auto backdrop = Button::buttonWithType(ButtonType::Custom);
    backdrop->setFrame(root->bounds());
    backdrop->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    backdrop->setAccessibilityIdentifier("categorySheetBackdrop");
    root->addSubview(backdrop);

    containedView = View::make<View>();
    containedView->setTranslatesAutoresizingMaskIntoConstraints(false);
    containedView->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    containedView->setAccessibilityIdentifier("categorySheet");
    root->addSubview(containedView);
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

    tagListViewHeightConstraint = tagListView->heightAnchor().constraintEqualToConstant(0);
    containedViewBottomConstraint =
        containedView->bottomAnchor().constraintEqualToAnchor(root->bottomAnchor(), 0);
    LayoutConstraint::activateConstraints({
        containedViewBottomConstraint,
        containedView->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        containedView->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor()),
        tagListView->topAnchor().constraintEqualToAnchor(containedView->topAnchor(),
                                                         kCategorySheetTitleHeight),
        tagListView->leadingAnchor().constraintEqualToAnchor(containedView->leadingAnchor()),
        tagListView->trailingAnchor().constraintEqualToAnchor(containedView->trailingAnchor()),
        tagListViewHeightConstraint,
        containedView->heightAnchor().constraintEqualToAnchor(tagListView->heightAnchor(), 1.0,
                                                              kChromeHeight),
    });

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
    QVBaseViewController::viewDidLoad();
    setupSubviews();
}

void QVCurrentDayAssetsChooseResultCategoryViewController::setupSubviews() {
    setIsHiddenNavigationBar(true);
    const auto sizeType = QVDeviceInfo::deviceScreenSizeType();
    const bool narrow = sizeType == 1 || sizeType == 2;
    tagListView->setLeftMargin(20);
    tagListView->setTopMargin(20);
    tagListView->setCornerRadius(15);
    tagListView->setTitleFontSize(narrow ? 12 : 14);
    tagListView->setTagVerticalSpace(narrow ? 12 : 20);
    tagListView->setTagHorizontalSpace(10);
    tagListView->setTagHeight(30);
    tagListView->setTagViewWidth(QVDeviceInfo::screenWidth());
    tagListView->setIsEqualTagWidth(true);
    tagListView->setNormalBgImage(QVImage::stretchImage("icon_tagButton_normal"));
    tagListView->setSelectedBgImage(QVImage::stretchImage("icon_tagButton_selected"));
    tagListView->setTitleNormalColor(QVColor::colorWithValue(0xFF333333));
    tagListView->setTitleSelectedColor(QVColor::colorWithValue(0xFF976A01));
    tagListView->setTagList(QVTagItemArray(tagList_.begin(), tagList_.end()));

    const double height = tagListView->totalHeight();
    tagListViewHeightConstraint->setConstant(height);
    containedViewBottomConstraint->setConstant(-(kChromeHeight + height));

    std::weak_ptr<QVCurrentDayAssetsChooseResultCategoryViewController> weak =
        std::static_pointer_cast<QVCurrentDayAssetsChooseResultCategoryViewController>(
            shared_from_this());
    tagListView->setTagClickBlock([weak](long index) {
        auto sheet = weak.lock();
        if (!sheet || index < 0 || index >= static_cast<long>(sheet->tagList_.size())) return;
        sheet->selectedItem_ = sheet->tagList_[static_cast<std::size_t>(index)];
        sheet->cancelAction(nullptr);
    });
    view()->layoutIfNeeded();
}

void QVCurrentDayAssetsChooseResultCategoryViewController::viewDidAppear(bool animated) {
    QVBaseViewController::viewDidAppear(animated);
    View::animateWithDuration(kCategorySheetAnimation, [this] {
        containedViewBottomConstraint->setConstant(isIPhoneX() ? kCategorySheetNotchedBottom : 0);
        view()->layoutIfNeeded();
    });
}

void QVCurrentDayAssetsChooseResultCategoryViewController::showInViewController(
    const std::shared_ptr<ViewController>& controller) {
    if (!controller || parentViewController() == controller) return;
    controller->addChildViewController(shared_from_this());
    view()->setFrame(controller->view()->frame());
    const bool appearNow = controller->isAppeared();
    if (appearNow) beginAppearanceTransition(true, false);
    controller->view()->addSubview(view());
    didMoveToParentViewController(controller.get());
    if (appearNow) endAppearanceTransition();
}

void QVCurrentDayAssetsChooseResultCategoryViewController::cancelAction(QVSender sender) {
    (void)sender;
    std::weak_ptr<QVCurrentDayAssetsChooseResultCategoryViewController> weak =
        std::static_pointer_cast<QVCurrentDayAssetsChooseResultCategoryViewController>(
            shared_from_this());
    View::animateWithDuration(
        kCategorySheetAnimation,
        [this] {
            containedViewBottomConstraint->setConstant(
                -(kChromeHeight + tagListView->totalHeight()));
            view()->layoutIfNeeded();
        },
        [weak](bool) {
            auto sheet = weak.lock();
            if (!sheet || !sheet->parentViewController()) return;
            sheet->removeFromParentViewController();
            sheet->view()->removeFromSuperview();
            if (sheet->completionBlock_ && sheet->selectedItem_)
                sheet->completionBlock_(sheet->selectedItem_);
        });
}
