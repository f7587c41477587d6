#pragma once
// QVPhotosBrowserViewController: the background pictures of a dream plan. A grid whose first
// tile takes an own photo (camera or album, cropped to the plan's frame) and whose other
// tiles are the server's templates (one page of up to 100). A template opens the preview; an
// own photo goes, as a JPEG under 1.5 MiB, to the first dream plan detail page on the stack,
// which uploads it, and the browser returns there.
//
// Opened by the detail page with the plan's id. Main thread only; request and cell blocks
// hold the browser weakly.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QVBaseUI/QVActionSheetView/QVActionSheetViewMgr.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVDreamPlan/Model/QVDreamPlanPhotoTemplateRequests.h"
#include "platform/media/ImagePickerController.h"
#include "platform/ui/CollectionView.h"

class QVPhotosBrowserDetailViewController;

class QVPhotosBrowserViewController : public QVBaseViewController,
                                      public platform::ui::CollectionViewDataSource,
                                      public platform::ui::CollectionViewDelegateFlowLayout,
                                      public platform::media::ImagePickerControllerDelegate,
                                      public QVActionSheetDelegate {
  public:
    static constexpr const char* kTitle = "梦想计划";
    // The JPEG sent is smaller than this; the quality drops by 0.1 from 1.0 until it is.
    static constexpr std::size_t kMaxImageBytes = 1572864;
    // The lowest quality tried: below it the data would be of no use anyway.
    static constexpr double kMinJpegQuality = 0.1;
    // The bar colour of the picker (ARGB).
    static constexpr std::uint32_t kPickerBarColor = 0xFF976A01;

    void viewDidLoad() override;

    const std::string& dreamPlanId() const { return dreamPlanId_; }
    void setDreamPlanId(std::string v) { dreamPlanId_ = std::move(v); }

    void loadTemplateList();
    void handleTemplateListReply(const std::optional<nlohmann::json>& data);
    // A tile tapped: 0 the own-photo sheet, i the preview of template i − 1.
    void handleClickCellEvent(long index);
    // The photo-source sheet's button: 0 camera, 1 album, 2 cancel.
    void handleActionSheetClickEvent(long index);
    void actionSheet(platform::ui::AlertController& actionSheet, long buttonIndex) override;
    void showImagePicker(platform::media::ImagePickerControllerSourceType sourceType);
    void handleEditedImage(const platform::media::ImagePtr& image);
    // JPEG at 1.0, then 0.9, ... until smaller than kMaxImageBytes (or the lowest quality).
    static std::vector<std::uint8_t> compressedJpegData(const platform::media::Image& image);

    // ---- Grid
    long collectionView_numberOfItemsInSection(platform::ui::CollectionView& cv,
                                               long section) override;
    std::shared_ptr<platform::ui::CollectionViewCell> collectionView_cellForItemAtIndexPath(
        platform::ui::CollectionView& cv, const platform::ui::IndexPath& p) override;
    platform::ui::Size collectionView_layout_sizeForItemAtIndexPath(
        platform::ui::CollectionView& cv, platform::ui::CollectionViewLayout& layout,
        const platform::ui::IndexPath& p) override;
    platform::ui::EdgeInsets collectionView_layout_insetForSectionAtIndex(
        platform::ui::CollectionView& cv, platform::ui::CollectionViewLayout& layout,
        long section) override;
    // w = (screen width − 40) / 3, whole points; tiles are w × w·9/11.
    static platform::ui::Size itemSizeForScreenWidth(double width);

    // ---- Picker
    void imagePickerController(platform::media::ImagePickerController& picker,
                               const platform::media::ImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(platform::media::ImagePickerController& picker) override;

    const std::vector<QVPhotosTemplateItem>& itemList() const { return itemList_; }
    std::shared_ptr<platform::ui::CollectionView> collectionView() const { return collectionView_; }
    double collectionViewTopConstraint() const { return collectionViewTopConstraint_; }
    std::shared_ptr<platform::media::ImagePickerController> imagePickerController() const {
        return imagePickerController_;
    }
    std::shared_ptr<QVPhotosBrowserDetailViewController> photosBrowserDetailViewController() const {
        return photosBrowserDetailViewController_;
    }
    const std::vector<std::uint8_t>& imageData() const { return imageData_; }

  private:
    std::weak_ptr<QVPhotosBrowserViewController> weakSelf();

    std::string dreamPlanId_;
    std::vector<QVPhotosTemplateItem> itemList_;
    std::shared_ptr<platform::ui::CollectionView> collectionView_;
    double collectionViewTopConstraint_ = 0;
    std::shared_ptr<platform::media::ImagePickerController> imagePickerController_;
    std::shared_ptr<QVPhotosBrowserDetailViewController> photosBrowserDetailViewController_;
    std::vector<std::uint8_t> imageData_;
};
