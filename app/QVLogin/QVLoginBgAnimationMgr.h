#pragma once
// The animated background behind the login screens: the picture "loginBg.jpg", scaled to
// the screen height, pans slowly left and back (80 s each way, linear) under a black veil
// of alpha 0.7. The presenter puts it into the key window beneath everything before it
// presents login and starts the panning once the presentation has finished; the login
// flow removes it when it closes.
//
// Main thread only. One manager for the process; each showInView() builds fresh views, so
// login may open again after a removal.

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

class QVLoginBgAnimationMgr {
  public:
    static QVLoginBgAnimationMgr& sharedLoginBgMgr();

    // Builds a new picture and veil and inserts them at the bottom of the view (picture at
    // index 0, the veil directly above it). Clears the stop flag.
    void showInView(const std::shared_ptr<platform::ui::View>& view);
    // Pans endlessly, there and back, until dismissAction(); nothing once removed.
    void startBgImageViewAnimation();
    // Removes picture and veil and stops the loop; an animation in flight ends at once.
    void dismissAction();

    std::shared_ptr<platform::ui::ImageView> bgImageView() const { return bgImageView_; }
    std::shared_ptr<platform::ui::View> bgView() const { return bgView_; }
    // How far the picture moves left: its scaled width minus the screen width.
    double imageViewOffsetX() const { return imageViewOffsetX_; }
    bool isDismiss() const { return isDismiss_; }

  private:
    QVLoginBgAnimationMgr() = default;
    void animateBack();

    std::shared_ptr<platform::ui::ImageView> bgImageView_;
    std::shared_ptr<platform::ui::View> bgView_;
    double imageViewOffsetX_ = 0;
    bool isDismiss_ = false;
};
