/*
 * Holds reusable objects in named caches, each an ordered list whose front is evicted first. The
 * manager finds or creates the cache for an identifier under mutex_ and leaves lookup, creation
 * and eviction to it; QVCache takes no lock of its own. A memory warning empties the whole
 * registry.
 */
#include "QVBaseLib/QVCache/QVCacheMgr.h"

#include "platform/foundation/ProcessState.h"
#include "platform/ui/Application.h"

std::shared_ptr<void> QVCache::objectFromCache(const QVCacheClass& cacheObject) {
    // The first entry of the type wins. With two of one type, A1 and A2, an LRU hit returns A1 and
    // leaves A2, A1, so the next request gets A2.
    for (auto it = cacheList_.begin(); it != cacheList_.end(); ++it) {
        if (it->type != cacheObject.type) continue;
        if (cachePolicyType_ == QVCachePolicyTypeTakeOnce) {
            // Moved out before the erase destroys the entry; from here on the caller holds the
            // object and the cache does not.
            auto object = std::move(it->object);
            cacheList_.erase(it);
            return object;
        }
        // Most recently used goes to the back.
        cacheList_.splice(cacheList_.end(), cacheList_, it);
        Entry& entry = cacheList_.back();
        auto object = entry.object;
        // Runs on each LRU hit, so a reused object is reset before it is handed out. Taken and
        // newly made objects skip it.
        if (entry.clearData) entry.clearData(object.get());
        return object;
    }
    // A take-once cache makes nothing on a miss; it gives back what addToCache() put in.
    if (cachePolicyType_ == QVCachePolicyTypeTakeOnce || !cacheObject.make) return nullptr;
    auto object = cacheObject.make();
    if (!object) return nullptr;
    cacheList_.push_back(Entry{cacheObject.type, object, cacheObject.clearData});
    evictOverflow();
    return object;
}

void QVCache::addToCache(const QVCacheClass& cacheObject, std::shared_ptr<void> object) {
    if (!object) return;
    // Compares the instance and not the type: several objects of one type may be cached, but the
    // same object is not listed twice.
    for (const auto& entry : cacheList_)
        if (entry.object == object) return;
    cacheList_.push_back(Entry{cacheObject.type, std::move(object), cacheObject.clearData});
    evictOverflow();
}

void QVCache::evictOverflow() {
    while (cacheList_.size() > maxCacheCapacity_) cacheList_.pop_front();
}

QVCacheMgr& QVCacheMgr::sharedCacheMgr() {
    return *platform::sharedInstance<QVCacheMgr>(
        "QVCacheMgr", [] { return std::shared_ptr<QVCacheMgr>(new QVCacheMgr()); });
}

QVCacheMgr::QVCacheMgr() {
    memoryWarningObserver_ = platform::NotificationCenter::defaultCenter().addObserverForName(
        platform::ui::ApplicationDidReceiveMemoryWarningNotification,
        [this](const platform::Notification& note) { handleMemoryWarning(note); });
}

// The caller must hold mutex_, since this may insert into the registry.
QVCache& QVCacheMgr::cacheFor(const std::string& cacheId) {
    auto& cache = cacheDictionary_[cacheId];
    if (!cache) cache = std::make_shared<QVCache>();
    return *cache;
}

std::shared_ptr<void> QVCacheMgr::objectFromCache(const std::string& cacheId,
                                                  const QVCacheClass& cacheObject) {
    if (cacheId.empty()) return nullptr;
    std::lock_guard lock(mutex_);
    // Keep the cache alive while a factory may empty the registry.
    auto cache = cacheDictionary_[cacheId];
    // A mere lookup creates the cache, so hasCache() is true for the identifier afterwards, even
    // if no object was returned.
    if (!cache) cache = cacheDictionary_[cacheId] = std::make_shared<QVCache>();
    return cache->objectFromCache(cacheObject);
}

void QVCacheMgr::addToCache(const std::string& cacheId, const QVCacheClass& cacheObject,
                            std::shared_ptr<void> object) {
    if (cacheId.empty() || !object) return;
    std::lock_guard lock(mutex_);
    cacheFor(cacheId).addToCache(cacheObject, std::move(object));
}

void QVCacheMgr::setCacheIdentifier_withCachePolicy(const std::string& cacheId,
                                                    std::uint64_t policy) {
    if (cacheId.empty()) return;
    // The policy comes as a plain integer, so it is checked before the cast to the enum.
    if (policy != QVCachePolicyTypeLRU && policy != QVCachePolicyTypeTakeOnce) return;
    std::lock_guard lock(mutex_);
    cacheFor(cacheId).setCachePolicyType(static_cast<QVCachePolicyType>(policy));
}

void QVCacheMgr::setCacheIdentifier_withMaxCacheCapacity(const std::string& cacheId,
                                                         std::uint64_t capacity) {
    // A capacity of zero would make evictOverflow() drop each object right after it was added.
    if (cacheId.empty() || capacity == 0) return;
    std::lock_guard lock(mutex_);
    cacheFor(cacheId).setMaxCacheCapacity(capacity);
}

void QVCacheMgr::removeCacheWithIdentifier(const std::string& cacheId) {
    std::lock_guard lock(mutex_);
    cacheDictionary_.erase(cacheId);
}

void QVCacheMgr::clearAllCacheData() {
    std::map<std::string, std::shared_ptr<QVCache>> dropped;
    {
        std::lock_guard lock(mutex_);
        // The policies and capacities go with the caches. An identifier used after this starts
        // with a default QVCache and has to be configured again.
        dropped.swap(cacheDictionary_);
    }
    // Instances are released outside the lock.
}

void QVCacheMgr::handleMemoryWarning(const platform::Notification& notification) {
    (void)notification;
    clearAllCacheData();
}

bool QVCacheMgr::hasCache(const std::string& cacheId) const {
    std::lock_guard lock(mutex_);
    return cacheDictionary_.count(cacheId) > 0;
}
