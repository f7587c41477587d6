#pragma once
// The cards below a dream plan's header: the operation banner; the save-in card of a saving
// plan, made of three cells (the amount slider, the tip line, the saved total with the manual
// and automatic turn-in buttons); the finished card; the stopped card. Each shows a record of
// the detail reply, reports taps through a block its page sets (a block not set makes the tap
// do nothing at all) and answers its row height for the screen-size class.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVTargetAction.h"
#include "QVDreamPlan/Model/QVDreamPlanDetailItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollSlider.h"
#include "platform/ui/TableViewCell.h"

// What the tip line says (the page picks it by the amount rules).
enum QVDreamPlanDetailTipShowType : std::uint64_t {
    QVDreamPlanDetailTipShowTypeNone = 0,
    QVDreamPlanDetailTipShowTypeDescription = 1,  // the record's text (remaining, turn-in notice)
    QVDreamPlanDetailTipShowTypeBuy = 2,          // the balance is too small: offer to buy
    QVDreamPlanDetailTipShowTypeHundred = 3,      // not a whole multiple of 100
};

inline constexpr const char KQVDreamPlanHundredTip[] = "攒入的金额需为100的整数倍哦~";
inline constexpr const char KQVDreamPlanSavingSliderTitle[] = "本次攒入金额(元)";
inline constexpr const char KQVDreamPlanAutoTurnInViewTitle[] = "查看定时转入";
inline constexpr const char KQVDreamPlanAutoTurnInOpenTitle[] = "开启定时转入";
inline constexpr const char KQVDreamPlanManualAccelerateTitle[] = "手动加速";
inline constexpr const char KQVDreamPlanManualTurnInTitle[] = "手动转一笔";
// The save-in slider's range and step, in yuan.
inline constexpr double KQVDreamPlanSavingSliderMax = 200000;
inline constexpr double KQVDreamPlanSavingSliderStep = 100;

class QVDreamPlanDetailOperationCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVDreamPlanDetailOperationCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight();

    std::shared_ptr<QVDreamPlanDetailOpreationItem> operationItem() const { return item_; }
    // Loads the picture (placeholder "dreamPlan_detail_operation_default") and enables the
    // detail button only when the record has a link.
    void setOperationItem(std::shared_ptr<QVDreamPlanDetailOpreationItem> item);
    const std::function<void()>& operationBlock() const { return operationBlock_; }
    void setOperationBlock(std::function<void()> block) { operationBlock_ = std::move(block); }
    void handleOperationButtonClick(QVSender sender);

    std::shared_ptr<platform::ui::ImageView> operationImageView() const { return imageView_; }
    std::shared_ptr<platform::ui::Button> detailButton() const { return detailButton_; }

  private:
    std::shared_ptr<QVDreamPlanDetailOpreationItem> item_;
    std::function<void()> operationBlock_;
    std::shared_ptr<platform::ui::ImageView> imageView_;
    std::shared_ptr<platform::ui::Button> detailButton_;
};

