/*
 * Declares the object that stands between the home screen, its table and its overlays. The screen
 * sets the event receiver and the two row lists, then passes in its views and constraints; from
 * then on the table methods read the lists and the overlay methods work on the stored views. The
 * setters defined here only store what they are given: none reloads the table or redraws a view,
 * so the caller follows up where the change should show. Smart pointers and flags start empty or
 * false, and code that uses them has to allow for that.
 */
#pragma once
// QVHomePresenter
// The view logic of the home tab. The home screen stays the table's data source and
// delegate; for every row it asks the presenter for the cell, the row height and the
// footer, and forwards willDisplayCell. The presenter builds and fills each row's cell
// from the row's record, sizes rows by the screen-size class and turns
// every tap a cell reports into one call on the screen's QVHomeEventInterface. It also
// drives the overlays whose views the screen hands it: the new-user guide, the notice
// bar, the restricted-purchase bar and the activity button.
//
// Guarantees:
//  - Main thread only. It sends no requests and writes no stored state.
//  - itemList and itemFootList are the data manager's own lists (shared, not copied), so
//    a rebuild by the manager shows at the next reload. A row's kind is what it holds
//    (QVHomeRows.h); a row of any other kind is an empty row 0 high.
//  - Every block given to a cell or a controller holds the presenter weakly and looks up
//    homeEventInterface at the moment of the tap: when either is gone a tap does nothing.
//  - The footer panel and the two bar controllers are made on first use and live as long
//    as the presenter; the overlay views are the screen's, kept strongly, never added or
//    removed here.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "QVHome/Model/QVHomeRecords.h"
#include "QVHome/Model/QVHomeRows.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

// Declared by name only, since this header uses them just through smart pointers. A source file
// that calls their methods has to include their own headers.
class QVNavigationBar;
class QVRadarView;
class QVHomeEventInterface;
class QVHomeTradeViewController;
class QVCommonRestrictionBuyTipsController;
class QVHomePlanLayerViewController;
class QVHomeEarningsCell;

