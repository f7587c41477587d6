/*
 * Fills a grid with an own-photo tile followed by the server's template pictures, and starts what
 * a tap on them leads to. viewDidLoad builds the grid and then requests the list; the reply
 * replaces itemList_ and reloads, so tile i stands for itemList_[i - 1]. A template tap sets up
 * one reused preview page and pushes it. An own photo passes through the action sheet, the image
 * picker and JPEG compression, and its bytes are then handed to the detail page on the navigation
 * stack, to which the browser pops.
 */
#include "QVDreamPlan/Controller/QVPhotosBrowserController/QVPhotosBrowserViewController.h"

#include <cmath>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVUtils/QVCameraAuthorityMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVDreamPlan/Controller/QVDreamPlanDetailViewController.h"
#include "QVDreamPlan/Controller/QVPhotosBrowserController/QVPhotosBrowserCollectionViewCell.h"
#include "QVDreamPlan/Controller/QVPhotosBrowserController/QVPhotosBrowserDetailViewController.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;
using platform::media::ImagePickerController;
using platform::media::ImagePickerControllerSourceType;

namespace {

constexpr const char kDreamPhotosAddImage[] = "DreamPlanPhotos_add";
constexpr const char kDreamPhotosCellDefault[] = "photoBrowser_cell_default";

// The tiles as a grid: every line keeps the columns of the first, so a short last line starts
// at the left under them instead of spreading its tiles across the width.
class QVPhotosBrowserGridLayout : public CollectionViewFlowLayout {
  public:
    // Only x is corrected; y and the size stay as the flow layout gives them. With three columns,
    // row 4 is the second tile of the second line and takes the x of row 4 % 3 = 1.
    Rect frameForItemAtIndexPath(const IndexPath& p) const override {
        Rect frame = CollectionViewFlowLayout::frameForItemAtIndexPath(p);
        const long columns = columnCount(p.section);
        // Tiles of the first line already have the right x. A column count of 0, as for an empty
        // section, is kept out because the remainder below would divide by it.
        if (columns > 0 && p.row >= columns)
            frame.origin.x = CollectionViewFlowLayout::frameForItemAtIndexPath(
                                 IndexPath{p.section, p.row % columns})
                                 .x();
        return frame;
    }
    // Tests the corrected frames of all items instead of asking the base class, whose answer would
    // rest on its own x positions. A tile moved to the left is thus found where it is drawn.
    std::vector<IndexPath> indexPathsForItemsInRect(const Rect& r) const override {
        std::vector<IndexPath> out;
        auto cv = collectionView();
        if (!cv) return out;
        for (long s = 0; s < cv->numberOfSections(); ++s)
            for (long i = 0; i < cv->numberOfItemsInSection(s); ++i)
                if (frameForItemAtIndexPath(IndexPath{s, i}).intersects(r))
                    out.push_back(IndexPath{s, i});
        return out;
    }

  private:
    // How many tiles share the section's first line.
    long columnCount(long section) const {
        auto cv = collectionView();
        if (!cv) return 0;
        const long n = cv->numberOfItemsInSection(section);
        const double top =
            CollectionViewFlowLayout::frameForItemAtIndexPath(IndexPath{section, 0}).y();
        long columns = 0;
        // Counts the leading tiles whose y equals that of tile 0. The frames come from the base
        // class on purpose: frameForItemAtIndexPath of this class calls columnCount, so using it
        // here would recurse without end.
        while (columns < n &&
               CollectionViewFlowLayout::frameForItemAtIndexPath(IndexPath{section, columns}).y() ==
                   top)
            ++columns;
        return columns;
    }
};

// Gives the first detail page in the order of viewControllers(), or null when there is none or no
// navigation controller. A non-null result therefore also proves that nav is set, which
// handleEditedImage relies on when it pops.
std::shared_ptr<QVDreamPlanDetailViewController> dreamPhotosDetailOnStack(
    const std::shared_ptr<NavigationController>& nav) {
    if (!nav) return nullptr;
    for (const auto& vc : nav->viewControllers())
        if (auto detail = std::dynamic_pointer_cast<QVDreamPlanDetailViewController>(vc))
            return detail;
    return nullptr;
}

}  // namespace

