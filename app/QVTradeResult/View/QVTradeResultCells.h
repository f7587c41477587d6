#pragma once
// The cells of the success page: the timeline row, the done-button row, the share or
// seven-days button, the purchase banner, the follow row, the re-investment row and the
// operation-banner row. Heights follow the screen-size class. Taps go out through block
// properties or targets the page sets. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseUI/QVTargetAction.h"
#include "QVTradeResult/Model/QVTradeResultRecords.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class QVCommonButton;
class QVOpreationView;
class QVBaseRequest;

// One timeline row: icon, title, detail and the line segments above and below the icon.
class QVTradeResultCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVTradeResultCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    // 60 plus the detail's height at 12 pt in the screen width minus 81; 60 without text.
    static double cellHeight(const std::optional<std::string>& subTitle);

    std::shared_ptr<platform::ui::ImageView> markImageView() const { return markImageView_; }
    std::shared_ptr<platform::ui::View> topImageView() const { return topImageView_; }
    std::shared_ptr<platform::ui::View> bottomImageView() const { return bottomImageView_; }
    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<platform::ui::Label> detailLabel() const { return detailLabel_; }

  private:
    std::shared_ptr<platform::ui::ImageView> markImageView_;
    std::shared_ptr<platform::ui::View> topImageView_;
    std::shared_ptr<platform::ui::View> bottomImageView_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Label> detailLabel_;
};

// The done button and, above it, the remark entry of a withdrawal.
class QVTradeResultCompleteBtnCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVTradeResultCompleteBtnCell";
    static constexpr const char* kRemarkEntryTitle = "添加备注";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight();

    std::shared_ptr<QVCommonButton> btn() const { return btn_; }
    const std::function<void()>& remarkBlock() const { return remarkBlock_; }
    void setRemarkBlock(std::function<void()> block) { remarkBlock_ = std::move(block); }
    std::shared_ptr<QVWithdrawalRemarkItem> withdrawalRemarkItem() const { return remarkItem_; }
    void setWithdrawalRemarkItem(std::shared_ptr<QVWithdrawalRemarkItem> item) {
        remarkItem_ = std::move(item);
    }
    bool willShowWithdrawalTips() const { return willShowWithdrawalTips_; }
    void setWillShowWithdrawalTips(bool v) { willShowWithdrawalTips_ = v; }
    double topConstraintOfButton() const { return topConstraintOfButton_; }
    // Square-ish button width (308/57 of its height) for the plain style; 0 = full width.
    void setButtonWidthRatio(double ratio) { buttonWidthRatio_ = ratio; }
    std::shared_ptr<platform::ui::Button> remarkBgView() const { return remarkBgView_; }

    void reloadSubViews();
    void handleRemarkEvent(QVSender sender);

  private:
    std::shared_ptr<QVCommonButton> btn_;
    std::shared_ptr<platform::ui::Button> remarkBgView_;
    std::function<void()> remarkBlock_;
    std::shared_ptr<QVWithdrawalRemarkItem> remarkItem_;
    bool willShowWithdrawalTips_ = false;
    double topConstraintOfButton_ = 26;
    double buttonWidthRatio_ = 0;
};

// The share or seven-days button row.
class QVTradeResultAddRateBtnCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVTradeResultAddRateBtnCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight();
    std::shared_ptr<QVCommonButton> handelAddRateBtn() const { return handelAddRateBtn_; }

  private:
    std::shared_ptr<QVCommonButton> handelAddRateBtn_;
};

// The purchase banner row: loads the operation banner of its type when a user is in.
class QVBuyTradeResultBuySuccessCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVBuyTradeResultBuySuccessCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 100; }

    std::uint64_t bannerType() const { return bannerType_; }
    void setBannerType(std::uint64_t type);
    const std::string& linkUrl() const { return linkUrl_; }
    void loadDataNetRequest();
    void handleOperationData(const nlohmann::json& data);
    void buttonClickAction(QVSender sender);
    std::shared_ptr<platform::ui::ImageView> bannerImageView() const { return bannerImageView_; }
    std::shared_ptr<platform::ui::Button> jumpButton() const { return jumpButton_; }

  private:
    std::uint64_t bannerType_ = 0;
    std::string linkUrl_;
    std::shared_ptr<platform::ui::ImageView> bannerImageView_;
    std::shared_ptr<platform::ui::Button> jumpButton_;
    std::shared_ptr<QVBaseRequest> request_;
};

// The follow-us row: copies the service's WeChat account id, then opens the link.
class QVResultBottomCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVResultBottomCell";
    static constexpr const char* kTitle = "关注橙木舟公众号，获取更多理财资讯";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 80; }
    const std::string& followLinkUrl() const { return followLinkUrl_; }
    void setFollowLinkUrl(std::string url) { followLinkUrl_ = std::move(url); }
    void handleJumpButtonClickEvent(QVSender sender);
    // The WeChat account id the button copies (a build setting).
    static std::string weChatAccountId();

  private:
    std::string followLinkUrl_;
    std::shared_ptr<platform::ui::Button> button_;
};

// The re-investment row.
class QVTradeResultRepAssetsCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVTradeResultRepAssetsCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight();
    std::shared_ptr<QVCommonButton> repAssetsBtn() const { return repAssetsBtn_; }
    const std::function<void()>& repAssetsBlock() const { return repAssetsBlock_; }
    void setRepAssetsBlock(std::function<void()> block) { repAssetsBlock_ = std::move(block); }
    // The button's distance from the top of the cell.
    double btnTopConstraint() const { return btnTopConstraint_; }
    void handleRepAssetsEvent(QVSender sender);

  private:
    std::shared_ptr<QVCommonButton> repAssetsBtn_;
    std::function<void()> repAssetsBlock_;
    double btnTopConstraint_ = 20;
};

// The operation-banner row under a result (QVOpreationView of a banner type).
class QVTradeOperationCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVTradeOperationCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    // 141 on screen classes 1-2, 165 on class 4, else 155.
    static double cellHeight();
    std::shared_ptr<QVOpreationView> opreationView() const { return opreationView_; }

  private:
    std::shared_ptr<QVOpreationView> opreationView_;
};
