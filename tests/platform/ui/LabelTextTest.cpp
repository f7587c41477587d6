#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopTrace.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/TextMeasureWarmup.h"
#include "platform/ui/Window.h"

using namespace platform::ui;

namespace {

TextAttributes fontAttrs(double size) {
    TextAttributes a;
    a.font = Font::systemFont(size);
    return a;
}

}  // namespace

// ---- UTF-16 offsets over UTF-8

TEST(Utf16Test, LengthsAndOffsetsCountSurrogatePairsAsTwo) {
    struct Case {
        const char* text;
        std::size_t utf16;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"理财", 2},
        {"a😀b", 4},
        {"¥100", 4},
        {"\xff"
         "a",
         2},  // bad byte counts one
    };
    for (auto& c : cases) EXPECT_EQ(utf16Length(c.text), c.utf16) << c.text;

    std::string s = "a😀b";  // a: byte 0, 😀: bytes 1..4 (units 1..2), b: byte 5 (unit 3)
    EXPECT_EQ(utf8OffsetForUtf16(s, 1), 1u);
    EXPECT_EQ(utf8OffsetForUtf16(s, 2), 1u);  // inside the pair: start of the character
    EXPECT_EQ(utf8OffsetForUtf16(s, 3), 5u);
    EXPECT_EQ(utf8OffsetForUtf16(s, 99), s.size());
    EXPECT_EQ(utf16OffsetForUtf8(s, 5), 3u);
}

TEST(Utf16Test, RangesNeverSplitACharacter) {
    std::string s = "a😀b";
    EXPECT_EQ(clampRange(s, {2, 1}), (TextRange{1, 2}));  // half a pair widens to the pair
    EXPECT_EQ(clampRange(s, {3, 10}), (TextRange{3, 1}));
    EXPECT_EQ(clampRange(s, {10, 1}), (TextRange{4, 0}));
    EXPECT_EQ(utf16Substring(s, {1, 2}), "😀");
    EXPECT_EQ(replaceUtf16Range("138 0013", {3, 1}, ""), "1380013");
    EXPECT_EQ(replaceUtf16Range("理财", {1, 0}, "x"), "理x财");
}

// ---- Attributed strings

TEST(AttributedStringTest, RunsCoverTheTextAndMergeEqualNeighbours) {
    AttributedString s("Hello world", fontAttrs(14));
    TextAttributes red;
    red.foregroundColor = Color::red_();
    s.addAttributes(red, {6, 5});
    ASSERT_EQ(s.runs().size(), 2u);
    EXPECT_EQ(s.runs()[1].range, (TextRange{6, 5}));
    EXPECT_EQ(s.runs()[1].attributes.font, Font::systemFont(14));  // merged, not replaced
    EXPECT_EQ(s.runs()[1].attributes.foregroundColor, Color::red_());

    s.addAttributes(red, {0, 6});
    ASSERT_EQ(s.runs().size(), 1u);
    EXPECT_EQ(s.runs()[0].range, (TextRange{0, 11}));

    s.setAttributes({}, {0, 5});
    EXPECT_FALSE(s.attributesAt(0).font.has_value());
    TextRange eff;
    EXPECT_TRUE(s.attributesAt(7, &eff).font.has_value());
    EXPECT_EQ(eff, (TextRange{5, 6}));
}

TEST(AttributedStringTest, EditsKeepAttributesAroundThem) {
    TextAttributes big = fontAttrs(20), small = fontAttrs(10);
    AttributedString s("¥", small);
    s.append("100", big);
    EXPECT_EQ(s.string(), "¥100");
    EXPECT_EQ(s.length(), 4u);

    s.replaceCharacters({2, 1}, "99");  // inside the big run: takes its attributes
    EXPECT_EQ(s.string(), "¥1990");
    EXPECT_EQ(s.attributesAt(2).font, Font::systemFont(20));

    AttributedString sub = s.substring({0, 2});
    EXPECT_EQ(sub.string(), "¥1");
    ASSERT_EQ(sub.runs().size(), 2u);
    EXPECT_EQ(sub.runs()[0].attributes.font, Font::systemFont(10));

    s.insert(AttributedString("+", small), 0);
    EXPECT_EQ(s.string(), "+¥1990");
    EXPECT_EQ(s.runs().front().range, (TextRange{0, 2}));  // "+" joined the small "¥"
}

// ---- Measuring

