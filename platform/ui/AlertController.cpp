/*
 * Builds alerts and action sheets as a view tree and runs the chosen action once the dismissal is
 * over. loadView makes the dimmed backdrop the root view, and rebuild lays out a fresh box of
 * labels, text fields and buttons in it; changes to the content call rebuild again once the view
 * is loaded. A button tap and, in a sheet, a backdrop tap both end in tapAction, which dismisses
 * first and performs the action from the dismissal's completion.
 */
#include "platform/ui/AlertController.h"

#include <algorithm>

#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Touch.h"

namespace platform::ui {

// The dimmed backdrop of an alert; in an action sheet a tap on it cancels.
class AlertDimmingView : public View {
  public:
    explicit AlertDimmingView(std::function<void()> tapOutside)
        : tapOutside_(std::move(tapOutside)) {}
    void touchesBegan(const std::vector<Touch>& touches) override {
        (void)touches;
        tracking_ = true;
    }
    void touchesEnded(const std::vector<Touch>& touches) override {
        (void)touches;
        if (tracking_ && tapOutside_) {
            tracking_ = false;
            auto t = tapOutside_;
            t();
        }
        tracking_ = false;
    }
    void touchesCancelled(const std::vector<Touch>& touches) override {
        (void)touches;
        tracking_ = false;
    }

