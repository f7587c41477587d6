#pragma once
// The rows of the add-rate buy page besides the picker (QVAddRateInfoPickerCell): the join
// button with the agreement check box, and the banner. Each cell builds its views in code,
// answers its own height and reports a tap through a block that runs only when set; none
// sends a request. The presenter (QVAddRateInfoPresenter) fills them.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "QVBaseUI/QVTargetAction.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

struct QVAddRateInfoJoinBtnItem;
struct QVAddRateInfoBannerItem;

// What a join tap reports: who may do what.
enum QVAddRateInfoJoinEventType : std::uint64_t {
    QVAddRateInfoJoinEventNone = 0,      // a status the button does not act on
    QVAddRateInfoJoinEventJoin = 1,      // buy status 1: join now
    QVAddRateInfoJoinEventReserve = 2,   // buy status 2: reserve a place
    QVAddRateInfoJoinEventLoggedOut = 3  // nobody is logged in
};

// The join (or reserve) button, the agreement line and the new-user reward picture.
class QVAddRateInfoJoinBtnCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVAddRateInfoJoinBtnCell";
    static constexpr const char* kRewardPlaceholder = "addrate_newUser_default";
    using JoinEventBlock = std::function<void(std::uint64_t type)>;

    using platform::ui::TableViewCell::TableViewCell;
    void init() override;  // awakeFromNib
    void layoutSubviews() override;

    static double cellHeight();                  // 58 × uiScale + 57 × uiScaleForWidth
    static double cellForNewUserRewardHeight();  // 78 × uiScale + 57 × uiScaleForWidth

    std::shared_ptr<QVAddRateInfoJoinBtnItem> addRateInfoJoinBtnItem() const { return item_; }
    void setAddRateInfoJoinBtnItem(std::shared_ptr<QVAddRateInfoJoinBtnItem> item);
    const JoinEventBlock& addRateInfoJoinEventBlcok() const { return joinEventBlock_; }
    void setAddRateInfoJoinEventBlcok(JoinEventBlock block) { joinEventBlock_ = std::move(block); }

    // ---- Taps
    void handleJoinButtonEvent(QVSender sender = nullptr);
    void handleServiceProtocolButtonEvent(QVSender sender = nullptr);
    void handleCheckBoxBtnEvent(QVSender sender = nullptr);

    std::shared_ptr<QVCommonButton> joinButton;
    // Selected means the agreement is NOT accepted.
    std::shared_ptr<platform::ui::Button> checkBoxBtn;
    std::shared_ptr<platform::ui::Button> serviceProtocolButton;
    std::shared_ptr<platform::ui::ImageView> userRewardImageView;
    double buttonTopConstraint = 15;
    double buttonHeightConstraint = 57;
    double viewCenterXConstraint = 9;

  private:
    std::shared_ptr<QVAddRateInfoJoinBtnItem> item_;
    JoinEventBlock joinEventBlock_;
};

// The banner picture; a tap opens the plan's introduction.
class QVAddRateInfoBannerCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVAddRateInfoBannerCell";
    static constexpr const char* kPlaceholder = "currntBaby_ratesBgView";
    using BannerEventBlock = std::function<void(std::shared_ptr<QVAddRateInfoBannerItem>)>;

    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;

    static double cellHeight();  // 129 on screen class 1, else 151 × uiScaleForWidth

    std::shared_ptr<QVAddRateInfoBannerItem> addRateInfoBannerItem() const { return item_; }
    void setAddRateInfoBannerItem(std::shared_ptr<QVAddRateInfoBannerItem> item) {
        item_ = std::move(item);
    }
    const BannerEventBlock& addRateInfoBannerEventBlock() const { return bannerEventBlock_; }
    void setAddRateInfoBannerEventBlock(BannerEventBlock block) {
        bannerEventBlock_ = std::move(block);
    }
    void handleIntroduceAddRateEvent(QVSender sender = nullptr);

    std::shared_ptr<platform::ui::ImageView> bannerImageView;
    std::shared_ptr<platform::ui::Button> bannerButton;

  private:
    std::shared_ptr<QVAddRateInfoBannerItem> item_;
    BannerEventBlock bannerEventBlock_;
};