TEST(TextMeasureTest, SizesGrowWithTextAndFont) {
    Size one = sizeWithAttributes("理财", fontAttrs(15));
    Size two = sizeWithAttributes("理财理财", fontAttrs(15));
    Size bigger = sizeWithAttributes("理财", fontAttrs(30));
    EXPECT_GT(one.width, 0);
    EXPECT_GT(two.width, one.width * 1.8);
    EXPECT_DOUBLE_EQ(two.height, one.height);
    EXPECT_GT(bigger.width, one.width * 1.8);
    EXPECT_GT(bigger.height, one.height);
    EXPECT_EQ(sizeWithAttributes("", fontAttrs(15)), (Size{0, 0}));
    // Deterministic.
    EXPECT_EQ(sizeWithAttributes("理财", fontAttrs(15)), one);
}

TEST(TextMeasureTest, KernAndLineSpacingAddSpace) {
    TextAttributes plain = fontAttrs(15);
    TextAttributes kerned = plain;
    kerned.kern = 3;
    EXPECT_GT(sizeWithAttributes("abcdef", kerned).width,
              sizeWithAttributes("abcdef", plain).width + 10);

    std::string text = "一二三四五六七八九十一二三四五六七八九十";
    Rect tight = boundingRectWithSize(text, {100, 0}, plain);
    TextAttributes spaced = plain;
    ParagraphStyle ps;
    ps.lineSpacing = 10;
    spaced.paragraphStyle = ps;
    Rect loose = boundingRectWithSize(text, {100, 0}, spaced);
    EXPECT_LE(tight.width(), 100);
    EXPECT_GT(loose.height(), tight.height() + 10);
}

TEST(TextMeasureTest, WrapsAtTheWidthAndHonoursTheLineLimit) {
    AttributedString text(
        "这是一段很长的说明文字，用来检查换行是否按照宽度进行，并且行数限制是否生效。",
        fontAttrs(15));
    TextLayoutParams p;
    p.numberOfLines = 0;
    p.width = 0;
    TextMeasurement oneLine = measureText(text, p);
    EXPECT_EQ(oneLine.lineCount, 1);

    p.width = 100;
    TextMeasurement wrapped = measureText(text, p);
    EXPECT_GT(wrapped.lineCount, 3);
    EXPECT_LE(wrapped.size.width, 100);
    EXPECT_FALSE(wrapped.truncated);

    p.numberOfLines = 2;
    TextMeasurement limited = measureText(text, p);
    EXPECT_EQ(limited.lineCount, 2);
    EXPECT_EQ(limited.totalLineCount, wrapped.lineCount);
    EXPECT_TRUE(limited.truncated);
    EXPECT_LT(limited.size.height, wrapped.size.height);
    EXPECT_NEAR(limited.size.height * wrapped.lineCount / 2, wrapped.size.height, 2);
}

TEST(TextMeasureTest, ShrinkScaleFitsTheWidthDownToTheMinimum) {
    AttributedString text("12,345,678.90", fontAttrs(30));
    TextLayoutParams p;
    p.width = sizeWithAttributes("12,345,678.90", fontAttrs(30)).width * 0.7;
    double s = fitFontScale(text, p, 0.5);
    EXPECT_LT(s, 0.75);
    EXPECT_GE(s, 0.6);
    p.fontScale = s;
    p.numberOfLines = 1;
    EXPECT_LE(measureText(text, p).size.width, p.width);
    EXPECT_DOUBLE_EQ(fitFontScale(text, p, 0.9), 0.9);  // cannot fit: stops at the minimum
}

TEST(FontTest, MetricsScaleWithSizeAndNamedWeights) {
    Font f = Font::systemFont(10), g = Font::systemFont(20);
    EXPECT_GT(f.lineHeight(), 10);
    EXPECT_NEAR(g.lineHeight(), 2 * f.lineHeight(), 0.5);
    EXPECT_GT(f.ascender(), 0);
    EXPECT_LT(f.descender(), 0);
    EXPECT_EQ(weightForFontName("PingFangSC-Medium"), FontWeight::Medium);
    EXPECT_EQ(weightForFontName("PingFangSC-Semibold"), FontWeight::Semibold);
    EXPECT_EQ(weightForFontName("DINAlternate-Bold"), FontWeight::Bold);
    EXPECT_EQ(weightForFontName("Helvetica"), FontWeight::Regular);
}

// ---- Label