// The amount slider of the save-in card. It reports the settled value rounded to whole
// hundreds (at least 100) and reloads the slider with it; values while scrolling or typing go
// out unrounded. In the save-in mode it records "dream02007" when the amount field is about
// to be edited and "dream02034" when a drag starts.
class QVDreamPlanDetailSavingMoneyCell : public platform::ui::TableViewCell,
                                         public platform::ui::ScrollSliderDelegate {
  public:
    static constexpr const char* kIdentifier = "QVDreamPlanDetailSavingMoneyCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight();
    // The slider's own height for the screen width and the title, rounded up.
    static double sliderHeight();
    // The gap the keyboard avoidance keeps between the amount field and the keyboard.
    static double keyboardDistance();

    const std::string& savingMoneyAmount() const { return savingMoneyAmount_; }
    // Puts the slider at the text's whole hundreds, which reports the settled value.
    void setSavingMoneyAmount(std::string amount);
    const std::function<void(double)>& accelerateBlock() const { return accelerateBlock_; }
    void setAccelerateBlock(std::function<void(double amount)> block) {
        accelerateBlock_ = std::move(block);
    }

    // ---- What the slider reports
    void scrollSliderWillBeginEditing(platform::ui::ScrollSlider& slider) override;
    void scrollSliderWillBeginDragging(platform::ui::ScrollSlider& slider) override;
    void scrollSliderDidInputValue(platform::ui::ScrollSlider& slider, double value) override;
    void scrollSliderDidEndValue(platform::ui::ScrollSlider& slider, double value) override;
    void scrollSliderDidScrollValue(platform::ui::ScrollSlider& slider, double value) override;
    void handleSliderSettledValue(double value);
    void handleSliderScrollingValue(double value);
    void handleSliderTypedValue(double value);
    void handleSliderWillBeginEditing();
    void handleSliderWillBeginDragging();

    // The value the slider shows now, in yuan.
    double sliderValue() const;
    std::shared_ptr<platform::ui::View> containerView() const { return containerView_; }
    std::shared_ptr<platform::ui::ScrollSlider> slider() const { return slider_; }

  private:
    void reloadSlider(double value);

    std::string savingMoneyAmount_;
    std::function<void(double)> accelerateBlock_;
    std::shared_ptr<platform::ui::View> containerView_;
    std::shared_ptr<platform::ui::ScrollSlider> slider_;
};

class QVDreamPlanDetailSavingMoneyTipsCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVDreamPlanDetailSavingMoneyTipsCell";
    static constexpr const char* kBuyTip = "余额不足，";
    static constexpr const char* kBuyButtonTitle = "去转入";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight();

    std::shared_ptr<QVDreamPlanDeatilSavingMoneyTipsItem> item() const { return item_; }
    // An empty tipsDescription leaves the text as it was.
    void setItem(std::shared_ptr<QVDreamPlanDeatilSavingMoneyTipsItem> item);
    QVDreamPlanDetailTipShowType dreamPlanDetailTipShowType() const { return tipShowType_; }
    void setDreamPlanDetailTipShowType(QVDreamPlanDetailTipShowType type);
    const std::function<void()>& buyEventBlock() const { return buyEventBlock_; }
    void setBuyEventBlock(std::function<void()> block) { buyEventBlock_ = std::move(block); }
    void handleJumpToBuyEvent(QVSender sender);

    std::shared_ptr<platform::ui::ImageView> iconImageView() const { return iconImageView_; }
    std::shared_ptr<platform::ui::Label> tipsLabel() const { return tipsLabel_; }
    std::shared_ptr<platform::ui::Button> buyButton() const { return buyButton_; }

  private:
    std::shared_ptr<QVDreamPlanDeatilSavingMoneyTipsItem> item_;
    QVDreamPlanDetailTipShowType tipShowType_ = QVDreamPlanDetailTipShowTypeNone;
    std::function<void()> buyEventBlock_;
    std::shared_ptr<platform::ui::View> cardView_;
    std::shared_ptr<platform::ui::ImageView> iconImageView_;
    std::shared_ptr<platform::ui::Label> tipsLabel_;
    std::shared_ptr<platform::ui::Button> buyButton_;
};

