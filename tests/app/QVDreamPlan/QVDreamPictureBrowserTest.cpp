// The picture browser of a saving plan against qv-server: the grid of templates behind the
// own-photo tile, a template set through the preview (the server's plan changes and the app
// returns to the detail page), an own photo cut to the plan's frame and uploaded as a JPEG,
// the camera's refusal and absence, the JPEG's size bound, and the grid's pictures on
// classes 1 and 5.

#include <gtest/gtest.h>

#include <random>

#include "QVBaseLib/QVUtils/QVCameraAuthorityMgr.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVDreamPlan/Controller/QVPhotosBrowserController/QVPhotosBrowserCollectionViewCell.h"
#include "QVDreamPlan/Controller/QVPhotosBrowserController/QVPhotosBrowserDetailViewController.h"
#include "QVDreamPlan/Controller/QVPhotosBrowserController/QVPhotosBrowserViewController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/media/ImagePickerController.h"
#include "platform/ui/Screen.h"
#include "server/Store.h"
#include "tests/app/QVDreamPlan/QVDreamSaveInTestFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

using platform::media::Image;
using platform::media::ImagePickerController;
using platform::media::ImagePickerControllerSourceType;

class QVDreamPictureBrowserTest : public QVDreamSaveInTestBase {
  protected:
    void SetUp() override {
        QVDreamSaveInTestBase::SetUp();
        ImagePickerController::resetForTesting();
        makeUser();
        seedPlans({{{"id", "dp1"}, {"title", "看极光"}, {"goal", "20000.00"}}}, 100000);
        detail_ = openDetail("dp1");
        detail_->handleShowPhotosBrowserVCEvent(detail_->changeBGButton());
        settle();
        browser_ = std::dynamic_pointer_cast<QVPhotosBrowserViewController>(top());
        ASSERT_TRUE(browser_);
        ASSERT_TRUE(waitFor([&] { return !browser_->itemList().empty(); }));
        // Nothing the pages sent on opening (pictures, reloads) lands during the test.
        ASSERT_TRUE(qvRunLoopUntilRepliesDelivered());
        settle();
    }
    void TearDown() override {
        ImagePickerController::resetForTesting();
        QVDreamSaveInTestBase::TearDown();
    }
    std::string pictureUrl() {
        auto plan = qvserver::DreamPlanStore::plan(server_->store(), session_.userId, "dp1");
        return plan ? plan->pictureUrl : "";
    }

    // The browser opened anew from the plan's page on the screen class.
    std::shared_ptr<QVPhotosBrowserViewController> reopenOnClass(int sizeClass) {
        root_->popToRootViewControllerAnimated(false);
        settle();
        qvtest::useScreenClass(sizeClass, *window_, *root_->view());
        settle();
        auto detail = openDetail("dp1");
        detail->handleShowPhotosBrowserVCEvent(detail->changeBGButton());
        settle();
        auto browser = std::dynamic_pointer_cast<QVPhotosBrowserViewController>(top());
        EXPECT_TRUE(browser);
        if (browser) {
            EXPECT_TRUE(waitFor([&] { return !browser->itemList().empty(); }));
        }
        return browser;
    }

    std::shared_ptr<QVDreamPlanDetailViewController> detail_;
    std::shared_ptr<QVPhotosBrowserViewController> browser_;
};

