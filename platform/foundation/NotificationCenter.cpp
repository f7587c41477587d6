/*
 * Keeps observer blocks in one mutex-guarded list and calls the matching ones when a notification
 * is posted. The list sits in a state object that the center owns and tokens reference weakly, so
 * a token may outlive its center. Registration appends an entry; removal marks the entry and then
 * erases it. A post copies the matching entries under the lock and runs their blocks after
 * releasing it, so a block can call back into the center.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

struct ObserverToken::Shared {
    struct Entry {
        std::uint64_t id = 0;
        std::string name;
        bool owned = false;
        std::weak_ptr<const void> owner;
        // Compared as an address and not dereferenced. It still identifies the owner's entries
        // once the weak pointer has expired and yields null.
        const void* ownerKey = nullptr;
        NotificationCenter::Block block;
        // Atomic because a post reads it without the lock, through its own pointer to the entry,
        // while removal sets it under the lock.
        std::atomic<bool> removed{false};

        bool live() const { return !removed && !(owned && owner.expired()); }
    };

    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Entry>> entries;  // in registration order
    // Starts at 1 because id 0 in a token means it has no observer.
    std::uint64_t nextId = 1;

    template <class Pred>
    void removeIf(Pred pred) {
        std::lock_guard lock(mutex);
        auto keep = std::remove_if(entries.begin(), entries.end(), [&](const auto& e) {
            if (!pred(*e)) return false;
            // A post in progress may still hold this entry, so erasing it from the list alone
            // would not stop the call.
            e->removed = true;
            return true;
        });
        entries.erase(keep, entries.end());
    }

    std::uint64_t add(std::shared_ptr<Entry> entry) {
        std::lock_guard lock(mutex);
        // Owners that went away leave their entries behind; drop them here.
        std::erase_if(entries, [](const auto& e) { return !e->live(); });
        entry->id = nextId++;
        entries.push_back(entry);
        return entry->id;
    }
};

ObserverToken::ObserverToken(ObserverToken&& other) noexcept
    : center_(std::move(other.center_)), id_(std::exchange(other.id_, 0)) {}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept {
    if (this != &other) {
        // Must come first: overwriting the id would leave the old observer registered with no
        // token able to remove it.
        remove();
        center_ = std::move(other.center_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

ObserverToken::~ObserverToken() { remove(); }

void ObserverToken::remove() {
    if (id_ == 0) return;
    if (auto center = center_.lock()) {
        center->removeIf([id = id_](const Shared::Entry& e) { return e.id == id; });
    }
    id_ = 0;
    center_.reset();
}

bool ObserverToken::isActive() const {
    if (id_ == 0) return false;
    auto center = center_.lock();
    if (!center) return false;
    std::lock_guard lock(center->mutex);
    return std::any_of(center->entries.begin(), center->entries.end(),
                       [&](const auto& e) { return e->id == id_ && e->live(); });
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::NotificationCenter() : shared_(std::make_shared<ObserverToken::Shared>()) {}

NotificationCenter::~NotificationCenter() = default;

ObserverToken NotificationCenter::addObserverForName(const std::string& name, Block block) {
    auto entry = std::make_shared<ObserverToken::Shared::Entry>();
    entry->name = name;
    entry->block = std::move(block);
    std::uint64_t id = shared_->add(entry);
    return ObserverToken(shared_, id);
}

void NotificationCenter::addOwnedObserver(std::weak_ptr<const void> owner, const std::string& name,
                                          Block block) {
    auto entry = std::make_shared<ObserverToken::Shared::Entry>();
    entry->name = name;
    entry->owned = true;
    // Taken before the move below empties the weak pointer.
    entry->ownerKey = owner.lock().get();
    entry->owner = std::move(owner);
    entry->block = std::move(block);
    if (entry->ownerKey == nullptr) return;  // the owner is already gone
    shared_->add(entry);
}

void NotificationCenter::removeObserver(const void* owner) {
    if (owner == nullptr) return;
    // Entries added through a token have no owner key and are left to their tokens.
    shared_->removeIf(
        [owner](const ObserverToken::Shared::Entry& e) { return e.owned && e.ownerKey == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
    if (owner == nullptr) return;
    shared_->removeIf([&](const ObserverToken::Shared::Entry& e) {
        return e.owned && e.ownerKey == owner && e.name == name;
    });
}

void NotificationCenter::postNotificationName(const std::string& name, std::any object,
                                              nlohmann::json userInfo) {
    postNotification(Notification{name, std::move(object), std::move(userInfo)});
}

void NotificationCenter::postNotification(const Notification& notification) {
    std::vector<std::shared_ptr<ObserverToken::Shared::Entry>> targets;
    {
        std::lock_guard lock(shared_->mutex);
        for (const auto& e : shared_->entries) {
            if (e->name == notification.name && e->live()) targets.push_back(e);
        }
    }
    // The mutex is not recursive, so no lock is held while blocks run. The copied shared pointers
    // keep each block alive even if its entry is erased meanwhile.
    for (const auto& e : targets) {
        if (!e->live()) continue;
        e->block(notification);
    }
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard lock(shared_->mutex);
    // Entries of expired owners stay listed until the next add or removal drops them, so the list
    // alone would overcount.
    return static_cast<std::size_t>(
        std::count_if(shared_->entries.begin(), shared_->entries.end(),
                      [&](const auto& e) { return e->name == name && e->live(); }));
}

}  // namespace platform
