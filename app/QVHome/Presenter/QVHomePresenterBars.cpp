// The notice bar, restricted-purchase bar and activity button of QVHomePresenter
// (placeholders until the bars are built).

#include "QVHome/Presenter/QVHomePresenter.h"

void QVHomePresenter::updateHomePresenter(const std::shared_ptr<platform::ui::ViewController>&,
                                          const std::optional<QVHomeExtras>&) {}
void QVHomePresenter::setUpHomeActivityItem(const std::shared_ptr<QVHomeActivityItem>&) {}
std::shared_ptr<QVCommonRestrictionBuyTipsController>
QVHomePresenter::commonRestrictionBuyTipsController() {
    return commonRestrictionBuyTipsController_;
}
void QVHomePresenter::setUpHomeRestrictionBuyVC(
    const std::shared_ptr<platform::ui::ViewController>&,
    const std::shared_ptr<QVHomeRestrictionBuyItem>&) {}
void QVHomePresenter::clearHomeRestrictionBuyVC(
    const std::shared_ptr<platform::ui::ViewController>&) {}
std::shared_ptr<QVHomePlanLayerViewController> QVHomePresenter::planLayerViewController() {
    return planLayerViewController_;
}
void QVHomePresenter::updateHomeNoticeItem(const std::shared_ptr<QVHomeNoticeItem>&) {}
void QVHomePresenter::setIsHomeNoticeExpand(bool expand) { isHomeNoticeExpand_ = expand; }
void QVHomePresenter::handleHomeNoticeIconButtonEvent(const std::shared_ptr<platform::ui::View>&) {
    setIsHomeNoticeExpand(!isHomeNoticeExpand_);
}
