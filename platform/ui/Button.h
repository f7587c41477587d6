#pragma once
// A button: per-state title, title colour, image, background image and attributed title,
// shown by a title label and an image view laid out with the edge insets.
//
// Guarantees:
//  - Main thread only.
//  - Per-state look-up falls back to the normal state: a state with no value of its own
//    (highlighted, disabled, selected, or a combination) shows the normal state's value.
//    An attributed title for the current state wins over the plain title.
//  - The subviews follow the state at once (setTitle, setEnabled, setSelected, touches);
//    their frames are settled in layoutSubviews (layoutIfNeeded), as on the phone.
//  - Layout: content rect = bounds inset by contentEdgeInsets; image then title side by
//    side, centred as a group (or per contentHorizontalAlignment), each moved by its own
//    edge insets the way the phone applies them.
//  - The description shows the current title and the state ("selected", "disabled",
//    "highlighted").
//  - A button copies appearance() when it is made; later changes reach only newer buttons.
//    Touch dispatch is single-touch, so exclusive touch is a flag only.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace platform::ui {

enum class ButtonType { Custom, System, DetailDisclosure, InfoLight, InfoDark, ContactAdd, Close };

class Button : public Control {
  public:
    // Defaults that buttons made afterwards copy (the phone's appearance proxy).
    struct Appearance {
        bool exclusiveTouch = false;
    };
    static Appearance& appearance();

    static std::shared_ptr<Button> buttonWithType(ButtonType type);

    Button();
    explicit Button(const Rect& frame);
    explicit Button(ButtonType type);
    void init() override;

    ButtonType buttonType() const { return type_; }

    // ---- Per-state values (state: bits of ControlState). Absent clears the state's value.
    void setTitle(std::optional<std::string> title, unsigned state);
    std::optional<std::string> titleForState(unsigned state) const;
    void setTitleColor(std::optional<Color> color, unsigned state);
    std::optional<Color> titleColorForState(unsigned state) const;
    void setImage(ImagePtr image, unsigned state);
    ImagePtr imageForState(unsigned state) const;
    void setBackgroundImage(ImagePtr image, unsigned state);
    ImagePtr backgroundImageForState(unsigned state) const;
    void setAttributedTitle(std::optional<AttributedString> title, unsigned state);
    std::optional<AttributedString> attributedTitleForState(unsigned state) const;

    // ---- Current look
    std::optional<std::string> currentTitle() const;
    Color currentTitleColor() const;
    ImagePtr currentImage() const;
    ImagePtr currentBackgroundImage() const;
    std::optional<AttributedString> currentAttributedTitle() const;

    // The title label (font, alignment, lines are set on it) and image view.
    std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<ImageView> imageView() const { return imageView_; }

    EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(const EdgeInsets& e) {
        contentInsets_ = e;
        setNeedsLayout();
    }
    EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(const EdgeInsets& e) {
        titleInsets_ = e;
        setNeedsLayout();
    }
    EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(const EdgeInsets& e) {
        imageInsets_ = e;
        setNeedsLayout();
    }
    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool v) { adjustsImageWhenHighlighted_ = v; }
    bool adjustsImageWhenDisabled() const { return adjustsImageWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool v) { adjustsImageWhenDisabled_ = v; }
    bool showsTouchWhenHighlighted() const { return showsTouchWhenHighlighted_; }
    void setShowsTouchWhenHighlighted(bool v) { showsTouchWhenHighlighted_ = v; }
    // Whether the image is drawn dimmed now (highlighted/disabled with the flags above).
    bool isImageDimmed() const;

    // Geometry, as the phone's overridable look-ups.
    virtual Rect contentRectForBounds(const Rect& bounds) const;
    virtual Rect backgroundRectForBounds(const Rect& bounds) const;
    virtual Rect titleRectForContentRect(const Rect& contentRect) const;
    virtual Rect imageRectForContentRect(const Rect& contentRect) const;

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    std::vector<std::string> displayTexts() const override;
    std::string stateDescription() const override;

  protected:
    void stateDidChange() override;
    bool triggersPrimaryActionOnTouchUpInside() const override { return true; }

  private:
    template <class T>
    static const T* lookUp(const std::map<unsigned, T>& m, unsigned state);
    void refreshContent();
    Size titleSize() const;
    Size imageSize() const;

    ButtonType type_ = ButtonType::Custom;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, Color> titleColors_;
    std::map<unsigned, ImagePtr> images_;
    std::map<unsigned, ImagePtr> backgroundImages_;
    std::map<unsigned, AttributedString> attributedTitles_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<ImageView> backgroundView_;
    EdgeInsets contentInsets_, titleInsets_, imageInsets_;
    bool adjustsImageWhenHighlighted_ = true;
    bool adjustsImageWhenDisabled_ = true;
    bool showsTouchWhenHighlighted_ = false;
};

}  // namespace platform::ui
