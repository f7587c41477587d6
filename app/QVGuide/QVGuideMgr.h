#pragma once
// The first-run guide: once per app version (user default "APP_VERSION"), four full-screen
// picture pages over everything, ended by the invisible start area at the bottom of the
// last page.
//
// Guarantees:
//  - Main thread only; one manager for the process.
//  - The version is recorded as soon as the guide is found due, before the user sees it.
//  - While the guide screen is up it holds the pop-up layers back; it releases them when it
//    goes unless a lock (gesture code or Touch ID) is on, whose screen releases them.
//  - exitGuide runs the kept deep link 0.3 s later on the main loop.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

inline constexpr const char KQVAppVersionKey[] = "APP_VERSION";
inline constexpr const char KQVNewUserTransformStatusCheckNotification[] =
    "KQVNewUserTransformStatusCheckNotification";

class QVGuideViewController : public platform::ui::ViewController {
  public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void handleStartBtnEvent(platform::ui::Control& sender);

    std::shared_ptr<platform::ui::ScrollView> guideScrollView() const { return guideScrollView_; }
    const std::vector<std::string>& imageArray() const { return imageArray_; }
    std::shared_ptr<platform::ui::ImageView> guideImageView() const { return guideImageView_; }
    const std::string& path() const { return path_; }
    std::shared_ptr<platform::ui::Button> startBtn() const { return startBtn_; }

  private:
    std::weak_ptr<QVGuideViewController> weakSelf() {
        return std::static_pointer_cast<QVGuideViewController>(shared_from_this());
    }
    std::shared_ptr<platform::ui::ScrollView> guideScrollView_;
    std::vector<std::string> imageArray_ = {"guide_0", "guide_1", "guide_2", "guide_3"};
    std::shared_ptr<platform::ui::ImageView> guideImageView_;
    std::string path_;
    std::shared_ptr<platform::ui::Button> startBtn_;
};

class QVGuideMgr {
  public:
    static QVGuideMgr& sharedInstance();

    // YES when the guide is due for the installed version (and records that version).
    bool isShowGuideView();
    void showGuide();
    void exitGuide();
    // The guide screen's view, or nullptr when no guide is up.
    std::shared_ptr<platform::ui::View> guideView() const;
    bool existGuideView() const { return guideViewController_ != nullptr; }
    std::shared_ptr<QVGuideViewController> guideViewController() const {
        return guideViewController_;
    }

    // Puts showGuide and the guide-up query into the start-up steps.
    static void installApplicationSteps();

    // Whether a lock screen will come after the start-up covers and release the pop-up
    // layers: a lock switch is on and a user is logged in. A visitor's gesture switch is on
    // by default, yet no lock screen is ever built for a visitor.
    static bool lockScreenWillReleaseLayers();

  private:
    std::shared_ptr<QVGuideViewController> guideViewController_;
};
