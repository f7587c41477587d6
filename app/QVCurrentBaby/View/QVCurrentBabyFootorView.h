#pragma once
// The footer of the current product page: a curved top edge, a dark strip and one large
// button that buys, shows the sale's start time (a tap reserves), counts down the last five
// minutes, or shows that the user has reserved.
//
// The time left is the start time minus the server's "now": the device clock plus the
// server clock's lead taken at the last set-up (for a record read from the cache the lead
// is 0). States, by that time t:
//   t >= 300 s      start time, enabled (reserved: the reserved title, disabled)
//   0 < t < 300 s   countdown "倒计时 HH:MM:SS", disabled
//   t <= 0          buy, enabled; the timer stops
// A tap reports isTimerEnded: YES buy, NO reserve.
//
// Main thread only. The one-second timer holds the footer weakly and stops when the footer
// goes.

#include <functional>
#include <memory>

#include "QVBaseLib/QVUtils/QVCountTimeTimer.h"
#include "QVBaseUI/QVTargetAction.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVCurrentBaby/Model/QVCurrentBabyItems.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

class QVCurrentBabyFootorView : public platform::ui::View, public QVCountTimeTimerDelegate {
  public:
    using SubmitBuyButtonClickBlock = std::function<void(bool isTimerEnded)>;

    static constexpr const char* kStartTimeFormat = "M月d日HH:mm 开始买入";
    static constexpr const char* kReservedTimeFormat = "M月d日 HH:mm 开始，已预约";
    static constexpr const char* kBuyImageName = "currentBaby_buyTextImage";

    ~QVCurrentBabyFootorView() override;
    void init() override;
    void layoutSubviews() override;

    // 80 on screens up to 375 points wide, else 0.24 × the screen width.
    static double heightForCurrentBabyFootorView();

    const std::shared_ptr<QVCommonButton>& immediateSubmitButton() const {
        return immediateSubmitButton_;
    }
    const std::shared_ptr<platform::ui::ImageView>& radianImageView() const {
        return radianImageView_;
    }
    const std::shared_ptr<platform::ui::View>& bottomView() const { return bottomView_; }
    const std::shared_ptr<QVCurrentBabyInfoItem>& currentBabyInfoItem() const { return infoItem_; }
    const std::shared_ptr<QVCountTimeTimer>& countTimeTimer() const { return countTimeTimer_; }
    bool isReserveInvestment() const { return isReserveInvestment_; }
    double jetLag() const { return jetLag_; }
    bool isTimerEnded() const { return isTimerEnded_; }
    const SubmitBuyButtonClickBlock& submitBuyButtonClickBlock() const {
        return submitBuyButtonClickBlock_;
    }
    void setSubmitBuyButtonClickBlock(SubmitBuyButtonClickBlock block) {
        submitBuyButtonClickBlock_ = std::move(block);
    }

    // Sets the state from the record (null: only the background).
    void setupCurrentBabyFootorViewWithCurrentBabyInfoItem(
        const std::shared_ptr<QVCurrentBabyInfoItem>& item);
    // Takes the clock offset from the reference now (seconds since 1970), ticks once and
    // starts the one-second timer.
    void setupReserveTimer(long long now);
    void notifyCountTimeCallBack(QVCountTimeTimer& timer, double timeOffset) override;
    void handleReserveInvestmentSuccess();
    void handleCloseCountTimeTimerEvent();
    void handleSubmiyBuyButtonClickEvent(QVSender sender = nullptr);

  private:
    void startReserveTimer(double lead);
    void tick();
    void showBuyImage();
    void showTitle(const std::string& title, double fontSize);

    std::shared_ptr<QVCommonButton> immediateSubmitButton_;
    std::shared_ptr<platform::ui::ImageView> radianImageView_;
    std::shared_ptr<platform::ui::View> bottomView_;
    std::shared_ptr<QVCurrentBabyInfoItem> infoItem_;
    std::shared_ptr<QVCountTimeTimer> countTimeTimer_;
    bool isReserveInvestment_ = false;
    double jetLag_ = 0;
    bool leadTaken_ = false;
    bool isTimerEnded_ = false;
    SubmitBuyButtonClickBlock submitBuyButtonClickBlock_;
};
