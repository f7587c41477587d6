// Where the shake layer's × lies on each phone: whole on the screen, clear of the card's
// text and button; on the 480-point phone inside the card's top corner, where nothing of
// the page under the layer (the lock screen's icons) shows through beside it.

#include <gtest/gtest.h>

#include "QVShake/ViewControllers/QVShakeresultViewController.h"
#include "platform/ui/Screen.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"

namespace {

class QVShakeLayerCloseTest : public QVCoreTest {
  protected:
    void TearDown() override {
        platform::ui::Screen::mainScreen().setSizeClass(3);
        QVCoreTest::TearDown();
    }
};

TEST_F(QVShakeLayerCloseTest, TheCloseButtonLiesWhereNothingElseIs) {
    for (int sizeClass : {1, 2, 3, 5}) {
        SCOPED_TRACE(sizeClass);
        platform::ui::Screen::mainScreen().setSizeClass(sizeClass);
        auto layer = platform::ui::ViewController::make<QVShakeresultViewController>();
        layer->view()->layoutIfNeeded();
        const auto screen = platform::ui::Screen::mainScreen().bounds();
        const auto close = layer->cancelButton->frame();
        const auto card = layer->backGroundView->frame();
        auto holds = [](const platform::ui::Rect& outer, const platform::ui::Rect& inner) {
            return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() &&
                   inner.minY() >= outer.minY() && inner.maxY() <= outer.maxY();
        };
        EXPECT_TRUE(holds(screen, close));
        auto inRoot = [&](const std::shared_ptr<platform::ui::View>& v) {
            return v->convertRectToView(v->bounds(), layer->view().get());
        };
        // The title's drawn text (centred in its full-width label), and the button.
        auto title = inRoot(layer->topTitleLabel);
        const double textWidth = layer->topTitleLabel->intrinsicContentSize().width;
        const platform::ui::Rect titleText{title.midX() - textWidth / 2, title.minY(), textWidth,
                                           title.height()};
        EXPECT_FALSE(close.intersects(titleText));
        EXPECT_FALSE(close.intersects(inRoot(layer->lookDetailButton)));
        if (screen.height() <= 480) {
            EXPECT_TRUE(holds(card, close)) << "inside the card on the shortest phone";
        } else {
            EXPECT_GE(close.minY(), card.maxY()) << "under the card";
        }
    }
}

}  // namespace
