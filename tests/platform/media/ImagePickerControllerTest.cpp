/*
 * Plays the user's part for ImagePickerController: tests queue a photo or a cancellation through
 * static calls, and a presented picker takes one and reports it to its delegate and completion
 * handler. Delivery goes through the main loop, so nothing arrives until the test runs it. The
 * queue, source availability and camera permission are shared by the process, which is why the
 * fixture resets them before and after each test.
 */
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/media/ImagePickerController.h"
#include "tests/platform/media/MediaTestSupport.h"

using platform::RunLoop;
using platform::media::AuthorizationStatus;
using platform::media::ImagePickerController;
using platform::media::ImagePickerControllerDelegate;
using platform::media::ImagePickerControllerSourceType;
using platform::media::ImagePickerInfo;
using platform::media::ImagePtr;

namespace {

// Keeps each picked info and counts cancellations, so tests can look at deliveries after the loop
// has run.
struct RecordingDelegate : ImagePickerControllerDelegate {
    void imagePickerController(ImagePickerController&, const ImagePickerInfo& info) override {
        picked.push_back(info);
    }
    void imagePickerControllerDidCancel(ImagePickerController&) override { ++cancels; }
    std::vector<ImagePickerInfo> picked;
    int cancels = 0;
};

class PickerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RunLoop::main().reset();
        ImagePickerController::resetForTesting();
        picker_ = ImagePickerController::create();
        delegate_ = std::make_shared<RecordingDelegate>();
        picker_->setDelegate(delegate_);
        // The handler captures the fixture, which owns both the picker and the list it appends to.
        picker_->setCompletionHandler(
            [this](ImagePickerController&, const std::optional<ImagePickerInfo>& info) {
                completions_.push_back(info.has_value());
            });
    }
    void TearDown() override {
        ImagePickerController::resetForTesting();
        RunLoop::main().reset();
    }

    std::shared_ptr<ImagePickerController> picker_;
    // The fixture's own reference lets a test inspect the delegate after the picker has been
    // dropped.
    std::shared_ptr<RecordingDelegate> delegate_;
    // One entry for each completion, in order: true when an info came with it, false for a
    // cancellation.
    std::vector<bool> completions_;
};

// Red is 40 times the column, at most 200, so a pixel's value tells which column it came from.
ImagePtr photo() {
    return media_test::makeImage(6, 4, [](int x, int) { return x * 40; });
}

TEST_F(PickerTest, QueuedImageArrivesOnTheMainLoop) {
    auto image = photo();
    ImagePickerController::queuePickedImage(image);
    picker_->setSourceType(ImagePickerControllerSourceType::PhotoLibrary);
    ASSERT_TRUE(picker_->didPresent());
    EXPECT_TRUE(delegate_->picked.empty());  // not inside didPresent
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(delegate_->picked.size(), 1u);
    // Compares pointers: the delegate receives the queued image object itself.
    EXPECT_EQ(delegate_->picked[0].originalImage, image);
    EXPECT_EQ(delegate_->picked[0].editedImage, nullptr);  // editing not allowed
    EXPECT_EQ(completions_, std::vector<bool>{true});
    EXPECT_EQ(ImagePickerController::queuedCount(), 0u);
}

TEST_F(PickerTest, CancelAndResultsQueuedWhileWaiting) {
    // With nothing queued, presenting still succeeds and the picker goes on waiting even after the
    // loop has run dry.
    ASSERT_TRUE(picker_->didPresent());
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(picker_->isWaitingForResult());
    EXPECT_TRUE(completions_.empty());

    // Reaches the picker that is already waiting, with no further didPresent().
    ImagePickerController::queueCancel();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate_->cancels, 1);
    EXPECT_FALSE(picker_->isWaitingForResult());

    // One result per presentation: the next one waits for the next present.
    ImagePickerController::queuePickedImage(photo());
    // The cancellation ended the wait, so this photo stays queued until the picker is presented
    // again.
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(delegate_->picked.empty());
    picker_->didPresent();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate_->picked.size(), 1u);
    EXPECT_EQ(completions_, (std::vector<bool>{false, true}));
}

