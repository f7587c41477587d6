/*
 * Turns the stack's navigation items into a flat row of views and keeps that row in step with
 * them. setItems hooks a change handler into each item, so a later edit reruns rebuild, which
 * replaces the views in a fixed order: back button, left items, title view, right items.
 * layoutSubviews walks the same list with one running index and repeats the same conditions to
 * tell the views apart, so the two must change together.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/Touch.h"

namespace platform::ui {

// ---- NavigationBarButton

NavigationBarButton::NavigationBarButton(std::string title, std::function<void()> action)
    : title_(std::move(title)), action_(std::move(action)) {}

void NavigationBarButton::touchesBegan(const std::vector<Touch>& touches) {
    (void)touches;
    tracking_ = true;
}

void NavigationBarButton::touchesEnded(const std::vector<Touch>& touches) {
    const bool inside = !touches.empty() && pointInside(touches.front().locationInView(this));
    const bool wasTracking = tracking_;
    tracking_ = false;
    if (wasTracking && inside && enabled_ && action_) {
        // The action may pop the screen, which rebuilds the bar and can destroy this button with
        // action_; the local copy keeps the running function alive.
        auto a = action_;
        a();
    }
}

void NavigationBarButton::touchesCancelled(const std::vector<Touch>& touches) {
    (void)touches;
    tracking_ = false;
}

// ---- NavigationBar

NavigationBar::Appearance& NavigationBar::appearance() {
    static Appearance a;
    return a;
}

NavigationBar::NavigationBar() = default;

void NavigationBar::init() {
    View::init();
    const auto& a = appearance();
    barStyle_ = a.barStyle;
    barTintColor_ = a.barTintColor;
    translucent_ = a.translucent;
    if (a.tintColor) setTintColor(*a.tintColor);
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items) {
    // Detach first: an item that left the bar can live on with its screen, and its edits must no
    // longer rebuild this bar.
    for (auto& i : items_) i->setChangeHandler(nullptr);
    items_ = std::move(items);
    // Weak, because the bar owns the items and the items own these handlers; a strong pointer
    // would make a cycle.
    std::weak_ptr<View> weak = weak_from_this();
    for (auto& i : items_) {
        i->setChangeHandler([weak] {
            if (auto self = std::static_pointer_cast<NavigationBar>(weak.lock())) self->rebuild();
        });
    }
    rebuild();
}

std::string NavigationBar::backButtonTitle() const {
    auto top = topItem();
    auto back = backItem();
    // With items titled Inbox and Message the result is "Inbox". Left items on the top screen
    // replace the back button, so the two are never shown together.
    if (!top || !back || top->hidesBackButton() || !top->leftBarButtonItems().empty()) return {};
    if (auto b = back->backBarButtonItem()) return b->title();
    return back->title().empty() ? "Back" : back->title();
}

std::vector<std::string> NavigationBar::displayTexts() const {
    auto top = topItem();
    if (!top || top->titleView() || top->title().empty()) return {};
    return {top->title()};
}

void NavigationBar::rebuild() {
    for (auto& v : itemViews_) v->removeFromSuperview();
    itemViews_.clear();
    auto top = topItem();
    if (!top) return;
    auto viewFor = [](const std::shared_ptr<BarButtonItem>& item) -> std::shared_ptr<View> {
        // A custom view is used as it is, so the same view object returns to the bar on each
        // rebuild.
        if (auto cv = item->customView()) return cv;
        std::weak_ptr<BarButtonItem> weakItem = item;
        auto b = View::make<NavigationBarButton>(item->title(), [weakItem] {
            if (auto i = weakItem.lock()) i->performAction();
        });
        b->setEnabled(item->isEnabled());
        return b;
    };
    if (auto t = backButtonTitle(); !t.empty()) {
        std::weak_ptr<View> weak = weak_from_this();
        auto b = View::make<NavigationBarButton>("‹ " + t, [weak] {
            auto self = std::static_pointer_cast<NavigationBar>(weak.lock());
            if (self && self->backAction_) {
                auto a = self->backAction_;
                a();
            }
        });
        itemViews_.push_back(b);
    }
    for (auto& i : top->leftBarButtonItems()) itemViews_.push_back(viewFor(i));
    if (auto tv = top->titleView()) itemViews_.push_back(tv);
    for (auto& i : top->rightBarButtonItems()) itemViews_.push_back(viewFor(i));
    for (auto& v : itemViews_) addSubview(v);
    layoutSubviews();
}

void NavigationBar::layoutSubviews() {
    auto top = topItem();
    if (!top) return;
    const double w = bounds().width(), h = bounds().height();
    auto place = [&](const std::shared_ptr<View>& v, double x, double width) {
        // Custom views keep their own size and are centred vertically: one 30 high in a bar of 44
        // sits at y = 7. Buttons take the slot's width and the full height.
        bool custom = dynamic_cast<NavigationBarButton*>(v.get()) == nullptr;
        double vw = custom && v->frame().width() > 0 ? v->frame().width() : width;
        double vh = custom && v->frame().height() > 0 ? v->frame().height() : h;
        v->setFrame(Rect{x, (h - vh) / 2, vw, vh});
        return vw;
    };
    std::size_t i = 0;
    double x = 8;
    if (!backButtonTitle().empty() && i < itemViews_.size()) x += place(itemViews_[i++], x, 80);
    // Left buttons start at x = 8, 72, 136: 60 wide with a gap of 4. The index check guards
    // against fewer views than items.
    for (std::size_t k = 0; k < top->leftBarButtonItems().size() && i < itemViews_.size(); ++k)
        x += place(itemViews_[i++], x, 60) + 4;
    if (top->titleView() && i < itemViews_.size()) {
        auto& tv = itemViews_[i++];
        double tw = tv->frame().width() > 0 ? tv->frame().width() : w / 2;
        place(tv, (w - tw) / 2, tw);
    }
    // Right items run inward from the edge, so the first is outermost: in a bar 320 wide the
    // buttons start at 252, then 188.
    double rx = w - 8;
    for (std::size_t k = 0; k < top->rightBarButtonItems().size() && i < itemViews_.size(); ++k) {
        auto& v = itemViews_[i++];
        double vw =
            dynamic_cast<NavigationBarButton*>(v.get()) ? 60 : std::max(v->frame().width(), 1.0);
        rx -= vw;
        place(v, rx, vw);
        rx -= 4;
    }
}

}  // namespace platform::ui