// Must be created in a shared_ptr. The blocks given to cells come from weak_from_this, which
// yields an empty pointer for an object on the stack or in a unique_ptr, and their taps would then
// do nothing. For the same reason no block can be built inside the constructor.
class QVHomePresenter : public platform::ui::AnimationDelegate,
                        public std::enable_shared_from_this<QVHomePresenter> {
  public:
    using TableViewPtr = std::shared_ptr<platform::ui::TableView>;
    using CellPtr = std::shared_ptr<platform::ui::TableViewCell>;

    // Registers the nib-based cell classes, so a presenter has to exist before the first cell is
    // asked for. It takes no views or lists; those come later through the setters.
    QVHomePresenter();
    // Overrides a virtual destructor, so deletion through an AnimationDelegate pointer also
    // releases the members here.
    ~QVHomePresenter() override;
    // A copy would share the footer panel, whose blocks point back to the first presenter, so taps
    // would follow the first one's receiver and not the copy's.
    QVHomePresenter(const QVHomePresenter&) = delete;
    QVHomePresenter& operator=(const QVHomePresenter&) = delete;

    // ---- Rows (the screen's table answers)
    // The cell of the row's record; an empty cell for a row outside itemList.
    CellPtr tableView_cellForRowAtIndexPath(const TableViewPtr& tableView,
                                            const platform::ui::IndexPath& indexPath);
    // The height by the same kinds; 0 outside itemList.
    double tableView_heightForRowAtIndexPath(const TableViewPtr& tableView,
                                             const platform::ui::IndexPath& indexPath);
    // A detail cell (either login state) about to show lays itself out at once.
    void tableView_willDisplayCell_forRowAtIndexPath(const TableViewPtr& tableView,
                                                     platform::ui::TableViewCell& cell,
                                                     const platform::ui::IndexPath& indexPath);
    // The trade panel's view and height for a section whose footer record is a
    // QVHomeTradeItem; no view and 0 otherwise.
    std::shared_ptr<platform::ui::View> tableView_viewForFooterInSection(
        const TableViewPtr& tableView, long section);
    // Uses the same test on the footer record as the view method. Change one and the other must
    // follow, or a section gets a panel without height or a gap without a panel.
    double tableView_heightForFooterInSection(const TableViewPtr& tableView, long section);
    // The first visible earnings cell shows no total assets (at logout).
    void clearHomeTotalAssetsText(const TableViewPtr& tableView);

    // The per-kind steps of tableView_cellForRowAtIndexPath.
    CellPtr tableView_cellForHomeNoticeItem(const TableViewPtr& tableView,
                                            const std::shared_ptr<QVHomeNoticeItem>& item);
    // Also empties the notice bar once it has a cell, so filling this row has an effect outside
    // the table.
    CellPtr tableView_cellForHomeBannersArray(const TableViewPtr& tableView,
                                              const QVHomeBannerList& banners);
    // For a yield record whose isLoginned() is true. The tap block is attached only when the cell
    // is first made; the bubble's place and width are set on every fill.
    CellPtr tableView_cellForHomeSevenDayYieldItem(
        const TableViewPtr& tableView, const std::shared_ptr<QVHomeSevenDayYieldItem>& item);
    // For a yield record whose isLoginned() is false. Shows "--" while the record has no data, and
    // places the bubble with other offsets than the signed-in cell.
    CellPtr tableView_cellForHomeSevenDayYieldUnloginItem(
        const TableViewPtr& tableView, const std::shared_ptr<QVHomeSevenDayYieldItem>& item);
    // Splits the record's arriveTimeTitle at its commas into a left and a right label; a title
    // without a comma changes neither.
    CellPtr tableView_cellForHomeDetailItem(const TableViewPtr& tableView,
                                            const std::shared_ptr<QVHomeDetailItem>& item);
    // Shows the record's descriptionText, or an empty text when the record is null.
    CellPtr tableView_cellForHomeDetailUnloginItem(const TableViewPtr& tableView,
                                                   const std::shared_ptr<QVHomeDetailItem>& item);
    // Also stores the record in shownEarningsItem_, even when null, because the cell's tap block
    // is set once and reads it from there. Calling this for one record while another is on screen
    // would change what taps report.
    CellPtr tableView_cellForHomeEarningsItem(const TableViewPtr& tableView,
                                              const std::shared_ptr<QVHomeEarningsItem>& item);
    // The tap block keeps the record it was filled with, unlike the earnings row, so several such
    // rows can each report their own.
    CellPtr tableView_cellForHomeAddRateItem(const TableViewPtr& tableView,
                                             const std::shared_ptr<QVHomeAddRateItem>& item);
    // Taps come with a position in the record's securityInfoList. Positions outside the list are
    // ignored, and a null entry is reported with an empty address.
    CellPtr tableView_cellForHomeSecurityItem(const TableViewPtr& tableView,
                                              const std::shared_ptr<QVHomeSecurityItem>& item);
    // A tap here raises the immediate-buy event; the record itself is not passed to the receiver.
    CellPtr tableView_cellForHomeNewUserAwardItem(
        const TableViewPtr& tableView, const std::shared_ptr<QVHomeNewUserAwardItem>& item);
    // Spacer rows, and an empty row for anything else.
    CellPtr tableView_cellForOther(const TableViewPtr& tableView, const QVHomeRow& item);
    // Which parts of the earnings cell show for the record's earningsStatus, and the
    // cell's bottom constraints by screen-size class.
    void handleEarningCellSubviewsHiddenOrNot(const std::shared_ptr<QVHomeEarningsCell>& cell,
                                              const std::shared_ptr<QVHomeEarningsItem>& item);
    // The constants depend on the screen-size class alone. The record is accepted but not read, so
    // null is fine there; a null cell makes the call do nothing.
    void handleEarningCellSubviewsLayoutConstraint(const std::shared_ptr<QVHomeEarningsCell>& cell,
                                                   const std::shared_ptr<QVHomeEarningsItem>& item);

    // The footer's buy and withdraw panel, made on first use; every call hands it the
    // first footer record's award picture, user type and bottom description.
    std::shared_ptr<QVHomeTradeViewController> homeTradeViewController();

    // ---- New-user guide overlay
    // Resets the overlay and shows one step (show type 1 to 8); the block runs once the
    // text has faded in. Another show type leaves the overlay reset and never calls it.
    void showNewUserTransformStatusView(const std::shared_ptr<QVNewUserTransformInfoItem>& item,
                                        std::function<void()> completion);
    // The only step that takes no record; the other seven are handed the guide item.
    void confingUIForShowTypeOne();
    void confingUIForShowTypeTwo(const std::shared_ptr<QVNewUserTransformInfoItem>& item);
    void confingUIForShowTypeThree(const std::shared_ptr<QVNewUserTransformInfoItem>& item);
    void confingUIForShowTypeFour(const std::shared_ptr<QVNewUserTransformInfoItem>& item);
    void confingUIForShowTypeFive(const std::shared_ptr<QVNewUserTransformInfoItem>& item);
    void confingUIForShowTypeSix(const std::shared_ptr<QVNewUserTransformInfoItem>& item);
    void confingUIForShowTypeSeven(const std::shared_ptr<QVNewUserTransformInfoItem>& item);
    void confingUIForShowTypeEight(const std::shared_ptr<QVNewUserTransformInfoItem>& item);
    void handleTransformTipLabelAnimationEvent();
    void handleTransformTipLabelAnimationCompletionEvent();
    // The falling coins of step 2, until endTransformMoneyAnimation.
    void startTransformMoneyAnimation();
    void endTransformMoneyAnimation();
    std::shared_ptr<platform::ui::BasicAnimation> handleTransformMoneyBasicAnimation(
        const std::string& keyPath);
    std::shared_ptr<platform::ui::AnimationGroup> handleTransformMoneyGroupAnimationFromValue(
        platform::ui::Point fromValue, platform::ui::Point toValue);

    // ---- Notice bar, restricted-purchase bar, activity button
    // After each data arrival: nothing unless the object is the extras dictionary; an entry
    // of the wrong type is skipped.
    void updateHomePresenter(const std::shared_ptr<platform::ui::ViewController>& parent,
                             const std::optional<QVHomeExtras>& object);
    void setUpHomeActivityItem(const std::shared_ptr<QVHomeActivityItem>& item);
    // Made on first use.
    std::shared_ptr<QVCommonRestrictionBuyTipsController> commonRestrictionBuyTipsController();
    // The parent is passed in on each call, here and when clearing. This class has no member for
    // it, so the caller has to supply the right one both times.
    void setUpHomeRestrictionBuyVC(const std::shared_ptr<platform::ui::ViewController>& parent,
                                   const std::shared_ptr<QVHomeRestrictionBuyItem>& item);
    void clearHomeRestrictionBuyVC(const std::shared_ptr<platform::ui::ViewController>& parent);
    // Made on first use.
    std::shared_ptr<QVHomePlanLayerViewController> planLayerViewController();
    // Fills the notice bar; nullptr empties and hides it.
    void updateHomeNoticeItem(const std::shared_ptr<QVHomeNoticeItem>& item);
    bool isHomeNoticeExpand() const { return isHomeNoticeExpand_; }
    // Unfolds or folds the bar with animation; dropped while one runs or when unchanged.
    void setIsHomeNoticeExpand(bool expand);
    void handleHomeNoticeIconButtonEvent(const std::shared_ptr<platform::ui::View>& sender);
    // The flag as last set, false at first. It is not worked out from any view.
    bool restrictionBuyViewHiden() const { return restrictionBuyViewHiden_; }
    // Records the state only; hiding or showing the bar itself is a separate step.
    void setRestrictionBuyViewHiden(bool hidden) { restrictionBuyViewHiden_ = hidden; }

    // ---- Properties
    std::shared_ptr<QVHomeEventInterface> homeEventInterface() const {
        // Gives a strong pointer, or null once the receiver is gone. Test and use the same
        // returned pointer: calling twice could give an object the first time and null the second.
        return homeEventInterface_.lock();
    }
    // A shared_ptr converts to this parameter, so the caller can pass its own and stay the owner.
    // The presenter does not keep the receiver alive, which avoids a cycle when the receiver is
    // also what holds the presenter.
    void setHomeEventInterface(std::weak_ptr<QVHomeEventInterface> v) {
        homeEventInterface_ = std::move(v);
    }
    // Null until a list is set. The row methods accept that and answer with empty cells and height
    // 0.
    const std::shared_ptr<QVHomeRowList>& itemList() const { return itemList_; }
    // Swaps the pointer only. The table has to be reloaded afterwards, or it goes on asking by its
    // old row count; rows beyond a shorter list then come back empty.
    void setItemList(std::shared_ptr<QVHomeRowList> v) { itemList_ = std::move(v); }
    const std::shared_ptr<QVHomeRowList>& itemFootList() const { return itemFootList_; }
    // Indexed by section, not by row: entry 0 serves section 0, and that first entry is also the
    // one that fills the trade panel.
    void setItemFootList(std::shared_ptr<QVHomeRowList> v) { itemFootList_ = std::move(v); }
    // A panel given here is used as it is: homeTradeViewController() attaches the buy and withdraw
    // blocks only to one it makes itself. Setting null makes the next call build and connect a new
    // panel.
    void setHomeTradeViewController(std::shared_ptr<QVHomeTradeViewController> v) {
        homeTradeViewController_ = std::move(v);
    }
    // Replaces the stored controller and releases the presenter's hold on the former one; a view
    // of it that is still on screen is not taken down here.
    void setCommonRestrictionBuyTipsController(
        std::shared_ptr<QVCommonRestrictionBuyTipsController> v) {
        commonRestrictionBuyTipsController_ = std::move(v);
    }
    // Stores the controller without touching its view or its parent, so any change on screen is up
    // to the caller.
    void setPlanLayerViewController(std::shared_ptr<QVHomePlanLayerViewController> v) {
        planLayerViewController_ = std::move(v);
    }
    bool isAnimating() const { return isAnimating_; }
    // Changes the flag without starting or stopping an animation. Leaving it true with none
    // running would keep setIsHomeNoticeExpand from doing anything.
    void setIsAnimating(bool v) { isAnimating_ = v; }
    const std::shared_ptr<QVHomeRestrictionBuyItem>& homeRestrictionBuyItem() const {
        return homeRestrictionBuyItem_;
    }
    // Keeps the record but does not update the restricted-purchase bar; setUpHomeRestrictionBuyVC
    // is the method that receives a record together with a parent.
    void setHomeRestrictionBuyItem(std::shared_ptr<QVHomeRestrictionBuyItem> v) {
        homeRestrictionBuyItem_ = std::move(v);
    }
    const std::shared_ptr<QVHomePlanLayerItem>& homePlanLayerItem() const {
        return homePlanLayerItem_;
    }
    // Keeps the record only, with no effect on planLayerViewController_.
    void setHomePlanLayerItem(std::shared_ptr<QVHomePlanLayerItem> v) {
        homePlanLayerItem_ = std::move(v);
    }
    bool isLoadImageSuccess() const { return isLoadImageSuccess_; }
    // A plain flag, independent of activityIconUrl_: setting a new address does not reset it.
    void setIsLoadImageSuccess(bool v) { isLoadImageSuccess_ = v; }
    // Refers to the member itself, so its text changes with the next setActivityIconUrl. Copy it
    // if the old address is still needed, for instance for a comparison.
    const std::string& activityIconUrl() const { return activityIconUrl_; }
    void setActivityIconUrl(std::string v) { activityIconUrl_ = std::move(v); }
    // May be empty, and calling an empty std::function throws, so test it first. Copy it before
    // running it if the block could lead to setCompletionBlock, since replacing a function while
    // it runs destroys the object being executed.
    const std::function<void()>& completionBlock() const { return completionBlock_; }
    // Replaces the block without running the former one, so a caller still waiting on that one is
    // not told.
    void setCompletionBlock(std::function<void()> v) { completionBlock_ = std::move(v); }

    // The screen's views and constraints, handed over once its view has loaded.
    const std::shared_ptr<platform::ui::Button>& homeNoticeIconButton() const {
        // This and the view getters below refer to the member itself, so a later set shows through
        // a reference that was kept. Copy the shared_ptr to hold on to one particular view.
        return homeNoticeIconButton_;
    }
    // Like the view setters that follow, it takes the pointer by value and moves it in: a caller
    // can give up its own pointer or keep a copy. The view's state and its place in the view tree
    // stay as they are.
    void setHomeNoticeIconButton(std::shared_ptr<platform::ui::Button> v) {
        homeNoticeIconButton_ = std::move(v);
    }
    const std::shared_ptr<platform::ui::Button>& homeNoticeTextButton() const {
        return homeNoticeTextButton_;
    }
    void setHomeNoticeTextButton(std::shared_ptr<platform::ui::Button> v) {
        homeNoticeTextButton_ = std::move(v);
    }
    const std::shared_ptr<QVNavigationBar>& navigationBar() const { return navigationBar_; }
    // The bar's class is only declared in this header, which is enough to store and pass the
    // pointer but not to call it.
    void setNavigationBar(std::shared_ptr<QVNavigationBar> v) { navigationBar_ = std::move(v); }
    const std::shared_ptr<platform::ui::View>& homeNoticeContainerView() const {
        return homeNoticeContainerView_;
    }
    void setHomeNoticeContainerView(std::shared_ptr<platform::ui::View> v) {
        homeNoticeContainerView_ = std::move(v);
    }
    const std::shared_ptr<platform::ui::ImageView>& homeNoticeHalfCircleImageView() const {
        return homeNoticeHalfCircleImageView_;
    }
    void setHomeNoticeHalfCircleImageView(std::shared_ptr<platform::ui::ImageView> v) {
        homeNoticeHalfCircleImageView_ = std::move(v);
    }
    // Null until the screen has handed its views over, so guide code that runs earlier has to
    // check.
    const std::shared_ptr<platform::ui::View>& transformBgView() const { return transformBgView_; }
    void setTransformBgView(std::shared_ptr<platform::ui::View> v) {
        transformBgView_ = std::move(v);
    }
    const std::shared_ptr<QVRadarView>& registerTipView() const { return registerTipView_; }
    // The pointer keeps its concrete type, so the methods of QVRadarView can be called without a
    // cast.
    void setRegisterTipView(std::shared_ptr<QVRadarView> v) { registerTipView_ = std::move(v); }
    const std::shared_ptr<platform::ui::Label>& transformTipLabel() const {
        return transformTipLabel_;
    }
    void setTransformTipLabel(std::shared_ptr<platform::ui::Label> v) {
        transformTipLabel_ = std::move(v);
    }
    const std::shared_ptr<platform::ui::ImageView>& transformMoneyLeftImageView() const {
        return transformMoneyLeftImageView_;
    }
    // The left, middle and right image views are stored separately, so setting one says nothing
    // about the other two.
    void setTransformMoneyLeftImageView(std::shared_ptr<platform::ui::ImageView> v) {
        transformMoneyLeftImageView_ = std::move(v);
    }
    const std::shared_ptr<platform::ui::ImageView>& transformMoneyMiddleImageView() const {
        return transformMoneyMiddleImageView_;
    }
    void setTransformMoneyMiddleImageView(std::shared_ptr<platform::ui::ImageView> v) {
        transformMoneyMiddleImageView_ = std::move(v);
    }
    const std::shared_ptr<platform::ui::ImageView>& transformMoneyRightImageView() const {
        return transformMoneyRightImageView_;
    }
    void setTransformMoneyRightImageView(std::shared_ptr<platform::ui::ImageView> v) {
        transformMoneyRightImageView_ = std::move(v);
    }
    const std::shared_ptr<platform::ui::Button>& registerTipButton() const {
        return registerTipButton_;
    }
    void setRegisterTipButton(std::shared_ptr<platform::ui::Button> v) {
        registerTipButton_ = std::move(v);
    }
    const std::shared_ptr<platform::ui::Button>& transformBubbleButton() const {
        return transformBubbleButton_;
    }
    void setTransformBubbleButton(std::shared_ptr<platform::ui::Button> v) {
        transformBubbleButton_ = std::move(v);
    }
    const std::shared_ptr<platform::ui::ImageView>& transformBubbleImageView() const {
        return transformBubbleImageView_;
    }
    void setTransformBubbleImageView(std::shared_ptr<platform::ui::ImageView> v) {
        transformBubbleImageView_ = std::move(v);
    }
    // Spelled with a capital F, while the constraints of the same figure are written
    // transformFigure. A case-sensitive search for one spelling misses the other.
    const std::shared_ptr<platform::ui::ImageView>& transFormFigureImageView() const {
        return transFormFigureImageView_;
    }
    void setTransFormFigureImageView(std::shared_ptr<platform::ui::ImageView> v) {
        transFormFigureImageView_ = std::move(v);
    }
    const std::shared_ptr<QVRadarView>& buyTipView() const { return buyTipView_; }
    void setBuyTipView(std::shared_ptr<QVRadarView> v) { buyTipView_ = std::move(v); }
    const std::shared_ptr<platform::ui::Button>& buyTipButton() const { return buyTipButton_; }
    void setBuyTipButton(std::shared_ptr<platform::ui::Button> v) { buyTipButton_ = std::move(v); }
    const std::shared_ptr<QVRadarView>& experienceGoldTipView() const {
        return experienceGoldTipView_;
    }
    void setExperienceGoldTipView(std::shared_ptr<QVRadarView> v) {
        experienceGoldTipView_ = std::move(v);
    }
    const std::shared_ptr<platform::ui::View>& experienceGoldAnimationView() const {
        return experienceGoldAnimationView_;
    }
    void setExperienceGoldAnimationView(std::shared_ptr<platform::ui::View> v) {
        experienceGoldAnimationView_ = std::move(v);
    }
    // Constraints are shared with the layout that uses them, so changing the constant through this
    // pointer changes that layout.
    const platform::ui::LayoutConstraintPtr& transformBubbleImageViewWidthConstraint() const {
        return transformBubbleImageViewWidthConstraint_;
    }
    // Chooses which constraint later code adjusts. It does not activate it or change its constant,
    // and the former one keeps the last value it was given.
    void setTransformBubbleImageViewWidthConstraint(platform::ui::LayoutConstraintPtr v) {
        transformBubbleImageViewWidthConstraint_ = std::move(v);
    }
    const platform::ui::LayoutConstraintPtr& transformBubbleImageViewHeightConstraint() const {
        return transformBubbleImageViewHeightConstraint_;
    }
    void setTransformBubbleImageViewHeightConstraint(platform::ui::LayoutConstraintPtr v) {
        transformBubbleImageViewHeightConstraint_ = std::move(v);
    }
    const platform::ui::LayoutConstraintPtr& transformBubbleImageViewCenterXConstraint() const {
        return transformBubbleImageViewCenterXConstraint_;
    }
    // Width, height and the two centres of the bubble are four separate constraints; supply all of
    // them before a step that moves and resizes the bubble.
    void setTransformBubbleImageViewCenterXConstraint(platform::ui::LayoutConstraintPtr v) {
        transformBubbleImageViewCenterXConstraint_ = std::move(v);
    }
    const platform::ui::LayoutConstraintPtr& transformBubbleImageViewCenterYConstraint() const {
        return transformBubbleImageViewCenterYConstraint_;
    }
    void setTransformBubbleImageViewCenterYConstraint(platform::ui::LayoutConstraintPtr v) {
        transformBubbleImageViewCenterYConstraint_ = std::move(v);
    }
    const platform::ui::LayoutConstraintPtr& transformFigureImageViewWidthConstraint() const {
        return transformFigureImageViewWidthConstraint_;
    }
    void setTransformFigureImageViewWidthConstraint(platform::ui::LayoutConstraintPtr v) {
        transformFigureImageViewWidthConstraint_ = std::move(v);
    }
    const platform::ui::LayoutConstraintPtr& transformFigureImageViewHeightConstraint() const {
        return transformFigureImageViewHeightConstraint_;
    }
    void setTransformFigureImageViewHeightConstraint(platform::ui::LayoutConstraintPtr v) {
        transformFigureImageViewHeightConstraint_ = std::move(v);
    }
    const platform::ui::LayoutConstraintPtr& transformFigureImageViewCenterYConstraint() const {
        return transformFigureImageViewCenterYConstraint_;
    }
    void setTransformFigureImageViewCenterYConstraint(platform::ui::LayoutConstraintPtr v) {
        transformFigureImageViewCenterYConstraint_ = std::move(v);
    }
    const platform::ui::LayoutConstraintPtr& transformFigureImageViewLeftConstraint() const {
        return transformFigureImageViewLeftConstraint_;
    }
    // The figure is placed from its left edge and its vertical centre, unlike the bubble, which
    // has a centre constraint for both directions.
    void setTransformFigureImageViewLeftConstraint(platform::ui::LayoutConstraintPtr v) {
        transformFigureImageViewLeftConstraint_ = std::move(v);
    }
    const platform::ui::LayoutConstraintPtr& transformTipLabelLeftConstraint() const {
        return transformTipLabelLeftConstraint_;
    }
    void setTransformTipLabelLeftConstraint(platform::ui::LayoutConstraintPtr v) {
        transformTipLabelLeftConstraint_ = std::move(v);
    }
    const platform::ui::LayoutConstraintPtr& transformTipLabelRightConstraint() const {
        return transformTipLabelRightConstraint_;
    }
    void setTransformTipLabelRightConstraint(platform::ui::LayoutConstraintPtr v) {
        transformTipLabelRightConstraint_ = std::move(v);
    }
    const platform::ui::LayoutConstraintPtr& transformTipLabelTopConstraint() const {
        return transformTipLabelTopConstraint_;
    }
    // There are left, right and top constraints for the tip label but none for its height or
    // bottom, so code here has no handle on those two.
    void setTransformTipLabelTopConstraint(platform::ui::LayoutConstraintPtr v) {
        transformTipLabelTopConstraint_ = std::move(v);
    }
    const platform::ui::LayoutConstraintPtr& transformBuyTipViewRightConstraint() const {
        return transformBuyTipViewRightConstraint_;
    }
    void setTransformBuyTipViewRightConstraint(platform::ui::LayoutConstraintPtr v) {
        transformBuyTipViewRightConstraint_ = std::move(v);
    }
    const platform::ui::LayoutConstraintPtr& transformExperienceGoldTipViewCenterXConstraint()
        const {
        return transformExperienceGoldTipViewCenterXConstraint_;
    }
    void setTransformExperienceGoldTipViewCenterXConstraint(platform::ui::LayoutConstraintPtr v) {
        transformExperienceGoldTipViewCenterXConstraint_ = std::move(v);
    }
    const platform::ui::LayoutConstraintPtr& homeNoticeTextButtonWidthLayoutConstraint() const {
        return homeNoticeTextButtonWidthLayoutConstraint_;
    }
    // One of two separate width constraints for the notice text: this one for the button, the
    // other for its container. Setting one leaves the other unchanged.
    void setHomeNoticeTextButtonWidthLayoutConstraint(platform::ui::LayoutConstraintPtr v) {
        homeNoticeTextButtonWidthLayoutConstraint_ = std::move(v);
    }
    const platform::ui::LayoutConstraintPtr& homeNoticeTextButtonLeftLayoutConstraint() const {
        return homeNoticeTextButtonLeftLayoutConstraint_;
    }
    void setHomeNoticeTextButtonLeftLayoutConstraint(platform::ui::LayoutConstraintPtr v) {
        homeNoticeTextButtonLeftLayoutConstraint_ = std::move(v);
    }
    const platform::ui::LayoutConstraintPtr& homeNoticeContainerTextButtonWidthLayoutConstraint()
        const {
        return homeNoticeContainerTextButtonWidthLayoutConstraint_;
    }
    void setHomeNoticeContainerTextButtonWidthLayoutConstraint(
        platform::ui::LayoutConstraintPtr v) {
        homeNoticeContainerTextButtonWidthLayoutConstraint_ = std::move(v);
    }
    const std::shared_ptr<platform::ui::Button>& homeRedEnvelopeButton() const {
        return homeRedEnvelopeButton_;
    }
    void setHomeRedEnvelopeButton(std::shared_ptr<platform::ui::Button> v) {
        homeRedEnvelopeButton_ = std::move(v);
    }
    const std::shared_ptr<platform::ui::ImageView>& experienceGoldImageView() const {
        return experienceGoldImageView_;
    }
    // A different object from experienceGoldAnimationView and experienceGoldTipView, each of which
    // has a setter of its own.
    void setExperienceGoldImageView(std::shared_ptr<platform::ui::ImageView> v) {
        experienceGoldImageView_ = std::move(v);
    }
    const platform::ui::LayoutConstraintPtr& homeRedEnvelopeButtonTopConstraint() const {
        return homeRedEnvelopeButtonTopConstraint_;
    }
    // Top and width are the only constraints of this button kept here, so a change of its height
    // or side margin cannot be made through the presenter.
    void setHomeRedEnvelopeButtonTopConstraint(platform::ui::LayoutConstraintPtr v) {
        homeRedEnvelopeButtonTopConstraint_ = std::move(v);
    }
    const platform::ui::LayoutConstraintPtr& homeRedEnvelopeButtonWidthConstraint() const {
        return homeRedEnvelopeButtonWidthConstraint_;
    }
    void setHomeRedEnvelopeButtonWidthConstraint(platform::ui::LayoutConstraintPtr v) {
        homeRedEnvelopeButtonWidthConstraint_ = std::move(v);
    }
    const platform::ui::LayoutConstraintPtr& homeNoticeHalfCircleImageViewLeftLayoutConstraint()
        const {
        return homeNoticeHalfCircleImageViewLeftLayoutConstraint_;
    }
    void setHomeNoticeHalfCircleImageViewLeftLayoutConstraint(platform::ui::LayoutConstraintPtr v) {
        homeNoticeHalfCircleImageViewLeftLayoutConstraint_ = std::move(v);
    }

  private:
    // The one weak member. It is locked at each use and the result is not kept, so it cannot
    // extend the receiver's life beyond a single call.
    std::weak_ptr<QVHomeEventInterface> homeEventInterface_;
    // Shared with whoever set it: records changed in place are seen at the next question from the
    // table, while a new list object has to be set again.
    std::shared_ptr<QVHomeRowList> itemList_;
    std::shared_ptr<QVHomeRowList> itemFootList_;
    // Starts folded. Its only setter is the animated one, so the flag is not meant to change
    // without the bar following.
    bool isHomeNoticeExpand_ = false;
    bool restrictionBuyViewHiden_ = false;
    // A strong hold that forms no cycle, since the blocks on a panel made here point back weakly.
    // The two controllers below are held strongly as well.
    std::shared_ptr<QVHomeTradeViewController> homeTradeViewController_;
    std::shared_ptr<QVCommonRestrictionBuyTipsController> commonRestrictionBuyTipsController_;
    std::shared_ptr<QVHomePlanLayerViewController> planLayerViewController_;
    // One flag for the whole presenter, not one for each view, so it cannot tell which animation
    // is running.
    bool isAnimating_ = false;
    std::shared_ptr<QVHomeRestrictionBuyItem> homeRestrictionBuyItem_;
    std::shared_ptr<QVHomePlanLayerItem> homePlanLayerItem_;
    bool isLoadImageSuccess_ = false;
    std::string activityIconUrl_;
    // Empty until set, so it has to be tested before it is called. Whatever the block captured
    // stays alive as long as it is stored here, and a strong pointer to the presenter in it would
    // close a cycle.
    std::function<void()> completionBlock_;
    // The record of the earnings row as last filled: what its taps report.
    std::shared_ptr<QVHomeEarningsItem> shownEarningsItem_;

    // From here on the members are pointers to the screen's own views and constraints, null until
    // their setters have run. Members are destroyed in reverse order, so these are released before
    // the controllers and records above.
    std::shared_ptr<platform::ui::Button> homeNoticeIconButton_;
    std::shared_ptr<platform::ui::Button> homeNoticeTextButton_;
    std::shared_ptr<QVNavigationBar> navigationBar_;
    std::shared_ptr<platform::ui::View> homeNoticeContainerView_;
    std::shared_ptr<platform::ui::ImageView> homeNoticeHalfCircleImageView_;
    std::shared_ptr<platform::ui::View> transformBgView_;
    std::shared_ptr<QVRadarView> registerTipView_;
    std::shared_ptr<platform::ui::Label> transformTipLabel_;
    std::shared_ptr<platform::ui::ImageView> transformMoneyLeftImageView_;
    std::shared_ptr<platform::ui::ImageView> transformMoneyMiddleImageView_;
    std::shared_ptr<platform::ui::ImageView> transformMoneyRightImageView_;
    std::shared_ptr<platform::ui::Button> registerTipButton_;
    std::shared_ptr<platform::ui::Button> transformBubbleButton_;
    std::shared_ptr<platform::ui::ImageView> transformBubbleImageView_;
    std::shared_ptr<platform::ui::ImageView> transFormFigureImageView_;
    std::shared_ptr<QVRadarView> buyTipView_;
    std::shared_ptr<platform::ui::Button> buyTipButton_;
    std::shared_ptr<QVRadarView> experienceGoldTipView_;
    std::shared_ptr<platform::ui::View> experienceGoldAnimationView_;
    // Pointers to constraints, not copies of their values: the present constant lives in the
    // constraint, and this class keeps no default to go back to.
    platform::ui::LayoutConstraintPtr transformBubbleImageViewWidthConstraint_;
    platform::ui::LayoutConstraintPtr transformBubbleImageViewHeightConstraint_;
    platform::ui::LayoutConstraintPtr transformBubbleImageViewCenterXConstraint_;
    platform::ui::LayoutConstraintPtr transformBubbleImageViewCenterYConstraint_;
    platform::ui::LayoutConstraintPtr transformFigureImageViewWidthConstraint_;
    platform::ui::LayoutConstraintPtr transformFigureImageViewHeightConstraint_;
    platform::ui::LayoutConstraintPtr transformFigureImageViewCenterYConstraint_;
    platform::ui::LayoutConstraintPtr transformFigureImageViewLeftConstraint_;
    platform::ui::LayoutConstraintPtr transformTipLabelLeftConstraint_;
    platform::ui::LayoutConstraintPtr transformTipLabelRightConstraint_;
    platform::ui::LayoutConstraintPtr transformTipLabelTopConstraint_;
    platform::ui::LayoutConstraintPtr transformBuyTipViewRightConstraint_;
    platform::ui::LayoutConstraintPtr transformExperienceGoldTipViewCenterXConstraint_;
    // The notice bar's constraints are not all together: the one for the half circle's left edge
    // is the last member of the class.
    platform::ui::LayoutConstraintPtr homeNoticeTextButtonWidthLayoutConstraint_;
    platform::ui::LayoutConstraintPtr homeNoticeTextButtonLeftLayoutConstraint_;
    platform::ui::LayoutConstraintPtr homeNoticeContainerTextButtonWidthLayoutConstraint_;
    std::shared_ptr<platform::ui::Button> homeRedEnvelopeButton_;
    std::shared_ptr<platform::ui::ImageView> experienceGoldImageView_;
    platform::ui::LayoutConstraintPtr homeRedEnvelopeButtonTopConstraint_;
    platform::ui::LayoutConstraintPtr homeRedEnvelopeButtonWidthConstraint_;
    platform::ui::LayoutConstraintPtr homeNoticeHalfCircleImageViewLeftLayoutConstraint_;
};
