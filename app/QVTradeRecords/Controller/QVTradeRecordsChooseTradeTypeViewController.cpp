/*
 * Runs a bottom panel for picking a trade category: an "all" tag, two blocks of category tags and
 * a cancel button over a dimmed backdrop. loadView builds the views and constraints,
 * setUpBasicView sets the parts that do not depend on data, and setItemList fills the blocks,
 * wires the taps and works out the panel height. Taps on a tag, the cancel button or the backdrop
 * all lead to closeWith, which calls the opener's block once until a block is set again. barTitle_
 * has to be in place before setItemList, which hands it to the three tag views.
 */
#include "QVTradeRecords/Controller/QVTradeRecordsChooseTradeTypeViewController.h"

#include <algorithm>
#include <cmath>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVTagView/QVSimpleTagListView.h"
#include "platform/ui/LayoutConstraint.h"

using namespace platform::ui;

namespace {

constexpr double kTagPaddingVertical = 10;
constexpr double kTagPaddingHorizontal = 20;
constexpr double kTagButtonHeight = 30;
constexpr double kTagAllHeight = 50;
constexpr double kCancelHeight = 50;
constexpr double kBlockTitleGap = 10;

// Buttons are a third of the usable width, so up to three tags take one row. 3 tags give 65 pt and
// 4 give 110; an empty group still takes 65.
double tagBlockHeight(std::size_t count) { return count < 4 ? 65 : 110; }

std::shared_ptr<QVSimpleTagListView> tradeTypeTagView(const std::shared_ptr<View>& parent,
                                                      const char* identifier) {
    auto view = View::make<QVSimpleTagListView>();
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    view->setAccessibilityIdentifier(identifier);
    // The block has a fixed height, so clipping keeps its tags from being drawn over the block
    // below.
    view->setClipsToBounds(true);
    parent->addSubview(view);
    return view;
}

}  // namespace

void QVTradeRecordsChooseTradeTypeViewController::loadView() {
    QVBaseViewController::loadView();
    auto root = view();
    root->setBackgroundColor(Color::fromARGB(0x66000000));
    root->setAccessibilityIdentifier("chooseTradeTypeView");
    // A tap on the backdrop cancels, as the cancel control does.
    auto backdrop = View::make<Button>(root->bounds());
    // The size is taken from the root at load time; the mask keeps the backdrop covering the root
    // when that size changes.
    backdrop->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    backdrop->setAccessibilityIdentifier("chooseTradeTypeBackdrop");
    root->addSubview(backdrop);
    // The page's view holds the buttons and they hold their targets, so a strong capture would
    // keep the page alive through its own controls.
    std::weak_ptr<QVTradeRecordsChooseTradeTypeViewController> weak =
        std::static_pointer_cast<QVTradeRecordsChooseTradeTypeViewController>(shared_from_this());
    backdrop->addTarget(
        [weak](Control& sender) {
            if (auto popUp = weak.lock())
                popUp->handleCancelChooseTradeTypeEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);

    const double width = QVDeviceInfo::screenWidth();
    // Starts just below the lower edge of the root and so out of sight. The height of 300 is
    // provisional: setItemList sets the real width and height and keeps this position.
    containerView_ = View::make<View>(Rect{0, root->bounds().height(), width, 300});
    containerView_->setBackgroundColor(Color::white());
    containerView_->setAccessibilityIdentifier("chooseTradeTypeContainer");
    // Added after the backdrop so that it lies on top; the other way round the backdrop would take
    // the taps meant for the tags.
    root->addSubview(containerView_);
    // The container is placed by frame; its content follows constraints inside it.
    auto content = View::make<View>();
    content->setTranslatesAutoresizingMaskIntoConstraints(false);
    containerView_->addSubview(content);
    tagAllView_ = tradeTypeTagView(content, "tagAllView");
    tagBuyListView_ = tradeTypeTagView(content, "tagBuyListView");
    tagTransferListView_ = tradeTypeTagView(content, "tagTransferListView");
    cancelButton_ = View::make<Button>();
    cancelButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
    cancelButton_->setTitle("取消", ControlStateNormal);
    cancelButton_->setTitleColor(QVColor::colorWithValue(0xFF333333), ControlStateNormal);
    cancelButton_->titleLabel()->setFont(QVFont::fontSize(16));
    cancelButton_->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    cancelButton_->setAccessibilityIdentifier("chooseTradeTypeCancel");
    content->addSubview(cancelButton_);
    cancelButton_->addTarget(
        [weak](Control& sender) {
            if (auto popUp = weak.lock())
                popUp->handleCancelChooseTradeTypeEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);

    // Both height constraints are members because layoutBlock changes their constants to suit the
    // number of tags; 65 is the height for one row.
    tagBuyListHeightLayoutConstraint_ =
        tagBuyListView_->heightAnchor().constraintEqualToConstant(65);
    tagTransferListHeightLayoutConstraint_ =
        tagTransferListView_->heightAnchor().constraintEqualToConstant(65);
    // Left out of the list activated below. It holds the space wanted under the cancel button, 0
    // or 34, which setItemList adds to the panel height.
    viewBottomConstraint_ =
        containerView_->bottomAnchor().constraintEqualToAnchor(cancelButton_->bottomAnchor(), 0);
    // One vertical chain: a gap of 10, the "all" block of 50, the two group blocks, a gap of 10
    // and the cancel button of 50. setItemList adds up the same parts by hand, so a change to the
    // chain needs the same change there.
    std::vector<LayoutConstraintPtr> constraints = {
        content->leadingAnchor().constraintEqualToAnchor(containerView_->leadingAnchor()),
        content->trailingAnchor().constraintEqualToAnchor(containerView_->trailingAnchor()),
        content->topAnchor().constraintEqualToAnchor(containerView_->topAnchor()),
        tagAllView_->topAnchor().constraintEqualToAnchor(content->topAnchor(), kBlockTitleGap),
        tagAllView_->heightAnchor().constraintEqualToConstant(kTagAllHeight),
        tagBuyListView_->topAnchor().constraintEqualToAnchor(tagAllView_->bottomAnchor()),
        tagBuyListHeightLayoutConstraint_,
        tagTransferListView_->topAnchor().constraintEqualToAnchor(tagBuyListView_->bottomAnchor()),
        tagTransferListHeightLayoutConstraint_,
        cancelButton_->topAnchor().constraintEqualToAnchor(tagTransferListView_->bottomAnchor(),
                                                           kBlockTitleGap),
        cancelButton_->heightAnchor().constraintEqualToConstant(kCancelHeight),
        cancelButton_->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor()),
        cancelButton_->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        content->bottomAnchor().constraintEqualToAnchor(cancelButton_->bottomAnchor()),
    };
    for (const auto& tags : {tagAllView_, tagBuyListView_, tagTransferListView_}) {
        constraints.push_back(
            tags->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor()));
        constraints.push_back(
            tags->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()));
    }
    LayoutConstraint::activateConstraints(constraints);
}

void QVTradeRecordsChooseTradeTypeViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setUpBasicView();
}

void QVTradeRecordsChooseTradeTypeViewController::setUpBasicView() {
    setIsHiddenNavigationBar(true);
    // Leaves 34 pt under the cancel button for the home indicator. It has to be set before
    // setItemList reads the constant.
    if (isIPhoneX()) viewBottomConstraint_->setConstant(34);
    tagAllView_->setup();
    // Lined up with the blocks below it.
    tagAllView_->setTagPaddingVertical(kTagPaddingVertical);
    tagAllView_->setTagPaddingHorizontal(kTagPaddingHorizontal);
    tagAllView_->setButtonHeight(kTagButtonHeight);
    // A starting value; setItemList replaces it with the width computed for the group blocks.
    tagAllView_->setButtonWidth(105);
}

void QVTradeRecordsChooseTradeTypeViewController::setCancelChooseTradeTypeEventBlock(
    CloseBlock block) {
    cancelChooseTradeTypeEventBlock_ = std::move(block);
    // Setting a block also allows one more close, so an opener that shows the panel again has to
    // set the block again, even if it is the same one.
    closed_ = false;
}

void QVTradeRecordsChooseTradeTypeViewController::closeWith(bool chosen,
                                                            std::optional<nlohmann::json> choice) {
    // One close per opening: a second tap during the slide-out, or a second category
    // with the tapped title, must not reload the list again.
    if (!cancelChooseTradeTypeEventBlock_ || closed_) return;
    // Set before the call, so that a close made from inside the block returns at once.
    closed_ = true;
    // Calling a copy keeps the function alive if the opener replaces or clears the stored block
    // while it runs.
    auto block = cancelChooseTradeTypeEventBlock_;
    block(chosen, choice);
}

// Fills one group block and sizes it to its list. The paddings, current title and button width are
// set before addTags so that they are in place when the tags are added. The height constraint
// passed in must be the one belonging to the same tag view.
void QVTradeRecordsChooseTradeTypeViewController::layoutBlock(
    const std::shared_ptr<QVSimpleTagListView>& tags, const LayoutConstraintPtr& height,
    const std::vector<std::shared_ptr<QVTradeRecordTagCategoryItem>>& list) {
    std::vector<std::string> titles;
    for (const auto& category : list) titles.push_back(category->categoryDesc);
    tags->setup();
    tags->setTagPaddingVertical(kTagPaddingVertical);
    tags->setTagPaddingHorizontal(kTagPaddingHorizontal);
    tags->setButtonHeight(kTagButtonHeight);
    tags->setTagTitle(barTitle_);
    height->setConstant(tagBlockHeight(titles.size()));
    // Takes 2 * (10 + 20) = 60 pt off the screen width and shares the rest among three buttons: a
    // 375 pt screen gives (375 - 60) / 3 = 105.
    tags->setButtonWidth(
        (QVDeviceInfo::screenWidth() - 2 * (kTagPaddingVertical + kTagPaddingHorizontal)) / 3);
    tags->setTagListViewType(1);
    tags->addTags(titles);
    // Tags are found by their category, as titles may repeat.
    const auto& buttons = tags->tagButtons();
    // Pairs buttons with categories by index, so it relies on the buttons being in the order of
    // the titles. The double bound keeps both accesses in range if the counts differ.
    for (std::size_t i = 0; i < buttons.size() && i < list.size(); ++i)
        buttons[i]->setAccessibilityIdentifier("tradeTypeTag" + list[i]->categoryId);
}

