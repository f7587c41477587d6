#pragma once
// Decoded images in memory under a text key. Safe from any thread (one mutex).
// Starts empty at each launch. Like the phone's evicting cache it lets go of everything on a
// memory warning, and it holds at most totalCostLimit() bytes of pixels: a store beyond that
// first drops the images used longest ago (a read counts as a use), so scrolling through
// thousands of pictures keeps only the recent ones. An image larger than the whole limit is
// not kept.

#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/Image.h"

class QVImageCache {
  public:
    static QVImageCache& sharedImageCache();

    // Stores the image under the key; nothing for a null image or an empty key.
    static void setImage(const platform::media::ImagePtr& image, const std::string& key);
    // The image under the key, or nullptr.
    static platform::media::ImagePtr imageForKey(const std::string& key);

    // Drops every entry (what the platform does under memory pressure).
    void removeAllObjects();
    // How many images are held now.
    std::size_t imagesCacheDicCount() const;
    // The bytes of pixels held now; never more than totalCostLimit().
    std::size_t totalCost() const;
    static constexpr std::size_t totalCostLimit() { return 64u * 1024u * 1024u; }
    // What an image costs: four bytes per pixel of every frame.
    static std::size_t costOf(const platform::media::Image& image);

  private:
    QVImageCache();
    struct Entry {
        platform::media::ImagePtr image;
        std::size_t cost = 0;
        std::list<std::string>::iterator use;  // its place in uses_
    };
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> imagesCacheDic_;
    std::list<std::string> uses_;  // the most recently used key first
    std::size_t totalCost_ = 0;
    platform::ObserverToken memoryWarningObserver_;
};
