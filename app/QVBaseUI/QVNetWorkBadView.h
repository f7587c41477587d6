#pragma once
// The full-screen network-problem state a screen shows in place of its content: an
// animated picture, the caller's text, a fixed hint and a reload button. The reload
// button hands control back to the screen (the retry block) only when the network is
// reachable again.
//
// Guarantees:
//  - Main thread only.
//  - A view is hidden or on show in one host, covering the host's whole bounds (top bar
//    included, unless the screen brings its bar to the front). The shared view moves
//    from host to host.
//  - Reload without a network does nothing (the view stays, the block does not run);
//    with a network the view goes first, then the block runs with true.

#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVTargetAction.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class QVNetWorkBadView : public platform::ui::View {
  public:
    using CompletionBlock = std::function<void(bool)>;

    QVNetWorkBadView();
    explicit QVNetWorkBadView(const platform::ui::Rect& frame);
    void init() override;

    static std::shared_ptr<QVNetWorkBadView> sharedNetWorkBadView();
    // Hides the shared view, sets its text, returns it.
    static std::shared_ptr<QVNetWorkBadView> sharedNetWorkBadViewWithText(const std::string& text);
    // A private view with the text.
    static std::shared_ptr<QVNetWorkBadView> netWorkBadViewWithText(const std::string& text);

    void showInView(const std::shared_ptr<platform::ui::View>& host);
    void showInView(const std::shared_ptr<platform::ui::View>& host, CompletionBlock completion);
    void handleReloadButtonEvent(QVSender sender);
    // Removes the view from its host; the retry block is not run.
    void hide();
    void layoutView();

    std::shared_ptr<platform::ui::ImageView> netBadBackgroundImageView() const {
        return netBadBackgroundImageView_;
    }
    std::shared_ptr<platform::ui::Label> textLabel() const { return textLabel_; }
    std::shared_ptr<platform::ui::Label> deteilTestLable() const { return deteilTestLable_; }
    std::shared_ptr<platform::ui::Button> reloadButton() const { return reloadButton_; }
    bool hasCompletionBlock() const { return static_cast<bool>(completionBlock_); }

  private:
    std::shared_ptr<platform::ui::ImageView> netBadBackgroundImageView_;
    std::shared_ptr<platform::ui::Label> textLabel_;
    std::shared_ptr<platform::ui::Label> deteilTestLable_;
    std::shared_ptr<platform::ui::Button> reloadButton_;
    CompletionBlock completionBlock_;
};
