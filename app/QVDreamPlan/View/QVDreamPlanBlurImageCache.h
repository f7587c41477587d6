#pragma once
// The blurred pictures of dream plans: each picture URL is downloaded and blurred once per
// device, then served from memory (QVImageCache) or from its JPEG file in "blurImages" under
// Library/Caches. Both levels are keyed by the upper-case MD5 of the URL, so the detail page
// and the list cards read each other's entries. Entries are never invalidated: a new picture
// has a new URL.
//
// Ordering and threads:
//  - Called on the main thread. Blurring, JPEG encoding and the file write run on one
//    background queue, in the order asked; the blurred pictures come back to the main loop in
//    that same order.
//  - A view shows only the picture of the URL last asked for it: a late blur of an earlier
//    URL still lands in the cache but not in a view that has moved on.
//  - A download that fails or yields no picture, or a blur that yields nothing, leaves the
//    placeholder and stores nothing; the next showing tries again.

#include <functional>
#include <memory>
#include <string>

#include "platform/media/Image.h"
#include "platform/ui/ImageView.h"

class QVDreamPlanBlurImageCache {
  public:
    static constexpr double kBlurLevel = 0.2;
    static constexpr double kJpegQuality = 1.0;
    static constexpr const char* kPlaceholderName = "dreamPlan_detail_background";

    // The key of a picture URL: its MD5 as 32 upper-case hexadecimal digits.
    static std::string keyForUrl(const std::string& url);
    // Library/Caches/blurImages/<key>.
    static std::string filePathForKey(const std::string& key);

    // Memory, then the file (read here, on the main thread), then download and blur. With
    // readFileInBackground the file is read off the main loop and shown when back.
    static void loadBackgroundImageView(const std::shared_ptr<platform::ui::ImageView>& imageView,
                                        const std::string& urlStr,
                                        const std::string& placeholderName,
                                        bool readFileInBackground = false);
    // Shows the placeholder, downloads the picture, blurs, shows and stores it.
    static void downLoadBackgroundImageViewFromUrlStr(
        const std::shared_ptr<platform::ui::ImageView>& imageView, const std::string& urlStr,
        const std::string& placeholderName);
    // Blurs the picture off the main loop, stores it under the key in memory and as a file,
    // and hands it (nullptr when blurring failed) to done on the main loop.
    static void blurAndStore(const platform::media::ImagePtr& image, const std::string& key,
                             std::function<void(platform::media::ImagePtr)> done);
};