  private:
    std::function<void()> tapOutside_;
    bool tracking_ = false;
};

// ---- AlertAction

std::shared_ptr<AlertAction> AlertAction::actionWithTitle(std::string title, AlertActionStyle style,
                                                          Handler handler) {
    return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
}

void AlertAction::setEnabled(bool e) { enabled_ = e; }

void AlertAction::perform() {
    if (handler_) {
        // The local copy outlives the member if the handler drops the last reference to this
        // action.
        auto h = handler_;
        h(*this);
    }
}

// ---- AlertActionButton

AlertActionButton::AlertActionButton(std::shared_ptr<AlertAction> action, std::function<void()> tap)
    : action_(std::move(action)), tap_(std::move(tap)) {}

std::vector<std::string> AlertActionButton::displayTexts() const { return {action_->title()}; }

std::string AlertActionButton::stateDescription() const {
    std::vector<std::string> parts;
    if (action_->style() == AlertActionStyle::Cancel) parts.push_back("cancel");
    if (action_->style() == AlertActionStyle::Destructive) parts.push_back("destructive");
    if (preferred_) parts.push_back("preferred");
    if (!action_->isEnabled()) parts.push_back("disabled");
    std::string s;
    // A disabled cancel action reads "cancel, disabled"; an enabled default action that is not
    // preferred gives an empty string.
    for (auto& p : parts) s += (s.empty() ? "" : ", ") + p;
    return s;
}

Font AlertActionButton::titleFont() const {
    const double size = inSheet_ ? 20 : 17;
    const bool bold = preferred_ || action_->style() == AlertActionStyle::Cancel;
    return bold ? Font::boldSystemFont(size) : Font::systemFont(size);
}

Color AlertActionButton::titleColor() const {
    // Tested before the style, so a disabled destructive action is gray, not red.
    if (!action_->isEnabled()) return Color::fromRGB(0x8E8E93).withAlpha(0.6);
    if (action_->style() == AlertActionStyle::Destructive) return Color::fromRGB(0xFF3B30);
    return Color::fromRGB(0x007AFF);
}

void AlertActionButton::touchesBegan(const std::vector<Touch>& touches) {
    (void)touches;
    tracking_ = true;
}

void AlertActionButton::touchesEnded(const std::vector<Touch>& touches) {
    // An empty touch list counts as outside. Lifting the finger off the button therefore ends the
    // tracking without a tap.
    const bool inside = !touches.empty() && pointInside(touches.front().locationInView(this));
    const bool was = tracking_;
    tracking_ = false;
    if (was && inside && tap_) {
        // The call may lead to this button being released, so the function is copied, tracking_ is
        // already cleared and no member is read afterwards.
        auto t = tap_;
        t();
    }
}

void AlertActionButton::touchesCancelled(const std::vector<Touch>& touches) {
    (void)touches;
    tracking_ = false;
}

// ---- AlertController

std::shared_ptr<AlertController> AlertController::alertControllerWithTitle(
    std::string title, std::string message, AlertControllerStyle preferredStyle) {
    return ViewController::make<AlertController>(std::move(title), std::move(message),
                                                 preferredStyle);
}

AlertController::AlertController(std::string title, std::string message, AlertControllerStyle style)
    : message_(std::move(message)), style_(style) {
    // Goes straight to the base setter; this class's override would add a rebuild check that has
    // no use before a view exists.
    ViewController::setTitle(title);
    setModalPresentationStyle(ModalPresentationStyle::Custom);
}

void AlertController::setTitle(const std::string& t) {
    ViewController::setTitle(t);
    if (isViewLoaded()) rebuild();
}

void AlertController::setMessage(std::string m) {
    message_ = std::move(m);
    if (isViewLoaded()) rebuild();
}

void AlertController::addAction(const std::shared_ptr<AlertAction>& action) {
    // Null and already added actions are ignored without a report.
    if (!action || std::find(actions_.begin(), actions_.end(), action) != actions_.end()) return;
    if (action->style() == AlertActionStyle::Cancel) {
        // The phone refuses a second cancel action.
        for (auto& a : actions_)
            if (a->style() == AlertActionStyle::Cancel) return;
    }
    // shared_from_this needs a shared_ptr to own the controller already, so actions cannot be
    // added from the constructor. The link back is weak because actions_ owns the action.
    action->alert_ = std::static_pointer_cast<AlertController>(shared_from_this());
    actions_.push_back(action);
    if (isViewLoaded()) rebuild();
}

void AlertController::setPreferredAction(const std::shared_ptr<AlertAction>& action) {
    // addAction has to come first: an unknown action leaves the old preference in place. Null
    // passes, and then no button matches below.
    if (action && std::find(actions_.begin(), actions_.end(), action) == actions_.end()) return;
    preferred_ = action;
    for (auto& b : buttons_) b->setPreferred(b->action() == preferred_);
}

void AlertController::addTextFieldWithConfigurationHandler(
    std::function<void(TextField&)> configurationHandler) {
    // In a sheet the call is dropped and the configuration handler does not run.
    if (style_ != AlertControllerStyle::Alert) return;
    // 238 is the alert's width of 270 less 16 on each side, the same width rebuild sets later.
    auto tf = View::make<TextField>(Rect{0, 0, 238, 30});
    tf->setBorderStyle(TextBorderStyle::Line);
    if (configurationHandler) configurationHandler(*tf);
    textFields_.push_back(tf);
    if (isViewLoaded()) rebuild();
}

std::vector<std::shared_ptr<AlertAction>> AlertController::orderedActions() const {
    std::vector<std::shared_ptr<AlertAction>> out, cancel;
    for (auto& a : actions_) (a->style() == AlertActionStyle::Cancel ? cancel : out).push_back(a);
    // With "OK" added before "Cancel" the result is Cancel, OK. Two actions without a cancel among
    // them keep the order added, since the cancel list is empty.
    if (style_ == AlertControllerStyle::Alert && actions_.size() == 2) {
        cancel.insert(cancel.end(), out.begin(), out.end());
        return cancel;
    }
    out.insert(out.end(), cancel.begin(), cancel.end());
    return out;
}

std::vector<std::shared_ptr<AlertActionButton>> AlertController::actionButtons() {
    // Called for its effect: loading the view is what fills buttons_.
    view();
    return buttons_;
}

void AlertController::loadView() {
    // Weak, because the backdrop becomes this controller's own view and a strong reference in its
    // closure would form a cycle.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto dim = View::make<AlertDimmingView>([weak] {
        auto self = std::static_pointer_cast<AlertController>(weak.lock());
        // Beside an alert's box a tap does nothing, and a sheet without a cancel action stays open
        // as well.
        if (!self || self->style_ != AlertControllerStyle::ActionSheet) return;
        for (auto& a : self->actions_)
            if (a->style() == AlertActionStyle::Cancel) {
                self->tapAction(a);
                return;
            }
    });
    dim->setFrame(Screen::mainScreen().bounds());
    dim->setBackgroundColor(Color{0, 0, 0, 0.4});
    // Must come before rebuild, which begins by asking view() for the root to build in.
    setView(dim);
    rebuild();
}

