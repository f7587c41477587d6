#pragma once
// Target and action, as the kit's bars and dialogs take them: the target is held weakly
// (a bar never keeps its screen alive) and the action is a member function that takes
// the sender (the view that was tapped; may be null when called directly).
//
// Main thread only.

#include <functional>
#include <memory>
#include <type_traits>

#include "platform/ui/View.h"

using QVSender = std::shared_ptr<platform::ui::View>;

class QVTargetAction {
  public:
    QVTargetAction() = default;
    QVTargetAction(std::nullptr_t) {}

    // Empty when either the target or the action is absent. The action may belong to a
    // base class of the target's static type or to a derived class (checked at the call).
    template <class T, class C>
    static QVTargetAction make(const std::shared_ptr<T>& target, void (C::*action)(QVSender)) {
        QVTargetAction ta;
        if (!target || !action) return ta;
        std::weak_ptr<T> weak = target;
        ta.target_ = std::weak_ptr<const void>(std::shared_ptr<const void>(target));
        ta.call_ = [weak, action](QVSender sender) {
            auto strong = weak.lock();
            if (!strong) return;
            C* receiver = nullptr;
            if constexpr (std::is_base_of_v<C, T>) {
                receiver = strong.get();
            } else {
                receiver = dynamic_cast<C*>(strong.get());
            }
            if (receiver) (receiver->*action)(std::move(sender));
        };
        return ta;
    }

    // A plain callable bound to an owner (weakly): runs only while the owner lives.
    static QVTargetAction make(std::weak_ptr<const void> owner, std::function<void(QVSender)> fn) {
        QVTargetAction ta;
        if (owner.expired() || !fn) return ta;
        ta.target_ = owner;
        ta.call_ = [owner, fn = std::move(fn)](QVSender sender) {
            if (auto keep = owner.lock()) fn(std::move(sender));
        };
        return ta;
    }

    explicit operator bool() const { return static_cast<bool>(call_); }
    // The target while it lives.
    std::shared_ptr<const void> target() const { return target_.lock(); }
    void operator()(QVSender sender) const {
        if (call_) call_(std::move(sender));
    }

  private:
    std::weak_ptr<const void> target_;
    std::function<void(QVSender)> call_;
};
