/*
 * These tests exercise the Driver, which finds views by query and then taps, types, dumps or waits
 * the way a user-level script would. The fixture builds a page with one easily found view of
 * several kinds plus awkward ones: two labels with the same text, one off screen and one hidden.
 * Failures come back as error values, so in the tap and type calls a false result means success.
 * The shared log records page and button events in order, which shows whether a tap really reached
 * its target.
 */
#include <gtest/gtest.h>

#include "ScreensTestSupport.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

using namespace platform::ui;
using screens_test::Log;

namespace {

class CountingFieldDelegate : public TextFieldDelegate {
  public:
    Log asked;
    // The string is recorded before the verdict, so refused characters appear in asked as well.
    bool textField(TextField&, TextRange, const std::string& s) override {
        asked.push_back(s);
        return s != "x";  // refuses one character
    }
};

class DriverTest : public screens_test::ScreensTest {
  protected:
    // The order of addSubview calls is part of the fixture: the path queries count subviews from
    // it. Inserting a view ahead of the title or the first plain label changes what "0/0" and
    // "0/Label[1]" refer to.
    void SetUp() override {
        ScreensTest::SetUp();
        page = screen("Page");
        window = showInWindow(page);
        auto root = page->view();

        title = View::make<Label>(Rect{0, 20, 375, 44});
        title->setText("我的资产");
        root->addSubview(title);

        button = Button::buttonWithType(ButtonType::Custom);
        button->setFrame(Rect{20, 500, 335, 44});
        button->setTitle("立即购买", ControlStateNormal);
        button->setAccessibilityIdentifier("buy");
        button->addTarget([this](Control&) { log->push_back("buy tapped"); },
                          ControlEventTouchUpInside);
        root->addSubview(button);

        field = View::make<TextField>(Rect{20, 200, 335, 40});
        field->setPlaceholder("请输入金额");
        fieldDelegate = std::make_shared<CountingFieldDelegate>();
        field->setDelegate(fieldDelegate);
        root->addSubview(field);

        // Two labels with identical text make a plain text query ambiguous. They can be told apart
        // by index, in the order they were added.
        for (int i = 0; i < 2; ++i) {
            auto l = View::make<Label>(Rect{20, 300.0 + 40 * i, 200, 30});
            l->setText("元");
            root->addSubview(l);
        }
        // At x = 400 it starts beyond the 375 points the title spans, so it is in the tree but
        // cannot be seen.
        auto offscreen = View::make<Label>(Rect{400, 300, 100, 30});
        offscreen->setText("看不见");
        root->addSubview(offscreen);
        auto hidden = View::make<Label>(Rect{20, 400, 100, 30});
        hidden->setText("隐藏");
        hidden->setHidden(true);
        root->addSubview(hidden);
    }

    std::shared_ptr<screens_test::LoggingScreen> page;
    std::shared_ptr<Window> window;
    std::shared_ptr<Label> title;
    std::shared_ptr<Button> button;
    std::shared_ptr<TextField> field;
    std::shared_ptr<CountingFieldDelegate> fieldDelegate;
};

TEST_F(DriverTest, FindsByTextIdentifierPathAndClass) {
    Driver driver;
    EXPECT_EQ(driver.find(Query::text("我的资产")).view, title);
    EXPECT_EQ(driver.find(Query::containing("资产")).view, title);
    EXPECT_EQ(driver.find(Query::identifier("buy")).view, button);
    // A button and its title label are one match: the button.
    EXPECT_EQ(driver.find(Query::text("立即购买")).view, button);
    EXPECT_EQ(driver.find(Query::text("请输入金额")).view, field);
    EXPECT_EQ(driver.find(Query::path("0/0")).view, title);
    // The index counts labels only and starts at zero. The title is Label[0], so Label[1] is the
    // first of the two identical labels, even though a button and a field sit between them.
    EXPECT_EQ(driver.find(Query::path("0/Label[1]")).view, driver.findAll(Query::text("元"))[0]);
    EXPECT_EQ(driver.find(Query::className("TextField")).view, field);
    // The @1 suffix is zero-based as well and picks the second match.
    EXPECT_EQ(driver.find(*Query::parse("text=元@1")).view, driver.findAll(Query::text("元"))[1]);
}

TEST_F(DriverTest, ReportsMissingAndAmbiguousViewsAsValues) {
    struct Case {
        Query query;
        long code;
        const char* inMessage;
    };
    // An index past the end counts as not found, not ambiguous, and its message still tells how
    // many views matched. Path failures name the step that could not be resolved.
    const std::vector<Case> cases = {
        {Query::text("没有这个"), DriverErrorNotFound, "没有这个"},
        {Query::text("看不见"), DriverErrorNotFound, "看不见"},  // off screen
        {Query::text("隐藏"), DriverErrorNotFound, "隐藏"},      // hidden
        {Query::text("元"), DriverErrorAmbiguous, "2 views match"},
        {Query::text("元").at(5), DriverErrorNotFound, "only 2 matches"},
        {Query::path("0/99"), DriverErrorNotFound, "visible subviews"},
        {Query::path("0/Switch"), DriverErrorNotFound, "no such visible subview"},
    };
    Driver driver;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query.describe());
        auto r = driver.find(c.query);
        EXPECT_EQ(r.view, nullptr);
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.error->domain, kDriverErrorDomain);
        EXPECT_EQ(r.error->code, c.code);
        EXPECT_NE(r.error->message.find(c.inMessage), std::string::npos) << r.error->message;
    }
    // A prefix with nothing after it does not parse, while a string with no prefix becomes a text
    // query.
    EXPECT_FALSE(Query::parse("id="));
    EXPECT_EQ(Query::parse("确定")->kind, Query::Kind::Text);
}

