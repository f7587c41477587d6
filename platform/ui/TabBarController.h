#pragma once
// Tabs: a row of items at the bottom, one screen shown at a time.
//
// Guarantees:
//  - Main thread only. The delegate is held weakly.
//  - Selecting in code (setSelectedIndex / setSelectedViewController) asks no delegate;
//    a tap on a tab (the user) asks tabBarController_shouldSelectViewController first and
//    reports tabBarController_didSelectViewController afterwards, also when the tab was
//    already selected (as on the phone).
//  - A switch runs the appearance calls at once: the old screen's viewWillDisappear, the
//    new one's viewWillAppear, then viewDidDisappear, viewDidAppear (only while the
//    controller itself is on screen).
//  - The first screen is selected when screens are set; an index past the end is ignored.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace platform::media {
class Image;
}

namespace platform::ui {

class TabBarController;

// What a screen shows on its tab.
class TabBarItem {
  public:
    TabBarItem() = default;
    TabBarItem(std::string title, std::shared_ptr<media::Image> image,
               std::shared_ptr<media::Image> selectedImage)
        : title_(std::move(title)),
          image_(std::move(image)),
          selectedImage_(std::move(selectedImage)) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string t) {
        title_ = std::move(t);
        changed();
    }
    std::shared_ptr<media::Image> image() const { return image_; }
    void setImage(std::shared_ptr<media::Image> i) {
        image_ = std::move(i);
        changed();
    }
    std::shared_ptr<media::Image> selectedImage() const { return selectedImage_; }
    void setSelectedImage(std::shared_ptr<media::Image> i) {
        selectedImage_ = std::move(i);
        changed();
    }
    // Absent: no badge; an empty text shows a plain dot.
    const std::optional<std::string>& badgeValue() const { return badge_; }
    void setBadgeValue(std::optional<std::string> b) {
        badge_ = std::move(b);
        changed();
    }
    long tag() const { return tag_; }
    void setTag(long t) { tag_ = t; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) {
        enabled_ = e;
        changed();
    }

    // Set by the tab bar that shows the item.
    void setChangeHandler(std::function<void()> h) { onChange_ = std::move(h); }

  private:
    void changed() {
        if (onChange_) {
            auto h = onChange_;
            h();
        }
    }
    std::string title_;
    std::shared_ptr<media::Image> image_, selectedImage_;
    std::optional<std::string> badge_;
    long tag_ = 0;
    bool enabled_ = true;
    std::function<void()> onChange_;
};

// One tab on the bar.
class TabBarButton : public View {
  public:
    TabBarButton(std::shared_ptr<TabBarItem> item, std::function<void()> action);
    std::shared_ptr<TabBarItem> item() const { return item_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool s) { selected_ = s; }
    std::vector<std::string> displayTexts() const override;
    std::string stateDescription() const override;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;

  private:
    std::shared_ptr<TabBarItem> item_;
    std::function<void()> action_;
    bool selected_ = false;
    bool tracking_ = false;
};

class TabBar : public View {
  public:
    static constexpr double kHeight = 49;
    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<TabBarItem>> items,
                  std::function<void(std::size_t)> onTap);
    std::shared_ptr<TabBarItem> selectedItem() const;
    void setSelectedIndex(std::size_t index);
    const std::vector<std::shared_ptr<TabBarButton>>& buttons() const { return buttons_; }
    void layoutSubviews() override;

  private:
    std::vector<std::shared_ptr<TabBarItem>> items_;
    std::vector<std::shared_ptr<TabBarButton>> buttons_;
    std::size_t selected_ = 0;
};

class TabBarControllerDelegate {
  public:
    virtual ~TabBarControllerDelegate() = default;
    // tabBarController:shouldSelectViewController:
    virtual bool tabBarController_shouldSelectViewController(
        TabBarController& tab, const std::shared_ptr<ViewController>& vc) {
        (void)tab, (void)vc;
        return true;
    }
    // tabBarController:didSelectViewController:
    virtual void tabBarController_didSelectViewController(
        TabBarController& tab, const std::shared_ptr<ViewController>& vc) {
        (void)tab, (void)vc;
    }
};

class TabBarController : public ViewController {
  public:
    TabBarController();
    void loadView() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const {
        return controllers_;
    }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                            bool animated = false);
    std::size_t selectedIndex() const { return selected_; }
    void setSelectedIndex(std::size_t index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& vc);

    std::shared_ptr<TabBar> tabBar();
    // What a tap on tab `index` does (the driver taps through the bar's buttons).
    void userSelectedTab(std::size_t index);
    // Refreshes the bar from the screens' items.
    void reloadTabBar();

    std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TabBarControllerDelegate> d) { delegate_ = std::move(d); }

  protected:
    std::vector<std::shared_ptr<ViewController>> childViewControllersForAppearance() const override;

  private:
    void show(std::size_t index);
    Rect contentFrame();

    std::vector<std::shared_ptr<ViewController>> controllers_;
    std::size_t selected_ = 0;
    std::shared_ptr<TabBar> bar_;
    std::weak_ptr<TabBarControllerDelegate> delegate_;
};

}  // namespace platform::ui
