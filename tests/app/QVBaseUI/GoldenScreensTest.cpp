// Golden pictures of the base screens: a pushed base screen with its bar, a two-button
// dialog over it, a text toast, the network-error view and the check-mark toast, on screen
// classes 1, 2 and 5 (the check-mark toast on 1 and 5).
// Rendered at scale 2. Renders are deterministic; a small per-pixel tolerance absorbs
// antialiasing noise.
// QV_UPDATE_GOLDEN=1 writes the pictures anew (look at them before keeping them).

#include <memory>
#include <string>
#include <vector>

#include "QVBaseUI/QVCheckMarkView/QVMarkToastViewController.h"
#include "QVSourcePaths.h"
#include "platform/render/Renderer.h"
#include "tests/app/QVBaseUI/QVBaseScreenTestFixture.h"
#include "tests/support/GoldenImage.h"

using namespace platform::ui;

namespace {

class QVGoldenListScreen : public QVBaseViewController {
  public:
    void viewDidLoad() override {
        QVBaseViewController::viewDidLoad();
        view()->setBackgroundColor(Color::fromRGB(0xF5F5F5));
        navigationBar()->setBarTitle("交易记录");
        const double top = QVNavigationBar::navigationBarHeight();
        const double w = view()->bounds().width();
        for (int i = 0; i < 3; ++i) {
            auto row = View::make<View>(Rect{0, top + 10 + 61.0 * i, w, 60});
            row->setBackgroundColor(Color::white());
            auto label = View::make<Label>(Rect{15, 0, w - 30, 60});
            label->setText(i == 0 ? "活期宝 买入" : i == 1 ? "提现到银行卡" : "七天计划 加入");
            label->setFont(Font::systemFont(15));
            label->setTextColor(Color::fromRGB(0x333333));
            row->addSubview(label);
            view()->addSubview(row);
        }
    }
};

}  // namespace

class GoldenScreensTest : public QVBaseScreenTest {
  protected:
    // The pushed list screen on a root stack, settled.
    std::shared_ptr<QVGoldenListScreen> showList() {
        auto nav = showStack(ViewController::make<QVTestScreenA>());
        auto list = ViewController::make<QVGoldenListScreen>();
        nav->pushViewController(list, false);
        window_->layoutIfNeeded();
        return list;
    }

    void expectGolden(const std::string& name) {
        window_->layoutIfNeeded();
        const std::string path =
            std::string(KQVSourceDir) + "/tests/app/QVBaseUI/golden/" + name + ".png";
        qvtest::expectMatchesGoldenPNG(platform::render::renderToPNGData(*window_, 2), path, name);
    }
};

TEST_F(GoldenScreensTest, BaseScreenDialogToastAndNetworkErrorOnNarrowShortAndTallScreens) {
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        Screen::mainScreen().setSizeClass(sizeClass);
        const std::string suffix = "_class" + std::to_string(sizeClass);
        auto list = showList();
        expectGolden("base_screen" + suffix);

        list->showDialogViewWithTitle("温馨提示", "您的银行卡尚未绑定，绑定后即可进行交易。",
                                      TextAlignment::Center, "去绑卡", "取消", nullptr);
        expectGolden("dialog" + suffix);
        list->clearCancelButtonMemoryLeak();

        list->showTextToastView("网络不给力，请稍后再试");
        expectGolden("toast" + suffix);
        list->hiddenLoadingAnimation();

        list->showLoadingAnimation();
        expectGolden("loading_toast" + suffix);
        list->hiddenLoadingAnimation();

        list->showNetworkBadView(nullptr);
        expectGolden("network_bad" + suffix);
        QVNetWorkBadView::sharedNetWorkBadView()->hide();
        window_->removeFromScreen();
    }
}

TEST_F(GoldenScreensTest, CheckMarkToastWithItsTickOrFailurePictureOnNarrowAndTallScreens) {
    for (int sizeClass : {5, 1}) {
        SCOPED_TRACE(sizeClass);
        Screen::mainScreen().setSizeClass(sizeClass);
        const std::string suffix = "_class" + std::to_string(sizeClass);
        for (bool success : {true, false}) {
            SCOPED_TRACE(success);
            auto list = showList();
            QVMarkToastViewController::showMarkToastInViewController(
                list, success ? "修改成功" : "设置失败，请稍后再试", success, nullptr);
            // The tick and its circle have finished drawing; the toast has not begun to fade.
            advance(1.0);
            expectGolden(std::string(success ? "mark_toast_success" : "mark_toast_failure") +
                         suffix);
            advance(QVMarkToastViewController::kShowDuration +
                    QVMarkToastViewController::kFadeDuration);
            ASSERT_TRUE(list->childViewControllers().empty());
            window_->removeFromScreen();
        }
    }
}
