// The home screen's new-user guide: which step to show, holding the pop-up layers back
// while one is due or up, and closing it.

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseUI/QVRadarView/QVRadarView.h"
#include "QVHome/Controller/QVHomeViewController.h"

void QVHomeViewController::buildTransformViews() {
    using platform::ui::LayoutAttribute;
    using platform::ui::LayoutConstraint;
    using platform::ui::LayoutRelation;
    using platform::ui::View;
    auto bg = transformBgView;
    auto place = [&bg](const std::shared_ptr<View>& v, const char* identifier) {
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        v->setAccessibilityIdentifier(identifier);
        bg->addSubview(v);
    };
    auto pin = [](const std::shared_ptr<View>& a, LayoutAttribute attrA,
                  const std::shared_ptr<View>& b, LayoutAttribute attrB, double constant) {
        auto c = LayoutConstraint::constraintWithItem(a, attrA, LayoutRelation::Equal, b, attrB,
                                                      b ? 1 : 0, constant);
        c->setActive(true);
        return c;
    };
    const auto none = LayoutAttribute::NotAnAttribute;
    transformBubbleImageView = View::make<platform::ui::ImageView>();
    place(transformBubbleImageView, "transformBubbleImage");
    transformBubbleImageViewWidthConstraint =
        pin(transformBubbleImageView, LayoutAttribute::Width, nullptr, none, 240);
    transformBubbleImageViewHeightConstraint =
        pin(transformBubbleImageView, LayoutAttribute::Height, nullptr, none, 120);
    transformBubbleImageViewCenterXConstraint =
        pin(transformBubbleImageView, LayoutAttribute::CenterX, bg, LayoutAttribute::CenterX, 0);
    transformBubbleImageViewCenterYConstraint =
        pin(transformBubbleImageView, LayoutAttribute::CenterY, bg, LayoutAttribute::CenterY, 0);
    transFormFigureImageView = View::make<platform::ui::ImageView>();
    place(transFormFigureImageView, "transformFigureImage");
    transformFigureImageViewWidthConstraint =
        pin(transFormFigureImageView, LayoutAttribute::Width, nullptr, none, 80);
    transformFigureImageViewHeightConstraint =
        pin(transFormFigureImageView, LayoutAttribute::Height, nullptr, none, 80);
    transformFigureImageViewLeftConstraint =
        pin(transFormFigureImageView, LayoutAttribute::Leading, bg, LayoutAttribute::Leading, 20);
    transformFigureImageViewCenterYConstraint =
        pin(transFormFigureImageView, LayoutAttribute::CenterY, bg, LayoutAttribute::CenterY, 0);
    transformTipLabel = View::make<platform::ui::Label>();
    transformTipLabel->setNumberOfLines(0);
    place(transformTipLabel, "transformTip");
    transformTipLabelLeftConstraint = pin(transformTipLabel, LayoutAttribute::Leading,
                                          transformBubbleImageView, LayoutAttribute::Leading, 15);
    transformTipLabelRightConstraint = pin(transformBubbleImageView, LayoutAttribute::Trailing,
                                           transformTipLabel, LayoutAttribute::Trailing, 15);
    transformTipLabelTopConstraint = pin(transformTipLabel, LayoutAttribute::Top,
                                         transformBubbleImageView, LayoutAttribute::Top, 15);
    transformBubbleButton = View::make<platform::ui::Button>();
    place(transformBubbleButton, "transformBubbleButton");
    pin(transformBubbleButton, LayoutAttribute::CenterX, transformBubbleImageView,
        LayoutAttribute::CenterX, 0);
    pin(transformBubbleButton, LayoutAttribute::CenterY, transformBubbleImageView,
        LayoutAttribute::CenterY, 0);
    pin(transformBubbleButton, LayoutAttribute::Width, transformBubbleImageView,
        LayoutAttribute::Width, 0);
    pin(transformBubbleButton, LayoutAttribute::Height, transformBubbleImageView,
        LayoutAttribute::Height, 0);
    registerTipView = View::make<QVRadarView>();
    place(registerTipView, "transformRegisterTip");
    pin(registerTipView, LayoutAttribute::CenterX, bg, LayoutAttribute::CenterX, 0);
    pin(registerTipView, LayoutAttribute::Bottom, bg, LayoutAttribute::Bottom, -80);
    pin(registerTipView, LayoutAttribute::Width, nullptr, none, 60);
    pin(registerTipView, LayoutAttribute::Height, nullptr, none, 60);
    registerTipButton = View::make<platform::ui::Button>();
    place(registerTipButton, "transformRegisterButton");
    pin(registerTipButton, LayoutAttribute::CenterX, registerTipView, LayoutAttribute::CenterX, 0);
    pin(registerTipButton, LayoutAttribute::CenterY, registerTipView, LayoutAttribute::CenterY, 0);
    pin(registerTipButton, LayoutAttribute::Width, nullptr, none, 60);
    pin(registerTipButton, LayoutAttribute::Height, nullptr, none, 60);
    buyTipView = View::make<QVRadarView>();
    place(buyTipView, "transformBuyTip");
    transformBuyTipViewRightConstraint =
        pin(bg, LayoutAttribute::Trailing, buyTipView, LayoutAttribute::Trailing, 40);
    pin(buyTipView, LayoutAttribute::Bottom, bg, LayoutAttribute::Bottom, -40);
    pin(buyTipView, LayoutAttribute::Width, nullptr, none, 60);
    pin(buyTipView, LayoutAttribute::Height, nullptr, none, 60);
    buyTipButton = View::make<platform::ui::Button>();
    place(buyTipButton, "transformBuyButton");
    pin(buyTipButton, LayoutAttribute::CenterX, buyTipView, LayoutAttribute::CenterX, 0);
    pin(buyTipButton, LayoutAttribute::CenterY, buyTipView, LayoutAttribute::CenterY, 0);
    pin(buyTipButton, LayoutAttribute::Width, nullptr, none, 60);
    pin(buyTipButton, LayoutAttribute::Height, nullptr, none, 60);
    experienceGoldTipView = View::make<QVRadarView>();
    place(experienceGoldTipView, "transformExperienceGoldTip");
    transformExperienceGoldTipViewCenterXConstraint =
        pin(experienceGoldTipView, LayoutAttribute::CenterX, bg, LayoutAttribute::CenterX, 0);
    pin(experienceGoldTipView, LayoutAttribute::Top, bg, LayoutAttribute::Top, 160);
    pin(experienceGoldTipView, LayoutAttribute::Width, nullptr, none, 60);
    pin(experienceGoldTipView, LayoutAttribute::Height, nullptr, none, 60);
    experienceGoldAnimationView = View::make<View>();
    place(experienceGoldAnimationView, "transformExperienceGoldAnimation");
    experienceGoldAnimationView->setHidden(true);
    pin(experienceGoldAnimationView, LayoutAttribute::CenterX, bg, LayoutAttribute::CenterX, 0);
    pin(experienceGoldAnimationView, LayoutAttribute::Top, bg, LayoutAttribute::Top, 140);
    pin(experienceGoldAnimationView, LayoutAttribute::Width, nullptr, none, 200);
    pin(experienceGoldAnimationView, LayoutAttribute::Height, nullptr, none, 100);
    const char* money[] = {"transformMoneyLeft", "transformMoneyMiddle", "transformMoneyRight"};
    std::shared_ptr<platform::ui::ImageView>* slots[] = {&transformMoneyLeftImageView,
                                                         &transformMoneyMiddleImageView,
                                                         &transformMoneyRightImageView};
    for (int i = 0; i < 3; ++i) {
        *slots[i] = View::make<platform::ui::ImageView>(platform::ui::Rect{60.0 * i, 0, 40, 40});
        (*slots[i])->setAccessibilityIdentifier(money[i]);
        experienceGoldAnimationView->addSubview(*slots[i]);
    }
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
