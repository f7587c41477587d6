// The figures the ledger check reads off the screen: a labelled amount on the page on show,
// named by its identifier or by the caption beside it; none that a person cannot look at
// (hidden, scrolled away, under another page's view, under a bar of its own page).

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "sim/ShownFigures.h"

namespace qvsim {
namespace {

using platform::ui::Color;
using platform::ui::Label;
using platform::ui::Rect;
using platform::ui::View;

std::shared_ptr<Label> label(View& parent, Rect frame, const std::string& text,
                             const std::string& identifier = "") {
    auto made = View::make<Label>(frame);
    made->setText(text);
    made->setTextColor(Color::black());
    if (!identifier.empty()) made->setAccessibilityIdentifier(identifier);
    parent.addSubview(made);
    return made;
}

std::shared_ptr<View> plate(Rect frame) {
    auto v = View::make<View>(frame);
    v->setBackgroundColor(Color::fromRGB(0x373737));
    return v;
}

// A key window showing one white page.
struct OnePage {
    std::shared_ptr<platform::ui::Window> window =
        View::make<platform::ui::Window>(Rect{0, 0, 320, 480});
    std::shared_ptr<View> page;
    OnePage() {
        auto screen = platform::ui::ViewController::make<platform::ui::ViewController>();
        window->setRootViewController(screen);
        page = screen->view();
        page->setFrame(window->bounds());
        page->setBackgroundColor(Color::white());
    }
};

TEST(ShownFiguresTest, OnlyTheFiguresAPersonLooksAtAreRead) {
    struct Case {
        const char* name;
        // Given the window and the page; the page holds the account tab's total at
        // (20,200,280,30).
        std::function<void(platform::ui::Window& window, View& page, Label& total)> change;
        const char* read;  // the view read, or null for none
    };
    const Case cases[] = {
        {"on show", [](auto&, auto&, auto&) {},
         "the account tab's 总资产 (#accountTotalAssetsLabel)"},
        {"hidden with its header",
         [](auto&, auto&, Label& total) {
             auto header = View::make<View>(Rect{0, 0, 320, 480});
             total.superview()->addSubview(header);
             header->addSubview(total.shared_from_this());
             header->setHidden(true);
         },
         nullptr},
        {"off the screen",
         [](auto&, auto&, Label& total) {
             total.setFrame({20, 600, 280, 30});
         },
         nullptr},
        {"under another page's view",
         [](platform::ui::Window& window, auto&, auto&) {
             auto other = platform::ui::ViewController::make<platform::ui::ViewController>();
             other->view()->setFrame({0, 0, 320, 480});
             other->view()->setBackgroundColor(Color::white());
             window.addSubview(other->view());
         },
         nullptr},
        {"under a bar of its own page",
         [](auto&, View& page, auto&) {
             page.addSubview(plate({0, 180, 320, 80}));
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OnePage shown;
        auto& [window, page] = shown;
        auto total = label(*page, {20, 200, 280, 30}, "8,026.80", "accountTotalAssetsLabel");
        window->makeKeyAndVisible();
        c.change(*window, *page, *total);
        const auto figures = shownFigures(window);
        if (!c.read) {
            EXPECT_TRUE(figures.empty()) << figures.front().view;
        } else {
            ASSERT_EQ(figures.size(), 1u);
            EXPECT_EQ(figures.front().view, c.read);
            EXPECT_EQ(figures.front().text, "8,026.80");
            EXPECT_EQ(figures.front().books, BooksFigure::TotalAssets);
        }
    }
}

// Two plan pages share the identifier of their holding: the caption beside it tells them
// apart, and a detail row is the position its name says.
TEST(ShownFiguresTest, TheCaptionBesideAFigureNamesItsPosition) {
    const struct {
        const char* caption;
        const char* captionId;
        const char* id;
        const char* view;  // null: not a figure of the books
        BooksFigure books;
    } cases[] = {
        {"七天计划资产(元)", "", "totalMoneyLabel",
         "the seven-days plan page's 七天计划资产 (#totalMoneyLabel)", BooksFigure::SevenDays},
        {"加息计划资产(元)", "", "totalMoneyLabel",
         "the add-rate plan page's 加息计划资产 (#totalMoneyLabel)", BooksFigure::AddRate},
        {"某某资产(元)", "", "totalMoneyLabel", nullptr, BooksFigure::TotalAssets},
        {"梦想计划", "planNameLabel", "planAmountLabel",
         "总资产明细's 梦想计划 row (#planAmountLabel)", BooksFigure::Dream},
        {"活期资产", "currentAssetsTitleLabel", "currentAssetsAmountLabel",
         "总资产明细's 活期资产 row (#currentAssetsAmountLabel)", BooksFigure::Demand},
        // The same identifier on the current product's entries is no position.
        {"买入", "currentAssetsEntryTitleLabel", "currentAssetsAmountLabel", nullptr,
         BooksFigure::TotalAssets},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.caption);
        OnePage shown;
        auto& [window, page] = shown;
        label(*page, {20, 100, 280, 20}, c.caption, c.captionId);
        label(*page, {20, 130, 280, 40}, "700.00元", c.id);
        window->makeKeyAndVisible();
        const auto figures = shownFigures(window);
        if (!c.view) {
            EXPECT_TRUE(figures.empty()) << figures.front().view;
            continue;
        }
        ASSERT_EQ(figures.size(), 1u);
        EXPECT_EQ(figures.front().view, c.view);
        EXPECT_EQ(figures.front().books, c.books);
    }
}

}  // namespace
}  // namespace qvsim
