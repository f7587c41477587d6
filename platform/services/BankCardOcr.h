#pragma once
// The bank-card OCR kit: a recogniser bound to a presenting screen shows its camera screen
// with the app's own overlay on top, and hands the recognised card to that overlay.
//
// Ordering and threading (main thread):
//  - startRecognitionFromCamera answers at once whether the camera screen came up. The
//    recognition itself arrives later on the main loop: the kit announces the orientation
//    (refreshForOrientation, then guideRectForOrientation) and, when a card is read, calls
//    recognitionCompleted once. A recognition that fails or is cancelled never completes;
//    the camera screen stays until dismissed.
//  - A result that arrives after the camera screen was dismissed is dropped.
//  - The kit holds the overlay strongly while it is installed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/FaceVerification.h"
#include "platform/services/StandIn.h"

namespace platform::services {

inline constexpr const char* kOcrErrorDomain = "BankCardOcr";

// The orientation the stand-in's camera reports (portrait).
inline constexpr int kOcrOrientationPortrait = 1;

struct OcrRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const OcrRect&) const = default;
};

struct BankCardOcrResult {
    std::string cardNumber;  // digits as read, never log it
    std::string bankName;
    std::vector<std::uint8_t> cardImage;  // PNG bytes of the card, may be empty
};

// What the app's overlay answers to the kit.
class BankCardOcrOverlay {
  public:
    virtual ~BankCardOcrOverlay() = default;
    virtual OcrRect guideRectForOrientation(int orientation) = 0;
    virtual void refreshForOrientation(int orientation) = 0;
    virtual void recognitionCompleted(const BankCardOcrResult& result) = 0;
};

class BankCardOcr {
  public:
    virtual ~BankCardOcr() = default;
    // The shared recogniser, bound to the screen it presents from.
    virtual void bindPresentingScreen(PresentingScreen screen) = 0;
    virtual void setHandlesNavigationBar(bool handles) = 0;
    virtual void setCustomOverlay(std::shared_ptr<BankCardOcrOverlay> overlay) = 0;
    // nullopt when the camera screen came up; otherwise why not.
    virtual std::optional<Error> startRecognitionFromCamera() = 0;
    virtual void dismissCameraScreen(bool animated) = 0;
    virtual void setTorchOn(bool on) = 0;
};

class BankCardOcrStandIn : public StandIn, public BankCardOcr {
  public:
    BankCardOcrStandIn();

    void bindPresentingScreen(PresentingScreen screen) override;
    void setHandlesNavigationBar(bool handles) override;
    void setCustomOverlay(std::shared_ptr<BankCardOcrOverlay> overlay) override;
    std::optional<Error> startRecognitionFromCamera() override;
    void dismissCameraScreen(bool animated) override;
    void setTorchOn(bool on) override;

    // Recognition answers (default success with card number "6222020200112233445").
    AnswerScript<BankCardOcrResult>& recognitionAnswers() { return answers_; }
    // A device without a usable camera: start fails.
    void setCameraAvailable(bool available);
    bool isCameraScreenShowing() const;
    bool isTorchOn() const;
    // The guide rectangle the overlay gave at the last orientation announcement.
    std::optional<OcrRect> lastGuideRect() const;

  protected:
    void resetState() override;

  private:
    std::weak_ptr<void> screen_;
    std::shared_ptr<BankCardOcrOverlay> overlay_;
    bool cameraAvailable_ = true;
    bool showing_ = false;
    bool torchOn_ = false;
    std::uint64_t session_ = 0;  // which camera screen an answer belongs to
    std::optional<OcrRect> lastGuideRect_;
    AnswerScript<BankCardOcrResult> answers_;
};

}  // namespace platform::services
