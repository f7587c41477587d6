#pragma once
// One line of text that, when too long for the screen (width − 61 points), scrolls
// endlessly to the left: two copies follow each other stringSpace points apart; a pass
// moves both by text width + stringSpace in text width ÷ 40 seconds, linearly, then the
// copies change places and the next pass starts. Short texts stand still.
//
// Main thread only; the delayed start and the passes run on the main run loop's clock.
// Idle -> waiting (start requested, running) -> scrolling -> idle through endAnimations,
// which also cancels every start still waiting. A new start request while a start is
// already waiting or passes are running replaces the waiting start and does not add a
// second loop of passes. Set font, colour and gap before the first text: labels keep
// what they were made with.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class QVMarqueeView : public platform::ui::View {
  public:
    static constexpr double kPointsPerSecond = 40;
    static constexpr double kScreenInset = 61;

    QVMarqueeView();
    explicit QVMarqueeView(const platform::ui::Rect& frame);
    ~QVMarqueeView() override;
    void init() override;

    const std::string& text() const { return text_; }
    // Stores the text and measures and places the labels.
    void setText(const std::string& text);
    // nullopt: setText stores the text without showing it.
    const std::optional<platform::ui::Font>& font() const { return font_; }
    void setFont(std::optional<platform::ui::Font> f) { font_ = std::move(f); }
    const platform::ui::Color& textColor() const { return textColor_; }
    void setTextColor(const platform::ui::Color& c) { textColor_ = c; }
    double stringSpace() const { return stringSpace_; }
    void setStringSpace(double s) { stringSpace_ = s; }
    platform::ui::Size textSize() const { return textSize_; }
    double timeInterval() const { return timeInterval_; }
    platform::ui::Rect firstStartRect() const { return firstStartRect_; }
    platform::ui::Rect secondStartRect() const { return secondStartRect_; }
    std::shared_ptr<platform::ui::Label> leftLabel();
    std::shared_ptr<platform::ui::Label> rightLabel();
    const std::vector<std::shared_ptr<platform::ui::Label>>& labelArray() const {
        return labelArray_;
    }
    bool running() const { return running_; }

    void startMarqueeAnimationAfterDelay(double seconds);
    void startMarqueeAnimation();
    void endAnimations();
    void calculateTextSize();

  private:
    std::shared_ptr<platform::ui::Label> makeLabel();

    std::string text_;
    std::optional<platform::ui::Font> font_ = platform::ui::Font::systemFont(12);
    platform::ui::Color textColor_ = platform::ui::Color::red_();
    double stringSpace_ = 140;
    platform::ui::Size textSize_;
    double timeInterval_ = 0;
    platform::ui::Rect firstStartRect_, secondStartRect_;
    std::shared_ptr<platform::ui::Label> leftLabel_, rightLabel_;
    std::vector<std::shared_ptr<platform::ui::Label>> labelArray_;
    bool running_ = false;
    bool passRunning_ = false;
    // Bumped by every new text, so a pass that ends after it does not move the new labels.
    unsigned textGeneration_ = 0;
    platform::RunLoop::TaskId startTask_ = 0;
};
