// The settings page as pictures on a narrow and a notched screen: a user with a payment
// password, WeChat bound, the gesture lock on (so the shake row shows).

#include <gtest/gtest.h>

#include "QVSetting/Controller/QVMySettingViewController.h"
#include "QVSourcePaths.h"
#include "platform/render/Renderer.h"
#include "tests/app/QVSetting/QVSettingTestFixture.h"
#include "tests/support/GoldenImage.h"

using namespace platform::ui;

namespace {

// Renders the window with the settings page at three size classes and compares each picture with
// its stored PNG. Flags and account values are set before the page is pushed, and it opens offline
// so that no reply can alter the rows.
class QVMySettingGoldenTest : public QVSettingTest {};

TEST_F(QVMySettingGoldenTest, SettingsPage) {
    QVBaseLibCommon::saveStateValue(true, KQVSettingGestureCodeKey);
    QVBaseLibCommon::saveStateValue(true, KQVSettingPushSwitchKey);
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        Screen::mainScreen().setSizeClass(sizeClass);
        // The window and the root view are resized by hand before the page is made, so it is laid
        // out for this screen and not the previous one.
        window_->setFrame(Screen::mainScreen().bounds());
        root_->view()->setFrame(window_->bounds());
        root_->popToRootViewControllerAnimated(false);
        platform::HttpClient::setOffline(true);
        auto page = ViewController::make<QVMySettingViewController>();
        page->setPaymentPasswordStatus(1);
        page->setIsBindWechat(true);
        page->setThirdPartyNickName("绑定微信（小橙）");
        push(page);
        settle();
        platform::HttpClient::setOffline(false);
        // A toast left by the failed offline loads would end up in the picture.
        QVToastView::sharedToastView()->hide();
        settle();
        window_->layoutIfNeeded();
        const std::string name = "settings_page_class" + std::to_string(sizeClass);
        const std::string path =
            std::string(KQVSourceDir) + "/tests/app/QVSetting/golden/" + name + ".png";
        qvtest::expectMatchesGoldenPNG(platform::render::renderToPNGData(*window_, 2), path, name);
    }
}

}  // namespace
