#pragma once
// Decoded images in memory under a text key. Safe from any thread (one mutex).
// Starts empty at each launch; entries go only on a memory warning.

#include <map>
#include <mutex>
#include <string>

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

  private:
    QVImageCache();
    mutable std::mutex mutex_;
    std::map<std::string, platform::media::ImagePtr> imagesCacheDic_;
    platform::ObserverToken memoryWarningObserver_;
};
