/*
 * Fetches a picture for an image view, first from the shared cache and otherwise over HTTP. The
 * static map, keyed by weak view pointers, holds the URL each live view asked for last, and the
 * reply handler compares it with its own URL before touching the view. Neither the map nor the
 * handler keeps a view alive.
 */
#include "QVBindCards/View/QVBindCardImageLoader.h"

#include <map>

#include "QVBaseLib/QVCache/QVImageCache.h"
#include "platform/foundation/HttpClient.h"
#include "platform/media/Image.h"

namespace {
using BindCardImageRequests = std::map<std::weak_ptr<platform::ui::ImageView>, std::string,
                                       std::owner_less<std::weak_ptr<platform::ui::ImageView>>>;

// The URL each view asked for last; entries of views that are gone are dropped on the way.
BindCardImageRequests& bindCardImageRequests() {
    static BindCardImageRequests requests;
    return requests;
}
}  // namespace

void QVBindCardImageLoader::loadImage(const std::shared_ptr<platform::ui::ImageView>& imageView,
                                      const std::string& url, const std::string& placeholderName) {
    if (!imageView || url.empty()) return;
    auto& requests = bindCardImageRequests();
    std::erase_if(requests, [](const auto& entry) { return entry.first.expired(); });
    // Recorded before the cache lookup, so that a cache hit also outdates a reply still under way
    // for an earlier URL.
    requests[imageView] = url;
    if (auto cached = QVImageCache::imageForKey(url)) {
        imageView->setImage(cached);
        return;
    }
    if (!placeholderName.empty())
        imageView->setImage(platform::media::Image::named(placeholderName));
    std::weak_ptr<platform::ui::ImageView> weakView = imageView;
    platform::HttpRequest request;
    request.url = url;
    platform::HttpClient::shared().send(
        std::move(request), [weakView, url](platform::HttpResponse reply) {
            if (reply.failed() || reply.statusCode < 200 || reply.statusCode >= 300) return;
            auto image = platform::media::Image::imageWithData(reply.body);
            if (!image) return;
            // Cached before the view is looked at: the picture serves later requests even if this
            // view is gone or wants another URL.
            QVImageCache::setImage(image, url);
            auto view = weakView.lock();
            if (!view) return;
            auto it = bindCardImageRequests().find(weakView);
            if (it != bindCardImageRequests().end() && it->second == url) view->setImage(image);
        });
}
