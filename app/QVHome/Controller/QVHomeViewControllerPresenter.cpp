// The home screen's side of its presenter: the cells, heights and footers come from the
// presenter, and the bars and overlays it draws are handed to it once the view has loaded.

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVHome/Controller/QVHomeViewController.h"
#include "QVHome/Presenter/QVHomePresenter.h"
#include "platform/ui/TableViewCell.h"

namespace {

// The table callbacks receive a reference, while the presenter is given a shared pointer. This one
// shares ownership with the table's existing owners, so the table must already be held by a
// shared_ptr; otherwise shared_from_this throws std::bad_weak_ptr.
std::shared_ptr<platform::ui::TableView> homeTablePtr(platform::ui::TableView& table) {
    return std::static_pointer_cast<platform::ui::TableView>(table.shared_from_this());
}

}  // namespace

// Must run before the other methods here, because they dereference homePresenter_ without a check,
// and homeMgr_ must exist by then. A second call replaces the presenter with a fresh one, which
// has none of the views until handOverViewsToPresenter runs again.
void QVHomeViewController::attachHomePresenter() {
    homePresenter_ = std::make_shared<QVHomePresenter>();
    homePresenter_->setHomeEventInterface(
        std::static_pointer_cast<QVHomeEventInterface>(selfPtr()));
    // The manager's own lists: a rebuild shows at the next reload.
    homePresenter_->setItemList(homeMgr_->itemList());
    homePresenter_->setItemFootList(homeMgr_->itemFootList());
}

// Passes the outlets as they stand at the moment of the call, so it belongs after the view has
// loaded and after attachHomePresenter. A newly added overlay that the presenter draws needs its
// own line here, along with its constraints.
void QVHomeViewController::handOverViewsToPresenter() {
    auto& p = *homePresenter_;
    // The notice starts expanded for a logged-in user. When logged out the flag is left as the
    // presenter has it, not forced to false; presenterHandleUserExit is what collapses it.
    if (QVUserAccount::sharedUserAccount().isLoginned()) p.setIsHomeNoticeExpand(true);
    p.setNavigationBar(navigationBar());
    p.setHomeNoticeIconButton(homeNoticeIconButton);
    p.setHomeNoticeTextButton(homeNoticeTextButton);
    p.setHomeNoticeContainerView(homeNoticeContainerView);
    p.setHomeNoticeHalfCircleImageView(homeNoticeHalfCircleImageView);
    p.setHomeNoticeTextButtonWidthLayoutConstraint(homeNoticeTextButtonWidthLayoutConstraint);
    p.setHomeNoticeTextButtonLeftLayoutConstraint(homeNoticeTextButtonLeftLayoutConstraint);
    p.setHomeNoticeContainerTextButtonWidthLayoutConstraint(
        homeNoticeContainerTextButtonWidthLayoutConstraint);
    p.setHomeNoticeHalfCircleImageViewLeftLayoutConstraint(
        homeNoticeHalfCircleImageViewLeftLayoutConstraint);
    p.setHomeRedEnvelopeButton(homeRedEnvelopeButton);
    p.setHomeRedEnvelopeButtonTopConstraint(homeRedEnvelopeButtonTopConstraint);
    p.setHomeRedEnvelopeButtonWidthConstraint(homeRedEnvelopeButtonWidthConstraint);
    p.setExperienceGoldImageView(experienceGoldImageView);
    p.setTransformBgView(transformBgView);
    p.setRegisterTipView(registerTipView);
    p.setBuyTipView(buyTipView);
    p.setExperienceGoldTipView(experienceGoldTipView);
    p.setTransformTipLabel(transformTipLabel);
    p.setRegisterTipButton(registerTipButton);
    p.setTransformBubbleButton(transformBubbleButton);
    p.setBuyTipButton(buyTipButton);
    p.setExperienceGoldAnimationView(experienceGoldAnimationView);
    p.setTransformBubbleImageView(transformBubbleImageView);
    p.setTransFormFigureImageView(transFormFigureImageView);
    p.setTransformMoneyLeftImageView(transformMoneyLeftImageView);
    p.setTransformMoneyMiddleImageView(transformMoneyMiddleImageView);
    p.setTransformMoneyRightImageView(transformMoneyRightImageView);
    p.setTransformBubbleImageViewWidthConstraint(transformBubbleImageViewWidthConstraint);
    p.setTransformBubbleImageViewHeightConstraint(transformBubbleImageViewHeightConstraint);
    p.setTransformBubbleImageViewCenterXConstraint(transformBubbleImageViewCenterXConstraint);
    p.setTransformBubbleImageViewCenterYConstraint(transformBubbleImageViewCenterYConstraint);
    p.setTransformFigureImageViewWidthConstraint(transformFigureImageViewWidthConstraint);
    p.setTransformFigureImageViewHeightConstraint(transformFigureImageViewHeightConstraint);
    p.setTransformFigureImageViewCenterYConstraint(transformFigureImageViewCenterYConstraint);
    p.setTransformFigureImageViewLeftConstraint(transformFigureImageViewLeftConstraint);
    p.setTransformTipLabelLeftConstraint(transformTipLabelLeftConstraint);
    p.setTransformTipLabelRightConstraint(transformTipLabelRightConstraint);
    p.setTransformTipLabelTopConstraint(transformTipLabelTopConstraint);
    p.setTransformBuyTipViewRightConstraint(transformBuyTipViewRightConstraint);
    p.setTransformExperienceGoldTipViewCenterXConstraint(
        transformExperienceGoldTipViewCenterXConstraint);
}

