#pragma once
// Pictures of pages laid over the assets fixture's window: one screen class per picture,
// the user signed in and the network off while a page loads, so the test hands each page
// its reply itself.

#include <string>

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "platform/render/Renderer.h"
#include "tests/app/QVHome/QVHomeAssetsTestFixture.h"
#include "tests/support/GoldenImage.h"

class QVAssetsGoldenTest : public QVHomeAssetsTest {
  protected:
    // The folder below the source tree that holds this test's pictures.
    virtual std::string goldenFolder() const = 0;

    void useScreen(int sizeClass) {
        platform::ui::Screen::mainScreen().setSizeClass(sizeClass);
        window_->setFrame(platform::ui::Screen::mainScreen().bounds());
        root_->view()->setFrame(window_->bounds());
        root_->popToRootViewControllerAnimated(false);
        QVUserAccount::sharedUserAccount().saveUserAccount("u1", "t1", "13800001111");
        platform::HttpClient::setOffline(true);
    }
    // The network back, the views an offline load left gone.
    void clearOfflineTraces() {
        platform::HttpClient::setOffline(false);
        QVNetWorkBadView::sharedNetWorkBadView()->removeFromSuperview();
        QVToastView::sharedToastView()->hide();
    }
    void expectGolden(const std::string& name) {
        settle();
        window_->layoutIfNeeded();
        const std::string path =
            std::string(KQVSourceDir) + "/" + goldenFolder() + "/" + name + ".png";
        qvtest::expectMatchesGoldenPNG(platform::render::renderToPNGData(*window_, 2), path, name);
    }
};
