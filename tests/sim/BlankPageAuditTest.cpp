// The audit's blank finding: a pushed page that shows its bar (title and back) and nothing
// below it, as a page does whose load failed without a word.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/media/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "sim/Audit.h"

namespace qvsim {
namespace {

using platform::ui::Button;
using platform::ui::Color;
using platform::ui::Label;
using platform::ui::Rect;
using platform::ui::View;

// Each case builds a window with one page that has a filled bar holding a title and a back button,
// lets the case add something below the bar, and runs the audit over the window. The page must be
// reported as blank exactly when nothing readable, tappable or pictured was added. The small
// builders make texts and buttons in black so that they stand out on the light page.
std::shared_ptr<Label> text(const std::string& words, Rect frame) {
    auto label = View::make<Label>(frame);
    label->setText(words);
    label->setTextColor(Color::black());
    return label;
}

// The handler does nothing, but it gives the button a target for a touch, so it is a working
// control and not just a title.
std::shared_ptr<Button> tappable(const std::string& title, Rect frame) {
    auto button = View::make<Button>(frame);
    button->setTitle(title, platform::ui::ControlStateNormal);
    button->setTitleColor(Color::black(), platform::ui::ControlStateNormal);
    button->addTarget([](platform::ui::Control&) {}, platform::ui::ControlEventTouchUpInside);
    return button;
}

// Looks for this one kind only; whatever else the audit reports about these bare pages does not
// affect the result.
bool hasBlank(const std::vector<AuditFinding>& findings) {
    for (const auto& f : findings)
        if (f.kind == "blank") return true;
    return false;
}

TEST(BlankPageAuditTest, APageWithItsBarAloneIsBlank) {
    struct Case {
        const char* name;
        int screenClass;
        double height;
        std::function<void(View& page)> fill;
        bool blank;
    };
    // The table fills all the space under the bar, 64 + 416 = 480, but has no rows, so its
    // presence alone must not count as content. One line of text, one button or one picture is
    // enough to clear the page.
    const Case cases[] = {
        {"the bar alone", 1, 480, [](View&) {}, true},
        {"an empty table under the bar", 1, 480,
         [](View& page) {
             page.addSubview(View::make<platform::ui::TableView>(Rect{0, 64, 320, 416}));
         },
         true},
        {"the bar alone under a notch", 5, 812, [](View&) {}, true},
        {"a word of what went wrong", 1, 480,
         [](View& page) {
             page.addSubview(text("网络出问题了~", {0, 200, 320, 20}));
         },
         false},
        {"a way on", 1, 480,
         [](View& page) {
             page.addSubview(tappable("重 新 加 载", {80, 300, 160, 45}));
         },
         false},
        {"a picture", 1, 480,
         [](View& page) {
             auto picture = View::make<platform::ui::ImageView>(Rect{70, 120, 180, 180});
             picture->setImage(
                 platform::media::Image::imageWithColor({0.2, 0.4, 0.6, 1}, {180, 180}));
             page.addSubview(picture);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Screen class 5 is the notched one: 375 wide with a bar of 88. The others here are 320
        // wide with a bar of 64.
        const double width = c.screenClass == 5 ? 375 : 320;
        const double bar = c.screenClass == 5 ? 88 : 64;
        auto window = View::make<platform::ui::Window>(Rect{0, 0, width, c.height});
        auto screen = platform::ui::ViewController::make<platform::ui::ViewController>();
        window->setRootViewController(screen);
        auto page = screen->view();
        page->setFrame(window->bounds());
        // The page's own background is no content: the cases with the bar alone have it and are
        // still blank.
        page->setBackgroundColor(Color::white());
        auto top = View::make<View>(Rect{0, 0, width, bar});
        top->setBackgroundColor(Color::fromRGB(0xF5F5F5));
        // Both frames are counted up from the bar's lower edge, so they stay inside it at either
        // height. With a bar of 64 the title spans 24 to 54 and the button 20 to 64; with 88 they
        // span 48 to 78 and 44 to 88.
        top->addSubview(text("总资产明细", {100, bar - 40, 120, 30}));
        top->addSubview(tappable("<", {0, bar - 44, 44, 44}));
        page->addSubview(top);
        // The case's content goes in before the window is shown and audited, so the audit sees the
        // finished page.
        c.fill(*page);
        window->makeKeyAndVisible();
        EXPECT_EQ(hasBlank(auditWindow(window, c.screenClass)), c.blank);
    }
}

}  // namespace
}  // namespace qvsim
