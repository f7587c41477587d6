/*
 * Checks the helpers that turn plain values into what screens display: colours, fonts scaled to
 * the screen, text sizes, styled amounts and HTML labels, along with opening web pages and making
 * cells and back items. The colour, measuring and amount tests are pure calls with compared
 * results. The others touch process-wide state such as the main screen, the run loop, the screen
 * registry and the root stack, so their fixtures or last lines put it back. Deferred work runs on
 * a manual clock and test-mode queues, which lets a test look at a label both before and after the
 * update.
 */
#include <gtest/gtest.h>

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVNavigationController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMeasure.h"
#include "tests/app/QVBaseLib/QVStandInRoutes.h"

using namespace platform::ui;

namespace {

TEST(QVColorTest, ValuesAreAlphaRedGreenBlueBytes) {
    Color main = QVColor::colorWithValue(0xFF976A01);
    EXPECT_DOUBLE_EQ(main.red, 0x97 / 255.0);
    EXPECT_DOUBLE_EQ(main.green, 0x6A / 255.0);
    EXPECT_DOUBLE_EQ(main.blue, 0x01 / 255.0);
    EXPECT_DOUBLE_EQ(main.alpha, 1.0);
    // Leaving out the top byte does not mean opaque: the alpha byte is then 0, and the result is
    // the same colour, fully transparent.
    Color clear = QVColor::colorWithValue(0x976A01);
    EXPECT_EQ(clear, main.withAlpha(0));
    EXPECT_EQ(QVColor::mainColor(), main);
    // Here the channels are given from 0 to 255 but alpha as a fraction: 51 / 255 = 0.2, while 0.5
    // stays as it is.
    EXPECT_EQ(QVColor::colorWithR(255, 51, 0, 0.5), Color::rgba(1, 0.2, 0, 0.5));
}

class QVFontTest : public ::testing::Test {
  protected:
    // The main screen is shared by the whole process, so a size class left behind would change
    // sizes in later tests.
    void TearDown() override { Screen::mainScreen().reset(); }
};

TEST_F(QVFontTest, ScaledSizesFollowTheScreenWidth) {
    struct Case {
        int sizeClass;
        double expected;
    };
    // Classes 1 and 2 keep the size. The larger ones grow by a third of the extra width over a
    // base of 320: class 3 gives 15 * 338.33 / 320, about 15.86, and class 4 gives 15 * 351.33 /
    // 320, about 16.47.
    const Case cases[] = {
        {1, 15}, {2, 15}, {3, 15 * (320 + 55 / 3.0) / 320}, {4, 15 * (320 + 94 / 3.0) / 320}};
    for (const auto& c : cases) {
        Screen::mainScreen().setSizeClass(c.sizeClass);
        Font font = QVFont::fontBiggerWithName("Aileron-Thin", 15);
        EXPECT_EQ(font.family, "Aileron-Thin");
        EXPECT_NEAR(font.pointSize, c.expected, 1e-9) << c.sizeClass;
        EXPECT_EQ(QVFont::fontSize(15).family, "HelveticaNeue-Light");
        EXPECT_NEAR(QVFont::fontBoldSize(15).pointSize, c.expected, 1e-9);
        EXPECT_EQ(QVFont::fontBoldSize(15).weight, FontWeight::Bold);
    }
    Screen::mainScreen().setSizeClass(3);
    EXPECT_NEAR(QVFont::fontBiggerWithName("x", 15).pointSize, 15.86, 0.005);
}

TEST_F(QVFontTest, NamedFacesAndFallbacks) {
    // These named helpers return the size they are given, without the scaling above. Where the
    // face is not available the system font of the same size takes its place.
    EXPECT_EQ(QVFont::titleFont(), Font::systemFont(19));
    EXPECT_EQ(QVFont::aileronThinFontSize(20), Font::fontWithName("Aileron-Thin", 20));
    EXPECT_EQ(QVFont::aileronRegularFontSize(20).family, "Aileron-Regular");
    EXPECT_EQ(QVFont::aileronUltraLightFontSize(20).family, "Aileron-UltraLight");
    EXPECT_EQ(QVFont::fzzhengRegularFontSize(13), Font::systemFont(13));
    EXPECT_EQ(QVFont::systemUltraLightItalicFontSize(13).family, "AvenirNextCondensed-UltraLight");
    // The stand-in phone has neither Hiragino face.
    EXPECT_EQ(QVFont::hiraginoFontSize(14), Font::systemFont(14));
}

TEST(QVBaseUICommonTest, OneLineSizeAddsOnePointAndCutsTheHeight) {
    // Empty text measures as zero in both directions, without the extra point of height.
    EXPECT_EQ(QVBaseUICommon::sizeString("", Font::systemFont(15)), Size{});
    Font font = Font::systemFont(15);
    TextAttributes attributes;
    attributes.font = font;
    Size measured = sizeWithAttributes("12,345.67", attributes);
    Size size = QVBaseUICommon::sizeString("12,345.67", font);
    EXPECT_DOUBLE_EQ(size.width, measured.width);
    // One point is added and the fraction then cut, so a measured height of 17.9 would become 18.
    // The width is passed on unrounded.
    EXPECT_DOUBLE_EQ(size.height, std::floor(measured.height + 1));

    // The text breaks into lines within the 60 points even with the truncating mode. The later
    // call adds 10 points of line spacing, which makes the same text taller.
    Size wrapped = QVBaseUICommon::sizeString("一段很长的说明文字，需要换行才能放下", font,
                                              Size{60, 1000}, LineBreakMode::TruncatingTail);
    EXPECT_LE(wrapped.width, 60);
    EXPECT_GT(wrapped.height, size.height);
    Size spaced = QVBaseUICommon::sizeString("一段很长的说明文字，需要换行才能放下", font,
                                             Size{60, 1000}, LineBreakMode::WordWrapping, 10);
    EXPECT_GT(spaced.height, wrapped.height);
}

TEST(QVBaseUICommonTest, AmountRateAndRangeTexts) {
    Font number = Font::fontWithName("Aileron-Thin", 30);
    // A font of size 4 in either position is refused, and the caller gets no text at all rather
    // than a partly styled one.
    EXPECT_EQ(QVBaseUICommon::fillLabel("1.00元", number, Font::systemFont(4)), std::nullopt);
    EXPECT_EQ(QVBaseUICommon::fillLabel("1.00元", Font::systemFont(4), number), std::nullopt);

    auto amount = QVBaseUICommon::fillLabel("1,234.50元元", number, Font::systemFont(12));
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->attributesAt(0).font, number);
    // Positions count characters, not UTF-8 bytes: the eight characters of "1,234.50" take 0 to 7,
    // so the two unit signs sit at 8 and 9.
    EXPECT_EQ(amount->attributesAt(8).font, Font::systemFont(12));  // the first "元" only
    EXPECT_EQ(amount->attributesAt(9).font, number);
    EXPECT_EQ(amount->attributesAt(0).paragraphStyle->alignment, TextAlignment::Center);

