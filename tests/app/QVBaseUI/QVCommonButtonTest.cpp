/*
 * Checks the common button's styles, the tips and one-line cells and the text input bar against
 * fixed images, colours and sizes. The button tests apply a style number and read back what it
 * left on the button. The tips cell tests measure a row height first, then lay the cell out in it
 * and look at the label's frame. The input bar tests send touch-up-inside events to its two
 * buttons and count what reaches a small target class. The size class of Screen::mainScreen() is
 * shared state, so the tests that vary it set it before they make or measure a widget.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVTextInputBar.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVCommonUI/QVCommonCell/QVCommonOneLineCell.h"
#include "QVCommonUI/QVCommonCell/QVCommonTipsCell.h"
#include "QVWidgetTestFixture.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace {

class CommonButtonTest : public QVWidgetTest {
  protected:
    // Built together with the fixture, which GoogleTest creates anew for each test, so no style
    // from another test is left on it.
    std::shared_ptr<QVCommonButton> button = View::make<QVCommonButton>(ButtonType::Custom);
    static platform::media::ImagePtr bundle(const std::string& name) {
        return Image::named(std::string("commonButtonImage.bundle/") + name);
    }
};

TEST_F(CommonButtonTest, EveryStyleSetsItsImagesAndColours) {
    struct Case {
        long style;
        const char* normal;
        const char* pressed;
        const char* disabled;  // nullptr: none of its own
        bool stretched;
        // An empty value means the colour is not checked for that style, not that the style has no
        // colour.
        std::optional<std::uint32_t> normalTitle, disabledTitle;
    };
    const std::vector<Case> cases = {
        {0, "button_style1_normal", "button_style1_highlight", "button_style1_disable", false,
         0xFF403328, 0xFF787878},
        {1,
         "button_style2_normal",
         "button_style2_highlight",
         "button_style1_disable",
         true,
         {},
         0xFF878787},
        {2,
         "button_style3_normal",
         "button_style3_highlight",
         "button_style1_disable",
         true,
         {},
         0xFF878787},
        {3,
         "button_style4_normal",
         "button_style4_highlight",
         "button_style1_disable",
         false,
         {},
         0xFF878787},
        {4, "button_style5_normal", "button_style5_highlight", nullptr, true, {}, 0xFF878787},
        {5, "button_style6_normal", "button_style6_highlight", "button_style1_disable", false,
         0xFF412F07, 0xFF787878},
        {6, "button_style7_normal", "button_style7_highlight", nullptr, false, {}, {}},
        {7, "button_style8_normal", "button_style8_highlight", nullptr, false, {}, {}},
        {8, "button_style9_normal", "button_style9_selected", nullptr, true, {}, 0xFF878787},
        {9, "button_style10_normal", "button_style10_selected", nullptr, false, 0xFF412F07, {}},
    };
    for (const auto& c : cases) {
        auto b = View::make<QVCommonButton>(ButtonType::Custom);
        b->setCommonButtonStyle(c.style);
        EXPECT_EQ(b->commonButtonStyle(), c.style);
        auto normal = b->backgroundImageForState(ControlStateNormal);
        // Stops here on a missing image, because the next line dereferences it.
        ASSERT_TRUE(normal) << "style " << c.style;
        // Pixels are compared, not image objects, so a resizable image can still match the plain
        // one loaded from the bundle.
        EXPECT_EQ(normal->pixels(), bundle(c.normal)->pixels()) << "style " << c.style;
        EXPECT_EQ(normal->isResizable(), c.stretched) << "style " << c.style;
        auto pressed = b->backgroundImageForState(ControlStateHighlighted);
        EXPECT_EQ(pressed->pixels(), bundle(c.pressed)->pixels()) << "style " << c.style;
        EXPECT_EQ(b->backgroundImageForState(ControlStateSelected), pressed);
        // Disabling the button makes currentBackgroundImage() and currentTitleColor() below answer
        // for the disabled state.
        b->setEnabled(false);
        auto shown = b->currentBackgroundImage();
        // A style without a disabled image falls back to its normal one: style 4 has nullptr in
        // that column, so the disabled button must show button_style5_normal.
        EXPECT_EQ(shown->pixels(), bundle(c.disabled ? c.disabled : c.normal)->pixels())
            << "style " << c.style;
        if (c.normalTitle) {
            EXPECT_EQ(b->titleColorForState(ControlStateNormal),
                      QVColor::colorWithValue(*c.normalTitle));
        }
        if (c.disabledTitle) {
            EXPECT_EQ(b->currentTitleColor(), QVColor::colorWithValue(*c.disabledTitle))
                << "style " << c.style;
        }
    }
}

TEST_F(CommonButtonTest, StretchedImagesStretchOnlyTheirCentre) {
    button->setCommonButtonStyle(1);
    auto img = button->backgroundImageForState(ControlStateNormal);
    auto size = img->size();
    // The caps reach to the middle of the image, so an image 40 high would have a top cap of 20
    // and only the centre is left to stretch.
    EXPECT_DOUBLE_EQ(img->capInsets().top, size.height / 2);
    EXPECT_DOUBLE_EQ(img->capInsets().left, size.width / 2);
}

TEST_F(CommonButtonTest, FontsScaleOnNarrowScreens) {
    struct Case {
        int sizeClass;
        long style;
        double size;
    };
    // Classes 1 and 2 shrink the font by 320/375, while 3 and 5 keep the full size. A 24 point
    // title becomes 24 * 320 / 375 = 20.48, and the 13 points of style 9 become about 11.09.
    for (Case c : {Case{3, 0, 24}, Case{2, 0, 20.48}, Case{1, 5, 20.48}, Case{3, 9, 13},
                   Case{2, 9, 13 * 320.0 / 375}, Case{5, 6, 24}}) {
        // Set before the button is made and styled, since the font size depends on the class at
        // that time.
        Screen::mainScreen().setSizeClass(c.sizeClass);
        auto b = View::make<QVCommonButton>(ButtonType::Custom);
        b->setCommonButtonStyle(c.style);
        EXPECT_NEAR(b->titleLabel()->font().pointSize, c.size, 1e-9)
            << "class " << c.sizeClass << " style " << c.style;
    }
}

TEST_F(CommonButtonTest, StylesChangeOnlyWhatTheirRowNames) {
    button->setCommonButtonStyle(0);
    // Style 1 goes on top of style 0 without a reset between them, so a value checked below may
    // have been set by either call.
    button->setCommonButtonStyle(1);
    EXPECT_EQ(button->titleLabel()->font().pointSize, 24);
    EXPECT_EQ(button->titleShadowColorForState(ControlStateNormal), Color::white(1.0, 0.44));
    EXPECT_EQ(button->titleShadowOffset(), (Size{0, 1}));
    // The layer's opacity has to agree with the alpha of the shadow colour, 0.44.
    EXPECT_DOUBLE_EQ(button->titleLabel()->layer().shadowOpacity(), 0.44);

    // A second button, so the insets can't be left over from styles 0 and 1.
    auto lifted = View::make<QVCommonButton>(ButtonType::Custom);
    lifted->setCommonButtonStyle(3);
    EXPECT_EQ(lifted->titleEdgeInsets(), (EdgeInsets{0, 0, 3, 0}));
}

TEST_F(CommonButtonTest, UnknownStyleClearsTheImages) {
    // Gives the button images first; without this the loop below would have nothing to see
    // cleared.
    button->setCommonButtonStyle(0);
    // 12 lies outside the styles 0 to 9 in the table above. The number is still stored and read
    // back as it is.
    button->setCommonButtonStyle(12);
    EXPECT_EQ(button->commonButtonStyle(), 12);
    for (unsigned s : {ControlStateNormal, ControlStateHighlighted, ControlStateSelected,
                       ControlStateDisabled}) {
        EXPECT_FALSE(button->backgroundImageForState(s)) << s;
    }
    // Style 0 gives disabled titles 0xFF787878, so finding 0xFF878787 shows that the unknown style
    // wrote its own colour and did not just leave the old one.
    EXPECT_EQ(button->titleColorForState(ControlStateDisabled),
              QVColor::colorWithValue(0xFF878787));
}

// ---- Cells

TEST_F(CommonButtonTest, TipsCellHeightFollowsTheText) {
    EXPECT_DOUBLE_EQ(QVCommonTipsCell::cellHeight(""), 100);
    const std::string line = "温馨提示";
    // 335 is a 375 wide row less the 40 that the label leaves free at its sides, and 1e6 stands
    // for a height without limit.
    double one = QVBaseUICommon::sizeString(line, Font::systemFont(13), Size{335, 1e6},
                                            LineBreakMode::WordWrapping)
                     .height;
    // The text height is rounded up to a whole point before it is added to the 100 of an empty
    // cell: 15.2 would give 116.
    EXPECT_DOUBLE_EQ(QVCommonTipsCell::cellHeight(line), 100 + std::ceil(one));
    // Guards against a measured height of zero, with which the line above would still pass.
    EXPECT_GT(QVCommonTipsCell::cellHeight(line), 110);
    std::string many;
    // 80 full-width characters at 13 points come to roughly 1040 points, so they need several
    // lines of 335.
    for (int i = 0; i < 80; ++i) many += "提";
    EXPECT_GT(QVCommonTipsCell::cellHeight(many), QVCommonTipsCell::cellHeight(line) + 10);
}

// A tip of several lines shows whole in the row its height was measured for.
TEST_F(CommonButtonTest, TipsCellWrapsTheWholeText) {
    const std::string tip =
        "退出金额将转入账户余额，可随时买入或提现。每日可退出金额以页面显示为准。";
    auto cell = View::make<QVCommonTipsCell>();
    const double width = cell->bounds().size.width;
    // cellHeight() is static and knows only the text passed to it, so the same string must go to
    // the label on the next line.
    cell->setFrame(Rect{0, 0, width, QVCommonTipsCell::cellHeight(tip)});
    cell->tipsLabel->setText(tip);
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    EXPECT_FALSE(cell->tipsLabel->isTruncated());
    EXPECT_GT(cell->tipsLabel->frame().height(), 30) << "two lines or more";
    EXPECT_DOUBLE_EQ(cell->tipsLabel->frame().width(), width - 40);
    EXPECT_LE(cell->tipsLabel->frame().maxY(), cell->bounds().height());
}

TEST_F(CommonButtonTest, TipsCellShowsItsWholeTextOnEveryScreenSize) {
    // Numbered rules each longer than a line: the label must be as tall as its wrapped lines.
    std::string rules;
    for (int i = 1; i <= 4; ++i) {
        if (i > 1) rules += "\n";
        rules += std::to_string(i) +
                 ". 转出资金将到账至您绑定的银行卡，到账时间以银行处理为准，请耐心等待";
    }
    struct Case {
        int sizeClass;
        double rowWidth;  // 0: the screen's width
    };
    // The last case puts a 300 wide row on a class 5 screen, so the row's width and the screen's
    // differ.
    for (const Case& c : {Case{1, 0}, Case{2, 0}, Case{5, 0}, Case{5, 300}}) {
        SCOPED_TRACE(testing::Message() << "class " << c.sizeClass << " row " << c.rowWidth);
        Screen::mainScreen().setSizeClass(c.sizeClass);
        const double width = c.rowWidth > 0 ? c.rowWidth : Screen::mainScreen().bounds().width();
        // No row width is passed in, so both class 5 cases get the same height, although the 300
        // wide row leaves its label only 260 and may need more lines.
        const double height = QVCommonTipsCell::cellHeight(rules);
        auto cell = View::make<QVCommonTipsCell>();
        cell->tipsLabel->setText(rules);
        cell->setFrame(Rect{0, 0, width, height});
        showView(cell);
        cell->layoutIfNeeded();
        Rect label = cell->tipsLabel->frame();
        EXPECT_DOUBLE_EQ(label.width(), width - 40);
        EXPECT_FALSE(cell->tipsLabel->isTruncated());
        // The label is held to the row's height only when the row is as wide as the screen. In the
        // narrower row it may grow past that height, but it must still not cut its text.
        if (c.rowWidth == 0) {
            EXPECT_LE(label.y() + label.height(), height);
        }
        // Takes the window down after each pass, so the next size class does not start with a
        // window made for the last one.
        if (window_) window_->removeFromScreen();
        window_.reset();
    }
    // Puts the shared screen back, or tests that run later would inherit class 5 from the last
    // case.
    Screen::mainScreen().setSizeClass(3);
}

TEST_F(CommonButtonTest, OneLineCellStylesAndTap) {
    auto cell = View::make<QVCommonOneLineCell>();
    EXPECT_DOUBLE_EQ(QVCommonOneLineCell::cellHeight(), 50);
    // Woken from its interface file with the pressed look on.
    EXPECT_TRUE(cell->backgroundButton->backgroundImageForState(ControlStateHighlighted));
    cell->setCommonOneLineCellStyle(1);
    EXPECT_FALSE(cell->arrowImageView->isHidden());
    EXPECT_DOUBLE_EQ(cell->descriptionLabelRightConstraint->constant(), 25);
    cell->setCommonOneLineCellStyle(2);  // keeps what it had
    EXPECT_FALSE(cell->arrowImageView->isHidden());
    EXPECT_DOUBLE_EQ(cell->descriptionLabelRightConstraint->constant(), 25);
    // Comes last so that it has to undo style 1: the arrow goes and the description moves back
    // from 25 to 15.
    cell->setCommonOneLineCellStyle(0);
    EXPECT_TRUE(cell->arrowImageView->isHidden());
    EXPECT_DOUBLE_EQ(cell->descriptionLabelRightConstraint->constant(), 15);

    cell->setCommonOneLinesCellSelectedStyle(0);
    EXPECT_FALSE(cell->backgroundButton->backgroundImageForState(ControlStateSelected));

    int taps = 0;
    // Sent before a block is set, so it must pass without effect. The second tap alone is counted,
    // which is why the total is 1 and not 2.
    cell->backgroundButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    cell->setCommonOneLineCellSelectedBlock([&] { ++taps; });
    cell->backgroundButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);

    cell->setFrame(Rect{0, 0, 375, 50});
    // With no left inset the bottom line spans the full 375. It is half a point high, so its top
    // is at 50 - 0.5 = 49.5.
    cell->bottomImageViewLeftConstraint->setConstant(0);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->bottomImageView->frame(), Rect(0, 49.5, 375, 0.5));
}

TEST_F(CommonButtonTest, CellsComeFromTheirInterfaceFiles) {
    auto one = QVBaseUICommon::cellFromIdentifier("QVCommonOneLineCell", nullptr);
    // The cast gives null both for a missing cell and for one of another class, so this one check
    // covers loading and type.
    EXPECT_TRUE(std::dynamic_pointer_cast<QVCommonOneLineCell>(one));
    auto tips = QVBaseUICommon::cellFromIdentifier("QVCommonTipsCell", nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<QVCommonTipsCell>(tips));
}

// ---- Text input bar

class Screen2 {
  public:
    // The counts belong to each object, so a test can tell which of two targets a tap reached.
    int cancels = 0, confirms = 0;
    void cancel(QVSender) { ++cancels; }
    void confirm(QVSender) { ++confirms; }
};

TEST_F(CommonButtonTest, InputBarHalvesAndKeepsOneActionPerSide) {
    auto bar = View::make<QVTextInputBar>(Rect{0, 0, 375, 35});
    EXPECT_EQ(bar->leftButton()->frame(), Rect(0, 0, 187.5, 35));
    EXPECT_EQ(bar->rightButton()->frame(), Rect(187.5, 0, 187.5, 35));
    EXPECT_EQ(bar->leftButton()->backgroundColor(),
              QVColor::colorWithValue(KQVLeftBarBackgroundColor));
    EXPECT_EQ(bar->leftButton()->titleColorForState(ControlStateNormal),
              QVColor::colorWithValue(0xFF999999));
    EXPECT_EQ(bar->rightButton()->titleColorForState(ControlStateNormal), QVColor::mainColor());

    auto first = std::make_shared<Screen2>(), second = std::make_shared<Screen2>();
    bar->setLeftBarItemText("取消", first, &Screen2::cancel);
    // Replaces the first target instead of adding to it. If both actions stayed, the single tap
    // below would also raise first->cancels.
    bar->setLeftBarItemText("取消", second, &Screen2::cancel);
    bar->setRightBarItemText("确定", second, &Screen2::confirm);
    bar->leftButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    bar->rightButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(first->cancels, 0);
    EXPECT_EQ(second->cancels, 1);
    EXPECT_EQ(second->confirms, 1);
    EXPECT_EQ(bar->leftButton()->titleForState(ControlStateNormal), "取消");
    EXPECT_EQ(bar->leftBarItemTarget(), std::static_pointer_cast<const void>(second));

    // No target: the old action goes and none comes.
    bar->setLeftBarItemText("关闭", nullptr);
    bar->leftButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(second->cancels, 1);
    EXPECT_EQ(bar->leftButton()->actionCount(ControlEventTouchUpInside), 0u);

    // The bar does not keep its target alive.
    std::weak_ptr<Screen2> gone = second;
    // Drops the last strong reference held by the test, so a strong pointer inside the bar would
    // keep the object from expiring.
    second.reset();
    EXPECT_TRUE(gone.expired());
    // The right side was set up with the target that is now gone. The tap has nobody to call and
    // must simply return.
    bar->rightButton()->sendActionsForControlEvents(ControlEventTouchUpInside);

    auto field = View::make<TextField>();
    bar->setTextField(field);
    EXPECT_EQ(bar->textField(), field);
    field->setInputAccessoryView(bar);
    // Repeats the same field now that it carries the bar as its accessory view; the bar must still
    // report it.
    bar->setTextField(field);
    EXPECT_EQ(bar->textField(), field);
}

TEST_F(CommonButtonTest, InputBarFollowsItsSuperviewsWidth) {
    auto host = View::make<View>(Rect{0, 0, 320, 100});
    auto bar = View::make<QVTextInputBar>(Rect{0, 0, 320, 35});
    host->addSubview(bar);
    // Only the host is resized. The bar has to grow from 320 to 414 by itself and split again into
    // halves of 207, with no layout call from the test.
    host->setFrame(Rect{0, 0, 414, 100});
    EXPECT_DOUBLE_EQ(bar->frame().width(), 414);
    EXPECT_DOUBLE_EQ(bar->rightButton()->frame().x(), 207);
    EXPECT_DOUBLE_EQ(bar->leftButton()->frame().width(), 207);
}

}  // namespace
