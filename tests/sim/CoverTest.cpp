// What a cover hides: a text under a view drawn after it that fills the screen solidly (a
// launch picture, a lock screen) cannot be read; a dim, a smaller plate or the page's own
// background does not hide it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/media/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "sim/Audit.h"

namespace qvsim {
namespace {

using platform::ui::Color;
using platform::ui::Rect;
using platform::ui::View;

std::shared_ptr<View> plate(Rect frame, Color colour) {
    auto v = View::make<View>(frame);
    v->setBackgroundColor(colour);
    return v;
}

TEST(CoverTest, OnlyASolidViewOverTheWholeScreenDrawnLaterHidesAText) {
    const Rect whole{0, 0, 320, 480};
    struct Case {
        const char* name;
        // Given the window's root view and the page holding the text.
        std::function<void(View& root, View& page)> add;
        bool hidden;
    };
    const Case cases[] = {
        {"nothing over it", [](View&, View&) {}, false},
        {"a launch picture over the window",
         [&](View& root, View&) {
             auto picture = View::make<platform::ui::ImageView>(whole);
             picture->setImage(
                 platform::media::Image::imageWithColor({1, 0.8, 0.6, 1}, {320, 480}));
             root.addSubview(picture);
         },
         true},
        {"a lock screen's solid background",
         [&](View& root, View&) { root.addSubview(plate(whole, Color::fromRGB(0x1C2A4A))); }, true},
        {"a dim over it",
         [&](View& root, View&) { root.addSubview(plate(whole, Color::rgba(0, 0, 0, 0.4))); },
         false},
        {"a plate over part of the screen",
         [](View& root, View&) {
             root.addSubview(plate({0, 0, 320, 300}, Color::white()));
         },
         false},
        {"a hidden cover",
         [&](View& root, View&) {
             auto cover = plate(whole, Color::white());
             cover->setHidden(true);
             root.addSubview(cover);
         },
         false},
        {"a solid view drawn before the text",
         [&](View&, View& page) { page.insertSubview(plate(whole, Color::white()), 0); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = View::make<platform::ui::Window>(whole);
        auto screen = platform::ui::ViewController::make<platform::ui::ViewController>();
        window->setRootViewController(screen);
        auto page = screen->view();
        page->setFrame(window->bounds());
        page->setBackgroundColor(Color::white());
        auto label = View::make<platform::ui::Label>(Rect{20, 200, 280, 20});
        label->setText("本次交易已成功");
        label->setTextColor(Color::black());
        page->addSubview(label);
        window->makeKeyAndVisible();
        c.add(*window, *page);
        EXPECT_EQ(hiddenByCover(*window, *label), c.hidden);
    }
}

}  // namespace
}  // namespace qvsim
