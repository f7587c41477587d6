#include "platform/ui/KeyboardAvoidance.h"

#include <algorithm>

#include "platform/foundation/ProcessState.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {

// The first responder as a text input, with the distance it asks for (if any).
std::shared_ptr<View> editedField(std::optional<double>& distance) {
    Responder* r = Responder::currentFirstResponder();
    if (auto* field = dynamic_cast<TextField*>(r)) {
        distance = field->keyboardDistanceFromTextField();
        return field->weak_from_this().lock();
    }
    if (auto* text = dynamic_cast<TextView*>(r)) {
        distance = text->keyboardDistanceFromTextField();
        return text->weak_from_this().lock();
    }
    return nullptr;
}

// The nearest scroll view around `field` below `screenView` that scrolls freely; a pager
// turns whole pages and does not take a form's offset.
std::shared_ptr<ScrollView> enclosingScrollView(const std::shared_ptr<View>& field,
                                                const std::shared_ptr<View>& screenView) {
    for (auto v = field->superview(); v && v != screenView; v = v->superview()) {
        auto scroll = std::dynamic_pointer_cast<ScrollView>(v);
        if (scroll && scroll->isScrollEnabled() && !scroll->isPagingEnabled()) return scroll;
    }
    return nullptr;
}

// The tap beside a field leaves alone what takes taps itself: a control (another field, a
// button) or a text view, and the navigation bar, or anything inside one.
class OutsideTapFilter : public GestureRecognizerDelegate {
  public:
    bool gestureRecognizer_shouldReceiveTouch(GestureRecognizer&, const Touch& touch) override {
        for (auto v = touch.view.lock(); v; v = v->superview())
            if (dynamic_cast<const Control*>(v.get()) || dynamic_cast<const TextView*>(v.get()) ||
                dynamic_cast<const NavigationBar*>(v.get()))
                return false;
        return true;
    }
};

}  // namespace

KeyboardAvoidance& KeyboardAvoidance::instance() {
    static KeyboardAvoidance manager;
    return manager;
}

KeyboardAvoidance& KeyboardAvoidance::sharedManager() {
    auto& manager = instance();
    if (manager.observers_.empty()) manager.startListening();
    return manager;
}

void KeyboardAvoidance::resetForTesting() {
    auto& manager = instance();
    manager.observers_.clear();
    manager.enable_ = true;
    manager.enableAutoToolbar_ = true;
    manager.stopWatchingTouchesOutside();
    manager.resignOnTouchOutside_ = false;
    manager.defaultDistance_ = kDefaultKeyboardDistanceFromTextField;
    manager.disabledClasses_.clear();
    manager.moved_.reset();
    manager.originalY_ = 0;
    manager.movedBy_ = 0;
    manager.scrolled_.reset();
    manager.originalInset_ = {};
    manager.scrolledBy_ = 0;
}

void KeyboardAvoidance::setEnable(bool enable) {
    enable_ = enable;
    if (!enable) restore();
}

void KeyboardAvoidance::setKeyboardDistanceFromTextField(double distance) {
    defaultDistance_ = std::max(0.0, distance);
}

void KeyboardAvoidance::startListening() {
    auto& center = NotificationCenter::defaultCenter();
    observers_.push_back(
        center.addObserverForName(KeyboardWillShowNotification,
                                  [this](const Notification& note) { keyboardWillShow(note); }));
    observers_.push_back(
        center.addObserverForName(KeyboardWillHideNotification, [this](const Notification&) {
            stopWatchingTouchesOutside();
            restore();
        }));
}

void KeyboardAvoidance::watchTouchesOutside(const std::shared_ptr<View>& window) {
    if (outsideTap_ && outsideTapWindow_.lock() == window) return;
    stopWatchingTouchesOutside();
    std::weak_ptr<View> weakWindow = window;
    outsideTap_ = std::make_shared<TapGestureRecognizer>([weakWindow](GestureRecognizer&) {
        if (auto w = weakWindow.lock()) endEditing(*w, true);
    });
    outsideTap_->setCancelsTouchesInView(false);
    static const auto filter = std::make_shared<OutsideTapFilter>();
    outsideTap_->setDelegate(filter);
    window->addGestureRecognizer(outsideTap_);
    outsideTapWindow_ = window;
}

