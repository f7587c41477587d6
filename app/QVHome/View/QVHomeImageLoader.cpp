/*
 * Puts pictures on views by address and settles which of several overlapping requests may still
 * draw. Both entry points set the placeholder, wrap their own way of placing a picture in a
 * callback and hand it to one common loader. The loader notes the address in a table, answers from
 * the cache or sends a request, and looks in the table again once the reply is decoded. That table
 * is shared by image views and buttons alike and has no lock.
 */
#include "QVHome/View/QVHomeImageLoader.h"

#include <map>

#include "QVBaseLib/QVCache/QVImageCache.h"
#include "platform/foundation/HttpClient.h"
#include "platform/media/Image.h"

namespace {

using HomeImageTargets =
    std::map<std::weak_ptr<platform::ui::View>, std::string, std::owner_less<>>;

// The address each view asked for last; entries of views that are gone are dropped.
HomeImageTargets& homeImageTargets() {
    // Keys are compared by owner, so an expired weak pointer keeps its place in the order and can
    // still be looked up or erased.
    static HomeImageTargets targets;
    return targets;
}

// Fetches the picture for the view; `show` puts it in place.
void loadHomeImage(const std::shared_ptr<platform::ui::View>& view, const std::string& url,
                   const std::function<void(platform::media::ImagePtr)>& show,
                   const QVHomeImageLoader::Completion& completion) {
    auto& targets = homeImageTargets();
    std::erase_if(targets, [](const auto& entry) { return entry.first.expired(); });
    // Written before the empty and cached cases return, so that a download still running for this
    // view is outdated too: after A and then a cached B, A's late reply finds B here and is not
    // shown.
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
    platform::HttpRequest request;
    request.url = url;
    platform::HttpClient::shared().send(
        std::move(request), [weakView, url, show, completion](platform::HttpResponse reply) {
            if (reply.failed() || reply.statusCode < 200 || reply.statusCode >= 300) {
                if (completion) completion(false);
                return;
            }
            // Decoded off the main loop; by the time it is back the view may be gone or
            // showing another address, and then the picture only goes into the cache.
            platform::media::Image::decodeAsync(
                std::move(reply.body), 1,
                [weakView, url, show, completion](platform::media::ImagePtr image) {
                    // Stored before the check on the view, so a later request for this address is
                    // served from the cache even if this view has moved on.
                    if (image) QVImageCache::setImage(image, url);
                    auto target = weakView.lock();
                    auto it = homeImageTargets().find(weakView);
                    const bool current =
                        target && it != homeImageTargets().end() && it->second == url;
                    if (current && image) show(image);
                    if (completion) completion(image != nullptr);
                });
        });
}

platform::media::ImagePtr homePlaceholder(const std::string& name) {
    return name.empty() ? nullptr : platform::media::Image::named(name);
}

}  // namespace

void QVHomeImageLoader::setImageWithURL(const std::shared_ptr<platform::ui::ImageView>& imageView,
                                        const std::string& url, const std::string& placeholderName,
                                        Completion completion) {
    if (!imageView) return;
    // Must come before the load: a cached picture is shown inside that call, and a placeholder set
    // afterwards would replace it.
    imageView->setImage(homePlaceholder(placeholderName));
    // Held weakly so that a pending request does not keep the view alive.
    std::weak_ptr<platform::ui::ImageView> weak = imageView;
    loadHomeImage(
        imageView, url,
        [weak](platform::media::ImagePtr image) {
            if (auto view = weak.lock()) view->setImage(std::move(image));
        },
        completion);
}

void QVHomeImageLoader::setImageWithURL(const std::shared_ptr<platform::ui::Button>& button,
                                        platform::ui::ControlState state, const std::string& url,
                                        const std::string& placeholderName, Completion completion) {
    if (!button) return;
    button->setImage(homePlaceholder(placeholderName), state);
    std::weak_ptr<platform::ui::Button> weak = button;
    loadHomeImage(
        button, url,
        [weak, state](platform::media::ImagePtr image) {
            if (auto view = weak.lock()) view->setImage(std::move(image), state);
        },
        completion);
}