void QVTradeRecordsChooseTradeTypeViewController::setItemList(
    const QVTradeRecordTagCategoryList& itemList) {
    // Asking for the view loads it. The tag views and constraints used below are made in loadView,
    // so without this a call before the first showing would use null pointers.
    if (!isViewLoaded()) (void)view();
    tagAllView_->setTagTitle(barTitle_);
    tagAllView_->setTagListViewType(1);
    // The groups in the server's order, each name once.
    groupTitleList_.clear();
    for (const auto& entry : itemList) {
        if (std::find(groupTitleList_.begin(), groupTitleList_.end(), entry.groupName) ==
            groupTitleList_.end())
            groupTitleList_.push_back(entry.groupName);
    }
    buyList_.clear();
    transferList_.clear();
    // Groups are matched to blocks by position, not by name. For entries of groups A, B, A, C the
    // first block gets both A entries, the second gets B, and C is left out. With fewer than two
    // groups both lists stay empty and only the "all" tag is offered.
    if (groupTitleList_.size() >= 2) {
        for (const auto& entry : itemList) {
            if (entry.groupName == groupTitleList_[0]) {
                buyList_.push_back(entry.category);
            } else if (entry.groupName == groupTitleList_[1]) {
                transferList_.push_back(entry.category);
            }
        }
    }
    // Runs before the "all" block gets its width, because that width is copied from the one
    // computed here.
    layoutBlock(tagBuyListView_, tagBuyListHeightLayoutConstraint_, buyList_);
    tagAllView_->setButtonWidth(tagBuyListView_->buttonWidth());
    tagAllView_->addTags({KQVTradeRecordAllTag});
    if (!tagAllView_->tagButtons().empty())
        tagAllView_->tagButtons().front()->setAccessibilityIdentifier("tradeTypeTagAll");
    layoutBlock(tagTransferListView_, tagTransferListHeightLayoutConstraint_, transferList_);

    std::weak_ptr<QVTradeRecordsChooseTradeTypeViewController> weak =
        std::static_pointer_cast<QVTradeRecordsChooseTradeTypeViewController>(shared_from_this());
    // The tapped title is ignored: the choice is category id "0" with the general page title, not
    // the text of the tag.
    tagAllView_->setClickTagEventBlock([weak](const std::optional<std::string>&) {
        if (auto popUp = weak.lock())
            popUp->closeWith(true,
                             nlohmann::json{{"categoryId", "0"}, {"barTitle", KQVTradeRecords}});
    });
    // Makes the tap handler for one group. It searches only that group's list, so an equal title
    // in the other group is not picked by mistake, and it reads the list at the time of the tap
    // instead of keeping a copy.
    auto blockHandler = [weak](bool first) {
        return [weak, first](const std::optional<std::string>& title) {
            auto popUp = weak.lock();
            if (!popUp || !title) return;
            const auto& list = first ? popUp->buyList_ : popUp->transferList_;
            // The first category with the title; a duplicate title acts once.
            for (const auto& category : list) {
                if (category->categoryDesc != *title) continue;
                popUp->closeWith(true, nlohmann::json{{"categoryId", category->categoryId},
                                                      {"barTitle", category->categoryDesc}});
                return;
            }
        };
    };
    tagBuyListView_->setClickTagEventBlock(blockHandler(true));
    tagTransferListView_->setClickTagEventBlock(blockHandler(false));

    // The width is set and laid out first; the height is worked out afterwards from the constants.
    containerView_->setFrame(Rect{containerView_->frame().x(), containerView_->frame().y(),
                                  QVDeviceInfo::screenWidth(), containerView_->frame().height()});
    containerView_->layoutIfNeeded();
    // Three tags in the first group, five in the second and 34 pt at the bottom give 10 + 50 + 65
    // + 110 + 10 + 50 + 34 = 329. Without the bottom space it is 295.
    const double fitted = kBlockTitleGap + kTagAllHeight +
                          tagBuyListHeightLayoutConstraint_->constant() +
                          tagTransferListHeightLayoutConstraint_->constant() + kBlockTitleGap +
                          kCancelHeight + viewBottomConstraint_->constant();
    Rect frame = containerView_->frame();
    containerView_->setFrame(Rect{frame.x(), frame.y(), frame.width(), fitted});
    containerView_->layoutIfNeeded();
    // Stored as whole points, rounded down, after the final frame is set; taken earlier it would
    // still be the old height.
    containerHeight_ = static_cast<std::uint64_t>(std::floor(containerView_->frame().height()));
}

void QVTradeRecordsChooseTradeTypeViewController::handleCancelChooseTradeTypeEvent(
    QVSender sender) {
    (void)sender;
    // False with no choice tells the opener that nothing was picked. The once-only rule of
    // closeWith covers this path too, so a cancel right after a chosen tag has no effect.
    closeWith(false, std::nullopt);
}
