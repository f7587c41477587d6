#pragma once
// The activity icon pack of the main frame's four tab buttons. The server names the
// current pack ("home/tab/activity"); a new pack id is downloaded as a zip archive,
// unpacked into Documents/<pack id>/ and its eight PNG files ("tab1_default.png" …
// "tab4_default.png", "tab1_press.png" … "tab4_press.png", at the archive's root) become
// the buttons' images, all or none. An empty pack id removes the installed pack.
//
// Guarantees:
//  - The request, its reply, the image lists and every call into the main frame belong to
//    the main thread; the download's file work (move, unpack, reading and decoding the
//    images) runs on a background queue and hands its result back on the main queue.
//  - A pack id becomes a folder name and entries are unpacked as named, so only plain
//    names are accepted: an id or an entry with "/", "\", "..", a leading "." or a control
//    character refuses the whole pack before anything is written.
//  - A new pack is unpacked into a temporary folder and swapped in only when complete; the
//    installed pack (folder, stored id "kQVActivityTabbarID" and images) is replaced only
//    after that succeeded, so a bad or failed pack never deletes the working one.
//  - The stored id changes only after a successful unpack; a later reply naming the same
//    new id downloads it again.
//  - Failures end the attempt silently; a leftover "tempTabImages.zip" is removed.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "platform/foundation/HttpClient.h"
#include "platform/media/Image.h"

inline constexpr const char kQVActivityTabbarID[] = "kQVActivityTabbarID";
inline constexpr const char KQVTabbarImageTempFileName[] = "tempTabImages.zip";

class QVTabbarImageMgr : public QVConnectionItemDelegate,
                         public std::enable_shared_from_this<QVTabbarImageMgr> {
  public:
    using ImageList = std::vector<platform::media::ImagePtr>;

    static std::shared_ptr<QVTabbarImageMgr> sharedInstance();
    ~QVTabbarImageMgr() override;

    // The eight file names, normal images first, in the buttons' order.
    static const std::vector<std::string>& tabbarImageFileNames();
    // A plain file or folder name (see above).
    static bool isPlainName(const std::string& name);

    // Sends the pack request.
    void loadActivityTabbarImages();
    void handleLoadTabDataRequestEvent();
    // YES when a non-empty id is stored and its folder exists.
    bool isExistDownloadTabbarImages() const;

    const std::optional<ImageList>& normalTabbarImagesArray() const { return normal_; }
    const std::optional<ImageList>& selectedTabbarImagesArray() const { return selected_; }
    const std::string& tabbarImageBasePath() const { return basePath_; }
    const std::string& tabbarImageTempPath() const { return tempPath_; }
    // The client the running download goes through; none between downloads.
    platform::HttpClient* urlSession() const { return urlSession_; }
    std::shared_ptr<platform::HttpTask> downloadTask() const { return downloadTask_; }

    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    // Downloads the archive of the pack.
    void handleLoadTabImageZipData(const std::string& url, const std::string& tabId);
    // Installs a downloaded archive (queued on the background queue).
    void handleLoadTabImageZipDataSuccess(const std::string& tabId,
                                          const std::string& tempFilePath);
    // Loads the pack's images; setup type 1 then has the frame re-apply its icons.
    void setupDownloadTabbarImages(const std::string& tabId, int tabbarImageSetupType);

  private:
    QVTabbarImageMgr();
    void dropInstalledPack();
    static std::optional<std::string> storedTabId();
    // Reads and decodes the eight images of a pack folder (any thread); both lists hold 4
    // images, or none is returned.
    static std::optional<std::pair<ImageList, ImageList>> readPackImages(const std::string& folder,
                                                                         double scale);
    void applyImages(std::optional<std::pair<ImageList, ImageList>> images, bool refresh);
    static void refreshMainFrame();

    std::string basePath_;
    std::string tempPath_;
    std::optional<ImageList> normal_;
    std::optional<ImageList> selected_;
    platform::HttpClient* urlSession_ = nullptr;
    std::shared_ptr<platform::HttpTask> downloadTask_;
};
