/*
 * Pairs queued pick results with the picker on screen through one process-wide PickerQueue.
 * Queueing a result and presenting a picker both end in tryDeliver(), so either may happen first.
 * A match removes the front entry, builds the info and hands it to deliver(), which posts the
 * delegate call and the completion to the main run loop. Source availability and camera status sit
 * in the same shared state, which has no lock, so callers must stay on the main thread.
 */
#include "platform/media/ImagePickerController.h"

#include <algorithm>
#include <deque>

#include "platform/foundation/RunLoop.h"

namespace platform::media {

struct PickerQueue {
    struct Entry {
        bool cancelled = false;
        ImagePtr original;
        ImagePtr edited;
    };

    std::deque<Entry> entries;
    // Weak, so the queue never keeps a picker alive; once its owner drops it, lock() gives null
    // and results stay queued for the next one.
    std::weak_ptr<ImagePickerController> waiting;
    // Indexed by the raw value of the source type, after sourceIndex() has checked its range.
    bool available[3] = {true, true, true};
    AuthorizationStatus cameraStatus = AuthorizationStatus::NotDetermined;
    bool accessAnswer = true;

    static PickerQueue& shared() {
        static PickerQueue queue;
        return queue;
    }

    void tryDeliver() {
        auto picker = waiting.lock();
        if (!picker || !picker->waiting_ || entries.empty()) return;
        Entry entry = std::move(entries.front());
        entries.pop_front();
        // Cleared before delivering, so one presentation uses up one entry even when more are
        // queued.
        picker->waiting_ = false;
        waiting.reset();
        // A null original counts as a cancel, which also keeps the dereference for defaultCrop()
        // below valid.
        if (entry.cancelled || !entry.original) {
            picker->deliver(std::nullopt);
            return;
        }
        ImagePickerInfo info;
        info.originalImage = entry.original;
        if (picker->allowsEditing_) {
            info.editedImage =
                entry.edited ? entry.edited : defaultCrop(*entry.original, picker->cropMode_);
        }
        picker->deliver(std::move(info));
    }

    static ImagePtr defaultCrop(const Image& image, ImagePickerCropMode mode) {
        auto upright = image.fixOrientation();
        if (!upright) return nullptr;
        if (mode == ImagePickerCropMode::WholePicture) return upright;
        const int w = upright->pixelWidth(), h = upright->pixelHeight();
        if (mode == ImagePickerCropMode::DreamPlan) {
            // The full width and 21/25 of it high; a picture too low for that keeps its
            // height and is cut narrower in the same proportion.
            int cw = w, ch = w * 21 / 25;
            // For a 1000 × 500 picture ch starts at 840, so it becomes 500 and cw becomes 595, cut
            // from x = 202.
            if (ch > h) {
                ch = h;
                cw = std::min(w, h * 25 / 21);
            }
            return upright->cropped({(w - cw) / 2, (h - ch) / 2, cw, ch});
        }
        const int side = std::min(w, h);
        return upright->cropped({(w - side) / 2, (h - side) / 2, side, side});
    }
};

namespace {

int sourceIndex(ImagePickerControllerSourceType type) {
    int i = static_cast<int>(type);
    // An enum can hold a value cast from any integer, so the range is checked before it indexes
    // the array.
    return (i >= 0 && i < 3) ? i : -1;
}

}  // namespace

std::shared_ptr<ImagePickerController> ImagePickerController::create() {
    return std::shared_ptr<ImagePickerController>(new ImagePickerController());
}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerControllerSourceType type) {
    int i = sourceIndex(type);
    return i >= 0 && PickerQueue::shared().available[i];
}

void ImagePickerController::setSourceTypeAvailable(ImagePickerControllerSourceType type,
                                                   bool available) {
    int i = sourceIndex(type);
    if (i >= 0) PickerQueue::shared().available[i] = available;
}

AuthorizationStatus ImagePickerController::cameraAuthorizationStatus() {
    return PickerQueue::shared().cameraStatus;
}

void ImagePickerController::setCameraAuthorizationStatus(AuthorizationStatus status) {
    PickerQueue::shared().cameraStatus = status;
}

void ImagePickerController::setCameraAccessAnswer(bool granted) {
    PickerQueue::shared().accessAnswer = granted;
}

void ImagePickerController::requestCameraAccess(std::function<void(bool granted)> handler) {
    auto& q = PickerQueue::shared();
    if (q.cameraStatus == AuthorizationStatus::NotDetermined) {
        q.cameraStatus =
            q.accessAnswer ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
    }
    const bool granted = q.cameraStatus == AuthorizationStatus::Authorized;
    // The answer is captured by value: a status change before the task runs doesn't alter what the
    // handler gets.
    if (handler)
        RunLoop::main().post([handler = std::move(handler), granted] { handler(granted); });
}

void ImagePickerController::queuePickedImage(ImagePtr original, ImagePtr edited) {
    auto& q = PickerQueue::shared();
    q.entries.push_back({false, std::move(original), std::move(edited)});
    q.tryDeliver();
}

void ImagePickerController::queueCancel() {
    auto& q = PickerQueue::shared();
    q.entries.push_back({true, nullptr, nullptr});
    q.tryDeliver();
}

std::size_t ImagePickerController::queuedCount() { return PickerQueue::shared().entries.size(); }

void ImagePickerController::resetForTesting() {
    auto& q = PickerQueue::shared();
    q.entries.clear();
    // The flag lives in the picker, so it must be cleared before the pointer to it is dropped.
    if (auto picker = q.waiting.lock()) picker->waiting_ = false;
    q.waiting.reset();
    std::fill(std::begin(q.available), std::end(q.available), true);
    q.cameraStatus = AuthorizationStatus::NotDetermined;
    q.accessAnswer = true;
}

bool ImagePickerController::didPresent() {
    if (!isSourceTypeAvailable(sourceType_)) return false;
    auto& q = PickerQueue::shared();
    if (sourceType_ == ImagePickerControllerSourceType::Camera &&
        q.cameraStatus == AuthorizationStatus::NotDetermined) {
        // The answer only changes the status; the picker goes on to wait for a result either way.
        q.cameraStatus =
            q.accessAnswer ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
    }
    if (auto previous = q.waiting.lock(); previous && previous.get() != this) {
        previous->waiting_ = false;
    }
    // Both the flag and the pointer must be set before tryDeliver(), which checks them and may
    // take an entry at once.
    waiting_ = true;
    q.waiting = weak_from_this();
    q.tryDeliver();
    return true;
}

void ImagePickerController::didDismiss() {
    auto& q = PickerQueue::shared();
    waiting_ = false;
    // A picker that was replaced may be dismissed late; the check keeps it from clearing the newer
    // one's place.
    if (q.waiting.lock().get() == this) q.waiting.reset();
}

void ImagePickerController::deliver(std::optional<ImagePickerInfo> info) {
    std::weak_ptr<ImagePickerController> weak = weak_from_this();
    // Holds the picker weakly: if it is gone when the task runs, nobody is called, though its
    // entry has already left the queue.
    RunLoop::main().post([weak, info = std::move(info)] {
        auto self = weak.lock();
        if (!self) return;
        if (auto delegate = self->delegate_.lock()) {
            if (info) {
                delegate->imagePickerController(*self, *info);
            } else {
                delegate->imagePickerControllerDidCancel(*self);
            }
        }
        // Calls a copy, so a handler that replaces the picker's completion doesn't destroy the
        // function while it runs.
        if (auto completion = self->completion_) completion(*self, info);
    });
}

}  // namespace platform::media