// The pointer form of any_cast gives null instead of throwing when extras is empty or holds
// another type, and the presenter then gets nullopt. The match is on the exact type, so a
// dictionary wrapped as anything but QVHomeExtras counts as no extras.
void QVHomeViewController::presenterUpdate(const std::any& extras) {
    const auto* dictionary = std::any_cast<QVHomeExtras>(&extras);
    homePresenter_->updateHomePresenter(
        selfPtr(), dictionary ? std::optional<QVHomeExtras>(*dictionary) : std::nullopt);
}

void QVHomeViewController::presenterSetIsHomeNoticeExpand(bool expand) {
    homePresenter_->setIsHomeNoticeExpand(expand);
}

// Flips whatever the presenter reports, so the flag is read back from there and not from a copy
// kept by the controller.
void QVHomeViewController::presenterToggleNotice() {
    homePresenter_->setIsHomeNoticeExpand(!homePresenter_->isHomeNoticeExpand());
}

void QVHomeViewController::presenterSetRestrictionBuyViewHiden(bool hidden) {
    homePresenter_->setRestrictionBuyViewHiden(hidden);
}

// Takes the home screen out of its logged-in state: the notice collapses, the restriction buy view
// is hidden and its controller cleared. Clearing the assets text needs the table, so that step is
// skipped while tableView is null and the earlier three still run.
void QVHomeViewController::presenterHandleUserExit() {
    homePresenter_->setIsHomeNoticeExpand(false);
    homePresenter_->setRestrictionBuyViewHiden(true);
    homePresenter_->clearHomeRestrictionBuyVC(selfPtr());
    if (tableView) homePresenter_->clearHomeTotalAssetsText(tableView);
}

void QVHomeViewController::presenterWillDisplayCell(platform::ui::TableView& table,
                                                    platform::ui::TableViewCell& cell,
                                                    const platform::ui::IndexPath& indexPath) {
    homePresenter_->tableView_willDisplayCell_forRowAtIndexPath(homeTablePtr(table), cell,
                                                                indexPath);
}

// The index path goes through unchanged, so the answer for a row past the end is the presenter's
// to give. Cells and heights are asked for separately and must agree on what each row is; change
// both sides in the presenter together.
std::shared_ptr<platform::ui::TableViewCell> QVHomeViewController::tableView_cellForRowAtIndexPath(
    platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) {
    return homePresenter_->tableView_cellForRowAtIndexPath(homeTablePtr(table), indexPath);
}

double QVHomeViewController::tableView_heightForRowAtIndexPath(
    platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) {
    return homePresenter_->tableView_heightForRowAtIndexPath(homeTablePtr(table), indexPath);
}

// The footer's view and its height come from two separate calls with the same section number, so a
// section given a footer view also needs a height from tableView_heightForFooterInSection.
std::shared_ptr<platform::ui::View> QVHomeViewController::tableView_viewForFooterInSection(
    platform::ui::TableView& table, long section) {
    return homePresenter_->tableView_viewForFooterInSection(homeTablePtr(table), section);
}

double QVHomeViewController::tableView_heightForFooterInSection(platform::ui::TableView& table,
                                                                long section) {
    return homePresenter_->tableView_heightForFooterInSection(homeTablePtr(table), section);
}
