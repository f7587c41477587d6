#pragma once
// The camera / photo-library picker stand-in. No UI: the view toolkit presents it and calls
// didPresent(); the photo "taken" or "chosen" comes from a process-wide queue that tests and
// the simulator fill (queuePickedImage / queueCancel).
//
// Guarantees:
//  - Main thread only. The result is delivered on the main run loop, never inside the call
//    that made it available: the delegate's call and then the completion handler run in one
//    posted task.
//  - A presented picker takes the oldest queued result; when the queue is empty it waits
//    and takes the next one queued. One result per presentation; a later presentation of
//    the same picker takes another.
//  - Only the most recently presented picker waits for results.
//  - Camera authorisation: cameraAuthorizationStatus() is what the phone reports (settable
//    for tests). Presenting a camera picker while NotDetermined "asks the user": the status
//    becomes Authorized or Denied per setCameraAccessAnswer() (default: granted).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/media/Image.h"

namespace platform::media {

// The phone's raw values.
enum class ImagePickerControllerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };
enum class AuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

// The editor's crop frame. DreamPlan: as wide as the picture and 21/25 of that high,
// centred (the dream plan's background); WholePicture: the picture as taken, upright (a
// photo that must show a face and cards whole); Square is the picker's own default.
enum class ImagePickerCropMode { Square = 0, WholePicture = 1, DreamPlan = 2 };

// What a pick hands back (the phone's info dictionary).
struct ImagePickerInfo {
    std::string mediaType = "public.image";
    ImagePtr originalImage;
    // Present only when the picker allows editing: the image the test queued as edited, or
    // else the original cut to the crop mode's frame (the centre square by default).
    ImagePtr editedImage;
};

class ImagePickerController;

class ImagePickerControllerDelegate {
  public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerController(ImagePickerController& picker, const ImagePickerInfo& info) {
        (void)picker;
        (void)info;
    }
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker) { (void)picker; }
};

class ImagePickerController : public std::enable_shared_from_this<ImagePickerController> {
  public:
    // info is nullopt when the user cancelled.
    using Completion =
        std::function<void(ImagePickerController&, const std::optional<ImagePickerInfo>&)>;

    static std::shared_ptr<ImagePickerController> create();

    // --- Device capabilities (settable for tests) -------------------------------------------
    static bool isSourceTypeAvailable(ImagePickerControllerSourceType type);
    static void setSourceTypeAvailable(ImagePickerControllerSourceType type, bool available);
    static AuthorizationStatus cameraAuthorizationStatus();
    static void setCameraAuthorizationStatus(AuthorizationStatus status);
    // The user's answer when asked for camera access.
    static void setCameraAccessAnswer(bool granted);
    // Asks when NotDetermined (status becomes the answer); the handler gets whether access
    // is granted, posted on the main loop.
    static void requestCameraAccess(std::function<void(bool granted)> handler);

    // --- The simulator's / test's hand --------------------------------------------------------
    // The next presented picker finishes with this image (editedImage optional).
    static void queuePickedImage(ImagePtr original, ImagePtr edited = nullptr);
    // The next presented picker is cancelled.
    static void queueCancel();
    static std::size_t queuedCount();
    // Empties the queue and restores the default capabilities and authorisation.
    static void resetForTesting();

    // --- The picker ---------------------------------------------------------------------------
    ImagePickerControllerSourceType sourceType() const { return sourceType_; }
    void setSourceType(ImagePickerControllerSourceType type) { sourceType_ = type; }
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
    ImagePickerCropMode cropMode() const { return cropMode_; }
    void setCropMode(ImagePickerCropMode mode) { cropMode_ = mode; }
    std::weak_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    void setCompletionHandler(Completion completion) { completion_ = std::move(completion); }

    // Called by whoever shows the picker. Returns false (and waits for nothing) when the
    // source type is unavailable.
    bool didPresent();
    // Called when the picker goes away without a result (dismissed by the app).
    void didDismiss();
    bool isWaitingForResult() const { return waiting_; }

  private:
    ImagePickerController() = default;
    friend struct PickerQueue;
    void deliver(std::optional<ImagePickerInfo> info);

    ImagePickerControllerSourceType sourceType_ = ImagePickerControllerSourceType::PhotoLibrary;
    bool allowsEditing_ = false;
    ImagePickerCropMode cropMode_ = ImagePickerCropMode::Square;
    std::weak_ptr<ImagePickerControllerDelegate> delegate_;
    Completion completion_;
    bool waiting_ = false;
};

}  // namespace platform::media