    // The long argument picks the overload that takes a system font size for the sign instead of a
    // font. The percent sign is at position 4, after "4.50".
    auto rate = QVBaseUICommon::fillLabel("4.50%", number, 14L);
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->attributesAt(4).font, Font::systemFont(14));
    EXPECT_EQ(rate->attributesAt(0).font, number);

    // This overload styles just the matching part, here from position 2, and leaves the rest
    // without a font. If the part does not occur, the text still comes back, but with no
    // attributes.
    auto part = QVBaseUICommon::fillLabel("已省10元", std::string("10"), 20L);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->attributesAt(2).font, Font::systemFont(20));
    EXPECT_FALSE(part->attributesAt(0).font);
    auto none = QVBaseUICommon::fillLabel("已省10元", std::string("99"), 20L);
    EXPECT_TRUE(none->attributesAt(0).isEmpty());
}

class QVBaseUICommonScreenTest : public ::testing::Test {
  protected:
    // Time moves only when a test moves it, and background work waits for drain, so nothing runs
    // between a call and the checks after it.
    void SetUp() override {
        platform::RunLoop::main().reset();
        platform::RunLoop::main().useManualClock();
        platform::BackgroundQueues::setTestMode(true);
    }
    void TearDown() override {
        // The registered maker captures a local list of the test by reference, so it must not
        // outlive the test. The root stack is dropped for the same reason of not reaching the next
        // test.
        QVAppRoutes::registerScreen("QVWKWebViewController", nullptr);
        QVSetStandInRoot(nullptr);
        platform::BackgroundQueues::reset();
        platform::BackgroundQueues::setTestMode(false);
        platform::RunLoop::main().reset();
    }
};

TEST_F(QVBaseUICommonScreenTest, WebPagesPushOnTheGivenOrTheRootStack) {
    std::vector<std::shared_ptr<QVWebViewModel>> opened;
    QVAppRoutes::registerScreen(
        "QVWKWebViewController",
        [&](const std::any& params) -> std::shared_ptr<platform::ui::ViewController> {
            // The cast throws unless the parameter holds exactly this shared pointer type, so the
            // test also pins down what callers must hand to the web screen.
            auto model = std::any_cast<std::shared_ptr<QVWebViewModel>>(params);
            opened.push_back(model);
            return ViewController::make();
        });
    auto root = ViewController::make<QVNavigationController>(ViewController::make());
    QVSetStandInRoot(root);

    QVBaseUICommon::showWebViewControllerWithUrl("https://example.com/agreement");
    ASSERT_EQ(root->viewControllers().size(), 2u);
    // The page's view is already loaded once the call returns.
    EXPECT_TRUE(root->viewControllers().back()->isViewLoaded());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]->requestUrl, "https://example.com/agreement");
    EXPECT_FALSE(opened[0]->navigationController);

    // An explicit null stack behaves like a missing one and falls back to the root, which now
    // holds three screens. The next call names its own stack and leaves the root at three.
    QVBaseUICommon::showWebViewControllerWithUrl("https://example.com/a", nullptr);
    EXPECT_EQ(root->viewControllers().size(), 3u);

    auto other = ViewController::make<NavigationController>(ViewController::make());
    QVBaseUICommon::showWebViewControllerWithUrl("https://example.com/b", other);
    EXPECT_EQ(other->viewControllers().size(), 2u);
    EXPECT_EQ(root->viewControllers().size(), 3u);
}

