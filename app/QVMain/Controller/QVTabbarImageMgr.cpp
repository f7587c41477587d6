/*
 * Fetches, installs and serves a downloadable set of icons for the four tab buttons. A request's
 * reply names a pack id; an id that differs from the stored one starts a download, whose archive
 * is checked, unpacked and decoded on a background queue before the result returns to the main
 * queue. There the stored id and the two image lists are replaced and the main frame is told to
 * read them again. An empty id in the reply removes the installed pack instead. The stored id, the
 * folder of that name and the in-memory lists together describe the installed pack.
 */
#include "QVMain/Controller/QVTabbarImageMgr.h"

#include <filesystem>
#include <system_error>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVMain/AppDelegate.h"
#include "QVMain/Model/QVLoadTabDataRequest.h"
#include "QVMain/QVMainViewController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Zip.h"
#include "platform/ui/Screen.h"

namespace {
bool isEmptyName(const std::optional<std::string>& text) { return !text || text->empty(); }
}  // namespace

std::shared_ptr<QVTabbarImageMgr> QVTabbarImageMgr::sharedInstance() {
    // Runs when the instance is created. The existence check passes only for a stored, non-empty
    // plain id, so dereferencing storedTabId() after it is valid. Setup type 0 fills the lists
    // without asking the frame to refresh.
    return platform::sharedInstance<QVTabbarImageMgr>("QVTabbarImageMgr", [] {
        std::shared_ptr<QVTabbarImageMgr> mgr(new QVTabbarImageMgr());
        // An installed pack is loaded at once; the frame reads it when its view loads.
        if (mgr->isExistDownloadTabbarImages()) mgr->setupDownloadTabbarImages(*storedTabId(), 0);
        return mgr;
    });
}

// tempPath_ is built from basePath_, so basePath_ must stay declared first in the class: members
// are initialised in declaration order.
QVTabbarImageMgr::QVTabbarImageMgr()
    : basePath_(platform::Sandbox::documentsPath()),
      tempPath_(platform::FileUtil::join(basePath_, KQVTabbarImageTempFileName)) {}

// Withdraws this delegate from the network layer and cancels a running download, since nobody is
// left to install its result.
QVTabbarImageMgr::~QVTabbarImageMgr() {
    QVNetInterface::sharedNetInterface().removeConnectionItem(this);
    if (downloadTask_) downloadTask_->cancel();
}

const std::vector<std::string>& QVTabbarImageMgr::tabbarImageFileNames() {
    static const std::vector<std::string> names = {
        "tab1_default.png", "tab2_default.png", "tab3_default.png", "tab4_default.png",
        "tab1_press.png",   "tab2_press.png",   "tab3_press.png",   "tab4_press.png"};
    return names;
}

