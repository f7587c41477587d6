#pragma once
// The white loading cover: a white panel under the top bar with a short frame animation
// and a line of text in the middle; unlike the dark toast it hides the content below the
// bar completely.
//
// Guarantees:
//  - Main thread only.
//  - Hidden (no host) -> on show in one host -> hidden again by its timer (delay + 1 s),
//    by hide, or by the next show. A new show or hide cancels a pending timed hide.
//  - The completion given with a showing runs once, with true, when that showing ends.

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class QVNewToastView : public platform::ui::View {
  public:
    using CompletionBlock = std::function<void(bool finished)>;

    QVNewToastView();
    explicit QVNewToastView(const platform::ui::Rect& frame);
    void init() override;

    static std::shared_ptr<QVNewToastView> sharedNewToastView();
    // Hides the shared toast, sets its text, turns the animation on.
    static std::shared_ptr<QVNewToastView> sharedNewToastViewWithText(const std::string& text);
    static std::shared_ptr<QVNewToastView> newToastViewWithText(const std::string& text);

    void showInView(const std::shared_ptr<platform::ui::View>& host);
    void showInView(const std::shared_ptr<platform::ui::View>& host, double delay);
    void showInView(const std::shared_ptr<platform::ui::View>& host, double delay,
                    CompletionBlock completion);
    void hide();
    void layoutView();

    bool showLoadingAnimationView() const { return showLoadingAnimationView_; }
    void setShowLoadingAnimationView(bool v) { showLoadingAnimationView_ = v; }
    void setCompletionBlock(CompletionBlock block) { completionBlock_ = std::move(block); }
    bool hasPendingHide() const;

    std::shared_ptr<platform::ui::ImageView> loadingAnimationView() const {
        return loadingAnimationView_;
    }
    std::shared_ptr<platform::ui::View> whiteBgView() const { return whiteBgView_; }
    std::shared_ptr<platform::ui::Label> textLabel() const { return textLabel_; }

  private:
    std::shared_ptr<platform::ui::ImageView> loadingAnimationView_;
    std::shared_ptr<platform::ui::View> whiteBgView_;
    std::shared_ptr<platform::ui::Label> textLabel_;
    bool showLoadingAnimationView_ = false;
    CompletionBlock completionBlock_;
    platform::RunLoop::TaskId hideTask_ = 0;
};
