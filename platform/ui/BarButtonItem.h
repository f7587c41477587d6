#pragma once
// An item of a navigation bar: a title or an image with an action, or a custom view.
//
// Main thread only. The bar that shows the item calls the action when the user taps it;
// a disabled item ignores taps.

#include <functional>
#include <memory>
#include <string>

namespace platform::media {
class Image;
}

namespace platform::ui {

class View;

enum class BarButtonItemStyle { Plain, Bordered, Done };

class BarButtonItem {
  public:
    using Action = std::function<void(BarButtonItem&)>;

    BarButtonItem() = default;
    BarButtonItem(std::string title, BarButtonItemStyle style, Action action)
        : title_(std::move(title)), style_(style), action_(std::move(action)) {}
    BarButtonItem(std::shared_ptr<media::Image> image, BarButtonItemStyle style, Action action)
        : image_(std::move(image)), style_(style), action_(std::move(action)) {}
    explicit BarButtonItem(std::shared_ptr<View> customView) : customView_(std::move(customView)) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string t) { title_ = std::move(t); }
    std::shared_ptr<media::Image> image() const { return image_; }
    void setImage(std::shared_ptr<media::Image> i) { image_ = std::move(i); }
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle s) { style_ = s; }
    std::shared_ptr<View> customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> v) { customView_ = std::move(v); }
    long tag() const { return tag_; }
    void setTag(long t) { tag_ = t; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    void setAction(Action a) { action_ = std::move(a); }
    bool hasAction() const { return static_cast<bool>(action_); }

    // What a tap does: runs the action when the item is enabled.
    void performAction() {
        if (!enabled_ || !action_) return;
        auto a = action_;
        a(*this);
    }

  private:
    std::string title_;
    std::shared_ptr<media::Image> image_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    Action action_;
    std::shared_ptr<View> customView_;
    long tag_ = 0;
    bool enabled_ = true;
};

}  // namespace platform::ui
