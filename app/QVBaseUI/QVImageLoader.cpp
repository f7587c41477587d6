/*
 * Loads pictures into image views and buttons, from the image cache when it has them and otherwise
 * over HTTP. The functions for views set any placeholder, wrap the view in a weakly held setter
 * and pass both to imageLoaderLoad, which notes the wanted address, tries the cache and then
 * fetches. The noted addresses live in one map shared by all loads, and a late reply is checked
 * against it before it is shown. imageWithURL goes straight to the fetch and touches neither the
 * cache nor the map.
 */
#include "QVBaseUI/QVImageLoader.h"

#include <map>

#include "QVBaseLib/QVCache/QVImageCache.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVSessionAuthorization.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/RunLoop.h"

namespace {

using ImageLoaderTargets =
    std::map<std::weak_ptr<platform::ui::View>, std::string, std::owner_less<>>;

// The address each view asked for last; entries of views that are gone are dropped.
ImageLoaderTargets& imageLoaderTargets() {
    // owner_less orders the keys by ownership, not by address, so a key keeps its place after its
    // view dies and a weak pointer made from an ImageView or Button finds the same entry as one
    // made from its View base.
    static ImageLoaderTargets targets;
    return targets;
}

// Fetches the address and decodes the reply off the main loop; `done` gets the picture
// (nullptr on any failure) on the main loop.
void imageLoaderFetch(const std::string& url, double scale, QVImageLoader::ImageCompletion done) {
    platform::HttpRequest request;
    request.url = url;
    // A picture on the app's own server may be one the user uploaded, served only to the
    // owner's session; other hosts never see the session.
    auto& account = QVUserAccount::sharedUserAccount();
    // Without both a user id and a token the request goes out with no Authorization header, even
    // to the app's own server.
    if (QVIsAppServerAddress(url) && !account.userId().empty() && !account.token().empty())
        request.headers.set("Authorization", QVSessionAuthorization());
    platform::HttpClient::shared().send(
        std::move(request), [scale, done = std::move(done)](platform::HttpResponse reply) {
            // Only 200 to 299 goes on to the decoder: a 304 or a 404 ends here with nullptr, even
            // if it carries a body.
            if (reply.failed() || reply.statusCode < 200 || reply.statusCode >= 300) {
                done(nullptr);
                return;
            }
            platform::media::Image::decodeAsync(std::move(reply.body), scale, done);
        });
}

// Fetches the picture for the view; `show` puts it in place.
void imageLoaderLoad(const std::shared_ptr<platform::ui::View>& view, const std::string& url,
                     const std::function<void(platform::media::ImagePtr)>& show,
                     const QVImageLoader::Completion& completion) {
    auto& targets = imageLoaderTargets();
    // Swept on each load, so the map holds at most the living views and those that died since the
    // last load.
    std::erase_if(targets, [](const auto& entry) { return entry.first.expired(); });
    // Noted before the empty and cached cases return, so that they too outdate an earlier request.
    // If a view asks for A and then for an empty address, A's reply finds "" here and leaves the
    // placeholder alone.
    targets[view] = url;
    if (url.empty()) {
        if (completion) completion(false);
        return;
    }
    if (auto cached = QVImageCache::imageForKey(url)) {
        show(cached);
        if (completion) completion(true);
        return;
    }
    std::weak_ptr<platform::ui::View> weakView = view;
    imageLoaderFetch(url, 1, [weakView, url, show, completion](platform::media::ImagePtr image) {
        // By the time it is back the view may be gone or showing another address; then the
        // picture only goes into the cache.
        if (image) QVImageCache::setImage(image, url);
        auto target = weakView.lock();
        auto it = imageLoaderTargets().find(weakView);
        const bool current = target && it != imageLoaderTargets().end() && it->second == url;
        if (current && image) show(image);
        // Reports whether the picture came, not whether it was shown: if the view has moved on
        // from A to B, the completion for A still gets true.
        if (completion) completion(image != nullptr);
    });
}

platform::media::ImagePtr imageLoaderPlaceholder(const std::string& name) {
    return name.empty() ? nullptr : platform::media::Image::named(name);
}

// The setter waits inside the pending request, so a strong pointer here would keep the view of a
// closed screen alive until the reply. It also keeps the concrete type, as imageLoaderLoad knows
// only a View, which has no setImage to rely on.
std::function<void(platform::media::ImagePtr)> imageLoaderShowIn(
    const std::shared_ptr<platform::ui::ImageView>& imageView) {
    std::weak_ptr<platform::ui::ImageView> weak = imageView;
    return [weak](platform::media::ImagePtr image) {
        if (auto view = weak.lock()) view->setImage(std::move(image));
    };
}

std::function<void(platform::media::ImagePtr)> imageLoaderShowOn(
    const std::shared_ptr<platform::ui::Button>& button, platform::ui::ControlState state) {
    std::weak_ptr<platform::ui::Button> weak = button;
    return [weak, state](platform::media::ImagePtr image) {
        if (auto view = weak.lock()) view->setImage(std::move(image), state);
    };
}

}  // namespace

void QVImageLoader::setImageWithURL(const std::shared_ptr<platform::ui::ImageView>& imageView,
                                    const std::string& url, const std::string& placeholderName,
                                    Completion completion) {
    // With no view nothing is fetched, and the completion is not called either.
    if (!imageView) return;
    // The placeholder has to go in first: imageLoaderLoad shows a cached picture before it
    // returns, and a placeholder set afterwards would cover it.
    imageView->setImage(imageLoaderPlaceholder(placeholderName));
    imageLoaderLoad(imageView, url, imageLoaderShowIn(imageView), completion);
}

void QVImageLoader::setImageWithURL(const std::shared_ptr<platform::ui::Button>& button,
                                    platform::ui::ControlState state, const std::string& url,
                                    const std::string& placeholderName, Completion completion) {
    if (!button) return;
    button->setImage(imageLoaderPlaceholder(placeholderName), state);
    imageLoaderLoad(button, url, imageLoaderShowOn(button, state), completion);
}

void QVImageLoader::replaceImageWithURL(const std::shared_ptr<platform::ui::ImageView>& imageView,
                                        const std::string& url, Completion completion) {
    if (!imageView) return;
    // Returns before imageLoaderLoad, which would note the empty address for the view and so keep
    // a picture already on its way from being shown.
    if (url.empty()) {
        if (completion) completion(false);
        return;
    }
    imageLoaderLoad(imageView, url, imageLoaderShowIn(imageView), completion);
}

void QVImageLoader::replaceImageWithURL(const std::shared_ptr<platform::ui::Button>& button,
                                        platform::ui::ControlState state, const std::string& url,
                                        Completion completion) {
    if (!button) return;
    if (url.empty()) {
        if (completion) completion(false);
        return;
    }
    imageLoaderLoad(button, url, imageLoaderShowOn(button, state), completion);
}

void QVImageLoader::imageWithURL(const std::string& url, double scale, ImageCompletion done) {
    if (!done) return;
    if (url.empty()) {
        // Posted rather than called, so the caller can finish its own set-up before `done` runs,
        // just as with a real request.
        platform::RunLoop::main().post([done = std::move(done)] { done(nullptr); });
        return;
    }
    // The cache is keyed by address alone, so a picture stored from here at another scale would
    // later be handed to views that expect scale 1.
    imageLoaderFetch(url, scale, std::move(done));
}
