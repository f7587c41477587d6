#pragma once
// The full-screen view of a gesture screen: head image, date and tip line at the top, the
// prompt line, the grid, the forgot button, the bottom hint and the shake hint. It runs the
// roads of a gesture screen and tells its delegate the outcome:
//  - set (type 1) and modify (type 2): a first drawing of at least 4 nodes is held by the
//    view, the next drawing confirms it and only then replaces the stored pattern; a failed
//    confirmation forgets it, so the next drawing is a first drawing again. A stored pattern
//    stays in force until a new one is confirmed;
//  - verify (type 0): the drawing is matched against the stored pattern; the 5th wrong
//    drawing in a row (the count survives restarts in GestureTool) logs the user out. With
//    no stored pattern nothing can unlock: a drawing logs the user out as well.
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVGestureView/View/GestureLockPreviewView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class GestureView;
class QVCountTimeTimer;

namespace platform::ui {
class ViewController;
}

enum GestureViewType : std::int32_t {
    GestureViewTypeVerify = 0,
    GestureViewTypeSetting = 1,
    GestureViewTypeModify = 2,
};

class GestureViewDelegate {
  public:
    virtual ~GestureViewDelegate() = default;
    virtual void settingPasswordSuccess(GestureView& view) { (void)view; }
    virtual void inputPasswordSuccess(GestureView& view) { (void)view; }
    virtual void makeAccountLogout(GestureView& view) { (void)view; }
};

class GestureView : public platform::ui::ImageView, public GestureLockViewDelegate {
  public:
    static constexpr std::int64_t kMaxWrongNumber = 5;
    static constexpr std::size_t kMinimumNodes = 4;
    static constexpr double kShakeTipInterval = 0.8;

    // Builds the view over the given frame (the screen's bounds when empty) for the road;
    // a set-up view by default.
    static std::shared_ptr<GestureView> initWithType(GestureViewType type = GestureViewTypeSetting,
                                                     const platform::ui::Rect& frame = {});

    explicit GestureView(const platform::ui::Rect& frame);
    ~GestureView() override;

    platform::media::ImagePtr backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(platform::media::ImagePtr image);
    void setNormalGestureNodeImage(platform::media::ImagePtr image);
    void setSelectedGestureNodeImage(platform::media::ImagePtr image);
    platform::ui::Rect gestureContentViewRect() const { return gestureContentViewRect_; }
    void setGestureContentViewRect(const platform::ui::Rect& rect);
    void setLineColor(const platform::ui::Color& color);
    void setLineWidth(double width);

    std::int64_t initWrongNumber() const { return initWrongNumber_; }
    void setInitWrongNumber(std::int64_t number);
    void setShakeTipViewHidden(bool hidden);
    void closeCountTimeTimer();

    std::shared_ptr<platform::ui::ImageView> topUserImage() const { return topUserImage_; }
    std::shared_ptr<platform::ui::Label> topDayLabel() const { return topDayLabel_; }
    std::shared_ptr<platform::ui::Label> topWeekLabel() const { return topWeekLabel_; }
    std::shared_ptr<platform::ui::Label> topMonthLabel() const { return topMonthLabel_; }
    std::shared_ptr<platform::ui::Label> topDescriptionLabel() const {
        return topDescriptionLabel_;
    }
    std::shared_ptr<platform::ui::ViewController> weakViewController() const {
        return weakViewController_.lock();
    }
    void setWeakViewController(std::weak_ptr<platform::ui::ViewController> vc) {
        weakViewController_ = std::move(vc);
    }
    std::shared_ptr<GestureViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GestureViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<GestureLockPreviewView> gestureLockView() const { return gestureLockView_; }
    std::shared_ptr<platform::ui::Label> topTipLabel() const { return topTipLabel_; }
    std::shared_ptr<platform::ui::ImageView> shaketipImageView() const {
        return shaketipImageView_;
    }
    std::shared_ptr<platform::ui::ImageView> shakeTipView() const { return shakeTipView_; }
    std::int64_t timerNumber() const { return timerNumber_; }
    std::shared_ptr<platform::ui::Button> forgetPasswordButton() const {
        return forgetPasswordButton_;
    }
    std::shared_ptr<platform::ui::Label> bottomTipLabel() const { return bottomTipLabel_; }
    GestureViewType currentType() const { return currentType_; }
    std::int64_t currentWrongNumber() const { return currentWrongNumber_; }
    std::shared_ptr<QVCountTimeTimer> countTimeTimer() const { return countTimeTimer_; }
    double uiScale() const { return uiScale_; }
    QVDeviceScreenSizeType deviceSizeType() const { return deviceSizeType_; }

    // The forgot button's action.
    void handleForgetPasswordEvent();
    // Reloads the head image from "KQVUserHeadImageUrl" (the placeholder meanwhile).
    void refreshHeadImage();
    // The first drawing of a set-up, waiting for its confirmation.
    bool hasPendingPattern() const { return pendingPattern_.has_value(); }

    void gestureLockViewDidFinish(GestureLockPreviewView& view,
                                  const std::string& passcode) override;
    void layoutSubviews() override;

  private:
    void build();
    void buildTopArea();
    void buildShakeTip();
    void applyType(GestureViewType type);
    void setTip(const std::string& text);
    void shakeTipLabel();
    void settingRoad(const std::string& passcode);
    void verifyRoad(const std::string& passcode);
    void logoutRoad();
    void shakeTick();

    platform::media::ImagePtr backgroundImage_;
    platform::ui::Rect gestureContentViewRect_;
    std::int64_t initWrongNumber_ = 0;
    std::shared_ptr<platform::ui::ImageView> topUserImage_;
    std::shared_ptr<platform::ui::Label> topDayLabel_, topWeekLabel_, topMonthLabel_,
        topDescriptionLabel_;
    std::weak_ptr<platform::ui::ViewController> weakViewController_;
    std::weak_ptr<GestureViewDelegate> delegate_;
    std::shared_ptr<GestureLockPreviewView> gestureLockView_;
    std::shared_ptr<platform::ui::Label> topTipLabel_;
    std::shared_ptr<platform::ui::ImageView> shaketipImageView_, shakeTipView_;
    std::int64_t timerNumber_ = 0;
    std::shared_ptr<platform::ui::Button> forgetPasswordButton_;
    std::shared_ptr<platform::ui::Label> bottomTipLabel_;
    GestureViewType currentType_ = GestureViewTypeSetting;
    std::int64_t currentWrongNumber_ = 0;
    std::shared_ptr<QVCountTimeTimer> countTimeTimer_;
    std::optional<std::string> pendingPattern_;
    double uiScale_ = 1;
    QVDeviceScreenSizeType deviceSizeType_{};
};
