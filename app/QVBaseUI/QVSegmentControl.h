#pragma once
// A row of equal title segments with a thin sliding indicator under the chosen one
// (at most four can be chosen: indexes 0 to 3).
//
// Main thread only. The delegate (weak) is told notifySegmentControl on every change of
// selection, by a touch-down or in code (setSelectedIndex and setSelectedIndex:animated),
// and with the current index, not animated, on every layout pass; it is not told when the
// chosen index is chosen again. Owners set the font and the delegate, then the titles,
// once.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"

class QVSegmentControl;

class QVSegmentControlDelegate {
  public:
    virtual ~QVSegmentControlDelegate() = default;
    virtual void notifySegmentControl(QVSegmentControl& segmentControl, long selectedIndex,
                                      bool animated) = 0;
};

class QVSegmentControl : public platform::ui::Control {
  public:
    static constexpr long kSegmentTagBase = 10000;
    static constexpr double kIndicatorHeight = 1.5;
    static constexpr double kLineHeight = 0.5;
    static constexpr double kSlideDuration = 0.2;

    QVSegmentControl();
    explicit QVSegmentControl(const platform::ui::Rect& frame);
    void init() override;

    const std::vector<std::string>& titles() const { return titles_; }
    // Stores the titles and builds the segments.
    void setTitleArray(const std::vector<std::string>& titles);
    // nullopt: the system font of 15 points.
    const std::optional<platform::ui::Font>& font() const { return font_; }
    void setFont(std::optional<platform::ui::Font> f) { font_ = std::move(f); }
    // Applies to segments built afterwards.
    void setButtonFont(const platform::ui::Font& font) { font_ = font; }
    long selectedIndex() const { return selectedIndex_; }
    // Animated.
    void setSelectedIndex(long index);
    void setSelectedIndex(long index, bool animated);
    std::shared_ptr<QVSegmentControlDelegate> segmentControlDelegate() const {
        return segmentControlDelegate_.lock();
    }
    void setSegmentControlDelegate(const std::shared_ptr<QVSegmentControlDelegate>& d) {
        segmentControlDelegate_ = d;
    }
    const std::optional<platform::ui::Color>& bgColor() const { return bgColor_; }
    // Paints the control, its bottom line and every segment; nullopt changes nothing.
    void setBgColor(const std::optional<platform::ui::Color>& color);
    std::shared_ptr<platform::ui::View> selectedView() const { return selectedView_; }
    std::shared_ptr<platform::ui::View> lineView() const { return lineView_; }
    const std::vector<std::shared_ptr<platform::ui::Button>>& buttons() const { return buttons_; }

    void buttonClickEvent(platform::ui::Control& sender);
    void setupView();
    void moveBackgroundView(bool animated);
    void layoutSubviews() override;

  private:
    std::vector<std::string> titles_;
    std::optional<platform::ui::Font> font_;
    long selectedIndex_ = 0;
    std::weak_ptr<QVSegmentControlDelegate> segmentControlDelegate_;
    std::optional<platform::ui::Color> bgColor_;
    std::shared_ptr<platform::ui::View> selectedView_;
    std::shared_ptr<platform::ui::View> lineView_;
    std::vector<std::shared_ptr<platform::ui::Button>> buttons_;
};
