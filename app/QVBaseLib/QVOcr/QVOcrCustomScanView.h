#pragma once
// The app's overlay on the bank-card OCR kit's camera screen: dimmed surroundings, a
// card-shaped window with golden corner marks, a back button, a torch button and two
// hint lines. It hands the recognised card to its delegate.
//
// Main thread only. The kit holds the overlay while its camera screen is up; the
// delegate (the screen that started the scan) is held weakly. The layers take the card
// window of the moment they are first built and are built once per overlay.

#include <memory>

#include "platform/media/ImagePickerController.h"
#include "platform/services/BankCardOcr.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

class CustomScanViewDelegate {
  public:
    virtual ~CustomScanViewDelegate() = default;
    // scanSuccessful: the kit's result record, unchanged (never log its card number).
    virtual void scanSuccessful(const platform::services::BankCardOcrResult& result) {
        (void)result;
    }
};

class QVOcrCustomScanView : public platform::ui::View,
                            public platform::services::BankCardOcrOverlay {
  public:
    // Overlay geometry in points.
    static constexpr double kSideMargin = 20;
    static constexpr double kCardAspect = 0.6305555555555555;  // 227 / 360, an ID-1 card
    static constexpr double kButtonSize = 44;

    explicit QVOcrCustomScanView(const platform::ui::Rect& frame);
    void init() override;  // initWithFrame: builds the buttons and the two lines

    std::shared_ptr<CustomScanViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CustomScanViewDelegate> d) { delegate_ = std::move(d); }
    platform::services::BankCardOcr* manager() const { return manager_; }
    void setManager(platform::services::BankCardOcr* manager) { manager_ = manager; }

    platform::ui::Rect rect() const { return rect_; }
    double topLabelY() const { return topLabelY_; }
    std::shared_ptr<platform::ui::Button> flashButton() const { return flashButton_; }
    std::shared_ptr<platform::ui::Button> backButton() const { return backButton_; }
    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<platform::ui::Label> hintLabel() const { return hintLabel_; }
    // Built on first use.
    std::shared_ptr<platform::ui::ShapeLayer> fillLayer();
    std::shared_ptr<platform::ui::ShapeLayer> cornerLayer();

    // The card window for the current screen class (what a refresh sets as rect()).
    platform::ui::Rect cardWindowRect() const;

    // Calls of the OCR kit.
    platform::services::OcrRect guideRectForOrientation(int orientation) override;
    void refreshForOrientation(int orientation) override;
    void recognitionCompleted(const platform::services::BankCardOcrResult& result) override;

    void cancel();
    void flash();
    // The photo-library picker, from the nearest screen up the responder chain.
    void photo();
    std::shared_ptr<platform::ui::ViewController> viewController() const;
    // Adds fillLayer and then cornerLayer to the view's layer, each once.
    void drawRect(const platform::ui::Rect& rect);

  private:
    std::weak_ptr<CustomScanViewDelegate> delegate_;
    platform::services::BankCardOcr* manager_ = nullptr;  // the kit's shared recogniser
    platform::ui::Rect rect_;
    std::shared_ptr<platform::ui::ShapeLayer> fillLayer_;
    std::shared_ptr<platform::ui::ShapeLayer> cornerLayer_;
    std::shared_ptr<platform::ui::Button> flashButton_;
    std::shared_ptr<platform::ui::Button> backButton_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Label> hintLabel_;
    double topLabelY_ = 0;
    std::shared_ptr<platform::media::ImagePickerController> picker_;
    double buttonsTop_ = 0;
};