TEST_F(QVBaseUICommonScreenTest, CellsComeFromTheTableOrTheLastObjectOfTheirFile) {
    auto lastCell = View::make<TableViewCell>(TableViewCellStyle::Default, "QVTestCell");
    // The maker returns a plain view before the cell, so getting the cell back proves that the
    // last object is taken and not the first.
    QVBaseUICommon::registerNib("QVTestCell", [lastCell] {
        return std::vector<std::shared_ptr<View>>{View::make<View>(), lastCell};
    });
    auto table = View::make<TableView>();
    EXPECT_EQ(QVBaseUICommon::cellFromIdentifier("QVTestCell", table), lastCell);
    EXPECT_EQ(QVBaseUICommon::cellFromIdentifier("QVNoSuchCell", table), nullptr);
}

TEST_F(QVBaseUICommonScreenTest, StatusBar) {
    QVBaseUICommon::updateStatusBarStyle(StatusBarStyle::LightContent);
    EXPECT_EQ(Application::sharedApplication().statusBarStyle(), StatusBarStyle::LightContent);
    QVBaseUICommon::setStatusBarStyleHide(true);
    EXPECT_TRUE(Application::sharedApplication().isStatusBarHidden());
    // This fixture does not restore the shared application's status bar, so the test does it
    // itself.
    QVBaseUICommon::setStatusBarStyleHide(false);
    QVBaseUICommon::updateStatusBarStyle(StatusBarStyle::Default);
}

TEST_F(QVBaseUICommonScreenTest, HtmlFillsAtOnceOrOnALaterTurn) {
    auto label = View::make<Label>();
    AttributedString buffer("old");
    QVBaseUICommon::fillLable(label, "<p>年化<b>4.5%</b><script>x()</script></p>", buffer,
                              TextAlignment::Center, Font::systemFont(13));
    // Tags are dropped and so is the script with its content. The buffer passed in is overwritten
    // with the same text.
    EXPECT_EQ(label->text(), "年化4.5%");
    EXPECT_EQ(buffer.string(), "年化4.5%");
    EXPECT_EQ(label->textAlignment(), TextAlignment::Center);
    EXPECT_TRUE(label->adjustsFontSizeToFitWidth());
    // Position 2 is the "4" inside the bold tag, so the given font wins over the bold from the
    // markup.
    EXPECT_EQ(label->attributedText().attributesAt(2).font, Font::systemFont(13));

    // Nothing for an empty text or no label.
    QVBaseUICommon::fillLable(label, "", buffer, TextAlignment::Left, std::nullopt);
    EXPECT_EQ(label->text(), "年化4.5%");

    QVBaseUICommon::fillGCDLable(label, "<font color=\"#FF0000\">红</font>字", TextAlignment::Left);
    EXPECT_EQ(label->text(), "年化4.5%");  // not before the caller has returned
    // Finish the background work first, then let the main run loop carry out what is waiting
    // there; the label is read after both.
    platform::BackgroundQueues::drain();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(label->text(), "红字");
    EXPECT_EQ(label->attributedText().attributesAt(0).foregroundColor, Color::fromRGB(0xFF0000));

    QVBaseUICommon::fillGCDLable(label, "一<br>二", TextAlignment::Left, Font::systemFont(12), 6);
    platform::BackgroundQueues::drain();
    platform::RunLoop::main().runUntilIdle();
    // The line break tag becomes a newline, and the last argument arrives as the paragraph's line
    // spacing.
    EXPECT_EQ(label->text(), "一\n二");
    auto attributes = label->attributedText().attributesAt(0);
    EXPECT_EQ(attributes.paragraphStyle->lineSpacing, 6);
    EXPECT_EQ(attributes.font, Font::systemFont(12));
}

TEST(QVBaseUICommonBackItemTest, BackItemNeedsATargetAndSendsItsAction) {
    EXPECT_EQ(QVBaseUICommon::createNavigationBarBackItemWithTarget(nullptr), nullptr);
    // The target can be a plain shared object and need not be a view or a screen.
    auto owner = std::make_shared<int>(0);
    int taps = 0;
    auto item = QVBaseUICommon::createNavigationBarBackItemWithTarget(
        QVTargetAction::make(owner, [&](QVSender) { ++taps; }));
    ASSERT_TRUE(item);
    auto button = std::dynamic_pointer_cast<Button>(item->customView());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->tag(), 1);
    EXPECT_EQ(button->frame().size, (Size{10, 17}));
    // Sending the event straight to the button avoids the need for a window, and the count of one
    // shows that the action is wired up once.
    button->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);
}

}  // namespace
