#include "QVBaseLib/QVCache/QVImageCache.h"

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

void QVImageCache::setImage(const platform::media::ImagePtr& image, const std::string& key) {
    if (!image || key.empty()) return;
    QVImageCache& cache = sharedImageCache();
    std::lock_guard<std::mutex> lock(cache.mutex_);
    cache.imagesCacheDic_[key] = image;
}

platform::media::ImagePtr QVImageCache::imageForKey(const std::string& key) {
    if (key.empty()) return nullptr;
    QVImageCache& cache = sharedImageCache();
    std::lock_guard<std::mutex> lock(cache.mutex_);
    auto it = cache.imagesCacheDic_.find(key);
    return it == cache.imagesCacheDic_.end() ? nullptr : it->second;
}

std::size_t QVImageCache::imagesCacheDicCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return imagesCacheDic_.size();
}

void QVImageCache::removeAllObjects() {
    std::lock_guard<std::mutex> lock(mutex_);
    imagesCacheDic_.clear();
}