TEST(LabelTest, TextAndAttributedTextReplaceEachOther) {
    auto label = View::make<Label>();
    label->setFont(Font::systemFont(13));
    label->setTextColor(Color::red_());
    label->setText("收益");
    AttributedString shown = label->attributedText();
    EXPECT_EQ(shown.string(), "收益");
    EXPECT_EQ(shown.attributesAt(0).font, Font::systemFont(13));
    EXPECT_EQ(shown.attributesAt(0).foregroundColor, Color::red_());

    AttributedString styled("7.5%", fontAttrs(20));
    label->setAttributedText(styled);
    EXPECT_EQ(label->text(), "7.5%");
    EXPECT_TRUE(label->hasAttributedText());
    EXPECT_EQ(label->attributedText().attributesAt(0).font, Font::systemFont(20));  // run wins
    EXPECT_EQ(label->attributedText().attributesAt(0).foregroundColor,
              Color::red_());  // label fills in
    EXPECT_NE(label->describe().find("\"7.5%\""), std::string::npos);

    label->setText("x");
    EXPECT_FALSE(label->hasAttributedText());
}

TEST(LabelTest, SizeThatFitsWrapsOnlyWithMoreLines) {
    auto label = View::make<Label>();
    label->setFont(Font::systemFont(15));
    label->setText("这是一段很长的说明文字，用来检查标签的换行与尺寸计算。");
    Size single = label->sizeThatFits({120, 0});
    EXPECT_GT(single.width, 120);  // one line does not wrap
    label->setNumberOfLines(0);
    Size multi = label->sizeThatFits({120, 0});
    EXPECT_LE(multi.width, 120);
    EXPECT_GT(multi.height, single.height * 2);
    label->setNumberOfLines(2);
    Size two = label->sizeThatFits({120, 0});
    EXPECT_GT(two.height, single.height);
    EXPECT_LT(two.height, multi.height);
    EXPECT_EQ(std::floor(two.height), two.height);  // whole points

    label->setFrame(Rect{0, 0, 120, two.height});
    EXPECT_TRUE(label->isTruncated());
    label->setText("");
    EXPECT_EQ(label->intrinsicContentSize(), (Size{0, 0}));
}

// A kerned text sized to fit shows whole in the size it got, on as many lines as it was
// measured on: the spacing after its last letter is part of its width.
TEST(LabelTest, AKernedTextSizedToFitIsNotCutShort) {
    struct Case {
        const char* text;
        double kern;
        int lines;  // numberOfLines
    };
    const Case cases[] = {
        {"祝您生日快乐", 2, 0},       {"祝您生日快乐", 2, 1}, {"1,234.56", 6, 1},
        {"今天是你好友的生日", 3, 0}, {"abc", 0.5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " kern " + std::to_string(c.kern));
        auto label = View::make<Label>(Rect{0, 0, 250, 0});
        label->setFont(Font::systemFont(13));
        label->setNumberOfLines(c.lines);
        TextAttributes spaced = fontAttrs(13);
        spaced.kern = c.kern;
        label->setAttributedText(AttributedString(c.text, spaced));
        const double oneLine = label->sizeThatFits({0, 0}).height;
        label->sizeToFit();
        EXPECT_FALSE(label->isTruncated()) << label->frame().size.width;
        EXPECT_EQ(label->frame().size.height, oneLine) << "no letter wraps to a second line";
    }
}

TEST(LabelTest, ShrinksOnlySingleLineLabelsWithAMinimumScale) {
    auto label = View::make<Label>(Rect{0, 0, 80, 30});
    label->setFont(Font::systemFont(20));
    label->setText("1,234,567.89");
    EXPECT_DOUBLE_EQ(label->fontScale(), 1.0);
    label->setAdjustsFontSizeToFitWidth(true);
    EXPECT_DOUBLE_EQ(label->fontScale(), 1.0);  // no minimum factor: no shrinking
    label->setMinimumScaleFactor(0.3);
    EXPECT_LT(label->fontScale(), 1.0);
    EXPECT_FALSE(label->isTruncated());
    label->setNumberOfLines(2);
    EXPECT_DOUBLE_EQ(label->fontScale(), 1.0);
}

