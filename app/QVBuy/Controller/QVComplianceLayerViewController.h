#pragma once
// QVComplianceLayerViewController
// A short-lived layer a purchase page lays over itself before it shows a payment's
// outcome: it dims the page, shows a picture and a text the server sent with the page's
// data, stays for the time asked (whole seconds of `duration`; 2 s when none), then runs
// the caller's block and removes itself. It has no buttons.
//
// Timing: the card fades in over 0.15 s; the hold starts when the fade ends; then the
// block runs, and only afterwards the layer leaves its parent, so a page the block pushes
// is already on the stack when the layer goes. The pending hold keeps the layer alive, so
// it ends (and runs the block) even when the covered page has left the stack meanwhile.
//
// Main thread only.

#include <functional>
#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVBuy/Model/QVBuyRecords.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class QVComplianceLayerViewController : public QVBaseViewController {
  public:
    static constexpr const char* kDefaultImage = "buy_compliance";
    static constexpr double kFadeInDuration = 0.15;
    static constexpr double kDefaultHold = 2;

    static void showInViewController(const std::shared_ptr<platform::ui::ViewController>& screen,
                                     std::shared_ptr<QVComplianceLayerItem> complianceLayerItem,
                                     std::function<void()> complition);
    // The hold after the fade-in: whole seconds of a positive duration, else 2 s.
    static double holdTime(const QVComplianceLayerItem* item);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void dismissViewController();

    std::shared_ptr<platform::ui::View> contentBgView;
    std::shared_ptr<platform::ui::Label> complianceLabel;
    std::shared_ptr<platform::ui::ImageView> complianceImageView;
    std::shared_ptr<QVComplianceLayerItem> layerItem() const { return layerItem_; }
    void setLayerItem(std::shared_ptr<QVComplianceLayerItem> v) { layerItem_ = std::move(v); }
    const std::function<void()>& block() const { return block_; }
    void setBlock(std::function<void()> v) { block_ = std::move(v); }

  private:
    std::shared_ptr<QVComplianceLayerItem> layerItem_;
    std::function<void()> block_;
    bool ended_ = false;
};
