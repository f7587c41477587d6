/*
 * Shows one child controller's view at a time above a row of tab buttons. A tap runs from a
 * button's action through the bar's onTap callback to userSelectedTab, which consults the delegate
 * and then calls show() to swap the views. Selection set from code reaches show() without the
 * delegate. The controller's selected_ is the index that counts, and the bar receives a copy for
 * highlighting, so each change must be passed on to it.
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"

namespace platform::ui {

// ---- TabBarButton

TabBarButton::TabBarButton(std::shared_ptr<TabBarItem> item, std::function<void()> action)
    : item_(std::move(item)), action_(std::move(action)) {}

std::vector<std::string> TabBarButton::displayTexts() const {
    std::vector<std::string> t{item_->title()};
    // No badge adds nothing, an empty badge adds a dot, and other text is listed after the title.
    if (item_->badgeValue()) t.push_back(item_->badgeValue()->empty() ? "•" : *item_->badgeValue());
    return t;
}

std::string TabBarButton::stateDescription() const {
    std::string s = selected_ ? "selected" : "";
    if (item_->badgeValue()) s += std::string(s.empty() ? "" : ", ") + "badge";
    if (!item_->isEnabled()) s += std::string(s.empty() ? "" : ", ") + "disabled";
    return s;
}

void TabBarButton::touchesBegan(const std::vector<Touch>& touches) {
    (void)touches;
    tracking_ = true;
}

void TabBarButton::touchesEnded(const std::vector<Touch>& touches) {
    const bool inside = !touches.empty() && pointInside(touches.front().locationInView(this));
    // Tracking is cleared before the action runs, so the button is already at rest whatever the
    // action does. A lift without a preceding touchesBegan does nothing.
    const bool was = tracking_;
    tracking_ = false;
    if (was && inside && item_->isEnabled() && action_) {
        // The action may lead to setItems, which drops this button. The local copy keeps the
        // function alive while it runs.
        auto a = action_;
        a();
    }
}

void TabBarButton::touchesCancelled(const std::vector<Touch>& touches) {
    (void)touches;
    tracking_ = false;
}

// ---- TabBar

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items,
                      std::function<void(std::size_t)> onTap) {
    for (auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    items_ = std::move(items);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // Each button holds its own copy of the callback and its index. The indices stay right
        // because all buttons are remade when the items change.
        auto b = View::make<TabBarButton>(items_[i], [onTap, i] {
            if (onTap) onTap(i);
        });
        buttons_.push_back(b);
        addSubview(b);
    }
    // The new buttons need the stored selection applied to them.
    setSelectedIndex(selected_);
    layoutSubviews();
}

std::shared_ptr<TabBarItem> TabBar::selectedItem() const {
    return selected_ < items_.size() ? items_[selected_] : nullptr;
}

void TabBar::setSelectedIndex(std::size_t index) {
    // The index is stored without a range check: one past the end highlights no button and makes
    // selectedItem return null.
    selected_ = index;
    for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(i == index);
}

void TabBar::layoutSubviews() {
    if (buttons_.empty()) return;
    // Buttons share the width equally, so four in a bar of 320 get 80 each.
    const double w = bounds().width() / static_cast<double>(buttons_.size());
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setFrame(Rect{w * static_cast<double>(i), 0, w, bounds().height()});
}

// ---- TabBarController

TabBarController::TabBarController() = default;

void TabBarController::loadView() {
    auto v = View::make<View>(Screen::mainScreen().bounds());
    v->setBackgroundColor(Color::white());
    // Comes before the calls to contentFrame(), which measures this view when it is loaded and the
    // screen otherwise.
    setView(v);
    auto bar = tabBar();
    Rect b = v->bounds();
    bar->setFrame(Rect{0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight});
    bar->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    v->addSubview(bar);
    bar->layoutSubviews();
    if (auto sel = selectedViewController()) {
        auto sv = sel->view();
        sv->setFrame(contentFrame());
        sv->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        // Placed below the bar so that the bar stays on top.
        v->insertSubviewBelow(sv, bar);
    }
}

Rect TabBarController::contentFrame() {
    Rect b = isViewLoaded() ? view()->bounds() : Screen::mainScreen().bounds();
    return Rect{0, 0, b.width(), b.height() - TabBar::kHeight};
}

std::shared_ptr<TabBar> TabBarController::tabBar() {
    if (!bar_) {
        bar_ = View::make<TabBar>();
        // Needs bar_ to be set already, as reloadTabBar returns at once without a bar.
        reloadTabBar();
    }
    return bar_;
}

void TabBarController::reloadTabBar() {
    if (!bar_) return;
    std::vector<std::shared_ptr<TabBarItem>> items;
    for (auto& vc : controllers_) items.push_back(vc->tabBarItem());
    // The controller owns the bar and the bar keeps this callback, so a strong reference would
    // form a cycle and neither would be freed.
    std::weak_ptr<ViewController> weak = weak_from_this();
    bar_->setItems(items, [weak](std::size_t i) {
        if (auto self = std::static_pointer_cast<TabBarController>(weak.lock()))
            self->userSelectedTab(i);
    });
    bar_->setSelectedIndex(selected_);
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                          bool animated) {
    (void)animated;
    auto old = selectedViewController();
    // Appearance calls are sent to children from here just when this controller has fully appeared
    // and is not in the middle of a transition.
    const bool onScreen = isAppeared() && !isInAppearanceTransition();
    // Null entries are dropped first, since the loops below dereference each controller.
    controllers.erase(std::remove(controllers.begin(), controllers.end(), nullptr),
                      controllers.end());
    // Takes down the controllers absent from the new list. For the selected one on screen,
    // removing its view falls between the begin and end of its disappearance.
    for (auto& vc : controllers_) {
        if (std::find(controllers.begin(), controllers.end(), vc) == controllers.end()) {
            vc->willMoveToParentViewController(nullptr);
            if (vc == old && onScreen) vc->beginAppearanceTransition(false, false);
            if (vc->isViewLoaded() && isViewLoaded() && vc->view()->superview() == view())
                vc->view()->removeFromSuperview();
            if (vc == old && onScreen) vc->endAppearanceTransition();
            vc->removeFromParentViewController();
        }
    }
    auto previous = controllers_;
    controllers_ = std::move(controllers);
    for (auto& vc : controllers_) {
        // Controllers present in both lists keep their parent and get no second move notification.
        if (std::find(previous.begin(), previous.end(), vc) == previous.end()) {
            addChildViewController(vc);
            vc->didMoveToParentViewController(this);
        }
    }
    // Keep the selected screen when it stays; otherwise the first.
    auto it = std::find(controllers_.begin(), controllers_.end(), old);
    std::size_t index =
        it != controllers_.end() ? static_cast<std::size_t>(it - controllers_.begin()) : 0;
    // The size is out of range, so show() finds no outgoing controller; the old one was taken down
    // above. Going from A, B with B selected to C, A sets 2 and then shows C, while going to B, C
    // just moves the index to 0.
    selected_ = controllers_.empty() ? 0 : controllers_.size();  // forces show() to switch
    if (it != controllers_.end()) selected_ = index;
    // Runs once selected_ is settled, because it copies that index to the bar.
    reloadTabBar();
    if (!controllers_.empty() && it == controllers_.end()) show(index);
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    return selected_ < controllers_.size() ? controllers_[selected_] : nullptr;
}

void TabBarController::setSelectedIndex(std::size_t index) {
    if (index >= controllers_.size() || index == selected_) return;
    show(index);
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& vc) {
    auto it = std::find(controllers_.begin(), controllers_.end(), vc);
    if (it != controllers_.end())
        setSelectedIndex(static_cast<std::size_t>(it - controllers_.begin()));
}

void TabBarController::userSelectedTab(std::size_t index) {
    if (index >= controllers_.size()) return;
    auto vc = controllers_[index];
    // The delegate can refuse the tap before anything changes. Tapping the tab already selected
    // skips show() but still reports didSelect.
    if (auto d = delegate(); d && !d->tabBarController_shouldSelectViewController(*this, vc))
        return;
    if (index != selected_) show(index);
    if (auto d = delegate()) d->tabBarController_didSelectViewController(*this, vc);
}

void TabBarController::show(std::size_t index) {
    // Must be read before selected_ changes, or the outgoing controller would be lost.
    auto from = selectedViewController();
    auto to = controllers_[index];
    const bool onScreen = isAppeared() && !isInAppearanceTransition();
    selected_ = index;
    if (bar_) bar_->setSelectedIndex(index);
    // Before the view is loaded just the index is recorded; loadView adds the selected screen
    // later.
    if (!isViewLoaded()) return;
    auto tv = to->view();
    tv->setFrame(contentFrame());
    tv->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    if (bar_) {
        view()->insertSubviewBelow(tv, bar_);
    } else {
        view()->addSubview(tv);
    }
    // Both transitions begin while the old view is still in place and end after it is removed.
    // Showing the controller already selected sends it no disappearance.
    if (onScreen) {
        if (from && from != to) from->beginAppearanceTransition(false, false);
        to->beginAppearanceTransition(true, false);
    }
    if (from && from != to && from->isViewLoaded() && from->view()->superview() == view())
        from->view()->removeFromSuperview();
    if (onScreen) {
        if (from && from != to) from->endAppearanceTransition();
        to->endAppearanceTransition();
    }
}

std::vector<std::shared_ptr<ViewController>> TabBarController::childViewControllersForAppearance()
    const {
    // Names the selected child alone, so the other tabs are left out.
    if (auto s = selectedViewController()) return {s};
    return {};
}

}  // namespace platform::ui
