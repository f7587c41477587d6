// The identity check page with the keyboard up on every phone size: the Next button stands above
// the keys, the name and number rows below the bar (and below the tips line while it shows),
// nothing laid over anything; the keyboard's hide puts the page back as it was laid out.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QVBaseUI/QVTextField/QVTextField.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVHome/Controller/QVHomeCheckIdentificationCardViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "tests/app/QVHome/QVHomeAssetsTestFixture.h"

namespace {

using platform::ui::Rect;
using platform::ui::View;

// Runs one page through two rounds of keyboard up and keyboard down on each size class. The frames
// taken at rest before the first round are the measure for both, so a shift left over from either
// round shows up.
class QVHomeCheckIdentificationKeyboardTest : public QVHomeAssetsTest {
  protected:
    // Resizes from the outside in, window before the root and main views, and pops to the root so
    // that the next page is made for the new size.
    void onIdentityScreenClass(int sizeClass) {
        auto& screen = platform::ui::Screen::mainScreen();
        screen.setSizeClass(sizeClass);
        window_->setFrame(screen.bounds());
        root_->view()->setFrame(window_->bounds());
        main_->view()->setFrame(window_->bounds());
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
};

// The bar, the rows and the button may have different parents, so their frames can't be compared
// directly. Converting the bounds to a null view gives window coordinates, the same space the
// keyboard's frame is asked for in.
Rect identityInWindow(const View& v) { return v.convertRectToView(v.bounds(), nullptr); }

TEST_F(QVHomeCheckIdentificationKeyboardTest, NextStandsAboveTheKeysAndTheRowsBelowTheBar) {
    for (int sizeClass = 1; sizeClass <= 5; ++sizeClass) {
        SCOPED_TRACE("class " + std::to_string(sizeClass));
        onIdentityScreenClass(sizeClass);
        auto page =
            platform::ui::ViewController::make<QVHomeCheckIdentificationCardViewController>();
        // Type and name are set before the push, because push settles and lays the page out at
        // once.
        page->setHomeCheckIdentificationCardJumpType(1);
        page->setName("张三");
        push(page);
        auto field = page->identifyCardTextField();
        ASSERT_TRUE(field->isFirstResponder()) << "the field takes the keyboard as the page shows";
        settle(1);
        // Where Next stands when the keyboard came up with the page. The first round raises the
        // keyboard again and expects this same frame, so the lift must not add up from one showing
        // to the next.
        const Rect liftedAsShown = page->nextStepButton()->frame();
        field->resignFirstResponder();
        settle(1);
        // Frames at rest, in the order name row, number row, Next; the checks at the end of each
        // round use these indexes.
        const Rect laidOut[] = {page->nameRow()->frame(), page->cardRow()->frame(),
                                page->nextStepButton()->frame()};
        // Up as the page shows; then again with the tips line of a number too short.
        for (bool tipsShown : {false, true}) {
            SCOPED_TRACE(tipsShown ? "with the tips line" : "as the page shows");
            if (!tipsShown) {
                ASSERT_TRUE(field->becomeFirstResponder());
                settle(1);
                EXPECT_EQ(page->nextStepButton()->frame(), liftedAsShown);
            } else {
                field->becomeFirstResponder();
                // Thirteen digits, typed one at a time as keys would send them, where an identity
                // number has 18. Pressing Next then brings up the tips line.
                for (char c : std::string("1101011990010")) field->insertText(std::string(1, c));
                page->handleNextStepEvent();
                settle(1);
                ASSERT_FALSE(page->tipsView()->isHidden());
                // Asks for the keyboard again, so that it is up for the measuring even if pressing
                // Next took the focus away.
                ASSERT_TRUE(field->becomeFirstResponder());
            }
            settle(1);
            ASSERT_TRUE(field->isFirstResponder());
            const auto keyboard =
                platform::ui::Application::sharedApplication().coveringKeyboardFrame(*window_);
            // Without a keyboard of some height the comparison with its top edge below would mean
            // nothing.
            ASSERT_GT(keyboard.size.height, 0) << "the keyboard is up";
            const Rect bar = identityInWindow(*page->navigationBar());
            const Rect name = identityInWindow(*page->nameRow());
            const Rect card = identityInWindow(*page->cardRow());
            const Rect next = identityInWindow(*page->nextStepButton());
            EXPECT_LE(next.maxY(), keyboard.minY()) << "Next under the keys";
            // The lower limit for the name row moves with the round: the bar's bottom edge at
            // first, the tips line's once that shows.
            EXPECT_GE(name.minY(),
                      tipsShown ? identityInWindow(*page->tipsView()).maxY() : bar.maxY())
                << "the name row under the bar or the tips";
            EXPECT_GE(card.minY(), name.maxY());
            EXPECT_GE(next.minY(), card.maxY() + 10) << "Next on the number row";
            field->resignFirstResponder();
            settle(1);
            // Also holds after the round with the tips line, so neither the lift nor the tips may
            // leave the rows displaced.
            EXPECT_EQ(page->nameRow()->frame(), laidOut[0]);
            EXPECT_EQ(page->cardRow()->frame(), laidOut[1]);
            EXPECT_EQ(page->nextStepButton()->frame(), laidOut[2]);
        }
        root_->popToRootViewControllerAnimated(false);
        settle(1);
    }
}

}  // namespace
