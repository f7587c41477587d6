/*
 * Plays a card recogniser's camera screen against the app's overlay. A screen and an overlay must
 * be set before startRecognitionFromCamera, which takes the next scripted answer and schedules its
 * delivery. The delivery asks the overlay for its guide rectangle and then hands it the card. The
 * showing flag and the session number, both under the mutex, decide whether a delivery still
 * counts.
 */
#include "platform/services/BankCardOcr.h"

namespace platform::services {

namespace {
Answer<BankCardOcrResult> defaultCard() {
    return Answer<BankCardOcrResult>::success(BankCardOcrResult{"6222020200112233445", "", {}});
}
}  // namespace

BankCardOcrStandIn::BankCardOcrStandIn() : StandIn("bankCardOcr"), answers_(defaultCard()) {}

void BankCardOcrStandIn::resetState() {
    screen_.reset();
    overlay_.reset();
    cameraAvailable_ = true;
    showing_ = false;
    torchOn_ = false;
    // Counts on instead of going back to 0, so an answer still pending from before the reset
    // cannot match the next start's number.
    ++session_;
    lastGuideRect_.reset();
    answers_ = AnswerScript<BankCardOcrResult>(defaultCard());
}

void BankCardOcrStandIn::bindPresentingScreen(PresentingScreen screen) {
    std::lock_guard lock(mutex_);
    record("bindPresentingScreen", {{"hasScreen", screen != nullptr}});
    // Held weakly: the screen may go away while bound, and a start then returns error 2.
    screen_ = screen;
}

void BankCardOcrStandIn::setHandlesNavigationBar(bool handles) {
    record("setHandlesNavigationBar", {{"handles", handles}});
}

void BankCardOcrStandIn::setCustomOverlay(std::shared_ptr<BankCardOcrOverlay> overlay) {
    std::lock_guard lock(mutex_);
    record("setCustomOverlay", {{"hasOverlay", overlay != nullptr}});
    overlay_ = std::move(overlay);
}

std::optional<Error> BankCardOcrStandIn::startRecognitionFromCamera() {
    std::lock_guard lock(mutex_);
    record("startRecognitionFromCamera");
    // The first failing check wins: with no camera and no overlay the code is 1. A refused start
    // takes no scripted answer.
    if (!cameraAvailable_) return serviceError(kOcrErrorDomain, 1, "camera not available");
    if (screen_.expired()) return serviceError(kOcrErrorDomain, 2, "no screen to present from");
    if (!overlay_) return serviceError(kOcrErrorDomain, 3, "no overlay");
    if (showing_) return serviceError(kOcrErrorDomain, 4, "camera screen already showing");
    showing_ = true;
    std::uint64_t session = ++session_;
    Answer<BankCardOcrResult> answer = answers_.next();
    answerLocked([this, session, answer] {
        std::shared_ptr<BankCardOcrOverlay> overlay;
        {
            std::lock_guard lock(mutex_);
            // After start (session 1), dismiss and start (session 2), the first answer finds the
            // screen showing, but 1 is not 2, so it is dropped.
            if (!showing_ || session != session_) return;
            overlay = overlay_;
        }
        if (!overlay) return;
        // Called without the mutex, because the overlay may call back, for example to dismiss the
        // camera screen.
        overlay->refreshForOrientation(kOcrOrientationPortrait);
        OcrRect rect = overlay->guideRectForOrientation(kOcrOrientationPortrait);
        {
            std::lock_guard lock(mutex_);
            lastGuideRect_ = rect;
            // The overlay may have closed the camera screen meanwhile.
            if (!showing_ || session != session_) return;
        }
        // Other outcomes tell the overlay nothing and leave the camera screen showing.
        if (answer.outcome == Outcome::Success) overlay->recognitionCompleted(answer.value);
    });
    return std::nullopt;
}

void BankCardOcrStandIn::dismissCameraScreen(bool animated) {
    std::lock_guard lock(mutex_);
    record("dismissCameraScreen", {{"animated", animated}});
    showing_ = false;
    torchOn_ = false;
}

void BankCardOcrStandIn::setTorchOn(bool on) {
    std::lock_guard lock(mutex_);
    record("setTorchOn", {{"on", on}});
    torchOn_ = on && showing_;
}

void BankCardOcrStandIn::setCameraAvailable(bool available) {
    std::lock_guard lock(mutex_);
    cameraAvailable_ = available;
}

bool BankCardOcrStandIn::isCameraScreenShowing() const {
    std::lock_guard lock(mutex_);
    return showing_;
}

bool BankCardOcrStandIn::isTorchOn() const {
    std::lock_guard lock(mutex_);
    return torchOn_;
}

std::optional<OcrRect> BankCardOcrStandIn::lastGuideRect() const {
    std::lock_guard lock(mutex_);
    return lastGuideRect_;
}

}  // namespace platform::services
