#pragma once
// The app's styled button: setCommonButtonStyle gives it one of ten numbered looks
// (background images of "commonButtonImage.bundle" for normal, highlighted, selected and
// disabled, title colours, font, title shadow, title insets).
//
// Main thread only. A style sets only what its row names; everything else (colours,
// fonts, shadow of an earlier style or of the creator) stays. Any other number clears the
// four background images and sets only the disabled title colour.

#include <map>
#include <memory>
#include <optional>

#include "platform/ui/Button.h"

class QVCommonButton : public platform::ui::Button {
  public:
    using platform::ui::Button::Button;

    long commonButtonStyle() const { return commonButtonStyle_; }
    void setCommonButtonStyle(long style);

    // The title shadow per state (the platform button has none of its own); drawn on the
    // title label's layer with the offset.
    void setTitleShadowColor(std::optional<platform::ui::Color> color, unsigned state);
    std::optional<platform::ui::Color> titleShadowColorForState(unsigned state) const;
    platform::ui::Size titleShadowOffset() const { return titleShadowOffset_; }
    void setTitleShadowOffset(platform::ui::Size offset);

  protected:
    void stateDidChange() override;

  private:
    void refreshTitleShadow();

    long commonButtonStyle_ = 0;
    std::map<unsigned, platform::ui::Color> titleShadowColors_;
    platform::ui::Size titleShadowOffset_{0, 0};
};