// Measurements are kept by their whole input: any input that lays out differently must
// measure differently, whichever was measured first.
TEST(TextMeasureTest, KeptMeasurementsNeverServeADifferentInput) {
    const std::string words = "收益 earnings 0.01 收益 earnings";
    AttributedString plain(words, fontAttrs(15));
    AttributedString bigger(words, fontAttrs(20));
    AttributedString mixed(words, fontAttrs(15));
    mixed.addAttributes(fontAttrs(30), {0, 2});
    TextLayoutParams free;
    TextLayoutParams narrow;
    narrow.width = 60;
    TextLayoutParams twoLines = narrow;
    twoLines.numberOfLines = 2;
    TextLayoutParams scaled;
    scaled.fontScale = 0.5;
    struct Case {
        const char* what;
        AttributedString text;
        TextLayoutParams params;
    } cases[] = {
        {"plain", plain, free},    {"bigger font", bigger, free},   {"a run's font", mixed, free},
        {"narrow", plain, narrow}, {"line limit", plain, twoLines}, {"font scale", plain, scaled},
    };
    std::vector<TextMeasurement> first;
    for (const auto& c : cases) first.push_back(measureText(c.text, c.params));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Measured again, in reverse order: the same answers.
        const auto& c = cases[std::size(cases) - 1 - i];
        const auto again = measureText(c.text, c.params);
        const auto& before = first[std::size(cases) - 1 - i];
        EXPECT_EQ(again.size.width, before.size.width) << c.what;
        EXPECT_EQ(again.size.height, before.size.height) << c.what;
        EXPECT_EQ(again.lineCount, before.lineCount) << c.what;
    }
    for (std::size_t i = 1; i < std::size(cases); ++i) {
        const bool differs = first[i].size.width != first[0].size.width ||
                             first[i].size.height != first[0].size.height ||
                             first[i].lineCount != first[0].lineCount;
        EXPECT_TRUE(differs) << cases[i].what << " measured as the plain text";
    }
}

// The fonts a start lays text out in are recorded for the next start, which loads them off
// the main thread; a damaged record is skipped.
TEST(TextMeasureTest, FontsLaidOutAreRecordedForTheNextStart) {
    const std::string path = platform::FileUtil::join(platform::Sandbox::tmpPath(), "fonts-record");
    ASSERT_TRUE(
        platform::FileUtil::writeAtomically(path, std::string_view("x y\n-5 0\n400 15360\n")));
    prepareTextMeasuring(path);
    measureText("余额", Font::systemFont(23.5, FontWeight::Bold));
    platform::FileUtil::flushPendingWrites();
    auto record = platform::FileUtil::readFile(path);
    ASSERT_TRUE(record);
    // Bold, 23.5 pt, on the screen it was seen on.
    EXPECT_NE(record->find("700 24064 375x667\n"), std::string::npos) << *record;
    EXPECT_EQ(record->find("x y"), std::string::npos) << "written afresh";
}