void AlertController::rebuild() {
    auto root = view();
    // In a sheet box_ is the outer container, so this takes away the buttons and the separate
    // cancel box together. Labels and buttons are made anew each time, which leaves pointers from
    // an earlier actionButtons() stale; the text fields are the same objects, moved into the new
    // box.
    if (box_) box_->removeFromSuperview();
    buttons_.clear();
    const Rect screen = root->bounds();
    const bool alert = style_ == AlertControllerStyle::Alert;
    const double width = alert ? 270 : screen.width() - 20;
    box_ = View::make<View>(Rect{0, 0, width, 0});
    box_->setBackgroundColor(Color::white());
    box_->layer().setCornerRadius(alert ? 13 : 13);
    // The running vertical position inside the box, advanced by each row; its final value is the
    // height of the box.
    double y = 16;
    auto addLabel = [&](const std::string& text, double size, bool bold) {
        if (text.empty()) return;
        auto l = View::make<Label>();
        l->setText(text);
        l->setFont(bold ? Font::boldSystemFont(size) : Font::systemFont(size));
        l->setTextAlignment(TextAlignment::Center);
        l->setNumberOfLines(0);
        // Measured at the fixed width with ample height so that long text can wrap. The height is
        // at least size + 4, so 21 for the title and 17 for the message.
        Size s = l->sizeThatFits(Size{width - 32, 10000});
        double h = std::max(s.height, size + 4);
        l->setFrame(Rect{16, y, width - 32, h});
        box_->addSubview(l);
        y += h + 4;
    };
    addLabel(title(), 17, true);
    addLabel(message_, 13, false);
    for (auto& tf : textFields_) {
        y += 4;
        tf->setFrame(Rect{16, y, width - 32, 30});
        box_->addSubview(tf);
        y += 30;
    }
    y += 12;
    auto ordered = orderedActions();
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto makeButton = [&](const std::shared_ptr<AlertAction>& a) {
        std::weak_ptr<AlertAction> weakAction = a;
        auto b = View::make<AlertActionButton>(a, [weak, weakAction] {
            auto self = std::static_pointer_cast<AlertController>(weak.lock());
            if (auto act = weakAction.lock(); self && act) self->tapAction(act);
        });
        b->setPreferred(a == preferred_);
        b->setInActionSheet(!alert);
        buttons_.push_back(b);
        return b;
    };
    std::shared_ptr<View> cancelBox;
    // Both buttons share one row 44 high, each 135 wide, at x 0 and x 135.
    if (alert && ordered.size() == 2) {
        for (std::size_t i = 0; i < 2; ++i) {
            auto b = makeButton(ordered[i]);
            b->setFrame(Rect{width / 2 * static_cast<double>(i), y, width / 2, 44});
            box_->addSubview(b);
        }
        y += 44;
    } else {
        for (auto& a : ordered) {
            auto b = makeButton(a);
            if (!alert && a->style() == AlertActionStyle::Cancel) {
                // The sheet's cancel button stands apart, below the others.
                cancelBox = View::make<View>(Rect{10, 0, width, 57});
                cancelBox->setBackgroundColor(Color::white());
                cancelBox->layer().setCornerRadius(13);
                b->setFrame(Rect{0, 0, width, 57});
                cancelBox->addSubview(b);
                // Leaves y alone: this button is not in the upper group, and its height comes in
                // through cancelHeight.
                continue;
            }
            b->setFrame(Rect{0, y, width, alert ? 44.0 : 57.0});
            box_->addSubview(b);
            y += alert ? 44.0 : 57.0;
        }
    }
    auto group = box_;
    if (alert) {
        // Centres the box: 270 by 140 on a 320 by 480 screen goes to x 25, y 170.
        group->setFrame(Rect{(screen.width() - width) / 2, (screen.height() - y) / 2, width, y});
        root->addSubview(group);
        return;
    }
    // The sheet: the buttons' group with the cancel group under it, both in one clear box
    // (so that hit testing reaches both).
    const double cancelHeight = cancelBox ? 57 + 8 : 0;
    // With y at 130 and a cancel button the total is 130 + 57 + 8 = 195, so on a 480 high screen
    // the container starts at 480 - 10 - 195 = 275.
    const double total = y + cancelHeight;
    box_ = View::make<View>(Rect{10, screen.height() - 10 - total, width, total});
    group->setFrame(Rect{0, 0, width, y});
    box_->addSubview(group);
    if (cancelBox) {
        cancelBox->setFrame(Rect{0, y + 8, width, 57});
        box_->addSubview(cancelBox);
    }
    root->addSubview(box_);
}

bool AlertController::tapAction(const std::shared_ptr<AlertAction>& action) {
    // While a dismissal is under way dismissing_ refuses further taps, so a quick second tap does
    // not perform another action.
    if (!action || !action->isEnabled() || dismissing_) return false;
    if (std::find(actions_.begin(), actions_.end(), action) == actions_.end()) return false;
    // Set before the dismissal is asked for, because its completion clears the flag; set
    // afterwards, it could stay on if the completion ran at once.
    dismissing_ = true;
    auto self = shared_from_this();  // the presenter drops its reference while dismissing
    // The completion keeps both the controller and the action alive until it has run. The flag is
    // cleared ahead of perform, so the controller accepts taps again by the time the handler runs.
    dismissViewControllerAnimated(true, [self, action] {
        static_cast<AlertController&>(*self).dismissing_ = false;
        action->perform();
    });
    return true;
}

}  // namespace platform::ui
