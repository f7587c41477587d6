#pragma once
// The system navigation bar of a navigation controller: it shows the top screen's
// navigation item (title or title view, left and right items) and a back button naming
// the screen below. Screens that draw their own bar hide this one.
//
// Main thread only. The bar keeps the items of the stack, bottom first; the controller
// sets them on every change of its stack.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

namespace platform::ui {

enum class BarStyle { Default = 0, Black = 1 };

// A tappable item on a bar (a bar button, the back button).
class NavigationBarButton : public View {
  public:
    NavigationBarButton(std::string title, std::function<void()> action);
    const std::string& title() const { return title_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    std::vector<std::string> displayTexts() const override { return {title_}; }
    std::string stateDescription() const override { return enabled_ ? "" : "disabled"; }
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;

  private:
    std::string title_;
    std::function<void()> action_;
    bool enabled_ = true;
    bool tracking_ = false;
};

class NavigationBar : public View {
  public:
    static constexpr double kHeight = 44;

    // Defaults that new bars copy (the phone's appearance proxy).
    struct Appearance {
        BarStyle barStyle = BarStyle::Default;
        std::optional<Color> barTintColor;
        std::optional<Color> tintColor;
        bool translucent = true;
    };
    static Appearance& appearance();

    NavigationBar();
    void init() override;

    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle s) { barStyle_ = s; }
    std::optional<Color> barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<Color> c) { barTintColor_ = c; }
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool t) { translucent_ = t; }

    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items);
    std::shared_ptr<NavigationItem> topItem() const {
        return items_.empty() ? nullptr : items_.back();
    }
    std::shared_ptr<NavigationItem> backItem() const {
        return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
    }
    // Called when the back button is tapped (the controller pops).
    void setBackAction(std::function<void()> a) { backAction_ = std::move(a); }
    // The back button's title, empty when no back button shows.
    std::string backButtonTitle() const;

    std::vector<std::string> displayTexts() const override;
    void layoutSubviews() override;

  private:
    void rebuild();

    BarStyle barStyle_ = BarStyle::Default;
    std::optional<Color> barTintColor_;
    bool translucent_ = true;
    std::vector<std::shared_ptr<NavigationItem>> items_;
    std::function<void()> backAction_;
    std::vector<std::shared_ptr<View>> itemViews_;
};

}  // namespace platform::ui
