// The SMS-code box over its page: it rises with the keyboard while its field edits, and a tap
// beside the field puts the keyboard away and the box back together, so its buttons never
// lie under the keyboard, not even for the length of the animation.

#include <gtest/gtest.h>

#include <memory>

#include "QVBaseUI/QVSmsCodeBox.h"
#include "QVWidgetTestFixture.h"
#include "platform/ui/Driver.h"
#include "platform/ui/TextField.h"

using namespace platform::ui;

namespace {

// Hands the field's editing to the box, as the pop-ups do.
struct SmsCodeBoxFieldRelay : TextFieldDelegate {
    QVSmsCodeBox* box = nullptr;
    void textFieldDidBeginEditing(TextField&) override { box->editingBegan(); }
    void textFieldDidEndEditing(TextField&) override { box->editingEnded(); }
};

class QVSmsCodeBoxTest : public QVWidgetTest {};

TEST_F(QVSmsCodeBoxTest, ATapBesideTheFieldLowersTheBoxTogetherWithTheKeyboard) {
    for (int sizeClass : {1, 5}) {
        SCOPED_TRACE(sizeClass);
        Screen::mainScreen().setSizeClass(sizeClass);
        auto popup = View::make<View>(Screen::mainScreen().bounds());
        showView(popup);
        const double restY = popup->bounds().height() / 2 - 115;
        auto box = View::make<View>(Rect{40, restY, 240, 230});
        popup->addSubview(box);
        auto field = View::make<TextField>(Rect{20, 80, 110, 40});
        box->addSubview(field);
        QVSmsCodeBox codeBox(popup, box);
        auto relay = std::make_shared<SmsCodeBoxFieldRelay>();
        relay->box = &codeBox;
        field->setDelegate(relay);
        auto& app = Application::sharedApplication();

        ASSERT_TRUE(field->becomeFirstResponder());
        runPending();
        ASSERT_TRUE(app.isKeyboardVisible());
        EXPECT_DOUBLE_EQ(box->frame().y(), restY + codeBox.editingOffset()) << "raised";
        advance(0.3);

        ASSERT_FALSE(Driver(window_).tapAt(Point{10, 30}));
        runPending();
        // The keyboard goes at the tap, with the box: neither waits for the other's animation.
        EXPECT_FALSE(app.isKeyboardVisible());
        EXPECT_FALSE(field->isFirstResponder());
        EXPECT_DOUBLE_EQ(box->frame().y(), restY);
        advance(0.3);
        EXPECT_DOUBLE_EQ(box->frame().y(), restY);
        EXPECT_DOUBLE_EQ(codeBox.offset(), 0);

        // A tap with the keyboard down moves nothing.
        ASSERT_FALSE(Driver(window_).tapAt(Point{10, 30}));
        advance(0.3);
        EXPECT_DOUBLE_EQ(box->frame().y(), restY);
        window_->removeFromScreen();
        window_.reset();
    }
}

}  // namespace
