// Where a message toast's box goes when the middle of the page is a control the person is
// about to tap: to the top or the foot of what is in sight, whichever is clear; a loading
// toast, which holds the page anyway, stays in the middle.

#include <memory>

#include "QVBaseUI/QVToastView.h"
#include "platform/ui/Button.h"
#include "tests/app/QVBaseUI/QVBaseScreenTestFixture.h"

using namespace platform::ui;

class QVToastPlacementTest : public QVBaseScreenTest {};

TEST_F(QVToastPlacementTest, AMessageKeepsClearOfTheButtonInTheMiddle) {
    for (int sizeClass : {1, 5}) {
        SCOPED_TRACE(sizeClass);
        Screen::mainScreen().setSizeClass(sizeClass);
        auto host = showRoot()->view();
        const Rect b = host->bounds();
        // A form's button right where the middle of the area below the bar lies.
        auto button = Button::buttonWithType(ButtonType::Custom);
        button->setFrame(Rect{15, b.height() / 2 - 22, b.width() - 30, 44});
        host->addSubview(button);
        auto toast = QVToastView::toastViewWithText("请输入正确的金额");
        toast->showInView(host, 1.5);
        const Rect box = toast->foregroundView()->convertRectToView(
            toast->foregroundView()->bounds(), host.get());
        EXPECT_FALSE(box.intersects(button->frame()));
        EXPECT_GE(box.minY(), toast->frame().minY()) << "still below the bar";
        toast->hide();

        auto loading = QVToastView::toastViewWithIndicatorAndText("");
        loading->showInView(host, 1.5);
        const Rect held = loading->foregroundView()->frame();
        EXPECT_DOUBLE_EQ(held.midY(), loading->bounds().height() / 2);
        loading->hide();
        button->removeFromSuperview();
        window_->removeFromScreen();
    }
}
