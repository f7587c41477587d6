#include "QVHome/View/QVHomeImageLoader.h"

#include <map>

#include "QVBaseLib/QVCache/QVImageCache.h"
#include "platform/foundation/HttpClient.h"
#include "platform/media/Image.h"

namespace {

using HomeImageRequests = std::map<std::weak_ptr<platform::ui::View>, std::string,
                                   std::owner_less<std::weak_ptr<platform::ui::View>>>;

// The address each view asked for last; entries of views that are gone are dropped.
HomeImageRequests& homeImageRequests() {
    static HomeImageRequests requests;
    return requests;
}

bool isLatestHomeImageRequest(const std::weak_ptr<platform::ui::View>& view,
                              const std::string& url) {
    auto it = homeImageRequests().find(view);
    return it != homeImageRequests().end() && it->second == url;
}

// Fetches the picture (or takes it from the cache) and hands it over on the main thread;
// nullptr when it did not arrive.
void fetchHomeImage(const std::string& url,
                    std::function<void(const platform::media::ImagePtr&)> done) {
    if (auto cached = QVImageCache::imageForKey(url)) return done(cached);
    platform::HttpRequest request;
    request.url = url;
    platform::HttpClient::shared().send(
        std::move(request), [url, done = std::move(done)](platform::HttpResponse reply) {
            if (reply.failed() || reply.statusCode < 200 || reply.statusCode >= 300)
                return done(nullptr);
            auto image = platform::media::Image::imageWithData(reply.body);
            if (image) QVImageCache::setImage(image, url);
            done(image);
        });
}

void rememberHomeImageRequest(const std::shared_ptr<platform::ui::View>& view,
                              const std::string& url) {
    auto& requests = homeImageRequests();
    std::erase_if(requests, [](const auto& entry) { return entry.first.expired(); });
    requests[view] = url;
}

}  // namespace

void QVHomeImageLoader::loadImage(const std::shared_ptr<platform::ui::ImageView>& imageView,
                                  const std::string& url, const std::string& placeholderName) {
    if (!imageView) return;
    rememberHomeImageRequest(imageView, url);
    imageView->setImage(placeholderName.empty() ? nullptr
                                                : platform::media::Image::named(placeholderName));
    if (url.empty()) return;
    std::weak_ptr<platform::ui::View> weakView = imageView;
    fetchHomeImage(url, [weakView, url](const platform::media::ImagePtr& image) {
        auto view = std::static_pointer_cast<platform::ui::ImageView>(weakView.lock());
        if (!view || !image || !isLatestHomeImageRequest(weakView, url)) return;
        view->setImage(image);
    });
}

void QVHomeImageLoader::loadButtonImage(const std::shared_ptr<platform::ui::Button>& button,
                                        const std::string& url,
                                        std::function<void(bool loaded)> completion) {
    if (!button) return;
    rememberHomeImageRequest(button, url);
    if (url.empty()) {
        button->setImage(nullptr, platform::ui::ControlStateNormal);
        if (completion) completion(false);
        return;
    }
    std::weak_ptr<platform::ui::View> weakView = button;
    fetchHomeImage(url, [weakView, url, completion = std::move(completion)](
                            const platform::media::ImagePtr& image) {
        auto view = std::static_pointer_cast<platform::ui::Button>(weakView.lock());
        if (!view) return;
        if (image && isLatestHomeImageRequest(weakView, url))
            view->setImage(image, platform::ui::ControlStateNormal);
        if (completion) completion(image != nullptr);
    });
}
