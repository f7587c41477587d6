// The audit reads a page as a person does: a text is judged where its letters are drawn, a
// text under a plate or notice drawn after it is covered even where the plate is not quite
// solid or leaves the text's middle free, a money figure cut at all is a fault no allow list
// passes, and while the keyboard is up a text under it (an error or limit line) is covered.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/media/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "sim/Audit.h"
#include "sim/Simulator.h"
#include "tests/sim/OwnAppSim.h"

namespace qvsim {
namespace {

using platform::ui::Color;
using platform::ui::Label;
using platform::ui::Rect;
using platform::ui::View;

std::shared_ptr<Label> readingLabel(View& parent, const std::string& text, Rect frame,
                                    double size = 14) {
    auto l = View::make<Label>(frame);
    l->setText(text);
    l->setTextColor(Color::fromRGB(0x333333));
    l->setFont(platform::ui::Font::systemFont(size));
    parent.addSubview(l);
    return l;
}

std::shared_ptr<View> readingPlate(View& parent, Rect frame, Color colour) {
    auto v = View::make<View>(frame);
    v->setBackgroundColor(colour);
    parent.addSubview(v);
    return v;
}

// The findings of one page (class 1, 320x480) holding what `build` adds, as lines.
std::vector<std::string> readingAuditOf(const std::function<void(View& page)>& build) {
    auto window = View::make<platform::ui::Window>(Rect{0, 0, 320, 480});
    auto screen = platform::ui::ViewController::make<platform::ui::ViewController>();
    window->setRootViewController(screen);
    auto page = screen->view();
    page->setFrame(window->bounds());
    page->setBackgroundColor(Color::white());
    // Something to tap, so the page is neither stuck nor blank.
    auto way = View::make<platform::ui::Button>(Rect{20, 420, 120, 40});
    way->setTitle("下一步", platform::ui::ControlStateNormal);
    way->setTitleColor(Color::black(), platform::ui::ControlStateNormal);
    way->addTarget([](platform::ui::Control&) {}, platform::ui::ControlEventTouchUpInside);
    page->addSubview(way);
    build(*page);
    window->makeKeyAndVisible();
    std::vector<std::string> lines;
    for (const auto& f : auditWindow(window, 1)) lines.push_back(f.line());
    return lines;
}

std::string readingJoined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
}

bool readingHas(const std::vector<std::string>& lines, const std::string& a, const std::string& b) {
    for (const auto& l : lines)
        if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
    return false;
}

// A repayment row's coupon line: its text says left where the label says right; the
// letters are drawn at the left, plainly, and are judged there.
void readingCouponLine(View& page, double labelWidth) {
    auto cell = readingPlate(page, {0, 100, 320, 100}, Color::white());
    auto coupon = readingLabel(*cell, "", {95, 50, labelWidth, 50});
    platform::ui::TextAttributes a;
    a.font = platform::ui::Font::systemFont(14);
    a.foregroundColor = Color::fromRGB(0x333333);
    platform::ui::ParagraphStyle left;
    left.alignment = platform::ui::TextAlignment::Left;
    a.paragraphStyle = left;
    coupon->setAttributedText(platform::ui::AttributedString("抵扣10.90元", a));
    coupon->setTextAlignment(platform::ui::TextAlignment::Right);
}

TEST(ReadingAuditTest, ATextIsJudgedWhereItsLettersAreDrawn) {
    for (double width : {190.0, 245.0}) {
        SCOPED_TRACE(width);
        const auto lines = readingAuditOf([&](View& page) { readingCouponLine(page, width); });
        EXPECT_FALSE(readingHas(lines, "invisible", "抵扣10.90元")) << readingJoined(lines);
    }
}

// A text over a picture is read against the pixels drawn around its letters: white letters
// on a light grey photograph (they still differ from it in every channel) are lost, on a
// dark one or over a scrim that darkens the light one they read.
TEST(ReadingAuditTest, ATextOverAPictureIsJudgedByItsContrastWithThePixelsBehind) {
    struct Case {
        const char* name;
        std::uint8_t grey;
        double scrim;  // a black layer's opacity over the picture
        bool lost;
    };
    const Case cases[] = {
        {"white on a light grey photograph", 0xD8, 0, true},
        {"the same under a scrim", 0xD8, 0.5, false},
        {"white on a dark photograph", 0x3B, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = readingAuditOf([&](View& page) {
            std::vector<std::uint8_t> rgba(100 * 100 * 4, 0xFF);
            for (std::size_t i = 0; i < rgba.size(); i += 4)
                rgba[i] = rgba[i + 1] = rgba[i + 2] = c.grey;
            auto picture = View::make<platform::ui::ImageView>(Rect{0, 100, 320, 200});
            picture->setImage(platform::media::Image::create(100, 100, std::move(rgba)));
            page.addSubview(picture);
            if (c.scrim > 0) {
                auto scrim = View::make<View>(picture->bounds());
                scrim->setBackgroundColor(Color::black().withAlpha(c.scrim));
                picture->addSubview(scrim);
            }
            auto label = readingLabel(*picture, "还需: 4,900.00元", {15, 120, 290, 16}, 12);
            label->setTextColor(Color::white());
        });
        EXPECT_EQ(readingHas(lines, "还需: 4,900.00元", "lost on the picture"), c.lost)
            << readingJoined(lines);
    }
}

// A toast lets the touches beside its box through to the pop-up under it: its box over the
// pop-up's buttons hides the very titles to tap next; clear of them it hides nothing.
TEST(ReadingAuditTest, AToastOverAPopUpsButtonsIsReported) {
    // Takes touches only on its box, as the app's toast does.
    class ToastLayer : public View {
      public:
        using View::View;
        bool pointInside(platform::ui::Point p) const override {
            for (const auto& child : subviews())
                if (child->frame().contains(p)) return true;
            return false;
        }
    };
    for (double boxTop : {238.0, 80.0}) {
        SCOPED_TRACE(boxTop);
        const auto lines = readingAuditOf([&](View& page) {
            auto popUp = View::make<View>(page.bounds());
            page.addSubview(popUp);
            auto backdrop = View::make<platform::ui::Button>(popUp->bounds());
            backdrop->setBackgroundColor(Color::black().withAlpha(0.5));
            backdrop->addTarget([](platform::ui::Control&) {},
                                platform::ui::ControlEventTouchUpInside);
            popUp->addSubview(backdrop);
            auto box = readingPlate(*popUp, {20, 140, 280, 140}, Color::white());
            for (auto [x, title] : {std::pair{20.0, "取消"}, std::pair{160.0, "确定"}}) {
                auto b = View::make<platform::ui::Button>(Rect{x, 90, 100, 40});
                b->setTitle(title, platform::ui::ControlStateNormal);
                b->setTitleColor(Color::black(), platform::ui::ControlStateNormal);
                b->addTarget([](platform::ui::Control&) {},
                             platform::ui::ControlEventTouchUpInside);
                box->addSubview(b);
            }
            auto toast = View::make<ToastLayer>(Rect{0, 64, 320, 416});
            page.addSubview(toast);
            readingPlate(*toast, {60, boxTop - 64, 200, 38}, Color::black().withAlpha(0.7));
        });
        EXPECT_EQ(readingHas(lines, "covered Button \"确定\"", "drawn under"), boxTop > 200)
            << readingJoined(lines);
    }
}

// What is drawn over a text hides it from a reader: a notice laid over a row of the coming
// periods, not quite solid or leaving the row's middle free, and over a wheel row's title
// where the notice lets the touch through. A dim over the page, a sprinkle of light, and a
// row a swipe moves out from under the bar do not.
TEST(ReadingAuditTest, ATextUnderANoticeDrawnOverItIsCovered) {
    struct Case {
        const char* name;
        std::function<void(View& page)> build;
        bool covered;
    };
    const Color notice = Color::rgba(1, 0.94, 0.86, 0.85);
    const Case cases[] = {
        {"a notice over the row, 0.85 opaque",
         [&](View& page) {
             readingLabel(page, "2026-07-02  3,000.00元", {20, 200, 280, 20});
             readingPlate(page, {0, 190, 320, 40}, notice);
         },
         true},
        {"a solid notice over the row's lower part",
         [&](View& page) {
             readingLabel(page, "2026-07-02  3,000.00元", {20, 200, 280, 20});
             readingPlate(page, {0, 211, 320, 40}, Color::fromRGB(0xFFF0DC));
         },
         true},
        {"a notice over a wheel row's title that lets touches through",
         [&](View& page) {
             auto row = View::make<platform::ui::Button>(Rect{20, 200, 280, 40});
             row->setTitle("2027年", platform::ui::ControlStateNormal);
             row->setTitleColor(Color::fromRGB(0x333333), platform::ui::ControlStateNormal);
             row->addTarget([](platform::ui::Control&) {}, platform::ui::ControlEventTouchUpInside);
             page.addSubview(row);
             readingPlate(page, {0, 195, 320, 50}, Color::fromRGB(0xFFF0DC))
                 ->setUserInteractionEnabled(false);
         },
         true},
        {"a light dim over the whole page",
         [&](View& page) {
             readingLabel(page, "2026-07-02  3,000.00元", {20, 200, 280, 20});
             auto dim = readingPlate(page, {0, 0, 320, 480}, Color::rgba(0, 0, 0, 0.2));
             dim->setUserInteractionEnabled(false);
         },
         false},
        {"a notice beside the row",
         [&](View& page) {
             readingLabel(page, "2026-07-02  3,000.00元", {20, 200, 280, 20});
             readingPlate(page, {0, 222, 320, 40}, Color::fromRGB(0xFFF0DC));
         },
         false},
        {"a row a swipe moves out from under the bar over the list",
         [&](View& page) {
             auto list = View::make<platform::ui::ScrollView>(Rect{0, 0, 320, 400});
             list->setContentSize({320, 1000});
             list->setContentOffset({0, 150}, false);
             page.addSubview(list);
             readingLabel(*list, "2026-07-02  3,000.00元", {20, 200, 280, 20});
             readingPlate(page, {0, 0, 320, 64}, Color::fromRGB(0x373737));
         },
         false},
        {"a row button a swipe moves out from under the bar over the list",
         [&](View& page) {
             auto list = View::make<platform::ui::ScrollView>(Rect{0, 0, 320, 400});
             list->setContentSize({320, 1000});
             list->setContentOffset({0, 190}, false);
             page.addSubview(list);
             auto row = View::make<platform::ui::Button>(Rect{0, 200, 320, 44});
             row->setTitle("2027年", platform::ui::ControlStateNormal);
             row->setTitleColor(Color::fromRGB(0x333333), platform::ui::ControlStateNormal);
             row->addTarget([](platform::ui::Control&) {}, platform::ui::ControlEventTouchUpInside);
             list->addSubview(row);
             readingPlate(page, {0, 0, 320, 64}, Color::fromRGB(0x373737));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = readingAuditOf(c.build);
        const bool covered =
            readingHas(lines, "covered", "2026-07-02") || readingHas(lines, "covered", "2027年");
        EXPECT_EQ(covered, c.covered) << readingJoined(lines);
        EXPECT_FALSE(readingHas(lines, "invisible", "2027年")) << readingJoined(lines);
    }
}

// The coupon chooser's amount at 38 points in a box too narrow for it: "1…". A money figure
// cut at all is its own kind of finding, and no allow list passes it; a word cut short is
// an ordinary truncation the list may name.
TEST(ReadingAuditTest, AMoneyFigureCutShortIsAFaultNoAllowListPasses) {
    const auto lines = readingAuditOf([](View& page) {
        readingLabel(page, "10.90", {15, 100, 72, 42}, 38);
        readingLabel(page, "还款券说明文字太长了放不下", {15, 200, 60, 20});
    });
    EXPECT_TRUE(readingHas(lines, "figure", "\"10.90\"")) << readingJoined(lines);
    EXPECT_FALSE(readingHas(lines, "truncated", "\"10.90\"")) << readingJoined(lines);
    EXPECT_TRUE(readingHas(lines, "truncated", "还款券")) << readingJoined(lines);

    std::istringstream everything("truncated | * | * | every cut text\n* | * | * | all\n");
    std::string error;
    auto allow = AuditAllowList::parse(everything, &error);
    ASSERT_TRUE(allow) << error;
    AuditFinding figure;
    figure.kind = "figure";
    figure.page = "ViewController";
    figure.view = "Label \"10.90\" (15,100,72,42)";
    EXPECT_EQ(allow->allowing(figure), nullptr);

    std::istringstream naming("figure | * | 10.90 | the chooser is narrow\n");
    EXPECT_FALSE(AuditAllowList::parse(naming, &error));
    EXPECT_NE(error.find("money figure"), std::string::npos) << error;
    for (const char* text : {"10.90", "3,000.00元", "抵扣10.90元", "50元", "¥1,200"})
        EXPECT_TRUE(readingHas(readingAuditOf([&](View& page) {
                                   readingLabel(page, text, {15, 100, 10, 20});
                               }),
                               "figure", text))
            << text;
    // Cut by the screen's edge as well.
    EXPECT_TRUE(readingHas(readingAuditOf([](View& page) {
                               readingLabel(page, "3,000.00元", {280, 100, 80, 20});
                           }),
                           "figure", "3,000.00元"));
    EXPECT_TRUE(readingHas(readingAuditOf([](View& page) {
                               readingLabel(page, "第12期", {15, 100, 10, 20});
                           }),
                           "truncated", "第12期"));
}

// A page with an amount field whose limit line shows under it once the amount is too big,
// then the step's button and the page's rules, where the keyboard comes up from y 264
// (class 1).
class ReadingKeyboardDelegate : public platform::ui::ApplicationDelegate {
  public:
    bool application_didFinishLaunchingWithOptions(platform::ui::Application&,
                                                   const nlohmann::json&) override {
        auto screen = platform::ui::ViewController::make<platform::ui::ViewController>();
        auto page = screen->view();
        auto field = View::make<platform::ui::TextField>(Rect{20, 120, 280, 40});
        field->setAccessibilityIdentifier("amount");
        field->setPlaceholder("转出金额");
        page->addSubview(field);
        auto limit =
            readingLabel(*page, "单笔转出上限为50,000.00元，请分笔转出", {20, 266, 280, 28});
        limit->setHidden(true);
        std::weak_ptr<Label> weak = limit;
        field->addTarget(
            [weak](platform::ui::Control& c) {
                auto* f = dynamic_cast<platform::ui::TextField*>(&c);
                if (auto l = weak.lock(); l && f) l->setHidden(f->text().size() < 6);
            },
            platform::ui::ControlEventEditingChanged);
        readingLabel(*page, "可转出 80,000.00元", {20, 170, 280, 20});
        readingLabel(*page, "转出规则：工作日及节假日均可转出", {20, 360, 280, 20});
        auto next = View::make<platform::ui::Button>(Rect{20, 310, 280, 40});
        next->setTitle("确认转出", platform::ui::ControlStateNormal);
        next->setTitleColor(Color::black(), platform::ui::ControlStateNormal);
        next->addTarget([](platform::ui::Control&) {}, platform::ui::ControlEventTouchUpInside);
        page->addSubview(next);
        // A tip that lies over the balance line for a second and a half, then goes.
        auto tip = View::make<platform::ui::Button>(Rect{20, 60, 120, 40});
        tip->setTitle("说明", platform::ui::ControlStateNormal);
        tip->setTitleColor(Color::black(), platform::ui::ControlStateNormal);
        std::weak_ptr<View> weakPage = page;
        tip->addTarget(
            [weakPage](platform::ui::Control&) {
                auto host = weakPage.lock();
                if (!host) return;
                auto toast = readingPlate(*host, {10, 160, 300, 40}, Color::rgba(0, 0, 0, 0.8));
                toast->setUserInteractionEnabled(false);
                readingLabel(*toast, "转出后将于1个工作日内到账", {10, 10, 280, 20});
                std::weak_ptr<View> weakToast = toast;
                platform::RunLoop::main().postDelayed(1.5, [weakToast] {
                    if (auto t = weakToast.lock()) t->removeFromSuperview();
                });
            },
            platform::ui::ControlEventTouchUpInside);
        page->addSubview(tip);
        window_ = View::make<platform::ui::Window>(platform::ui::Screen::mainScreen().bounds());
        window_->setRootViewController(screen);
        window_->makeKeyAndVisible();
        return true;
    }

  private:
    std::shared_ptr<platform::ui::Window> window_;
};

class ReadingKeyboardTest : public OwnAppSimTest<ReadingKeyboardDelegate> {
  protected:
    void SetUp() override { bootOwnApp(true); }
};

// The limit line a big amount brings lies under the keyboard: the audit the typing brings
// sees it, with no audit or screenshot in the script; what is above the keyboard is read.
TEST_F(ReadingKeyboardTest, ALimitLineUnderTheKeyboardIsCoveredAndSeenAfterTyping) {
    std::istringstream big("type 500000 into #amount\ntap outside\n");
    std::ostringstream out;
    EXPECT_EQ(sim_->runScript(big, out, false), 3) << out.str();
    EXPECT_NE(out.str().find("covered Label \"单笔转出上限为50,000.00元，请分笔转出\""),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("lies under the keyboard (0,264,320,216)"), std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find("可转出"), std::string::npos) << out.str();
    // Past the step's button: the page's rules wait for the keyboard to go.
    EXPECT_EQ(out.str().find("转出规则"), std::string::npos) << out.str();
}

// A toast that comes with a tap and goes before the next step is audited while it shows:
// the balance line under it cannot be read then.
TEST_F(ReadingKeyboardTest, AToastOverATextIsAuditedWhileItShows) {
    std::istringstream steps("tap 说明\nwait 2\nexpect no text 转出后将于1个工作日内到账\n");
    std::ostringstream out;
    EXPECT_EQ(sim_->runScript(steps, out, false), 3) << out.str();
    EXPECT_NE(out.str().find("covered Label \"可转出 80,000.00元\""), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("drawn under View (10,160,300,40)"), std::string::npos) << out.str();
}

// A form whose submit button rests where the keyboard's top crosses its title.
class ReadingSubmitDelegate : public platform::ui::ApplicationDelegate {
  public:
    bool application_didFinishLaunchingWithOptions(platform::ui::Application&,
                                                   const nlohmann::json&) override {
        auto screen = platform::ui::ViewController::make<platform::ui::ViewController>();
        auto page = screen->view();
        auto field = View::make<platform::ui::TextField>(Rect{20, 120, 280, 40});
        field->setAccessibilityIdentifier("holder");
        field->setPlaceholder("持卡人");
        page->addSubview(field);
        auto submit = View::make<platform::ui::Button>(Rect{20, 240, 280, 45});
        submit->setTitle("提交", platform::ui::ControlStateNormal);
        submit->setTitleColor(Color::black(), platform::ui::ControlStateNormal);
        submit->addTarget([](platform::ui::Control&) {}, platform::ui::ControlEventTouchUpInside);
        page->addSubview(submit);
        window_ = View::make<platform::ui::Window>(platform::ui::Screen::mainScreen().bounds());
        window_->setRootViewController(screen);
        window_->makeKeyAndVisible();
        return true;
    }

  private:
    std::shared_ptr<platform::ui::Window> window_;
};

class ReadingSubmitTest : public OwnAppSimTest<ReadingSubmitDelegate> {
  protected:
    void SetUp() override { bootOwnApp(true); }
};

// Its middle lies above the keyboard's top (264 on class 1), so a finger reaches it, but
// the lower part of its title is under the keys.
TEST_F(ReadingSubmitTest, AButtonWhoseTitleTheKeyboardCutsIsCovered) {
    std::istringstream steps("type 张三 into #holder\n");
    std::ostringstream out;
    EXPECT_EQ(sim_->runScript(steps, out, false), 3) << out.str();
    EXPECT_NE(out.str().find("covered Button \"提交\" (20,240,280,45)"), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("its title runs under the keyboard (0,264,320,216)"),
              std::string::npos)
        << out.str();
}

}  // namespace
}  // namespace qvsim