bool QVTabbarImageMgr::isPlainName(const std::string& name) {
    if (name.empty() || name.front() == '.') return false;  // ".", "..", hidden files
    // The bytes are read as unsigned so that UTF-8 bytes from 0x80 up pass; as signed chars they
    // would be negative and fall under the 0x20 test.
    for (unsigned char c : name) {
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

std::optional<std::string> QVTabbarImageMgr::storedTabId() {
    // A value that is not a string counts as no id. After a pack is removed the stored value is an
    // empty string, which callers treat like an absent one.
    auto stored = QVBaseLibCommon::stateObjectForKey(kQVActivityTabbarID);
    if (!stored || !stored->is_string()) return std::nullopt;
    return stored->get<std::string>();
}

bool QVTabbarImageMgr::isExistDownloadTabbarImages() const {
    auto id = storedTabId();
    if (isEmptyName(id) || !isPlainName(*id)) return false;
    // Only the folder's presence is tested here; readPackImages() finds out whether all eight
    // pictures are usable.
    return platform::FileUtil::isDirectory(platform::FileUtil::join(basePath_, *id));
}

void QVTabbarImageMgr::loadActivityTabbarImages() { handleLoadTabDataRequestEvent(); }

void QVTabbarImageMgr::handleLoadTabDataRequestEvent() {
    auto builder = QVLoadTabDataBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData();
    auto item = QVConnectionItem::connectionItem(builder->requestURL(), builder->postData(),
                                                 weak_from_this());
    // qvConnectionItem() accepts a reply only when this type is on the item and in the parsed
    // reply as well.
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics())
        .setConnectionType(KQVLoadTabDataConnectionType);
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

void QVTabbarImageMgr::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                        const std::optional<QVNetworkError>& error) {
    if (error || !item) return;
    auto response = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    if (!response || item->connectionType() != KQVLoadTabDataConnectionType) return;
    auto parser = QVLoadTabDataParser::jsonParserWithSelfClass();
    parser->setSourceData(*response);
    if (parser->type() != KQVLoadTabDataConnectionType || !parser->isSuccess()) return;

    const auto tabId = parser->tabId();
    if (!isEmptyName(tabId)) {
        auto stored = storedTabId();
        // A reply naming the stored id needs no work: with "a1" stored, "a1" ends here and "b2"
        // starts a download. The stored id is not changed yet; the install step does that.
        if (isEmptyName(stored) || *stored != *tabId) {
            handleLoadTabImageZipData(parser->tabImageDownloadUrl().value_or(""), *tabId);
        }
        return;
    }
    // Must come before the stored id is overwritten, because it takes the folder to delete from
    // that id. The refresh then finds no pack and the frame falls back to its built-in icons.
    dropInstalledPack();
    QVBaseLibCommon::saveStateValue("", kQVActivityTabbarID);
    refreshMainFrame();
}

void QVTabbarImageMgr::dropInstalledPack() {
    normal_.reset();
    selected_.reset();
    auto stored = storedTabId();
    // An empty id would not name a folder of its own under the base path, so nothing is deleted
    // without a non-empty, plain id.
    if (!isEmptyName(stored) && isPlainName(*stored)) {
        platform::FileUtil::removeItem(platform::FileUtil::join(basePath_, *stored));
    }
}

void QVTabbarImageMgr::handleLoadTabImageZipData(const std::string& url, const std::string& tabId) {
    // The id becomes part of a file name below and a folder name later, so one that is not plain
    // stops here, before any download.
    if (url.empty() || !isPlainName(tabId)) return;
    platform::HttpRequest request;
    request.url = url;
    request.downloadPath =
        platform::FileUtil::join(platform::Sandbox::tmpPath(), "tabImages-" + tabId + ".download");
    // The completion holds the manager weakly, so a running download does not keep it alive; a
    // result that arrives after its end is ignored.
    std::weak_ptr<QVTabbarImageMgr> weak = weak_from_this();
    urlSession_ = &platform::HttpClient::shared();
    downloadTask_ =
        urlSession_->send(std::move(request), [weak, tabId](platform::HttpResponse response) {
            auto self = weak.lock();
            if (!self) return;
            self->downloadTask_.reset();
            if (response.failed() || response.downloadPath.empty()) {
                self->urlSession_ = nullptr;
                return;
            }
            // The success path clears the session pointer itself, so both outcomes leave the
            // manager with no running download.
            self->handleLoadTabImageZipDataSuccess(tabId, response.downloadPath);
        });
}

// Installs in two stages: file work and decoding on a background queue, then the switch of stored
// id and images on the main queue. A failure in the first stage removes both the downloaded file
// and the moved archive and never reaches the second.
void QVTabbarImageMgr::handleLoadTabImageZipDataSuccess(const std::string& tabId,
                                                        const std::string& tempFilePath) {
    downloadTask_.reset();
    urlSession_ = nullptr;
    // Paths and scale are copied into locals here, so the background closure works on its own
    // copies and does not touch the manager's members.
    const std::string basePath = basePath_;
    const std::string archive = tempPath_;
    const double scale = platform::ui::Screen::mainScreen().scale();
    std::weak_ptr<QVTabbarImageMgr> weak = weak_from_this();
    platform::DispatchQueue::globalQueue()->async([=] {
        auto fail = [&] {
            platform::FileUtil::removeItem(tempFilePath);
            platform::FileUtil::removeItem(archive);
        };
        if (!isPlainName(tabId)) return fail();
        // A leftover of an earlier failed attempt would block the move.
        platform::FileUtil::removeItem(archive);
        std::error_code ec;
        // The error_code overload reports a failed move through ec instead of throwing out of the
        // queued task.
        std::filesystem::rename(tempFilePath, archive, ec);
        if (ec) return fail();
        // The whole listing is checked before unpacking, so one bad name refuses the archive with
        // nothing written. An entry inside a folder, such as "icons/tab1_default.png", is refused
        // for its slash.
        auto entries = platform::zipListEntries(archive);
        if (!entries) return fail();
        for (const auto& entry : *entries) {
            if (!isPlainName(entry.name)) return fail();
        }
        const std::string folder = platform::FileUtil::join(basePath, tabId);
        if (!platform::zipUnpack(archive, folder).ok()) return fail();
        platform::FileUtil::removeItem(archive);
        auto images = readPackImages(folder, scale);
        platform::DispatchQueue::mainQueue()->async([weak, tabId, images = std::move(images)] {
            auto self = weak.lock();
            if (!self) return;
            // Only now is the working pack replaced.
            auto old = storedTabId();
            // The folder of the previous pack is deleted only if its id differs; with the same id
            // it is the folder just unpacked.
            if (!isEmptyName(old) && *old != tabId && isPlainName(*old)) {
                platform::FileUtil::removeItem(platform::FileUtil::join(self->basePath_, *old));
            }
            self->normal_.reset();
            self->selected_.reset();
            QVBaseLibCommon::saveStateValue(tabId, kQVActivityTabbarID);
            self->applyImages(images, true);
        });
    });
}

std::optional<std::pair<QVTabbarImageMgr::ImageList, QVTabbarImageMgr::ImageList>>
QVTabbarImageMgr::readPackImages(const std::string& folder, double scale) {
    ImageList normal, selected;
    const auto& names = tabbarImageFileNames();
    // Indexes 0 to 3 are the normal images and 4 to 7 the pressed ones, so the order of
    // tabbarImageFileNames() decides which list and which button a picture belongs to.
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto bytes = platform::FileUtil::readBytes(platform::FileUtil::join(folder, names[i]));
        if (!bytes) continue;
        auto image = platform::media::Image::imageWithData(*bytes, scale);
        if (!image) continue;
        (i < 4 ? normal : selected).push_back(image);
    }
    // Skipped files shift the later ones forward, so a short list would put icons on the wrong
    // buttons. With "tab3_press.png" missing the counts are 4 and 3, and nothing is returned.
    if (normal.size() != 4 || selected.size() != 4) return std::nullopt;
    return std::make_pair(std::move(normal), std::move(selected));
}

void QVTabbarImageMgr::setupDownloadTabbarImages(const std::string& tabId,
                                                 int tabbarImageSetupType) {
    if (!isPlainName(tabId)) return;
    applyImages(readPackImages(platform::FileUtil::join(basePath_, tabId),
                               platform::ui::Screen::mainScreen().scale()),
                tabbarImageSetupType == 1);
}

void QVTabbarImageMgr::applyImages(std::optional<std::pair<ImageList, ImageList>> images,
                                   bool refresh) {
    if (!images) return;  // an incomplete set leaves the lists as they are
    normal_ = std::move(images->first);
    selected_ = std::move(images->second);
    if (refresh) refreshMainFrame();
}

void QVTabbarImageMgr::refreshMainFrame() {
    // Posted rather than called directly, so the caller finishes its own changes before the frame
    // reads the lists.
    platform::DispatchQueue::mainQueue()->async([] {
        if (auto main = AppDelegate::mainViewController()) main->updateTabBarImage();
    });
}