// The saved total with the manual save-in and the automatic turn-in buttons. The manual
// button's enabled state has no memory: setAutoTurnInItem, setSavingMoney and
// changeButtonEnabled each set it outright, the last call wins.
class QVDreamPlanDetailAccelerateCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVDreamPlanDetailAccelerateCell";
    // autoTurnInBlock's values.
    static constexpr long kManualTurnIn = 1;
    static constexpr long kAutoTurnIn = 2;
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight();

    std::shared_ptr<QVDreamPlanDetailAccelerateItem> accelerateItem() const {
        return accelerateItem_;
    }
    void setAccelerateItem(std::shared_ptr<QVDreamPlanDetailAccelerateItem> item);
    std::shared_ptr<QVDreamPlanAutoTurnInItem> autoTurnInItem() const { return autoTurnInItem_; }
    void setAutoTurnInItem(std::shared_ptr<QVDreamPlanAutoTurnInItem> item);
    const std::string& savingMoney() const { return savingMoney_; }
    // Enables the manual button for a non-zero amount, disables it for 0.
    void setSavingMoney(std::string amount);
    void changeButtonEnabled(bool enabled);
    const std::function<void(long)>& autoTurnInBlock() const { return autoTurnInBlock_; }
    void setAutoTurnInBlock(std::function<void(long type)> block) {
        autoTurnInBlock_ = std::move(block);
    }
    void handleManualTurnInEvent(QVSender sender);
    void handleAutoTurnInEvent(QVSender sender);

    std::shared_ptr<platform::ui::Label> savedMoneyLabel() const { return savedMoneyLabel_; }
    std::shared_ptr<platform::ui::Button> manualButton() const { return manualButton_; }
    std::shared_ptr<platform::ui::Button> autoButton() const { return autoButton_; }

  private:
    void applyManualButtonEnabled(bool enabled);

    std::shared_ptr<QVDreamPlanDetailAccelerateItem> accelerateItem_;
    std::shared_ptr<QVDreamPlanAutoTurnInItem> autoTurnInItem_;
    std::string savingMoney_;
    std::function<void(long)> autoTurnInBlock_;
    std::shared_ptr<platform::ui::View> containerView_;
    std::shared_ptr<platform::ui::Label> savedMoneyLabel_;
    std::shared_ptr<platform::ui::Button> manualButton_;
    std::shared_ptr<platform::ui::Button> autoButton_;
};

class QVDreamPlanDetailFinishedCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVDreamPlanDetailFinishedCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight();

    std::shared_ptr<QVDreamPlanDetailFinishedItem> finishedItem() const { return item_; }
    void setFinishedItem(std::shared_ptr<QVDreamPlanDetailFinishedItem> item);

    std::shared_ptr<platform::ui::Label> createTimeLabel() const { return createTimeLabel_; }
    std::shared_ptr<platform::ui::Label> createTitleLabel() const { return createTitleLabel_; }
    std::shared_ptr<platform::ui::Label> stopTimeLabel() const { return stopTimeLabel_; }
    std::shared_ptr<platform::ui::Label> stopTitleLabel() const { return stopTitleLabel_; }
    std::shared_ptr<platform::ui::Label> stopSubTitleLabel() const { return stopSubTitleLabel_; }

  private:
    std::shared_ptr<QVDreamPlanDetailFinishedItem> item_;
    std::shared_ptr<platform::ui::View> containerView_;
    std::shared_ptr<platform::ui::ImageView> greenImageView_;
    std::shared_ptr<platform::ui::ImageView> goldImageView_;
    std::shared_ptr<platform::ui::Label> createTimeLabel_;
    std::shared_ptr<platform::ui::Label> createTitleLabel_;
    std::shared_ptr<platform::ui::Label> stopTimeLabel_;
    std::shared_ptr<platform::ui::Label> stopTitleLabel_;
    std::shared_ptr<platform::ui::Label> stopSubTitleLabel_;
};

class QVDreamPlanDetailStopCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVDreamPlanDetailStopCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight();

    std::shared_ptr<QVDreamPlanDetailStopItem> stopItem() const { return item_; }
    void setStopItem(std::shared_ptr<QVDreamPlanDetailStopItem> item);

    std::shared_ptr<platform::ui::Label> savedLabel() const { return savedLabel_; }
    std::shared_ptr<platform::ui::Label> createTimeLabel() const { return createTimeLabel_; }
    std::shared_ptr<platform::ui::Label> stopTimeLabel() const { return stopTimeLabel_; }
    std::shared_ptr<platform::ui::Label> statusLabel() const { return statusLabel_; }
    std::shared_ptr<platform::ui::Label> descriptionLabel() const { return descriptionLabel_; }

  private:
    std::shared_ptr<QVDreamPlanDetailStopItem> item_;
    std::shared_ptr<platform::ui::View> containerView_;
    std::shared_ptr<platform::ui::View> bottomView_;
    std::shared_ptr<platform::ui::Label> savedLabel_;
    std::shared_ptr<platform::ui::Label> createTimeLabel_;
    std::shared_ptr<platform::ui::Label> stopTimeLabel_;
    std::shared_ptr<platform::ui::Label> statusLabel_;
    std::shared_ptr<platform::ui::Label> descriptionLabel_;
};
