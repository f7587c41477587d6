// Keyboard avoidance on the manual clock: the screen holding a covered field moves up by
// exactly the overlap plus the distance, and back when the keyboard goes; opted-out screens
// and a disabled manager leave it alone. Also the button appearance's exclusive touch.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardAvoidance.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "tests/platform/ui/ScreensTestSupport.h"

using namespace platform::ui;

// A screen with one field at a chosen place (the keyboard's top is at 667 - 216 = 451).
class KeyboardFormScreen : public ViewController {
  public:
    void viewDidLoad() override {
        field = View::make<TextField>(Rect{20, 500, 200, 30});
        field->setAccessibilityIdentifier("field");
        view()->addSubview(field);
        other = View::make<TextField>(Rect{20, 100, 200, 30});
        other->setAccessibilityIdentifier("other");
        view()->addSubview(other);
        notes = View::make<TextView>(Rect{20, 300, 200, 40});
        notes->setAccessibilityIdentifier("notes");
        view()->addSubview(notes);
    }
    std::shared_ptr<TextField> field, other;
    std::shared_ptr<TextView> notes;
};

class KeyboardOptedOutScreen : public KeyboardFormScreen {};

// A screen with its own 64-point top bar over a scrolling form that fills the rest.
class KeyboardScrollingFormScreen : public ViewController {
  public:
    void viewDidLoad() override {
        const Rect all = view()->bounds();
        form = View::make<ScrollView>(Rect{0, 64, all.width(), all.height() - 64});
        form->setContentSize(Size{all.width(), 700});
        view()->addSubview(form);
        field = View::make<TextField>(Rect{20, 400, 200, 30});
        field->setAccessibilityIdentifier("field");
        form->addSubview(field);
        bar = View::make<View>(Rect{0, 0, all.width(), 64});
        view()->addSubview(bar);
    }
    std::shared_ptr<ScrollView> form;
    std::shared_ptr<TextField> field;
    std::shared_ptr<View> bar;
};

class KeyboardAvoidanceTest : public screens_test::ScreensTest {
  protected:
    void SetUp() override {
        ScreensTest::SetUp();
        screen = ViewController::make<KeyboardFormScreen>();
        window = showInWindow(screen);
        manager();  // listens from its first use, as the app's start-up makes it
    }
    static KeyboardAvoidance& manager() { return KeyboardAvoidance::sharedManager(); }
    // Taps the field and lets the keyboard finish showing.
    void focus(const std::string& id) {
        ASSERT_FALSE(driver.tap(Query::identifier(id)));
        driver.wait(kKeyboardAnimationDuration);
    }
    double rootY() const { return screen->view()->frame().y(); }

    std::shared_ptr<KeyboardFormScreen> screen;
    std::shared_ptr<Window> window;
    Driver driver;
};

