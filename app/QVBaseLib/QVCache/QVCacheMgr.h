#pragma once
// Named in-memory caches of reusable objects: each class gets one instance per cache,
// kept in least-recently-used order (at most 20 by default). Builders of the older
// protocol live under KQVJsonBuilderCacheIdentifier, parsers of both protocols under
// KQVJsonParserCacheIdentifier. Nothing is written to disk.
//
// Guarantees:
//  - Objects are found by their exact class: a subclass and its base each get their own
//    instance.
//  - An instance handed out again is first sent clearData() when its class has one; a
//    freshly created instance is not.
//  - clearAllCacheData() and the system's memory warning forget every cache; instances a
//    caller still holds stay alive with that caller.
//  - The registry is guarded by a lock, so the one background user (analytics start-up)
//    is safe beside the main thread. Factories and clearData run under that lock: they
//    may use the cache again but must not wait for another thread that does.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "platform/foundation/NotificationCenter.h"

inline constexpr const char KQVJsonBuilderCacheIdentifier[] = "QVJsonBuilderCacheIdentifier";
inline constexpr const char KQVJsonParserCacheIdentifier[] = "QVJsonParserCacheIdentifier";

// What a cache needs to know of a class: its identity, how to make a plain instance and,
// when the class has one, how to call its clearData().
struct QVCacheClass {
    std::type_index type = typeid(void);
    std::function<std::shared_ptr<void>()> make;
    std::function<void(void*)> clearData;  // empty when the class has none

    template <class T>
    static QVCacheClass of() {
        QVCacheClass cls;
        cls.type = typeid(T);
        if constexpr (std::is_default_constructible_v<T>) {
            cls.make = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
        }
        if constexpr (requires(T & t) { t.clearData(); }) {
            cls.clearData = [](void* object) { static_cast<T*>(object)->clearData(); };
        }
        return cls;
    }
};

enum QVCachePolicyType : std::uint64_t {
    QVCachePolicyTypeLRU = 1,      // keep and reuse, least recently used evicted
    QVCachePolicyTypeTakeOnce = 2  // hand a kept object out once
};

class QVCache {
  public:
    struct Entry {
        std::type_index type;
        std::shared_ptr<void> object;
        std::function<void(void*)> clearData;
    };

    std::shared_ptr<void> objectFromCache(const QVCacheClass& cacheObject);
    void addToCache(const QVCacheClass& cacheObject, std::shared_ptr<void> object);

    std::uint64_t maxCacheCapacity() const { return maxCacheCapacity_; }
    void setMaxCacheCapacity(std::uint64_t capacity) { maxCacheCapacity_ = capacity; }
    QVCachePolicyType cachePolicyType() const { return cachePolicyType_; }
    void setCachePolicyType(QVCachePolicyType policy) { cachePolicyType_ = policy; }
    // Least recently used first.
    const std::list<Entry>& cacheList() const { return cacheList_; }

  private:
    void evictOverflow();

    std::list<Entry> cacheList_;
    std::uint64_t maxCacheCapacity_ = 20;
    QVCachePolicyType cachePolicyType_ = QVCachePolicyTypeLRU;
};

class QVCacheMgr {
  public:
    // Created on first use; observes the memory warning from then on.
    static QVCacheMgr& sharedCacheMgr();

    // The reusable instance of the class in the named cache; none for an empty identifier
    // (and no cache is created then).
    std::shared_ptr<void> objectFromCache(const std::string& cacheId,
                                          const QVCacheClass& cacheObject);
    template <class T>
    std::shared_ptr<T> objectFromCache(const std::string& cacheId) {
        return std::static_pointer_cast<T>(objectFromCache(cacheId, QVCacheClass::of<T>()));
    }

    // Puts the object (keyed by T) into the named cache unless it is already there.
    template <class T>
    void addToCache(const std::string& cacheId, std::shared_ptr<T> object) {
        addToCache(cacheId, QVCacheClass::of<T>(), std::static_pointer_cast<void>(object));
    }
    void addToCache(const std::string& cacheId, const QVCacheClass& cacheObject,
                    std::shared_ptr<void> object);

    // Policy 1 or 2, capacity above 0; otherwise (or for an empty identifier) no change.
    void setCacheIdentifier_withCachePolicy(const std::string& cacheId, std::uint64_t policy);
    void setCacheIdentifier_withMaxCacheCapacity(const std::string& cacheId,
                                                 std::uint64_t capacity);
    void removeCacheWithIdentifier(const std::string& cacheId);

    void clearAllCacheData();
    void handleMemoryWarning(const platform::Notification& notification);

    // Whether a cache of that identifier exists (tests).
    bool hasCache(const std::string& cacheId) const;

  private:
    QVCacheMgr();
    QVCache& cacheFor(const std::string& cacheId);

    mutable std::recursive_mutex mutex_;
    std::map<std::string, std::shared_ptr<QVCache>> cacheDictionary_;
    platform::ObserverToken memoryWarningObserver_;
};