std::weak_ptr<QVPhotosBrowserViewController> QVPhotosBrowserViewController::weakSelf() {
    return std::static_pointer_cast<QVPhotosBrowserViewController>(shared_from_this());
}

namespace {
constexpr double kQVPhotosBrowserLayoutTop = 64;
}  // namespace

// The 40 points are the two section insets and the two gaps between three tiles, 10 each. Rounding
// down keeps three tiles on a line: for 375, 335 / 3 = 111.67 becomes 111, and 3 × 111 + 40 = 373
// still fits. The height is then 111 × 9 / 11, about 90.8.
Size QVPhotosBrowserViewController::itemSizeForScreenWidth(double width) {
    const double w = std::floor((width - 40) / 3);
    return Size{w, w * 9 / 11};
}

void QVPhotosBrowserViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(kTitle);
    navigationBar()->setBarTitle(kTitle);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    // The layout's top is the 64-point bar; the taller bar of an X-class screen adds its 24
    // (navigationBarHeight() already holds them, so it is not the base).
    collectionViewTopConstraint_ = kQVPhotosBrowserLayoutTop;
    if (isIPhoneX()) collectionViewTopConstraint_ += 24;
    const auto bounds = view()->bounds();
    auto layout = std::make_shared<QVPhotosBrowserGridLayout>();
    // This spacing is part of the 40 points that itemSizeForScreenWidth subtracts; a larger value
    // here could push the third tile onto the next line.
    layout->setMinimumInteritemSpacing(10);
    layout->setMinimumLineSpacing(10);
    collectionView_ =
        View::make<CollectionView>(Rect{0, collectionViewTopConstraint_, bounds.size.width,
                                        bounds.size.height - collectionViewTopConstraint_},
                                   layout);
    collectionView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    collectionView_->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    collectionView_->setAccessibilityIdentifier("dreamPhotosGrid");
    collectionView_->registerClass<QVPhotosBrowserCollectionViewCell>(
        QVPhotosBrowserCollectionViewCell::kIdentifier);
    // The page is cast to its own class first, because the conversion to each of its interface
    // bases has to start from the class that inherits them.
    auto self = std::static_pointer_cast<QVPhotosBrowserViewController>(shared_from_this());
    collectionView_->setDataSource(std::static_pointer_cast<CollectionViewDataSource>(self));
    collectionView_->setDelegate(std::static_pointer_cast<CollectionViewDelegate>(self));
    view()->addSubview(collectionView_);
    view()->bringSubviewToFront(navigationBar());
    // Comes last because the reply handler uses collectionView_ without a check, so the grid has
    // to exist before a reply can arrive.
    loadTemplateList();
}

void QVPhotosBrowserViewController::loadTemplateList() {
    // Each call asks from the start index 0 again, and the reply replaces the list instead of
    // adding to it.
    auto request = QVLoadDreamPlanPhotoTemplateRequest::initWithStartIndex("0");
    auto weak = weakSelf();
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto page = weak.lock();
        if (!page) return;
        // Done for success and failure alike, and before the failure text below, which uses a
        // toast itself.
        QVToastView::sharedToastView()->hide();
        if (!failed && response) {
            page->handleTemplateListReply(response->data());
            return;
        }
        // A missing error is tested as code 0. For a kicked-offline account the page stays silent,
        // and the tiles it already has remain.
        if (QVPortMgr::isKickedOffline(error ? error->code() : 0)) return;
        page->showTextToastView(
            error ? error->messageForError() : QVRequestError().messageForError(), 1.5);
    });
}

void QVPhotosBrowserViewController::handleTemplateListReply(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVPhotosTemplateListParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    // The list and the reload belong together: the tile count and the cells are both read from
    // itemList_, so a change without a reload would leave the grid out of step with it.
    itemList_ = parser->itemList();
    collectionView_->reloadData();
}