TEST_F(QVDreamPictureBrowserTest, TemplateSetThroughThePreview) {
    EXPECT_EQ(browser_->dreamPlanId(), "dp1");
    auto grid = browser_->collectionView();
    EXPECT_EQ(grid->numberOfItemsInSection(0), static_cast<long>(browser_->itemList().size()) + 1)
        << "the own-photo tile comes first";
    const auto size = QVPhotosBrowserViewController::itemSizeForScreenWidth(375);
    EXPECT_DOUBLE_EQ(size.width, 111);
    EXPECT_DOUBLE_EQ(size.height, 111.0 * 9 / 11);

    browser_->handleClickCellEvent(2);
    settle();
    // The preview's picture lands first: its arrival hides the shared toast, and on a busy
    // machine it came after the success toast and hid it before the wait looked.
    ASSERT_TRUE(qvRunLoopUntilRepliesDelivered());
    auto preview = std::dynamic_pointer_cast<QVPhotosBrowserDetailViewController>(top());
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->templatePicId(), browser_->itemList()[1].templatePicId);
    EXPECT_EQ(preview->imageUrlStr(), browser_->itemList()[1].imageUrl);
    preview->handleSettingBgViewEvent(preview->settingButton());
    ASSERT_TRUE(waitFor([&] { return toastText() == "更换成功"; })) << toastText();
    EXPECT_EQ(pictureUrl(), browser_->itemList()[1].imageUrl);
    settle(3);
    EXPECT_EQ(top(), detail_) << "back on the detail page after the toast";

    // The same preview serves the next template.
    detail_->handleShowPhotosBrowserVCEvent(detail_->changeBGButton());
    settle();
    auto again = std::dynamic_pointer_cast<QVPhotosBrowserViewController>(top());
    ASSERT_TRUE(again);
    ASSERT_TRUE(waitFor([&] { return !again->itemList().empty(); }));
    again->handleClickCellEvent(1);
    settle();
    auto first = again->photosBrowserDetailViewController();
    again->handleClickCellEvent(3);
    EXPECT_EQ(again->photosBrowserDetailViewController(), first);
    EXPECT_EQ(first->templatePicId(), again->itemList()[2].templatePicId);
}

TEST_F(QVDreamPictureBrowserTest, OwnPhotoIsCutToThePlanFrameAndUploaded) {
    ImagePickerController::setSourceTypeAvailable(ImagePickerControllerSourceType::Camera, false);
    std::vector<std::uint8_t> rgba(250 * 400 * 4, 200);
    ImagePickerController::queuePickedImage(Image::create(250, 400, rgba));
    browser_->handleClickCellEvent(0);
    settle();
    browser_->handleActionSheetClickEvent(0);  // "拍照" on a phone without a camera
    ASSERT_TRUE(browser_->imagePickerController());
    EXPECT_EQ(browser_->imagePickerController()->sourceType(),
              ImagePickerControllerSourceType::PhotoLibrary);
    ASSERT_TRUE(waitFor(
        [&] { return pictureUrl().find("/images/dreamPlan/upload/") != std::string::npos; }));
    settle(2);
    EXPECT_EQ(top(), detail_);
    auto upload = server_->store().lastUpload();
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->path, "v2/plan/dreamPlan/template/change");
    EXPECT_EQ(upload->fields.value("dreamPlanId", ""), "dp1");
    auto sent = Image::imageWithData(
        std::vector<std::uint8_t>(upload->fileBytes.begin(), upload->fileBytes.end()));
    ASSERT_TRUE(sent) << "a JPEG";
    EXPECT_EQ(sent->pixelWidth(), 250);
    EXPECT_EQ(sent->pixelHeight(), 210) << "as wide as the picture, 21/25 of it high";

    // The server hands the picture to its owner's session only; the app's loader carries it.
    bool back = false;
    platform::media::ImagePtr loaded;
    QVImageLoader::imageWithURL(pictureUrl(), 1, [&](platform::media::ImagePtr image) {
        loaded = std::move(image);
        back = true;
    });
    ASSERT_TRUE(waitFor([&] {
        platform::BackgroundQueues::drain();
        return back;
    }));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->pixelWidth(), 250);
}

TEST_F(QVDreamPictureBrowserTest, CameraRefusedShowsNoPicker) {
    ImagePickerController::setCameraAuthorizationStatus(
        platform::media::AuthorizationStatus::Denied);
    browser_->handleActionSheetClickEvent(1);  // the album asks the camera's permission too
    settle();
    EXPECT_FALSE(browser_->imagePickerController());
    EXPECT_TRUE(alert());
    browser_->handleActionSheetClickEvent(2);
    EXPECT_FALSE(browser_->imagePickerController());
}

