#pragma once
// The smaller rows of the home feed: the new-user award (QVHomeSignInCell), the add-rate
// entry, the notice row, the two detail lines, the scroll hint and the security tiles.
// Each is made from its interface file of the same name (registerNib), answers its
// height by screen-size class (cellHeight) and reports taps through block properties run
// only when set; none of them navigates.
//
// Main thread only. The scroll hint alternates its two arrow pictures every 0.3 s on the
// main run loop from its set-up until its release. The add-rate cell remembers the last
// picture address and whether it arrived, so a reload does not fetch it again.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

class QVCountTimeTimer;
class QVCommonButton;
struct QVHomeAddRateItem;
struct QVHomeSecurityItem;
struct QVHomeNewUserAwardItem;

class QVHomeSignInCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeSignInCell";
    explicit QVHomeSignInCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    // 135 on classes 1 and 2, 175 on class 5, else ceil(165 × H).
    static double cellHeight();
    void awakeFromNib();

    // Loads the award picture (no placeholder); the record is not kept.
    void setHomeNewUserAwardItem(const std::shared_ptr<QVHomeNewUserAwardItem>& item);
    void handleSignInButtonEvent();

    std::function<void()> signInButtonEventBlock;

    std::shared_ptr<platform::ui::ImageView> rookieUserAwardImageView;
    std::shared_ptr<QVCommonButton> loginButton;
    platform::ui::LayoutConstraintPtr signInButtonBottomConstraint;
};

class QVHomeAddRateCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeAddRateCell";
    static constexpr const char* kPlaceholderImageName = "home_addRate_default";
    using HomeEarningsEventBlock = std::function<void(std::uint64_t code)>;

    explicit QVHomeAddRateCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    // 34 on class 1, 62 on class 5, else ceil(50 × H).
    static double cellHeight();
    void awakeFromNib();

    const std::shared_ptr<QVHomeAddRateItem>& addRateItem() const { return addRateItem_; }
    // Fills the two lines from the record's HTML texts (a single space when empty).
    void setAddRateItem(const std::shared_ptr<QVHomeAddRateItem>& item);
    const std::string& addRateImageUrl() const { return addRateImageUrl_; }
    // Loads the picture unless it is the last one asked for and it arrived.
    void setAddRateImageUrl(const std::string& url);
    bool isLoadImageSuccess() const { return isLoadImageSuccess_; }
    // Sends code 3.
    void addButtonClicked();

    HomeEarningsEventBlock homeEarningsEventBlock;

    std::shared_ptr<platform::ui::ImageView> titleImageView;
    std::shared_ptr<platform::ui::Label> descritpionLabel;
    std::shared_ptr<platform::ui::Label> addDescritpionLabel;
    std::shared_ptr<platform::ui::Button> addButton;
    platform::ui::LayoutConstraintPtr arrowImageViewHeight;
    platform::ui::LayoutConstraintPtr imageLeftMarginConstraint;
    platform::ui::LayoutConstraintPtr imageRightMarginConstraint;
    platform::ui::LayoutConstraintPtr imageHeightConstraint;

  private:
    std::shared_ptr<QVHomeAddRateItem> addRateItem_;
    std::string addRateImageUrl_;
    bool isLoadImageSuccess_ = false;
};

class QVHomeNoticeCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeNoticeCell";
    explicit QVHomeNoticeCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    // 0 on class 1, else 20.
    static double cellHeight();
    void handleNoticeButtonEvent();

    std::function<void()> homeNoticeEventBlock;

    std::shared_ptr<platform::ui::ImageView> homeNoticeIconImageView;
    std::shared_ptr<platform::ui::Label> homeNoticeLabel;
    std::shared_ptr<platform::ui::ImageView> homeNoticeImageView;
    platform::ui::LayoutConstraintPtr homeNoticeLabelWidthLayoutConstraint;
};

class QVHomeDetailCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeDetailCell";
    explicit QVHomeDetailCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    // 15 on class 1, 70 on class 5, else ceil(48 × H).
    static double cellHeight();
    void awakeFromNib();
    void layoutSubviews() override;
    void handleHomeDetailButtonEvent();

    std::function<void()> homeDetailBlock;

    std::shared_ptr<platform::ui::View> leftLineView;
    std::shared_ptr<platform::ui::View> rightLineView;
    std::shared_ptr<platform::ui::Label> detailLeftLabel;
    std::shared_ptr<platform::ui::Label> detailRightLabel;
    std::shared_ptr<platform::ui::GradientLayer> leftLineLayer;
    std::shared_ptr<platform::ui::GradientLayer> rightLineLayer;
    platform::ui::LayoutConstraintPtr detailLabelTopLayoutConstraint;
    platform::ui::LayoutConstraintPtr leftDetailLabelLeftLayoutConstraint;
    platform::ui::LayoutConstraintPtr rightDetailLabelRightLayoutConstranit;
    platform::ui::LayoutConstraintPtr detailRightLabelLeadingLayoutConstranit;
};

class QVHomeDetailUnLoginCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeDetailUnLoginCell";
    explicit QVHomeDetailUnLoginCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    // 30 on every class.
    static double cellHeight();
    void awakeFromNib();
    void layoutSubviews() override;
    void handleHomeDetailButtonEvent();

    std::function<void()> homeDetailUnloginBlock;

    std::shared_ptr<platform::ui::View> leftLineView;
    std::shared_ptr<platform::ui::View> rightLineView;
    std::shared_ptr<platform::ui::Label> descriptionLabel;
    std::shared_ptr<platform::ui::GradientLayer> leftLineLayer;
    std::shared_ptr<platform::ui::GradientLayer> rightLineLayer;
};

class QVHomeScrollTipCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeScrollTipCell";
    static constexpr double kFrameInterval = 0.3;
    explicit QVHomeScrollTipCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    ~QVHomeScrollTipCell() override;
    void init() override;
    static void registerNib();
    // 30 on class 1, 25 on class 2, 60 on class 4, 80 on class 5, else 45.
    static double cellHeight();
    // Starts the arrow's two-picture loop.
    void awakeFromNib();

    // Made on first use.
    QVCountTimeTimer& imageAnimationTimer();

    std::shared_ptr<platform::ui::ImageView> upArrowImageView;
    platform::ui::LayoutConstraintPtr upArrowImageViewCenterYConstraint;

  private:
    std::unique_ptr<QVCountTimeTimer> imageAnimationTimer_;
};

class QVHomeSecurityCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeSecurityCell";
    static constexpr const char* kPlaceholderImageName = "home_security_placeholder";
    using SecurityButtonEventBlock = std::function<void(long tileNumber)>;

    explicit QVHomeSecurityCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    // 460 on class 1; else the screen height - 55 - 64 (88 on class 5).
    static double cellHeight();
    void awakeFromNib();

    // Tile i shows entry i's picture while i is below both counts; the record is not kept.
    void setSecurityItem(const std::shared_ptr<QVHomeSecurityItem>& item);
    // The block with the button's tag, then the analytics name at that index (below 6).
    void handleSecurityButtonEvent(const std::shared_ptr<platform::ui::Button>& sender);

    SecurityButtonEventBlock securityButtonEventBlock;

    std::vector<std::shared_ptr<platform::ui::ImageView>> securityImageViewList;
    std::vector<std::shared_ptr<platform::ui::Button>> securityButtonList;
    std::vector<std::string> buriedPointArray;
};
