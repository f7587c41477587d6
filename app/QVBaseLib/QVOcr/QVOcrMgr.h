#pragma once
// Starts the bank-card OCR kit's camera screen over a card-entry screen with the app's
// overlay. A caller makes one, calls setUpWithController and lets it go; the kit keeps
// the overlay alive. Main thread only.

#include <memory>

#include "QVBaseLib/QVOcr/QVOcrCustomScanView.h"

namespace platform::ui {
class ViewController;
}

class QVOcrMgr {
  public:
    // The screen must answer CustomScanViewDelegate (held weakly by the overlay).
    // Returns the overlay installed on the kit, or nullptr when the camera screen could
    // not come up.
    std::shared_ptr<QVOcrCustomScanView> setUpWithController(
        const std::shared_ptr<platform::ui::ViewController>& controller,
        const std::shared_ptr<CustomScanViewDelegate>& delegate);

    template <class Screen>
    std::shared_ptr<QVOcrCustomScanView> setUpWithController(
        const std::shared_ptr<Screen>& screen) {
        return setUpWithController(screen, screen);
    }
};