void KeyboardAvoidance::stopWatchingTouchesOutside() {
    if (auto w = outsideTapWindow_.lock(); w && outsideTap_)
        w->removeGestureRecognizer(outsideTap_);
    outsideTap_.reset();
    outsideTapWindow_.reset();
}

void KeyboardAvoidance::restore() {
    if (auto view = moved_.lock()) {
        const Rect f = view->frame();
        view->setFrame(Rect{f.x(), originalY_, f.width(), f.height()});
    }
    moved_.reset();
    movedBy_ = 0;
    if (auto scroll = scrolled_.lock()) {
        const Point at = scroll->contentOffset();
        scroll->setContentInset(originalInset_);
        const double y = std::clamp(at.y - scrolledBy_, scroll->minContentOffset().y,
                                    scroll->maxContentOffset().y);
        scroll->setContentOffset(Point{at.x, y});
    }
    scrolled_.reset();
    scrolledBy_ = 0;
}

void KeyboardAvoidance::keyboardWillShow(const Notification& note) {
    // Always work from the unmoved position: focus may have moved between fields.
    restore();
    if (!enable_) return;
    std::optional<double> ownDistance;
    auto field = editedField(ownDistance);
    if (!field) return;
    // A field focused before its screen is on show has no window yet: the key window takes
    // the touches beside it.
    if (resignOnTouchOutside_) {
        std::shared_ptr<View> touched = field->window();
        if (!touched) touched = Application::sharedApplication().keyWindow();
        if (touched) watchTouchesOutside(touched);
    }
    auto window = field->window();
    if (!window) return;

    // The outermost screen view holding the field; none moves when any holder opted out.
    std::shared_ptr<View> screenView;
    for (auto v = field; v; v = v->superview()) {
        if (auto vc = v->owningViewController()) {
            if (disabledClasses_.count(vc->className())) return;
            screenView = v;
        }
    }
    if (!screenView || screenView == window) return;

    const Rect keyboard = keyboardRectFromUserInfo(note.userInfo, KeyboardFrameEndUserInfoKey);
    if (keyboard.isEmpty()) return;
    Rect inWindow = field->convertRectToView(field->bounds(), nullptr);
    const Point windowOrigin = window->frame().origin;
    const double fieldTop = inWindow.minY() + windowOrigin.y;
    const double fieldBottom = inWindow.maxY() + windowOrigin.y;

    const double distance = std::max(0.0, ownDistance.value_or(defaultDistance_));
    // A field in a scrolling page scrolls inside it: the screen and its top bar stay put.
    if (auto scroll = enclosingScrollView(field, screenView)) {
        const Rect shown = scroll->convertRectToView(scroll->bounds(), nullptr);
        const double scrollTop = shown.minY() + windowOrigin.y + scroll->contentInset().top;
        const double scrollBottom = shown.maxY() + windowOrigin.y;
        const double move =
            std::min(fieldBottom + distance - keyboard.minY(), fieldTop - scrollTop);
        if (move <= 0) return;
        const EdgeInsets inset = scroll->contentInset();
        EdgeInsets roomy = inset;
        roomy.bottom += std::max(0.0, scrollBottom - keyboard.minY()) + distance;
        const Point at = scroll->contentOffset();
        scroll->setContentInset(roomy);
        // Never up: an offset already past the content's end stays where it is.
        const double y = std::max(at.y, std::min(at.y + move, scroll->maxContentOffset().y));
        originalInset_ = inset;
        scrolledBy_ = y - at.y;
        scrolled_ = scroll;
        scroll->setContentOffset(Point{at.x, y});
        return;
    }
    // Up just enough for the gap, but never so far that the field leaves the screen's top.
    const double move = std::min(fieldBottom + distance - keyboard.minY(), fieldTop);
    if (move <= 0) return;

    const Rect f = screenView->frame();
    originalY_ = f.y();
    movedBy_ = move;
    moved_ = screenView;
    screenView->setFrame(Rect{f.x(), f.y() - move, f.width(), f.height()});
}

namespace {
[[maybe_unused]] const bool kKeyboardAvoidanceStateRegistered =
    platform::ProcessState::addResetStep(platform::ProcessState::Stage::Last,
                                         "platform::ui::KeyboardAvoidance",
                                         [] { KeyboardAvoidance::resetForTesting(); });
}  // namespace

}  // namespace platform::ui