// A record line may name the screen its font was seen on: only that screen loads it, so a
// first start loads what its own pages scale to and no other phone's sizes.
TEST(TextMeasureTest, RecordedFontsKeepTheLinesOfThisScreen) {
    const std::string record =
        "400 15360\n"
        "700 24064 375x667\n"
        "300 14336 320x480\n"
        "x y\n"
        "-5 0\n"
        "200 30720 375x\n"
        "100 27648 375x667 \n";
    struct Case {
        Size screen;
        std::vector<std::pair<int, int>> fonts;
    } cases[] = {
        {{375, 667}, {{400, 15360}, {700, 24064}, {100, 27648}}},
        {{320, 480}, {{400, 15360}, {300, 14336}}},
        {{414, 736}, {{400, 15360}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(recordedFonts(record, c.screen), c.fonts)
            << c.screen.width << "x" << c.screen.height;
}

// The app's own record speaks for the screen it was written on only; another screen (or a
// first start) loads the shipped record's fonts for it.
TEST(TextMeasureTest, TheOwnRecordStandsOnlyForItsScreen) {
    const std::string shipped = "launch 1\n400 15360 320x480\n700 24064 320x480\n";
    const std::string ownHere = "launch 1\n300 14336 320x480\n400 12288 320x480\n";
    const std::string ownElsewhere = "launch 1\n300 14336 375x812\n";
    const std::string ownUntagged = "300 14336\n";  // written before lines named a screen
    using Fonts = std::vector<std::pair<int, int>>;
    // The system font's usual weights (size 0).
    const Fonts defaults = {
        {int(FontWeight::Regular), 0}, {int(FontWeight::Medium), 0}, {int(FontWeight::Bold), 0}};
    struct Case {
        const char* what;
        std::optional<std::string> own, shipped;
        Fonts fonts;
        std::size_t launchCount;
    } cases[] = {
        {"own, this screen", ownHere, shipped, {{300, 14336}, {400, 12288}}, 1},
        {"own, another screen", ownElsewhere, shipped, {{400, 15360}, {700, 24064}}, 1},
        {"own, no screen named", ownUntagged, shipped, {{300, 14336}}, 1},
        {"first start", std::nullopt, shipped, {{400, 15360}, {700, 24064}}, 1},
        {"nothing for this screen", ownElsewhere, std::nullopt, defaults, 0},
    };
    for (const auto& c : cases) {
        const FontsToLoad load = fontsToLoad(c.own, c.shipped, {320, 480});
        EXPECT_EQ(load.fonts, c.fonts) << c.what;
        EXPECT_EQ(load.launchCount, c.launchCount) << c.what;
    }
}

// A weight no launch font has is a file of its own: the first later font of each such
// weight is opened ahead, off the main loop, and no other.
TEST(TextMeasureTest, TheFirstLaterFontOfEachNewWeightIsOpenedAhead) {
    using Fonts = std::vector<std::pair<int, int>>;
    struct Case {
        const char* what;
        Fonts fonts;
        std::size_t launchCount;
        Fonts ahead;
    } cases[] = {
        {"a new weight",
         {{400, 15360}, {400, 12288}, {700, 24064}, {700, 15360}},
         2,
         {{700, 24064}}},
        {"weights the launch has", {{400, 15360}, {700, 24064}, {400, 12288}, {700, 15360}}, 2, {}},
        {"two new weights, in order",
         {{400, 15360}, {300, 14336}, {700, 24064}, {300, 12288}},
         1,
         {{300, 14336}, {700, 24064}}},
        {"no launch fonts", {{400, 0}, {500, 0}, {700, 0}}, 0, {{400, 0}, {500, 0}, {700, 0}}},
        {"all the launch's", {{400, 15360}, {700, 24064}}, 2, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fontsOpenedAhead(FontsToLoad{c.fonts, c.launchCount}), c.ahead) << c.what;
}

// An app started again on another screen in the same process loads that screen's launch
// fonts off the main thread before measuring, as a start on that phone does. (In a fresh
// process: the measuring context is made once.)
TEST(TextMeasureTest, StartedAgainOnAnotherScreenItLoadsThatScreensFonts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const auto tmp = platform::Sandbox::tmpPath();
            const std::string own = platform::FileUtil::join(tmp, "again-fonts-record");
            const std::string shipped = platform::FileUtil::join(tmp, "again-shipped-record");
            (void)platform::FileUtil::writeAtomically(
                shipped, std::string_view("launch 1\n400 15360 320x480\n700 24064 375x812\n"));
            std::atomic<int> fontsLoaded = 0;
            setTextMeasuringWarmupHook([&] { ++fontsLoaded; });
            Screen::mainScreen().setSizeClass(1);
            prepareTextMeasuring(own, shipped);
            const double first = measureText("余额", Font::systemFont(15)).size.width;
            Screen::mainScreen().setSizeClass(5);
            prepareTextMeasuring(own, shipped);
            if (!waitUntilTextMeasuringReady(60)) std::exit(1);
            const double again = measureText("余额", Font::systemFont(15)).size.width;
            platform::FileUtil::flushPendingWrites();
            const auto record = platform::FileUtil::readFile(own);
            setTextMeasuringWarmupHook(nullptr);
            // One launch font each time; the same width; the record is the new screen's.
            std::exit(fontsLoaded != 2                                                      ? 2
                      : first != again || first <= 0                                        ? 3
                      : !record || record->find("400 15360 375x812\n") == std::string::npos ? 4
                                                                                            : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The first measurement waits for the launch's fonts only: with the preparing thread held
// after them, it still measures, and the fonts of later screens are loaded by main-loop
// tasks of their own. (Run in a fresh process: the measuring context is made once.)
TEST(TextMeasureTest, FirstMeasurementTakesTheContextOnceTheLaunchFontsAreLoaded) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string path =
                platform::FileUtil::join(platform::Sandbox::tmpPath(), "launch-fonts-record");
            (void)platform::FileUtil::writeAtomically(
                path, std::string_view("launch 1\n400 15360\n700 24064\n300 14336\n"));
            std::mutex mutex;
            std::condition_variable changed;
            int fontsLoaded = 0;
            bool measured = false;
            bool heldTooLong = false;
            setTextMeasuringWarmupHook([&] {
                std::unique_lock lock(mutex);
                ++fontsLoaded;
                changed.notify_all();
                if (heldTooLong) return;
                // Held after the launch's font until the main thread has measured; the
                // guard only ends a hang.
                if (!changed.wait_for(lock, std::chrono::seconds(60), [&] { return measured; }))
                    heldTooLong = true;
            });
            auto trace = std::make_shared<platform::RunLoopTrace>(
                1.0, [] { return platform::RunLoopTrace::Times{}; });
            std::vector<std::string> tasks;
            trace->setObserver(
                [&](const platform::RunLoopTrace::Record& r) { tasks.push_back(r.origin.label); });
            platform::RunLoop::main().setTrace(trace);
            prepareTextMeasuring(path);
            const auto size = measureText("余额", Font::systemFont(15)).size;
            bool wrong = false;
            {
                std::unique_lock lock(mutex);
                // The launch's font is loaded; the preparing thread may not have reached
                // its hook yet.
                changed.wait_for(lock, std::chrono::seconds(60), [&] { return fontsLoaded >= 1; });
                wrong = heldTooLong || fontsLoaded != 1 || size.width <= 0;
                measured = true;
                changed.notify_all();
            }
            // Outside the lock: the exit joins the preparing thread, which takes it.
            if (wrong) std::exit(1);
            const std::size_t ranBefore = tasks.size();
            platform::RunLoop::main().runUntilIdle();
            const auto loading = std::count(tasks.begin() + long(ranBefore), tasks.end(),
                                            std::string("font loading"));
            setTextMeasuringWarmupHook(nullptr);
            // The two recorded fonts left.
            std::exit(loading == 2 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

// A launch while the launch's fonts are still loading ends its task at once, and the app's
// own launch runs in a later task, once they are in: the main thread never sleeps on the
// font thread, and the first screen's text is laid out in the real fonts. (In a fresh
// process, like the test above.)
TEST(TextMeasureTest, ALaunchBeforeItsFontsAreLoadedRunsOnceTheyAre) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            struct LabelDelegate : ApplicationDelegate {
                std::shared_ptr<Window> window;
                std::shared_ptr<Label> label;
                bool application_didFinishLaunchingWithOptions(Application&,
                                                               const nlohmann::json&) override {
                    window = View::make<Window>(Rect{0, 0, 320, 480});
                    label = View::make<Label>(Rect{0, 0, 10, 10});
                    label->setFont(Font::systemFont(15));
                    label->setText("余额 ¥1,024.50");
                    label->sizeToFit();
                    window->addSubview(label);
                    window->makeKeyAndVisible();
                    return true;
                }
            };
            const std::string path =
                platform::FileUtil::join(platform::Sandbox::tmpPath(), "held-fonts-record");
            (void)platform::FileUtil::writeAtomically(
                path, std::string_view("launch 2\n400 15360\n700 24064\n"));
            std::mutex mutex;
            std::condition_variable changed;
            bool released = false;
            int fontsLoaded = 0;
            bool heldTooLong = false;
            // The font thread is held after the first of the launch's two fonts until the
            // launch task has ended; the guard only ends a hang.
            setTextMeasuringWarmupHook([&] {
                std::unique_lock lock(mutex);
                if (++fontsLoaded > 1) return;
                if (!changed.wait_for(lock, std::chrono::seconds(60), [&] { return released; }))
                    heldTooLong = true;
            });
            prepareTextMeasuring(path);
            auto delegate = std::make_shared<LabelDelegate>();
            auto& app = Application::sharedApplication();
            app.setDelegate(delegate);
            platform::RunLoop::main().perform([&] { app.launch(); }, "launch");
            bool wrong = false;
            {
                std::unique_lock lock(mutex);
                // The task ended with the font thread still held: nothing laid out yet.
                wrong = heldTooLong || delegate->window || !app.isLaunching() || app.isLaunched() ||
                        textMeasuringReady();
                released = true;
                changed.notify_all();
            }
            // Outside the lock: the exit joins the font thread, which takes it.
            if (wrong) std::exit(1);
            if (!runUntilLaunched(60) || !delegate->label) std::exit(2);
            delegate->window->layoutIfNeeded();
            const Size shown = delegate->label->frame().size;
            const Size measured = measureText("余额 ¥1,024.50", Font::systemFont(15)).size;
            setTextMeasuringWarmupHook(nullptr);
            std::exit(shown.width == std::ceil(measured.width) && shown.width > 50 &&
                              shown.height == std::ceil(measured.height)
                          ? 0
                          : 3);
        },
        ::testing::ExitedWithCode(0), "");
}
