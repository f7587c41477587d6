#pragma once
// QVSevenDayPlanDetailTipViewController
// The one-time guide over the seven-days product page: it dims the page and shows the
// general guide, or for a user who may exit the exit guide with a pill-shaped hole around
// the footer's exit button. Any touch closes it. Loading its view records
// "KQVSevenDayDetailStatusKey" (device-wide), so it never shows again on this device.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QVBuriedPointSDK/QVViewController.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

inline constexpr const char KQVSevenDayDetailStatusKey[] = "KQVSevenDayDetailStatusKey";

class QVSevenDayPlanDetailTipViewController : public QVViewController {
  public:
    static constexpr const char* kNibName = "QVSevenDayPlanDetailTipViewController";

    void viewDidLoad() override;
    void touchesEnded(const std::vector<platform::ui::Touch>& touches) override;

    std::uint64_t sevenDayPlanStatus() const { return sevenDayPlanStatus_; }
    void setSevenDayPlanStatus(std::uint64_t status) { sevenDayPlanStatus_ = status; }
    // The exit button's bounds in window coordinates.
    const platform::ui::Rect& buttonFrame() const { return buttonFrame_; }
    void setButtonFrame(const platform::ui::Rect& frame) { buttonFrame_ = frame; }
    // Adds itself as a child of the page and lays its view over the page's view.
    void showInViewController(const std::shared_ptr<platform::ui::ViewController>& page);
    // Removes its view and itself from its parent.
    void dismiss();

    std::shared_ptr<platform::ui::View> firstMaskView() const { return firstMaskView_; }
    std::shared_ptr<platform::ui::View> secondMaskView() const { return secondMaskView_; }
    // The hole around the exit button (grown by 5 on every side); none for the general guide.
    std::optional<platform::ui::Rect> holeRect() const { return holeRect_; }
    double knownButtonTopConstraint() const { return knownButtonTop_; }
    double knownButtonBottomConstraint() const { return knownButtonBottom_; }
    double secondMaskViewBottomConstraint() const { return secondMaskViewBottom_; }

  private:
    std::uint64_t sevenDayPlanStatus_ = 0;
    platform::ui::Rect buttonFrame_{};
    std::optional<platform::ui::Rect> holeRect_;
    double knownButtonTop_ = 60, knownButtonBottom_ = 100, secondMaskViewBottom_ = 90;
    std::shared_ptr<platform::ui::View> firstMaskView_;
    std::shared_ptr<platform::ui::View> secondMaskView_;
};
