#pragma once
// What the navigation bar shows for one screen: its title (or a title view), the back
// item the next screen shows to return here, and the left and right items.
//
// Main thread only. Changes are shown by the bar at once when the item is on it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"

namespace platform::ui {

class View;

class NavigationItem {
  public:
    NavigationItem() = default;
    explicit NavigationItem(std::string title) : title_(std::move(title)), titleSet_(true) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string t) {
        title_ = std::move(t);
        titleSet_ = true;
        changed();
    }
    // The screen's title, used while no title was set on the item itself.
    void setTitleFromScreen(const std::string& t) {
        if (titleSet_) return;
        title_ = t;
        changed();
    }
    std::shared_ptr<View> titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<View> v) {
        titleView_ = std::move(v);
        changed();
    }

    std::shared_ptr<BarButtonItem> backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> i) {
        back_ = std::move(i);
        changed();
    }
    bool hidesBackButton() const { return hidesBack_; }
    void setHidesBackButton(bool h, bool animated = false) {
        (void)animated;
        hidesBack_ = h;
        changed();
    }

    std::shared_ptr<BarButtonItem> leftBarButtonItem() const {
        return left_.empty() ? nullptr : left_.front();
    }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> i, bool animated = false) {
        (void)animated;
        left_.clear();
        if (i) left_.push_back(std::move(i));
        changed();
    }
    const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
        left_ = std::move(items);
        changed();
    }

    std::shared_ptr<BarButtonItem> rightBarButtonItem() const {
        return right_.empty() ? nullptr : right_.front();
    }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> i, bool animated = false) {
        (void)animated;
        right_.clear();
        if (i) right_.push_back(std::move(i));
        changed();
    }
    const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const {
        return right_;
    }
    void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
        right_ = std::move(items);
        changed();
    }

    // Set by the bar that shows the item, to refresh itself.
    void setChangeHandler(std::function<void()> h) { onChange_ = std::move(h); }

  private:
    void changed() {
        if (onChange_) {
            auto h = onChange_;
            h();
        }
    }

    std::string title_;
    bool titleSet_ = false;
    std::shared_ptr<View> titleView_;
    std::shared_ptr<BarButtonItem> back_;
    bool hidesBack_ = false;
    std::vector<std::shared_ptr<BarButtonItem>> left_, right_;
    std::function<void()> onChange_;
};

}  // namespace platform::ui
