// The new-user guide overlay of QVHomePresenter (placeholders until the overlay is built).

#include "QVHome/Presenter/QVHomePresenter.h"

void QVHomePresenter::showNewUserTransformStatusView(
    const std::shared_ptr<QVNewUserTransformInfoItem>&, std::function<void()> completion) {
    completionBlock_ = std::move(completion);
}
void QVHomePresenter::confingUIForShowTypeOne() {}
void QVHomePresenter::confingUIForShowTypeTwo(const std::shared_ptr<QVNewUserTransformInfoItem>&) {}
void QVHomePresenter::confingUIForShowTypeThree(
    const std::shared_ptr<QVNewUserTransformInfoItem>&) {}
void QVHomePresenter::confingUIForShowTypeFour(const std::shared_ptr<QVNewUserTransformInfoItem>&) {
}
void QVHomePresenter::confingUIForShowTypeFive(const std::shared_ptr<QVNewUserTransformInfoItem>&) {
}
void QVHomePresenter::confingUIForShowTypeSix(const std::shared_ptr<QVNewUserTransformInfoItem>&) {}
void QVHomePresenter::confingUIForShowTypeSeven(
    const std::shared_ptr<QVNewUserTransformInfoItem>&) {}
void QVHomePresenter::confingUIForShowTypeEight(
    const std::shared_ptr<QVNewUserTransformInfoItem>&) {}
void QVHomePresenter::handleTransformTipLabelAnimationEvent() {}
void QVHomePresenter::handleTransformTipLabelAnimationCompletionEvent() {}
void QVHomePresenter::startTransformMoneyAnimation() {}
void QVHomePresenter::endTransformMoneyAnimation() {}
std::shared_ptr<platform::ui::BasicAnimation> QVHomePresenter::handleTransformMoneyBasicAnimation(
    const std::string&) {
    return nullptr;
}
std::shared_ptr<platform::ui::AnimationGroup>
QVHomePresenter::handleTransformMoneyGroupAnimationFromValue(platform::ui::Point,
                                                             platform::ui::Point) {
    return nullptr;
}
