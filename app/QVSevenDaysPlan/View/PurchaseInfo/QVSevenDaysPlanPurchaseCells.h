#pragma once
// The rows of the seven-days join page other than the amount ruler: sale notice, operation
// banner, grey spacer, agreement, join button and bottom tips. Each builds its views in
// code, answers its height with cellHeight() and reports taps through blocks that run only
// when set; the page decides what a tap does.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVTargetAction.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVSevenDaysPlan/Model/ItemModel/PurchaseInfo/QVPurchaseInfoItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

class QVMarqueeView;

// The sale notice: the sale-state text scrolling, starting 1 s after the record is set.
class QVSevenDaysPlanProductSaleInfoCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVSevenDaysPlanProductSaleInfoCell";
    static constexpr double kScrollStartDelay = 1.0;
    QVSevenDaysPlanProductSaleInfoCell()
        : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, kIdentifier) {}
    // Registers the interface file the page takes the row from.
    static void registerNib();
    void init() override;
    static double cellHeight() { return 35; }
    std::shared_ptr<QVProductSaleInfoItem> productSaleInfoItem() const { return item_; }
    void setProductSaleInfoItem(std::shared_ptr<QVProductSaleInfoItem> item);
    // Stops the scrolling (the page going off screen).
    void stopScrolling();
    std::shared_ptr<platform::ui::Label> tipsLabel;

  private:
    std::shared_ptr<QVProductSaleInfoItem> item_;
    std::shared_ptr<QVMarqueeView> marqueeView_;
};

// The operation banner: a picture and a line of text.
class QVExperienceOperationCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVExperienceOperationCell";
    QVExperienceOperationCell()
        : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, kIdentifier) {}
    // Registers the interface file the page takes the row from.
    static void registerNib();
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 47; }
    std::shared_ptr<QVExperienceOperationItem> experienceOperationItem() const { return item_; }
    void setExperienceOperationItem(std::shared_ptr<QVExperienceOperationItem> item);
    std::shared_ptr<platform::ui::ImageView> operationImageView;
    std::shared_ptr<platform::ui::Label> contentLabel;

  private:
    std::shared_ptr<QVExperienceOperationItem> item_;
};

// An empty grey spacer.
class QVArticleGreyCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVArticleGreyCell";
    QVArticleGreyCell()
        : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, kIdentifier) {}
    // Registers the interface file the page takes the row from.
    static void registerNib();
    void init() override;
    static double cellHeight() { return 15; }
};

// The agreement box and link.
class QVSevenDaysPlanProtocolCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVSevenDaysPlanProtocolCell";
    static constexpr const char* kAgreeText = "我已阅读并同意";
    static constexpr const char* kProtocolTitle = "《7天计划服务协议》";
    using CheckBoxBlock = std::function<void(bool selected)>;
    using ProtocolBlock = std::function<void()>;
    QVSevenDaysPlanProtocolCell()
        : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, kIdentifier) {}
    // Registers the interface file the page takes the row from.
    static void registerNib();
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 29; }
    std::shared_ptr<QVProtocolInfoItem> protocolInfoItem() const { return item_; }
    void setProtocolInfoItem(std::shared_ptr<QVProtocolInfoItem> item) { item_ = std::move(item); }
    void setCheckBoxButtonEventBlock(CheckBoxBlock block) { checkBoxBlock_ = std::move(block); }
    void setProtocolButtonEventBlock(ProtocolBlock block) { protocolBlock_ = std::move(block); }
    void handleCheckBoxEvent(QVSender sender);
    void handleProtocolEvent(QVSender sender);
    std::shared_ptr<platform::ui::Button> checkBoxBtn;
    std::shared_ptr<platform::ui::Label> agreeLabel;
    std::shared_ptr<platform::ui::Button> protocolBtn;

  private:
    std::shared_ptr<QVProtocolInfoItem> item_;
    CheckBoxBlock checkBoxBlock_;
    ProtocolBlock protocolBlock_;
};

// The join button.
class QVSevenDaysPlanButtonCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVSevenDaysPlanButtonCell";
    using ActionBlock = std::function<void()>;
    QVSevenDaysPlanButtonCell()
        : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, kIdentifier) {}
    // Registers the interface file the page takes the row from.
    static void registerNib();
    void init() override;
    void layoutSubviews() override;
    // 99; on the 320 x 568 class 90 x uiScaleForWidth.
    static double cellHeight();
    const std::string& buttonTitle() const { return title_; }
    void setButtonTitle(std::string title);
    void setActionButtonEventBlock(ActionBlock block) { actionBlock_ = std::move(block); }
    void handleActionEvent(QVSender sender);
    std::shared_ptr<QVCommonButton> actionButton;

  private:
    std::string title_;
    ActionBlock actionBlock_;
};

// The tips at the bottom.
class QVSevenDaysPlanTipsCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVSevenDaysPlanTipsCell";
    QVSevenDaysPlanTipsCell()
        : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, kIdentifier) {}
    // Registers the interface file the page takes the row from.
    static void registerNib();
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 133; }
    std::shared_ptr<QVBottomTipsItem> bottomTipsItem() const { return item_; }
    void setBottomTipsItem(std::shared_ptr<QVBottomTipsItem> item);
    std::shared_ptr<platform::ui::Label> tipsLabel;

  private:
    std::shared_ptr<QVBottomTipsItem> item_;
};
