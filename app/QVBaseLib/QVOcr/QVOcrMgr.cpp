/*
 * Binds the shared OCR kit to a screen, gives it a full-screen overlay and starts the camera.
 */
#include "QVBaseLib/QVOcr/QVOcrMgr.h"

#include "platform/services/Services.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

std::shared_ptr<QVOcrCustomScanView> QVOcrMgr::setUpWithController(
    const std::shared_ptr<platform::ui::ViewController>& controller,
    const std::shared_ptr<CustomScanViewDelegate>& delegate) {
    auto& kit = platform::services::Services::shared().bankCardOcr();
    kit.bindPresentingScreen(controller);
    kit.setHandlesNavigationBar(false);
    auto overlay =
        platform::ui::View::make<QVOcrCustomScanView>(platform::ui::Screen::mainScreen().bounds());
    overlay->setDelegate(delegate);
    // The overlay is fully wired before the start call, so the kit can use it at once. It keeps a
    // plain pointer, so the kit must outlive it.
    overlay->setManager(&kit);
    overlay->setBackgroundColor(platform::ui::Color::rgba(0, 0, 0, 0.1));
    kit.setCustomOverlay(overlay);
    if (kit.startRecognitionFromCamera()) return nullptr;
    return overlay;
}
