#pragma once
// QVShakeMgr
// Puts the shake result layer over the app's window and reports the user's choice: the
// detail button calls the completion with (false, event link) after recording "register014",
// the cancel button with (true, event link); both drop the layer. A second show while the
// layer is up replaces the completion and brings the same layer to the front. The session
// manager may take the layer's view off the window (app to background) without telling the
// manager: the next show puts the same layer back, which asks the server again.
//
// Main thread only; one instance for the process.

#include <functional>
#include <memory>
#include <string>

class QVShakeresultViewController;

class QVShakeMgr {
  public:
    using ShakeCompletionBlock = std::function<void(bool isCancel, const std::string& link)>;

    static QVShakeMgr& sharedInstance();

    void showShakeResultView(ShakeCompletionBlock completion);
    void handleLookDetailEvent();
    void handleCancelEvent();
    // Takes the layer's view off the window (app to background); the layer is kept.
    void removeShakeResultViewFromWindow();

    std::shared_ptr<QVShakeresultViewController> shakeResultViewController() const {
        return shakeResultViewController_;
    }
    const ShakeCompletionBlock& shakeCompletionBlock() const { return shakeCompletionBlock_; }
    // Drops the layer and the completion (tests, relaunch).
    void reset();

  private:
    void closeLayer(bool isCancel);

    std::shared_ptr<QVShakeresultViewController> shakeResultViewController_;
    ShakeCompletionBlock shakeCompletionBlock_;
};
