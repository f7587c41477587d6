#pragma once
// The share sheet: a dimmed layer over the whole screen with a panel of share buttons that
// rises from the bottom edge. The show type picks the panel (1 first, 2 second; any other
// value dims the screen without a panel). A share button, the cancel button or a tap on
// the dimmed area lets the panel drop away; only a share button reports a choice, the
// button index 0..4 (tag minus 1000), once the panel has left the screen.
//
// One instance, made and held by QVShareMgr and reused: each showing adds the view on top
// of the root navigation stack's top screen, each dismissal removes it.
//
// Main thread only. Timing on the run loop clock: rise 0.25 s then settle 0.2 s; lift 0.2 s
// then drop 0.25 s, after which the choice is reported and the view removed.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "QVBaseUI/QVTargetAction.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ViewController.h"

class QVShareSheetViewController : public platform::ui::ViewController {
  public:
    // Tags of the share buttons: WeChat friend, WeChat moments, Weibo, QQ friend, QQ zone.
    static constexpr long kShareButtonTagBase = 1000;
    static constexpr long kShareButtonTagLast = 1004;

    // Made from its layout file "QVShareSheetViewController".
    static std::shared_ptr<QVShareSheetViewController> initWithNibName();

    void loadView() override;
    void viewDidLoad() override;

    // Shows the sheet with the panel of that show type.
    void handleShowSahreSheetViewEvent(std::uint64_t shareShowType);
    void handleShareButtonClickEvent(QVSender sender);
    void handleCancelButtonClickEvent(QVSender sender);
    void handleTapEvent(platform::ui::GestureRecognizer& tap);

    // Steps of a showing and a dismissal.
    void handleShowGifTalkSheetViewEvent();
    void handleDelayAniamtionEvent();
    void handlePopGifTalkSheetViewEvent();
    void handleDismissGifTalkSheetViewEvent();
    void handleDeleteGifTalkSheetViewEvent();

    // Receives the chosen index after a share button's dismissal.
    const std::function<void(long)>& completion() const { return completion_; }
    void setCompletion(std::function<void(long)> completion) {
        completion_ = std::move(completion);
    }

    std::uint64_t shareShowType() const { return shareShowType_; }
    long shareButtonTag() const { return shareButtonTag_; }
    bool isClickShareButton() const { return isClickShareButton_; }

    // Outlets (valid once the view is loaded).
    std::shared_ptr<platform::ui::View> backGroundView() const { return backGroundView_; }
    std::shared_ptr<platform::ui::View> oneSahreSheetView() const { return oneSahreSheetView_; }
    std::shared_ptr<platform::ui::View> twoSahreSheetView() const { return twoSahreSheetView_; }
    std::shared_ptr<platform::ui::LayoutConstraint> onebottomConstraint() const {
        return onebottomConstraint_;
    }
    std::shared_ptr<platform::ui::LayoutConstraint> twoBottomConstraint() const {
        return twoBottomConstraint_;
    }

  private:
    std::shared_ptr<QVShareSheetViewController> self();
    // The panel of the current show type and its bottom constraint; none for other types.
    std::shared_ptr<platform::ui::View> activePanel() const;
    std::shared_ptr<platform::ui::LayoutConstraint> activeConstraint() const;
    std::shared_ptr<platform::ui::View> makePanel(const char* name, const std::vector<long>& tags);
    // Animates the active panel's bottom constraint to the value.
    void moveActivePanel(double duration, double constant, std::function<void(bool)> completion);

    std::shared_ptr<platform::ui::View> backGroundView_;
    std::shared_ptr<platform::ui::View> oneSahreSheetView_;
    std::shared_ptr<platform::ui::View> twoSahreSheetView_;
    std::shared_ptr<platform::ui::LayoutConstraint> onebottomConstraint_;
    std::shared_ptr<platform::ui::LayoutConstraint> twoBottomConstraint_;
    std::uint64_t shareShowType_ = 0;
    long shareButtonTag_ = 0;
    bool isClickShareButton_ = false;
    // A dismissal has begun: a rise still under way does not settle the panel back.
    bool isDismissing_ = false;
    std::function<void(long)> completion_;
};