void QVPhotosBrowserViewController::handleClickCellEvent(long index) {
    // Negative indexes are treated like tile 0, which also keeps the subtraction below from
    // wrapping to a huge unsigned position.
    if (index <= 0) {
        QVBuriedPointTool::dream02ModuleBuriedPointEvent("dream02026");
        QVActionSheetViewMgr::showActionSheetViewOfTakePhoto(shared_from_this());
        return;
    }
    const auto position = static_cast<std::size_t>(index - 1);
    // Covers an index that no longer fits the list. With 5 templates, index 5 gives position 4 and
    // opens the last one, while index 6 is ignored.
    if (position >= itemList_.size()) return;
    const auto& item = itemList_[position];
    QVBuriedPointTool::dream02ModuleBuriedPointEvent("dream02027", item.imageUrl);
    if (!photosBrowserDetailViewController_)
        photosBrowserDetailViewController_ =
            ViewController::make<QVPhotosBrowserDetailViewController>();
    auto preview = photosBrowserDetailViewController_;
    // The picture loads after a delay, so the order of these three setters does not matter. The
    // ids must be in place before the user can tap the preview's button, since its request reads
    // them at that moment.
    preview->setImageUrlStr(item.imageUrl);
    preview->setTemplatePicId(item.templatePicId);
    preview->setDreamPlanId(dreamPlanId_);
    if (auto nav = navigationController()) nav->pushViewController(preview, true);
}

// Passes only the button's position on, so the choice can also be handled without an alert
// controller at hand.
void QVPhotosBrowserViewController::actionSheet(AlertController&, long buttonIndex) {
    handleActionSheetClickEvent(buttonIndex);
}

void QVPhotosBrowserViewController::handleActionSheetClickEvent(long index) {
    switch (index) {
        case 0:
            QVBuriedPointTool::dream02ModuleBuriedPointEvent("dream02028");
            showImagePicker(ImagePickerControllerSourceType::Camera);
            break;
        case 1:
            QVBuriedPointTool::dream02ModuleBuriedPointEvent("dream02029");
            showImagePicker(ImagePickerControllerSourceType::PhotoLibrary);
            break;
        // Cancelling is recorded as an event and starts nothing; indexes beyond the three buttons
        // are ignored without an event.
        case 2:
            QVBuriedPointTool::dream02ModuleBuriedPointEvent("dream02030");
            break;
        default:
            break;
    }
}

void QVPhotosBrowserViewController::showImagePicker(ImagePickerControllerSourceType sourceType) {
    if (!QVCameraAuthorityMgr::sharedInstance().deviceCameraAuthorityStatus()) return;
    // A device without a camera, such as a simulator, gets the photo library instead, because a
    // source that is not available cannot be presented.
    if (sourceType == ImagePickerControllerSourceType::Camera &&
        !ImagePickerController::isSourceTypeAvailable(ImagePickerControllerSourceType::Camera))
        sourceType = ImagePickerControllerSourceType::PhotoLibrary;
    // The picker is created on first use and kept. Its source type is set again on every call,
    // since the previous one may have been the other source.
    if (!imagePickerController_) imagePickerController_ = ImagePickerController::create();
    imagePickerController_->setDelegate(
        std::static_pointer_cast<platform::media::ImagePickerControllerDelegate>(
            std::static_pointer_cast<QVPhotosBrowserViewController>(shared_from_this())));
    imagePickerController_->setAllowsEditing(true);
    imagePickerController_->setSourceType(sourceType);
    imagePickerController_->setCropMode(platform::media::ImagePickerCropMode::DreamPlan);
    imagePickerController_->didPresent();
}

void QVPhotosBrowserViewController::imagePickerController(
    ImagePickerController&, const platform::media::ImagePickerInfo& info) {
    // The cropped picture is preferred, and the original serves only when there is none. If both
    // are missing, the null pointer is turned away in handleEditedImage.
    handleEditedImage(info.editedImage ? info.editedImage : info.originalImage);
}

// A cancelled pick leaves the browser's state as it was, including imageData_ from an earlier
// photo.
void QVPhotosBrowserViewController::imagePickerControllerDidCancel(ImagePickerController&) {}

std::vector<std::uint8_t> QVPhotosBrowserViewController::compressedJpegData(
    const platform::media::Image& image) {
    // Tenths as whole numbers, so the steps are exact: 1.0, 0.9, ... down to the lowest.
    int tenths = 10;
    auto data = image.jpegData(1.0);
    // Data of exactly kMaxImageBytes still counts as too large. If 1.0 gives 3,000,000 bytes, 0.9
    // gives 2,000,000 and 0.8 gives 1,400,000, the loop stops at 0.8. It encodes at most ten times
    // and may end at 0.1 with data that is still too large, so the caller has to check the size
    // again. Empty data ends it at once.
    while (data.size() >= kMaxImageBytes && tenths > static_cast<int>(kMinJpegQuality * 10)) {
        --tenths;
        data = image.jpegData(static_cast<double>(tenths) / 10.0);
    }
    return data;
}

