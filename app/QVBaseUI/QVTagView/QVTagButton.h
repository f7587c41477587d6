#pragma once
// One tag of QVTagView: its status (0 normal, 1 selected, 2 disabled) picks the title
// colour, background image and border colour, all drawn in the button's normal state.
// The highlighted state always shows the selected look. Main thread only.

#include <string>

#include "QVBaseUI/QVTagView/QVTagItem.h"
#include "platform/ui/Button.h"

class QVTagButton : public platform::ui::Button {
  public:
    using platform::ui::Button::Button;
    using Color = platform::ui::Color;
    using ImagePtr = platform::ui::ImagePtr;

    const std::string& buttonTitle() const { return buttonTitle_; }
    void setButtonTitle(std::string t) { buttonTitle_ = std::move(t); }
    QVTagStatus tagStatus() const { return tagStatus_; }
    // Restyles the button for the status.
    void setTagStatus(QVTagStatus status);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r);

    Color titleNormalColor, titleSelectedColor, titleDisableColor;
    Color borderNormalColor, borderSelectedColor, borderDisableColor;
    ImagePtr normalBgImage, selectedBgImage, disableBgImage;

  private:
    std::string buttonTitle_;
    QVTagStatus tagStatus_ = QVTagStatusNormal;
    double borderWidth_ = 0;
    double cornerRadius_ = 0;
};
