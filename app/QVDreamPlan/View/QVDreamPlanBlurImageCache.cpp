/*
 * Shows the blurred version of a picture in an image view, taking it from the nearest place that
 * has it. loadBackgroundImageView looks in memory and then on disk, and on a double miss hands
 * over to downLoadBackgroundImageViewFromUrlStr, which fetches the picture and passes it to
 * blurAndStore to fill both caches. The wanted keys tie the asynchronous steps together: a request
 * records its key at the start, and a late result is shown only if that key still stands.
 * Background file reads share the serial queue with the blurs, so a read can wait behind a blur.
 */
#include "QVDreamPlan/View/QVDreamPlanBlurImageCache.h"

#include <map>

#include "QVBaseLib/QVCache/QVImageCache.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVBaseLib/QVUtils/QVSandBoxHelper.h"
#include "QVBaseUI/QVCommon/QVImage.h"
#include "QVBaseUI/QVImageLoader.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"

namespace {

using platform::media::ImagePtr;

// One serial queue, so blurred pictures come back in the order they were asked for.
const std::shared_ptr<platform::DispatchQueue>& dreamBlurQueue() {
    static const auto queue = platform::DispatchQueue::createSerial("dreamPlan.blurImages");
    return queue;
}

// The key each view last asked for (main thread only): a picture for an earlier key is not
// shown in a view that has moved on.
struct DreamBlurWanted {
    // Weak, so the table does not keep a closed page's view alive. It also guards the raw pointer
    // used as map key: a new view at a freed address does not match the old entry.
    std::weak_ptr<platform::ui::ImageView> view;
    std::string key;
};
std::map<const platform::ui::ImageView*, DreamBlurWanted>& dreamBlurWantedKeys() {
    static std::map<const platform::ui::ImageView*, DreamBlurWanted> wanted;
    return wanted;
}

void dreamBlurRemember(const std::shared_ptr<platform::ui::ImageView>& view,
                       const std::string& key) {
    auto& wanted = dreamBlurWantedKeys();
    // Entries of destroyed views are swept on each request, which keeps the table no larger than
    // the views still alive plus this one. erase returns the next iterator, so the loop must not
    // advance again after it.
    for (auto it = wanted.begin(); it != wanted.end();) {
        it = it->second.view.expired() ? wanted.erase(it) : std::next(it);
    }
    wanted[view.get()] = DreamBlurWanted{view, key};
}

bool dreamBlurStillWanted(const std::shared_ptr<platform::ui::ImageView>& view,
                          const std::string& key) {
    auto& wanted = dreamBlurWantedKeys();
    auto it = wanted.find(view.get());
    return it != wanted.end() && it->second.view.lock() == view && it->second.key == key;
}

// A missing file and an empty one both give nullptr, which callers take as a miss and answer with
// a download.
ImagePtr dreamBlurReadFile(const std::string& key) {
    auto bytes = platform::FileUtil::readBytes(QVDreamPlanBlurImageCache::filePathForKey(key));
    if (!bytes || bytes->empty()) return nullptr;
    return platform::media::Image::imageWithData(*bytes);
}

}  // namespace

std::string QVDreamPlanBlurImageCache::keyForUrl(const std::string& url) {
    return QVAppSign::md5Hash(url);
}

std::string QVDreamPlanBlurImageCache::filePathForKey(const std::string& key) {
    return platform::FileUtil::join(
        platform::FileUtil::join(QVSandBoxHelper::libCachePath(), KQVBlurImagesFolderName), key);
}

void QVDreamPlanBlurImageCache::loadBackgroundImageView(
    const std::shared_ptr<platform::ui::ImageView>& imageView, const std::string& urlStr,
    const std::string& placeholderName, bool readFileInBackground) {
    if (!imageView) return;
    const std::string key = keyForUrl(urlStr);
    // Recorded before the memory lookup, so that even an immediate hit cancels the showing of an
    // older request still under way for this view.
    dreamBlurRemember(imageView, key);
    if (auto image = QVImageCache::imageForKey(key)) {
        imageView->setImage(image);
        return;
    }
    if (!readFileInBackground) {
        if (auto image = dreamBlurReadFile(key)) {
            imageView->setImage(image);
            // Puts the file's picture in memory, so the next request for this key needs no disk
            // read.
            QVImageCache::setImage(image, key);
            return;
        }
        downLoadBackgroundImageViewFromUrlStr(imageView, urlStr, placeholderName);
        return;
    }
    // The list card: the file is read off the main loop.
    std::weak_ptr<platform::ui::ImageView> weak = imageView;
    dreamBlurQueue()->async([weak, key, urlStr, placeholderName] {
        ImagePtr image = dreamBlurReadFile(key);
        if (image) (void)image->pixels();  // decode here, not on the main loop
        platform::DispatchQueue::mainQueue()->async([weak, key, urlStr, placeholderName, image] {
            auto view = weak.lock();
            if (!view || !dreamBlurStillWanted(view, key)) {
                // The view is gone or wants another picture, but the read and decode are already
                // paid for, so the result is kept in memory.
                if (image) QVImageCache::setImage(image, key);
                return;
            }
            if (image) {
                view->setImage(image);
                QVImageCache::setImage(image, key);
                return;
            }
            downLoadBackgroundImageViewFromUrlStr(view, urlStr, placeholderName);
        });
    });
}

void QVDreamPlanBlurImageCache::downLoadBackgroundImageViewFromUrlStr(
    const std::shared_ptr<platform::ui::ImageView>& imageView, const std::string& urlStr,
    const std::string& placeholderName) {
    if (!imageView) return;
    const std::string key = keyForUrl(urlStr);
    dreamBlurRemember(imageView, key);
    // Set before the request starts, so each later failure can simply return and leave it in
    // place.
    imageView->setImage(platform::media::Image::named(placeholderName));
    // The key is already recorded here, so with no URL the placeholder also stays when a blur for
    // the view's earlier URL arrives late.
    if (urlStr.empty()) return;
    std::weak_ptr<platform::ui::ImageView> weak = imageView;
    QVImageLoader::imageWithURL(urlStr, 1, [weak, key](ImagePtr picture) {
        if (!picture) return;  // the placeholder stays; the next showing tries again
        // The blur runs even if the view has gone by now: the stored result serves the next
        // request.
        blurAndStore(picture, key, [weak, key](ImagePtr blurred) {
            auto view = weak.lock();
            if (blurred && view && dreamBlurStillWanted(view, key)) view->setImage(blurred);
        });
    });
}

void QVDreamPlanBlurImageCache::blurAndStore(const ImagePtr& image, const std::string& key,
                                             std::function<void(ImagePtr)> done) {
    dreamBlurQueue()->async([image, key, done = std::move(done)] {
        ImagePtr blurred = image ? QVImage::vBlurImage(image, kBlurLevel) : nullptr;
        if (blurred) {
            // Memory is filled before the slower JPEG encoding and file write, so a request made
            // meanwhile already finds the picture.
            QVImageCache::setImage(blurred, key);
            const auto jpeg = blurred->jpegData(kJpegQuality);
            // A failed write is not reported: the next showing blurs again.
            if (!jpeg.empty()) {
                (void)QVSandBoxHelper::createFileAtCacheDirectory(
                    KQVBlurImagesFolderName, key, std::string(jpeg.begin(), jpeg.end()));
            }
        }
        // done is called on failure too, with nullptr, and after the file write has been tried.
        platform::DispatchQueue::mainQueue()->async([done, blurred] {
            if (done) done(blurred);
        });
    });
}
