#pragma once
// The rows of the buy page. Each cell builds its views in code (its "interface file"),
// answers its height with cellHeight() and reports taps through blocks that run only when
// set. The presenter (QVBuyPresenter) fills them and decides what a tap does.
//
// Row heights follow the screen-size class (QVDeviceInfo::deviceScreenSizeType): 1 and 2
// are the 320-point-wide screens, 4 the 414 × 736 one, 5 the 375 × 812 one.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVTargetAction.h"
#include "QVBaseUI/QVTextField/QVTextField.h"
#include "QVBuy/Model/QVBuyRecords.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

using QVBuyCellBlock = std::function<void()>;

// The amount field and the strip under it that shows a check's message.
class QVLoadBuyTextInputCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVLoadBuyTextInputCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 94; }

    std::shared_ptr<QVTextField> textField;
    std::shared_ptr<platform::ui::View> tipsContainerView;
    std::shared_ptr<platform::ui::Label> tipsLabel;
};

// The new-user reward picture.
class QVLoadBuyNewUserGuidingCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVLoadBuyNewUserGuidingCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight();  // 75 × uiScaleForWidth + 35

    std::shared_ptr<QVBuyNewsUserTipsItem> buyNewUserTipsItem() const { return item_; }
    void setBuyNewUserTipsItem(std::shared_ptr<QVBuyNewsUserTipsItem> item);

    std::shared_ptr<platform::ui::ImageView> tipsImageView;

  private:
    std::shared_ptr<QVBuyNewsUserTipsItem> item_;
};

// The paying card: logo, bank name, limits.
class QVLoadBuyPayPlatformCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVLoadBuyPayPlatformCell";
    static constexpr const char* kDefaultLogo = "buy_bank_logo";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 60; }

    std::shared_ptr<QVBuyPaymentItem> paymentInfoItem() const { return item_; }
    void setPaymentInfoItem(std::shared_ptr<QVBuyPaymentItem> item);

    std::shared_ptr<platform::ui::ImageView> logoImageView;
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> subTitleLabel;
    double logoImageViewWithConstraint = 30;   // logo width
    double logoImageViewRightConstraint = 12;  // gap right of the logo

  private:
    std::shared_ptr<QVBuyPaymentItem> item_;
};

// The operation reward line.
class QVBuyOperationRewardCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVBuyOperationRewardCell";
    static constexpr const char* kDefaultImage = "buy_newuser_default";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 45; }

    std::shared_ptr<QVBuyOperationRewardItem> operationRewardItem() const { return item_; }
    void setOperationRewardItem(std::shared_ptr<QVBuyOperationRewardItem> item);
    void handleBuyOpreationRewardButtonClick();

    std::shared_ptr<platform::ui::ImageView> tipsImageView;
    std::shared_ptr<platform::ui::Label> tipsLabel;
    QVBuyCellBlock buyOperationRewardCellBlock;

  private:
    std::shared_ptr<platform::ui::Button> rewardButton_;
    std::shared_ptr<QVBuyOperationRewardItem> item_;
};

// The buy button and the agreement line with its check box.
class QVLoadBuyActionCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVLoadBuyActionCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    // 95 on screen classes 1 and 2, 115 on 4, 109 otherwise.
    static double cellHeight();

    void handleBuyEvent(QVSender sender);
    // Flips the check box (selected = the agreement is NOT given), then runs the block.
    void handleCheckBoxSwitchEvent(QVSender sender);
    void handleUserProtocalEvent(QVSender sender);

    std::shared_ptr<QVCommonButton> buyButton;
    std::shared_ptr<platform::ui::Button> checkBoxButton;
    std::shared_ptr<platform::ui::Label> agreeLabel;
    double viewCenterXConstraint = 0;  // horizontal offset of the agreement line
    QVBuyCellBlock loadBuyActionBlock;
    QVBuyCellBlock loadBuyAgreeCheckEventBlock;
    QVBuyCellBlock loadBuyUserProtocalEventBlock;

  private:
    std::shared_ptr<platform::ui::Button> protocolButton_;
};

// The further agreements: at most two titles with "、" between them.
class QVLoadBuyProtocolCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVLoadBuyProtocolCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 20; }

    void handleAssetsProtocolButtonEvent(QVSender sender);
    void handlePayProtocolButtonEvent(QVSender sender);

    std::shared_ptr<platform::ui::Label> assetsProtocolLabel;
    std::shared_ptr<platform::ui::Label> splitLabel;
    std::shared_ptr<platform::ui::Label> payProtocolLabel;
    QVBuyCellBlock loadBuyProtocolCellAssetsButtonBlock;
    QVBuyCellBlock loadBuyProtocolCellPayButtonBlock;
};

// The empty space under the rows.
class QVBuyBottomTipCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVBuyBottomTipCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    static double cellHeight() { return 60; }
};
