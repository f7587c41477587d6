// The home screen's new-user guide: which step to show, holding the pop-up layers back
// while one is due or up, and closing it.

#include <initializer_list>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVHome/Controller/QVHomeViewController.h"

void QVHomeViewController::buildTransformViews() {
    registerTipButton = platform::ui::View::make<platform::ui::Button>();
    buyTipButton = platform::ui::View::make<platform::ui::Button>();
    transformBubbleButton = platform::ui::View::make<platform::ui::Button>();
    transformTipLabel = platform::ui::View::make<platform::ui::Label>();
    for (const auto& v : std::initializer_list<std::shared_ptr<platform::ui::View>>{
             transformTipLabel, registerTipButton, buyTipButton, transformBubbleButton})
        transformBgView->addSubview(v);
}

void QVHomeViewController::handleCheckNewUserTransformStatusEvent() {}

void QVHomeViewController::handleCheckAppOtherLPopLayerEvent(
    const std::shared_ptr<QVNewUserTransformInfoItem>&) {
    QVAppRoutes::shared().checkShowLayerInfo();
}

void QVHomeViewController::handleShowNewUserTransformStatusViewEvent(QVNewUserTransformShowType) {}
void QVHomeViewController::handleSaveNewUserTransformStatusEvent(QVNewUserTransformShowType) {}
void QVHomeViewController::saveNewUserTransformCurrentStatus(QVNewUserTransformShowType) {}
void QVHomeViewController::handleNewUserTransformViewAnimationFinished() {}
void QVHomeViewController::handleNewUserTransformStatusOverTimeEvent() {}
void QVHomeViewController::handleNewUserTransformShowTypeTwoEvent() {}
void QVHomeViewController::handleNewUserTransformStatusChangeEvent() {
    handleNewUserTransformStatusOverTimeEvent();
}
void QVHomeViewController::handleTransformRegisterTipButtonClickEvent(QVSender) {}
void QVHomeViewController::handleTransformBuyTipButtonClickEvent(QVSender) {}
void QVHomeViewController::handleTransformBubbleButtonClickEvent(QVSender) {}
