#pragma once
// QVAuthorizeViewController
// The overlay that asks the user to grant the purchase authorisation: the server's texts,
// name, identity number and phone as sent, the agreement, a tick box and one button that
// sends "v1/recharge/auth". On success it removes itself, then runs
// authorizeSuccessEventBlock; a failure shows the message and leaves it up.
//
// Laid over the buy page (showInViewController); it turns the root stack's back swipe off
// and leaves turning it on again to the buy page. The same object serves every showing;
// the tick box starts ticked once, when its view loads.
//
// Main thread only; the request's completion holds the overlay weakly.

#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVTradeResult/Model/QVTradeResultRecords.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class QVCommonButton;
class QVBaseRequest;

class QVAuthorizeViewController : public QVBaseViewController {
  public:
    ~QVAuthorizeViewController() override;
    void viewDidLoad() override;

    std::shared_ptr<QVAuthorizeInfoItem> authorizeInfoItem() const { return authorizeInfoItem_; }
    // Fills the texts (empty values keep what is there); loads the view first.
    void setAuthorizeInfoItem(std::shared_ptr<QVAuthorizeInfoItem> item);
    void setAuthorizeSuccessEventBlock(std::function<void()> block) {
        authorizeSuccessEventBlock_ = std::move(block);
    }
    bool isAvailabel() const { return isAvailabel_; }

    void showInViewController(const std::shared_ptr<platform::ui::ViewController>& screen);
    void dismissViewController();

    // ---- Actions
    void handleAuthorizeButtonEvent();
    void handleCheckBoxButtonEvent();
    void handleProtocolButtonEvent();
    void handleAuthorizeRequestEvent();
    void handleAuthorizeResponesSuccess(const nlohmann::json& reply);

    std::shared_ptr<QVCommonButton> authorizeButton() const { return authorizeButton_; }
    std::shared_ptr<platform::ui::Button> checkBoxButton() const { return checkBoxButton_; }
    std::shared_ptr<platform::ui::Button> protocolButton() const { return protocolButton_; }
    std::shared_ptr<platform::ui::Label> descriptionLabel() const { return descriptionLabel_; }
    std::shared_ptr<platform::ui::Label> realNameLabel() const { return realNameLabel_; }
    std::shared_ptr<platform::ui::Label> identityCardLabel() const { return identityCardLabel_; }
    std::shared_ptr<platform::ui::Label> phoneNumberLabel() const { return phoneNumberLabel_; }
    std::shared_ptr<platform::ui::Label> bottomDescriptionLabel() const {
        return bottomDescriptionLabel_;
    }
    std::shared_ptr<platform::ui::ImageView> logoImageView() const { return logoImageView_; }
    std::shared_ptr<platform::ui::Label> firstTopTipLabel() const { return firstTopTipLabel_; }
    std::shared_ptr<platform::ui::Label> realNameTipLabel() const { return realNameTipLabel_; }
    std::shared_ptr<platform::ui::Label> identityCardTipLabel() const {
        return identityCardTipLabel_;
    }
    std::shared_ptr<platform::ui::Label> phoneNumberTipLabel() const {
        return phoneNumberTipLabel_;
    }
    std::shared_ptr<platform::ui::View> firstWireframeView() const { return firstWireframeView_; }

    // The layout's spacings and widths, by screen-size class.
    struct Layout {
        double logoImageViewTopConstraint = 30;
        double authorizeImageViewTopConstraint = 24;
        double authorizeButtonTopConstraint = 28;
        double bottomDesLabelTopConstraint = 40;
        double firstWireframeCenterConstraint = 50;
        double firstTopTipLabelWidthConstraint = 200;
        double descriptionLabelWidthConstraint = 250;
    };
    const Layout& layout() const { return layout_; }

  private:
    std::shared_ptr<QVAuthorizeInfoItem> authorizeInfoItem_;
    std::function<void()> authorizeSuccessEventBlock_;
    bool isAvailabel_ = true;
    std::shared_ptr<platform::ui::View> contentView_;
    std::shared_ptr<platform::ui::ImageView> logoImageView_;
    std::shared_ptr<platform::ui::Label> descriptionLabel_;
    std::shared_ptr<platform::ui::Label> realNameLabel_;
    std::shared_ptr<platform::ui::Label> identityCardLabel_;
    std::shared_ptr<platform::ui::Label> phoneNumberLabel_;
    std::shared_ptr<platform::ui::Button> protocolButton_;
    std::shared_ptr<platform::ui::Label> bottomDescriptionLabel_;
    std::shared_ptr<platform::ui::Button> checkBoxButton_;
    std::shared_ptr<QVCommonButton> authorizeButton_;
    std::shared_ptr<QVBaseRequest> request_;
    std::shared_ptr<platform::ui::Label> firstTopTipLabel_;
    std::shared_ptr<platform::ui::Label> realNameTipLabel_;
    std::shared_ptr<platform::ui::Label> identityCardTipLabel_;
    std::shared_ptr<platform::ui::Label> phoneNumberTipLabel_;
    std::shared_ptr<platform::ui::View> firstWireframeView_;
    Layout layout_;
};
