/*
 * Pairs a map of entries with a list of keys in order of use. Each entry holds an iterator to its
 * own list node, so a read can move the key to the front without searching the list. The map, the
 * list and the running byte total change together under one mutex, and eviction relies on all
 * three agreeing.
 */
#include "QVBaseLib/QVCache/QVImageCache.h"

#include <algorithm>

#include "platform/foundation/ProcessState.h"
#include "platform/ui/Application.h"

QVImageCache& QVImageCache::sharedImageCache() {
    return *platform::sharedInstance<QVImageCache>(
        "QVImageCache", [] { return std::shared_ptr<QVImageCache>(new QVImageCache()); });
}

QVImageCache::QVImageCache() {
    // The evicting cache of the phone lets go of its entries under memory pressure.
    memoryWarningObserver_ = platform::NotificationCenter::defaultCenter().addObserverForName(
        platform::ui::ApplicationDidReceiveMemoryWarningNotification,
        [this](const platform::Notification&) { removeAllObjects(); });
}

// An image with no frames counts as one frame, and negative sizes count as 0, because casting them
// to an unsigned type would give a huge cost. A 100 x 50 image with one frame costs 100 * 50 * 4 =
// 20000.
std::size_t QVImageCache::costOf(const platform::media::Image& image) {
    const std::size_t frames = std::max<std::size_t>(1, image.frames().size());
    return static_cast<std::size_t>(std::max(0, image.pixelWidth())) *
           static_cast<std::size_t>(std::max(0, image.pixelHeight())) * 4 * frames;
}

void QVImageCache::setImage(const platform::media::ImagePtr& image, const std::string& key) {
    if (!image || key.empty()) return;
    const std::size_t cost = costOf(*image);
    QVImageCache& cache = sharedImageCache();
    std::lock_guard<std::mutex> lock(cache.mutex_);
    // The old entry leaves first so that its bytes are not counted twice. Its list node must go
    // before the map entry that holds the iterator to it.
    if (auto it = cache.imagesCacheDic_.find(key); it != cache.imagesCacheDic_.end()) {
        cache.totalCost_ -= it->second.cost;
        cache.uses_.erase(it->second.use);
        cache.imagesCacheDic_.erase(it);
    }
    if (cost > totalCostLimit()) return;
    // With 60 MiB held and 10 MiB coming in, keys leave from the back until at most 54 MiB remain.
    while (!cache.uses_.empty() && cache.totalCost_ + cost > totalCostLimit()) {
        auto oldest = cache.imagesCacheDic_.find(cache.uses_.back());
        cache.totalCost_ -= oldest->second.cost;
        cache.imagesCacheDic_.erase(oldest);
        cache.uses_.pop_back();
    }
    cache.uses_.push_front(key);
    cache.imagesCacheDic_[key] = Entry{image, cost, cache.uses_.begin()};
    cache.totalCost_ += cost;
}

platform::media::ImagePtr QVImageCache::imageForKey(const std::string& key) {
    if (key.empty()) return nullptr;
    QVImageCache& cache = sharedImageCache();
    std::lock_guard<std::mutex> lock(cache.mutex_);
    auto it = cache.imagesCacheDic_.find(key);
    if (it == cache.imagesCacheDic_.end()) return nullptr;
    // splice relinks the node without copying it, so the iterator stored in the entry stays valid.
    cache.uses_.splice(cache.uses_.begin(), cache.uses_, it->second.use);
    return it->second.image;
}

std::size_t QVImageCache::imagesCacheDicCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return imagesCacheDic_.size();
}

std::size_t QVImageCache::totalCost() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return totalCost_;
}

void QVImageCache::removeAllObjects() {
    std::lock_guard<std::mutex> lock(mutex_);
    imagesCacheDic_.clear();
    uses_.clear();
    totalCost_ = 0;
}