TEST(QVDreamPictureJpegTest, QualityDropsUntilTheDataIsSmallEnough) {
    constexpr int side = 1400;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4);
    std::mt19937 random(7);
    for (auto& byte : rgba) byte = static_cast<std::uint8_t>(random());
    auto noise = Image::create(side, side, rgba);
    ASSERT_GE(noise->jpegData(1.0).size(), QVPhotosBrowserViewController::kMaxImageBytes)
        << "the picture must start too large for the check to mean anything";
    const auto data = QVPhotosBrowserViewController::compressedJpegData(*noise);
    EXPECT_LT(data.size(), QVPhotosBrowserViewController::kMaxImageBytes);
    EXPECT_FALSE(data.empty());
}

// The tiles stand in columns: a short last line starts at the left under the lines above,
// its tiles as far apart as theirs.
TEST_F(QVDreamPictureBrowserTest, AShortLastLineKeepsTheColumns) {
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(testing::Message() << "class " << sizeClass);
        auto browser = reopenOnClass(sizeClass);
        ASSERT_TRUE(browser && !browser->itemList().empty());
        settle();
        window_->layoutIfNeeded();
        auto grid = browser->collectionView();
        const long n = grid->numberOfItemsInSection(0);
        long columns = 0;
        while (columns < n && grid->frameForItemAtIndexPath({0, columns}).y() ==
                                  grid->frameForItemAtIndexPath({0, 0}).y())
            ++columns;
        ASSERT_GT(columns, 1);
        ASSERT_NE(n % columns, 0) << "the grid must end in a short line to show it";
        for (long i = columns; i < n; ++i) {
            SCOPED_TRACE(testing::Message() << "tile " << i);
            const auto frame = grid->frameForItemAtIndexPath({0, i});
            EXPECT_DOUBLE_EQ(frame.x(), grid->frameForItemAtIndexPath({0, i % columns}).x());
            EXPECT_GT(frame.y(), grid->frameForItemAtIndexPath({0, i - columns}).y());
            // The tile takes taps where it is drawn.
            EXPECT_EQ(grid->indexPathForItemAtPoint({frame.midX(), frame.midY()}),
                      std::optional(platform::ui::IndexPath{0, i}));
        }
    }
}

TEST_F(QVDreamPictureBrowserTest, GoldenGridOfTemplates) {
    struct RestoreSizeClass {
        int sizeClass = platform::ui::Screen::mainScreen().sizeClass();
        ~RestoreSizeClass() { platform::ui::Screen::mainScreen().setSizeClass(sizeClass); }
    } restore;
    const auto placeholder = Image::named("photoBrowser_cell_default");
    for (int sizeClass : {5, 1}) {
        SCOPED_TRACE(sizeClass);
        auto browser = reopenOnClass(sizeClass);
        ASSERT_TRUE(browser && !browser->itemList().empty());
        // Each template's thumbnail travels on its own: wait until every tile shows its own.
        ASSERT_TRUE(waitFor([&] {
            settle(0);
            window_->layoutIfNeeded();
            auto cells = browser->collectionView()->visibleCells();
            for (const auto& cell : cells) {
                auto tile = std::dynamic_pointer_cast<QVPhotosBrowserCollectionViewCell>(cell);
                if (!tile || !tile->imageView()->image() ||
                    tile->imageView()->image() == placeholder)
                    return false;
            }
            return cells.size() > 1;
        }));
        ASSERT_TRUE(qvRunLoopUntilRepliesDelivered());
        settle(1);
        window_->layoutIfNeeded();
        qvtest::expectWindowMatchesGolden(*window_, "app/QVDreamPlan",
                                          "photo_browser_class" + std::to_string(sizeClass));
    }
}

}  // namespace