TEST_F(PickerTest, EditingGivesTheQueuedOrTheCentreSquare) {
    picker_->setAllowsEditing(true);
    // A 2×2 crop cannot be mistaken for the 4×4 centre square, so the checks tell a supplied edit
    // from a computed one.
    auto edited = photo()->cropped({0, 0, 2, 2});
    ImagePickerController::queuePickedImage(photo(), edited);
    ImagePickerController::queuePickedImage(photo());
    // Each presentation takes one result, oldest first: the photo with its own edit, then the one
    // without.
    picker_->didPresent();
    RunLoop::main().runUntilIdle();
    picker_->didPresent();
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(delegate_->picked.size(), 2u);
    EXPECT_EQ(delegate_->picked[0].editedImage, edited);
    auto square = delegate_->picked[1].editedImage;
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->pixelWidth(), 4);
    EXPECT_EQ(square->pixelHeight(), 4);
    // The square's side is the shorter edge, 4, so the crop starts at column (6 - 4) / 2 = 1,
    // where red is 40.
    EXPECT_EQ(square->pixelAt(0, 0).r, 40);  // columns 1..4 of the 6×4 photo
}

TEST_F(PickerTest, DroppedPickerGetsNothingAndANewOneWaits) {
    ImagePickerController::queuePickedImage(photo());
    picker_->didPresent();
    // Releases the fixture's reference before the loop runs; the pending delivery must not reach
    // the delegate.
    picker_.reset();  // the delivery is already posted; the picker is gone
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(delegate_->picked.empty());

    auto second = ImagePickerController::create();
    second->setDelegate(delegate_);
    second->didPresent();
    // Dismissing ends the wait, so the photo queued next has no taker.
    second->didDismiss();
    ImagePickerController::queuePickedImage(photo());
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(delegate_->picked.empty());
    // Two photos were queued and none was delivered, yet one remains: the other was used up by a
    // presentation that ended early.
    EXPECT_EQ(ImagePickerController::queuedCount(), 1u);
}

TEST_F(PickerTest, CameraAvailabilityAndAuthorisation) {
    picker_->setSourceType(ImagePickerControllerSourceType::Camera);
    ImagePickerController::setSourceTypeAvailable(ImagePickerControllerSourceType::Camera, false);
    EXPECT_FALSE(
        ImagePickerController::isSourceTypeAvailable(ImagePickerControllerSourceType::Camera));
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(
        ImagePickerControllerSourceType::PhotoLibrary));
    // An unavailable source makes presenting fail at once, with no wait started.
    EXPECT_FALSE(picker_->didPresent());
    EXPECT_FALSE(picker_->isWaitingForResult());

    ImagePickerController::setSourceTypeAvailable(ImagePickerControllerSourceType::Camera, true);
    EXPECT_EQ(ImagePickerController::cameraAuthorizationStatus(),
              AuthorizationStatus::NotDetermined);
    // Set before presenting, because showing the camera while the status is undetermined settles
    // it with this answer. A refusal changes the status to Denied but does not stop the
    // presentation.
    ImagePickerController::setCameraAccessAnswer(false);
    EXPECT_TRUE(picker_->didPresent());
    EXPECT_EQ(ImagePickerController::cameraAuthorizationStatus(), AuthorizationStatus::Denied);

    std::vector<bool> answers;
    ImagePickerController::requestCameraAccess([&](bool granted) { answers.push_back(granted); });
    // Changed after the first request but before its callback runs. The first answer must still be
    // false, so it is fixed when the request is made, not when it is delivered.
    ImagePickerController::setCameraAuthorizationStatus(AuthorizationStatus::NotDetermined);
    ImagePickerController::setCameraAccessAnswer(true);
    ImagePickerController::requestCameraAccess([&](bool granted) { answers.push_back(granted); });
    // Answers also arrive through the main loop, never inside the request.
    EXPECT_TRUE(answers.empty());
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_EQ(ImagePickerController::cameraAuthorizationStatus(), AuthorizationStatus::Authorized);
}

}  // namespace