TEST_F(KeyboardAvoidanceTest, ACoveredFieldLiftsItsScreenByOverlapPlusDistance) {
    struct Case {
        const char* what;
        Rect frame;
        std::optional<double> ownDistance;
        double defaultDistance;
        double expectedMove;
    };
    const Case cases[] = {
        {"covered, default gap", {20, 500, 200, 30}, std::nullopt, 10, 89},
        {"own gap wins", {20, 400, 200, 30}, 85, 10, 64},
        {"just covered by the gap", {20, 420, 200, 30}, std::nullopt, 10, 9},
        {"visible with its gap", {20, 400, 200, 30}, std::nullopt, 10, 0},
        {"changed default gap", {20, 400, 200, 30}, std::nullopt, 40, 19},
        {"negative gap is none", {20, 430, 200, 30}, -50, 10, 9},
        // A large gap stops where the field's top reaches the screen's top.
        {"capped at the top", {20, 60, 200, 30}, 500, 10, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        manager().setKeyboardDistanceFromTextField(c.defaultDistance);
        screen->field->setFrame(c.frame);
        screen->field->setKeyboardDistanceFromTextField(c.ownDistance);
        focus("field");
        EXPECT_DOUBLE_EQ(rootY(), -c.expectedMove);
        EXPECT_DOUBLE_EQ(manager().movedDistance(), c.expectedMove);
        EXPECT_TRUE(window->endEditing(true));
        driver.wait(1);
        EXPECT_DOUBLE_EQ(rootY(), 0);
        EXPECT_EQ(manager().movedView(), nullptr);
    }
}

TEST_F(KeyboardAvoidanceTest, ATextViewUsesItsOwnDistance) {
    screen->notes->setFrame(Rect{20, 420, 200, 40});
    screen->notes->setKeyboardDistanceFromTextField(160);
    focus("notes");
    EXPECT_DOUBLE_EQ(rootY(), -(460 + 160 - 451));
}

TEST_F(KeyboardAvoidanceTest, FocusMovingBetweenFieldsRecomputesFromTheRestingPlace) {
    focus("field");
    EXPECT_DOUBLE_EQ(rootY(), -89);
    // The other field is visible at rest: the screen goes back without a hide between.
    focus("other");
    EXPECT_DOUBLE_EQ(rootY(), 0);
    focus("field");
    EXPECT_DOUBLE_EQ(rootY(), -89);
    // Resigning hides the keyboard on the next turn, and the screen comes back.
    ASSERT_TRUE(screen->field->resignFirstResponder());
    driver.wait(1);
    EXPECT_DOUBLE_EQ(rootY(), 0);
}

TEST_F(KeyboardAvoidanceTest, OptedOutScreensAndADisabledManagerStayPut) {
    manager().disabledDistanceHandlingClasses().insert("KeyboardOptedOutScreen");
    auto optedOut = ViewController::make<KeyboardOptedOutScreen>();
    screen->presentViewController(optedOut, false);
    ASSERT_FALSE(driver.tap(optedOut->field));
    driver.wait(1);
    EXPECT_TRUE(optedOut->field->isFirstResponder());
    EXPECT_DOUBLE_EQ(optedOut->view()->frame().y(), 0);
    EXPECT_EQ(manager().movedView(), nullptr);
    optedOut->dismissViewControllerAnimated(false);
    driver.wait(1);

    manager().setEnable(false);
    focus("field");
    EXPECT_DOUBLE_EQ(rootY(), 0);

    // Disabling while lifted puts the screen back at once.
    manager().setEnable(true);
    focus("other");
    focus("field");
    ASSERT_DOUBLE_EQ(rootY(), -89);
    manager().setEnable(false);
    EXPECT_DOUBLE_EQ(rootY(), 0);
}

TEST_F(KeyboardAvoidanceTest, InANavigationStackTheStackMovesAndThePushedScreenCanOptOut) {
    auto pushed = ViewController::make<KeyboardFormScreen>();
    auto nav = ViewController::make<NavigationController>(ViewController::make<ViewController>());
    window = showInWindow(nav);
    nav->pushViewController(pushed, false);
    driver.wait(1);
    const Rect inWindow = pushed->field->convertRectToView(pushed->field->bounds(), nullptr);
    ASSERT_GT(inWindow.maxY() + 10, 451);

    ASSERT_FALSE(driver.tap(pushed->field));
    EXPECT_DOUBLE_EQ(nav->view()->frame().y(), -(inWindow.maxY() + 10 - 451));
    EXPECT_EQ(manager().movedView(), nav->view());
    window->endEditing(true);
    driver.wait(1);
    EXPECT_DOUBLE_EQ(nav->view()->frame().y(), 0);

    manager().disabledDistanceHandlingClasses().insert(pushed->className());
    ASSERT_FALSE(driver.tap(pushed->field));
    EXPECT_DOUBLE_EQ(nav->view()->frame().y(), 0);
}

// A field in a scrolling form scrolls inside it: the screen, and the bar at its top, stay
// where they are; the form scrolls back when the keyboard goes.
TEST_F(KeyboardAvoidanceTest, AFieldInAScrollingFormScrollsItAndTheScreenStays) {
    struct Case {
        const char* what;
        double fieldY;  // in the form's content, the form starting at 64 on the screen
        double distance;
        double expectedScroll;
        bool gapKept;  // the field's bottom plus its gap sits at the keyboard's top
    };
    const Case cases[] = {
        // 64 + 400 + 30 + 10 - 451
        {"covered, small gap", 400, 10, 53, true},
        // The content's end (700) is in reach: the room grows by the keyboard and the gap.
        {"near the content's end", 560, 10, 64 + 560 + 30 + 10 - 451, true},
        // A large gap stops where the field's top reaches the form's top, under the bar.
        {"capped at the form's top", 150, 500, 150, false},
        {"visible with its gap", 300, 10, 0, false},
    };
    auto form = ViewController::make<KeyboardScrollingFormScreen>();
    auto nav = ViewController::make<NavigationController>(ViewController::make<ViewController>());
    window = showInWindow(nav);
    nav->pushViewController(form, false);
    driver.wait(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form->field->setFrame(Rect{20, c.fieldY, 200, 30});
        form->field->setKeyboardDistanceFromTextField(c.distance);
        form->form->setContentOffset(Point{0, 0});
        ASSERT_FALSE(driver.tap(form->field));
        driver.wait(kKeyboardAnimationDuration);
        EXPECT_DOUBLE_EQ(nav->view()->frame().y(), 0);
        EXPECT_DOUBLE_EQ(form->bar->convertRectToView(form->bar->bounds(), nullptr).y(), 0);
        EXPECT_DOUBLE_EQ(form->form->contentOffset().y, c.expectedScroll);
        const Rect shown = form->field->convertRectToView(form->field->bounds(), nullptr);
        EXPECT_GE(shown.minY(), 64);
        if (c.gapKept) {
            EXPECT_DOUBLE_EQ(shown.maxY() + c.distance, 451);
        }
        window->endEditing(true);
        driver.wait(1);
        EXPECT_DOUBLE_EQ(form->form->contentOffset().y, 0);
        EXPECT_DOUBLE_EQ(form->form->contentInset().bottom, 0);
        EXPECT_EQ(manager().scrolledView(), nullptr);
    }

    // A pager turns whole pages: a field on one moves the screen as elsewhere.
    form->form->setPagingEnabled(true);
    form->field->setFrame(Rect{20, 400, 200, 30});
    form->field->setKeyboardDistanceFromTextField(10);
    ASSERT_FALSE(driver.tap(form->field));
    driver.wait(kKeyboardAnimationDuration);
    EXPECT_DOUBLE_EQ(form->form->contentOffset().y, 0);
    EXPECT_DOUBLE_EQ(nav->view()->frame().y(), -53);
    window->endEditing(true);
    driver.wait(1);
    EXPECT_DOUBLE_EQ(nav->view()->frame().y(), 0);
    form->form->setPagingEnabled(false);

    // Scrolled on by hand while the keyboard is up, the form goes back by the same move only.
    form->field->setFrame(Rect{20, 400, 200, 30});
    form->field->setKeyboardDistanceFromTextField(10);
    ASSERT_FALSE(driver.tap(form->field));
    driver.wait(kKeyboardAnimationDuration);
    ASSERT_DOUBLE_EQ(form->form->contentOffset().y, 53);
    form->form->setContentOffset(Point{0, 123});
    window->endEditing(true);
    driver.wait(1);
    EXPECT_DOUBLE_EQ(form->form->contentOffset().y, 70);
    EXPECT_DOUBLE_EQ(nav->view()->frame().y(), 0);
}

TEST_F(KeyboardAvoidanceTest, ResetForgetsTheSettingsAndStopsListening) {
    manager().setEnable(false);
    manager().setEnableAutoToolbar(false);
    manager().setKeyboardDistanceFromTextField(30);
    manager().disabledDistanceHandlingClasses().insert("X");
    KeyboardAvoidance::resetForTesting();
    // Not listening until used again: a covered field moves nothing.
    focus("field");
    EXPECT_DOUBLE_EQ(rootY(), 0);
    window->endEditing(true);
    driver.wait(1);

    EXPECT_TRUE(manager().enable());
    EXPECT_TRUE(manager().enableAutoToolbar());
    EXPECT_DOUBLE_EQ(manager().keyboardDistanceFromTextField(), 10);
    EXPECT_TRUE(manager().disabledDistanceHandlingClasses().empty());
    focus("field");
    EXPECT_DOUBLE_EQ(rootY(), -89);
}

TEST(ButtonAppearanceTest, ButtonsMadeAfterwardsCopyExclusiveTouch) {
    Application::sharedApplication().reset();
    auto before = Button::buttonWithType(ButtonType::Custom);
    Button::appearance().exclusiveTouch = true;
    auto after = Button::buttonWithType(ButtonType::Custom);
    auto plainView = View::make<View>();
    EXPECT_FALSE(before->isExclusiveTouch());
    EXPECT_TRUE(after->isExclusiveTouch());
    EXPECT_FALSE(plainView->isExclusiveTouch());
    after->setExclusiveTouch(false);
    EXPECT_FALSE(after->isExclusiveTouch());

    Application::sharedApplication().reset();
    EXPECT_FALSE(Button::appearance().exclusiveTouch);
    EXPECT_FALSE(View::make<Button>()->isExclusiveTouch());
}

// With resign on a touch outside, a tap on the page beside the field puts the keyboard away;
// a tap on another field, a text view or a button leaves the editing to them.
TEST_F(KeyboardAvoidanceTest, ATapBesideTheFieldEndsEditingWhenAskedTo) {
    int taps = 0;
    auto button = View::make<Button>(Rect{240, 100, 60, 30});
    button->addTarget([&](Control&) { ++taps; }, ControlEventTouchUpInside);
    screen->view()->addSubview(button);
    auto& app = Application::sharedApplication();
    const Point beside{300, 200};

    focus("other");
    ASSERT_FALSE(driver.tapAt(beside));
    EXPECT_TRUE(screen->other->isFirstResponder()) << "off unless asked for";

    manager().setShouldResignOnTouchOutside(true);
    focus("other");
    ASSERT_FALSE(driver.tap(button));
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(screen->other->isFirstResponder());
    focus("notes");
    EXPECT_TRUE(screen->notes->isFirstResponder());
    focus("other");
    EXPECT_TRUE(screen->other->isFirstResponder());
    ASSERT_FALSE(driver.tapAt(beside));
    EXPECT_FALSE(screen->other->isFirstResponder());
    driver.wait(kKeyboardAnimationDuration);
    EXPECT_FALSE(app.isKeyboardVisible());
}