void QVPhotosBrowserViewController::handleEditedImage(const platform::media::ImagePtr& image) {
    if (!image) return;
    // A user who is not logged in gets no message; the photo is dropped before the costly
    // compression.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    imageData_ = compressedJpegData(*image);
    // Never sent when even the lowest quality is too large.
    if (imageData_.empty() || imageData_.size() >= kMaxImageBytes) {
        // The rejected data stays in imageData_ until the next photo replaces it; the user remains
        // in the browser and can pick again.
        showTextToastView("图片过大，请换一张试试");
        return;
    }
    auto nav = navigationController();
    auto detail = dreamPhotosDetailOnStack(nav);
    if (!detail) return;
    // The detail page owns the upload, so the request is started there before the browser is
    // popped. The string is built from an iterator range, which carries the bytes over unchanged,
    // zero bytes included.
    detail->netDreamPlanUpdateBgImageRequest(std::string(imageData_.begin(), imageData_.end()));
    (void)nav->popToViewController(detail, true);
}

// ---- Grid

long QVPhotosBrowserViewController::collectionView_numberOfItemsInSection(CollectionView&, long) {
    // The extra one is the own-photo tile. It is there even while the list is empty, so an own
    // photo can be chosen before the templates arrive or when their request fails.
    return static_cast<long>(itemList_.size()) + 1;
}

std::shared_ptr<CollectionViewCell>
QVPhotosBrowserViewController::collectionView_cellForItemAtIndexPath(CollectionView& cv,
                                                                     const IndexPath& p) {
    auto cell = std::dynamic_pointer_cast<QVPhotosBrowserCollectionViewCell>(
        cv.dequeueReusableCellWithReuseIdentifier(QVPhotosBrowserCollectionViewCell::kIdentifier,
                                                  p));
    // Also covers a dequeued cell of another class, for which the cast gives null.
    if (!cell) cell = View::make<QVPhotosBrowserCollectionViewCell>();
    // Set on every use, because a recycled cell may have served another tile, and the click
    // handler chooses its action by index.
    cell->setIndex(p.item());
    if (p.item() == 0) {
        cell->setBackgroundColor(Color::clear());
        cell->imageView()->setImage(platform::media::Image::named(kDreamPhotosAddImage));
        cell->touchButton()->setAccessibilityIdentifier("dreamPhotoAdd");
    } else if (static_cast<std::size_t>(p.item() - 1) < itemList_.size()) {
        // The number in the identifier is the tile's position, not the list's:
        // "dreamPhotoTemplate1" shows itemList_[0].
        cell->touchButton()->setAccessibilityIdentifier("dreamPhotoTemplate" +
                                                        std::to_string(p.item()));
        QVImageLoader::setImageWithURL(
            cell->imageView(), itemList_[static_cast<std::size_t>(p.item() - 1)].thumbImageUrl,
            kDreamPhotosCellDefault);
    }
    auto weak = weakSelf();
    // The cell is owned by the grid and the grid by the page, so a strong pointer in this block
    // would form a cycle that keeps the page alive.
    cell->setPhotosBrowserCollectionViewCellClickCell([weak](long index) {
        if (auto page = weak.lock()) page->handleClickCellEvent(index);
    });
    return cell;
}

Size QVPhotosBrowserViewController::collectionView_layout_sizeForItemAtIndexPath(
    CollectionView&, CollectionViewLayout&, const IndexPath&) {
    // The width is that of the screen, not of the collection view, and the result is the same for
    // each tile; the column count in the grid layout depends on such even lines.
    return itemSizeForScreenWidth(QVDeviceInfo::screenWidth());
}

EdgeInsets QVPhotosBrowserViewController::collectionView_layout_insetForSectionAtIndex(
    CollectionView&, CollectionViewLayout&, long) {
    // The left and right insets are counted in the 40 points of itemSizeForScreenWidth, so the two
    // have to change together.
    return EdgeInsets{10, 10, 10, 10};
}