TEST_F(DriverTest, TapsGoThroughHitTestingAndCoveredViewsAreNotTapped) {
    Driver driver;
    ASSERT_FALSE(driver.tap(Query::text("立即购买")));
    // The page's own appearance events from SetUp come first; the tap adds exactly one entry.
    EXPECT_EQ(*log, (Log{"Page.load", "Page.willAppear", "Page.didAppear", "buy tapped"}));

    // Added last, so it lies in front, and its range 450..650 contains the button at 500..544. The
    // button can still be found, but hit testing would reach the cover, so tap() must report that
    // and fire nothing.
    auto cover = View::make<View>(Rect{0, 450, 375, 200});
    page->view()->addSubview(cover);
    log->clear();
    auto err = driver.tap(Query::identifier("buy"));
    ASSERT_TRUE(err);
    EXPECT_EQ(err->code, DriverErrorCovered);
    EXPECT_TRUE(log->empty());
}

TEST_F(DriverTest, TypingAsksTheDelegatePerCharacter) {
    Driver driver;
    EXPECT_TRUE(driver.typeText("1"));  // nothing is editing yet
    // Naming the field makes it the first responder, which deleteBackward() then relies on. The
    // refused "x" is skipped without ending the input, so the field holds "12".
    ASSERT_FALSE(driver.typeText("1x2", Query::text("请输入金额")));
    EXPECT_EQ(fieldDelegate->asked, (Log{"1", "x", "2"}));
    EXPECT_EQ(field->text(), "12");
    ASSERT_FALSE(driver.deleteBackward());
    EXPECT_EQ(field->text(), "1");
    EXPECT_TRUE(field->isFirstResponder());
}

TEST_F(DriverTest, TheFrontLayerWinsAndTheDumpShowsIt) {
    auto alert =
        AlertController::alertControllerWithTitle("提示", "元", AlertControllerStyle::Alert);
    alert->addAction(AlertAction::actionWithTitle("好", AlertActionStyle::Default));
    page->presentViewController(alert, false);
    Driver driver;
    // The same text is on two page labels and in the alert's message. Searching the front layer
    // alone gives one match; searching the page too would make the query ambiguous.
    auto r = driver.find(Query::text("元"));
    ASSERT_TRUE(r) << r.error->message;
    EXPECT_TRUE(r.view->isDescendantOfView(alert->view().get()));
    // Unlike find(), the dump also covers the page behind the alert, but it still leaves out the
    // hidden label.
    auto dump = driver.dump();
    EXPECT_NE(dump.find("\"我的资产\""), std::string::npos);
    EXPECT_NE(dump.find("AlertActionButton"), std::string::npos);
    EXPECT_EQ(dump.find("隐藏"), std::string::npos);
}

TEST_F(DriverTest, WaitMovesTheManualClock) {
    Driver driver;
    bool fired = false;
    platform::RunLoop::main().postDelayed(2, [&] { fired = true; });
    // The callback is due at 2 s. The first wait stops at 1.5 s, and the next 0.5 s reaches the
    // due time exactly, which is enough to run it.
    EXPECT_FALSE(driver.wait(1.5));
    EXPECT_FALSE(fired);
    driver.wait(0.5);
    EXPECT_TRUE(fired);
}

}  // namespace
