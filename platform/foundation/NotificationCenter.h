#pragma once
// Named notifications with an object and user info, delivered to observer blocks.
//
// Guarantees:
//  - Delivery is synchronous on the posting thread, to the observers of that name in
//    the order they were added. Observers are found when the post starts: one added
//    during a delivery is not called for that notification.
//  - An observer removed (or whose owner went away) before its turn is not called,
//    including when it is removed by an earlier observer of the same post. After
//    removal returns on the main thread, the block is never called again.
//  - Observers may post (recursively) and add or remove observers during delivery.
//  - Registration and posting are thread-safe; app code posts on the main thread.
//
// An observer lives as long as its ObserverToken, or as long as its owner object when
// added with an owner; the center never keeps an owner alive.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>

namespace platform {

struct Notification {
    std::string name;
    std::any object;          // the sender or a value; empty when none
    nlohmann::json userInfo;  // null when none

    // The object as T, or nullptr when it holds something else.
    template <class T>
    const T* objectAs() const {
        return std::any_cast<T>(&object);
    }
};

class NotificationCenter;

// Removes its observer when destroyed or on remove(). Move-only.
class ObserverToken {
  public:
    ObserverToken() = default;
    ObserverToken(ObserverToken&& other) noexcept;
    ObserverToken& operator=(ObserverToken&& other) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ~ObserverToken();

    void remove();
    bool isActive() const;

  private:
    friend class NotificationCenter;
    struct Shared;
    ObserverToken(std::weak_ptr<Shared> center, std::uint64_t id)
        : center_(std::move(center)), id_(id) {}
    std::weak_ptr<Shared> center_;
    std::uint64_t id_ = 0;
};

class NotificationCenter {
  public:
    using Block = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The observer stays until the token is destroyed or removed.
    [[nodiscard]] ObserverToken addObserverForName(const std::string& name, Block block);

    // The observer stays while owner lives (or until removeObserver(owner)); the block
    // gets the owner, kept alive for the call.
    template <class T>
    void addObserver(const std::shared_ptr<T>& owner, const std::string& name,
                     std::type_identity_t<std::function<void(T&, const Notification&)>> block) {
        std::weak_ptr<T> weak = owner;
        addOwnedObserver(owner, name, [weak, block = std::move(block)](const Notification& note) {
            if (auto strong = weak.lock()) block(*strong, note);
        });
    }
    // Removes every observer of the owner, or only those of one name.
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, const std::string& name);

    void postNotificationName(const std::string& name, std::any object = {},
                              nlohmann::json userInfo = nullptr);
    void postNotification(const Notification& notification);

    // Live observers of a name (tests).
    std::size_t observerCount(const std::string& name) const;

  private:
    void addOwnedObserver(std::weak_ptr<const void> owner, const std::string& name, Block block);
    std::shared_ptr<ObserverToken::Shared> shared_;
};

}  // namespace platform
