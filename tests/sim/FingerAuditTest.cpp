// A tap acts like a finger and the audit lists what a person would trip on: a small app of
// the test's own whose one screen holds one control or text of each kind a person cannot
// use, next to ones they can.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Sandbox.h"
#include "platform/media/Image.h"
#include "platform/media/MissingImages.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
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

using platform::ui::Button;
using platform::ui::Color;
using platform::ui::Label;
using platform::ui::Rect;
using platform::ui::View;

int& taps() {
    static int n = 0;
    return n;
}

std::shared_ptr<Button> button(const std::shared_ptr<View>& parent, const std::string& title,
                               Rect frame, Color colour = Color::black()) {
    auto b = View::make<Button>(frame);
    b->setTitle(title, platform::ui::ControlStateNormal);
    b->setTitleColor(colour, platform::ui::ControlStateNormal);
    b->addTarget([](platform::ui::Control&) { ++taps(); }, platform::ui::ControlEventTouchUpInside);
    parent->addSubview(b);
    return b;
}

std::shared_ptr<Label> label(const std::shared_ptr<View>& parent, const std::string& text,
                             Rect frame, Color colour = Color::black()) {
    auto l = View::make<Label>(frame);
    l->setText(text);
    l->setTextColor(colour);
    parent->addSubview(l);
    return l;
}

void small(const std::shared_ptr<Label>& l) { l->setFont(platform::ui::Font::systemFont(11)); }

std::shared_ptr<View> panel(const std::shared_ptr<View>& parent, Rect frame, Color colour) {
    auto p = View::make<View>(frame);
    p->setBackgroundColor(colour);
    parent->addSubview(p);
    return p;
}

// A button with neither title nor picture that something listens to.
void bareButton(const std::shared_ptr<View>& parent, Rect frame, const std::string& identifier) {
    auto b = View::make<Button>(frame);
    b->setBackgroundColor(Color::white());
    b->setAccessibilityIdentifier(identifier);
    b->addTarget([](platform::ui::Control&) { ++taps(); }, platform::ui::ControlEventTouchUpInside);
    parent->addSubview(b);
}

// A wheel of rows; those at its edges are half out of sight until it turns.
class Wheel : public platform::ui::PickerViewDataSource, public platform::ui::PickerViewDelegate {
  public:
    long numberOfComponentsInPickerView(platform::ui::PickerView&) override { return 1; }
    long pickerView_numberOfRowsInComponent(platform::ui::PickerView&, long) override { return 9; }
    double pickerView_rowHeightForComponent(platform::ui::PickerView&, long) override { return 16; }
    std::optional<std::string> pickerView_titleForRow_forComponent(platform::ui::PickerView&,
                                                                   long row, long) override {
        return "Wheel " + std::to_string(row);
    }
};

class FingerDelegate : public platform::ui::ApplicationDelegate {
  public:
    bool application_didFinishLaunchingWithOptions(platform::ui::Application&,
                                                   const nlohmann::json&) override {
        auto screen = platform::ui::ViewController::make<platform::ui::ViewController>();
        auto view = screen->view();  // white, the screen's size (320x480 on class 1)
        button(view, "Plain", {20, 20, 120, 40});
        button(view, "Hidden", {20, 70, 120, 40})->setHidden(true);
        auto box = View::make<View>(Rect{160, 70, 140, 40});
        box->setHidden(true);
        view->addSubview(box);
        button(box, "Boxed", {0, 0, 120, 40});
        button(view, "Far", {400, 120, 80, 40});
        button(view, "Edge", {280, 170, 100, 40});
        button(view, "Under", {20, 220, 120, 40});
        auto lid = View::make<View>(Rect{0, 210, 160, 60});
        lid->setBackgroundColor(Color::fromRGB(0x336699));
        view->addSubview(lid);
        button(view, "Ghost", {20, 290, 120, 40}, Color::white());
        label(view, "Pale", {180, 290, 100, 40}, Color::white(0.95));
        // A frame shows, its title does not (white on white).
        auto framed = button(view, "Framed", {20, 430, 120, 40}, Color::white());
        framed->layer().setBorderWidth(2);
        framed->layer().setBorderColor(Color::black());
        // A bare button: no title, no picture.
        auto bare = View::make<Button>(Rect{180, 20, 44, 44});
        bare->setImage(platform::media::Image::named("no-such-picture"),
                       platform::ui::ControlStateNormal);
        bare->setAccessibilityIdentifier("bare");
        bare->addTarget([](platform::ui::Control&) { ++taps(); },
                        platform::ui::ControlEventTouchUpInside);
        view->addSubview(bare);
        // Not trips: a bare button nothing listens to (decoration) and a label of blanks.
        auto inert = View::make<Button>(Rect{230, 20, 44, 44});
        inert->setAccessibilityIdentifier("inert");
        view->addSubview(inert);
        label(view, "   ", {230, 70, 60, 20});
        label(view, "a text far too long for the narrow label it sits in", {20, 350, 80, 20});
        // A disabled button on its panel lets touches through to the panel: not covered.
        // Under a lid drawn over it, it is.
        auto waitPanel = View::make<View>(Rect{160, 430, 150, 45});
        waitPanel->setBackgroundColor(Color::fromRGB(0xEEEEEE));
        view->addSubview(waitPanel);
        button(view, "Waiting", {170, 432, 130, 40})->setEnabled(false);
        button(view, "Lidded", {180, 335, 120, 40})->setEnabled(false);
        auto lid2 = View::make<View>(Rect{170, 330, 140, 50});
        lid2->setBackgroundColor(Color::fromRGB(0x336699));
        view->addSubview(lid2);
        // A text under a footer that floats in the same scrolling page: a swipe brings it out.
        auto floatPage = View::make<platform::ui::ScrollView>(Rect{160, 382, 150, 46});
        floatPage->setContentSize({150, 200});
        view->addSubview(floatPage);
        label(floatPage, "Beneath", {10, 10, 100, 20});
        auto footer = View::make<View>(Rect{0, 0, 150, 46});
        footer->setBackgroundColor(Color::fromRGB(0x373737));
        floatPage->addSubview(footer);
        label(view, "first", {20, 390, 100, 20});
        label(view, "second", {40, 392, 100, 20});
        // Seen: two empty white cells split by a hairline in a white panel with a thin frame,
        // on a light grey page (the panel is what is behind them, not the page).
        auto page = panel(view, {10, 115, 150, 50}, Color::fromRGB(0xF4F4F4));
        auto cells = panel(page, {5, 5, 140, 40}, Color::white());
        cells->layer().setBorderWidth(0.5);
        cells->layer().setBorderColor(Color::fromRGB(0xCCCCCC));
        bareButton(cells, {0, 0, 70, 40}, "cellA");
        bareButton(cells, {70, 0, 70, 40}, "cellB");
        panel(cells, {70, 0, 0.5, 40}, Color::fromRGB(0xCCCCCC));
        // Not seen: an empty white button in the middle of a white panel.
        auto blankPanel = panel(panel(view, {170, 225, 140, 50}, Color::fromRGB(0xF4F4F4)),
                                {5, 5, 130, 40}, Color::white());
        bareButton(blankPanel, {45, 10, 40, 20}, "blank");

        // Cut by what clips them: a panel, and a page that scrolls only up and down, cut
        // what sticks out sideways for good; a page that scrolls sideways or down brings
        // the rest in with a swipe.
        auto clip = panel(view, {170, 115, 100, 15}, Color::white());
        clip->setClipsToBounds(true);
        small(label(clip, "Wider than its panel", {0, 0, 200, 15}));
        auto upDown = View::make<platform::ui::ScrollView>(Rect{170, 131, 100, 15});
        upDown->setContentSize({100, 100});
        view->addSubview(upDown);
        button(upDown, "Wider than its page", {0, 0, 160, 15})
            ->titleLabel()
            ->setFont(platform::ui::Font::systemFont(11));
        auto sideways = View::make<platform::ui::ScrollView>(Rect{170, 147, 100, 15});
        sideways->setContentSize({220, 15});
        view->addSubview(sideways);
        small(label(sideways, "Scrolls into sight", {0, 0, 200, 15}));
        label(floatPage, "Below the fold", {10, 36, 100, 20});
        // A page taller than the box that holds it, scrolled to its end: what is at its top
        // comes back with a swipe, what is at its end never shows whole.
        auto pagerBox = View::make<View>(Rect{230, 90, 88, 20});
        pagerBox->setClipsToBounds(true);
        view->addSubview(pagerBox);
        auto tall = View::make<platform::ui::ScrollView>(Rect{0, 0, 88, 40});
        tall->setContentSize({88, 80});
        pagerBox->addSubview(tall);
        small(label(tall, "Comes back", {0, 30, 88, 14}));
        small(label(tall, "Never whole", {0, 54, 88, 14}));
        tall->setContentOffset({0, 40}, false);

        // Where the hidden button would be, clipped as the pages clip theirs.
        auto picker = View::make<platform::ui::PickerView>(Rect{20, 70, 120, 40});
        wheel_ = std::make_shared<Wheel>();
        picker->setDataSource(wheel_);
        picker->setDelegate(wheel_);
        picker->setClipsToBounds(true);
        picker->selectRow(4, 0, false);
        view->addSubview(picker);

        // A white plate with a grey frame on a dark band, its white title nearly as tall as
        // the plate: the plate stands out from the band, the title not from the plate.
        auto band = panel(view, {10, 167, 140, 42}, Color::fromRGB(0x373737));
        auto plated = button(band, "Plated", {10, 6, 85, 30}, Color::white());
        plated->setBackgroundColor(Color::white());
        plated->layer().setBorderWidth(1);
        plated->layer().setBorderColor(Color::fromRGB(0xCCCCCC));
        plated->titleLabel()->setFont(platform::ui::Font::systemFont(18));

        // Pictures laid over texts: a sprinkle of dots, clear where the text's middle is,
        // leaves it in sight; a solid picture hides it.
        small(label(view, "Through", {105, 340, 50, 15}));
        small(label(view, "Behind", {105, 360, 50, 15}));
        std::vector<std::uint8_t> dots(60 * 19 * 4, 0);
        for (int x : {1, 2, 57, 58})
            for (int y : {1, 2, 16, 17}) dots[(y * 60 + x) * 4 + 3] = 255;
        auto sprinkle = View::make<platform::ui::ImageView>(Rect{100, 338, 60, 19});
        sprinkle->setImage(platform::media::Image::create(60, 19, std::move(dots)));
        view->addSubview(sprinkle);
        auto solid = View::make<platform::ui::ImageView>(Rect{100, 358, 60, 19});
        solid->setImage(platform::media::Image::imageWithColor({0.2, 0.4, 0.6, 1}, {60, 19}));
        view->addSubview(solid);

        window_ = View::make<platform::ui::Window>(platform::ui::Screen::mainScreen().bounds());
        window_->setRootViewController(screen);
        window_->makeKeyAndVisible();
        return true;
    }

  private:
    std::shared_ptr<platform::ui::Window> window_;
    std::shared_ptr<Wheel> wheel_;
};

class FingerAuditTest : public OwnAppSimTest<FingerDelegate> {
  protected:
    void SetUp() override {
        taps() = 0;
        bootOwnApp();
    }
};

TEST_F(FingerAuditTest, ATapFailsOnWhatAPersonCannotSeeOrReachAndSaysWhy) {
    struct Case {
        const char* line;
        const char* reason;  // empty: the tap lands
    };
    const Case cases[] = {
        {"tap Plain", ""},
        {"tap Hidden", "is hidden"},
        {"tap Boxed", "is hidden: its ancestor View"},
        {"tap Far", "is off the 320x480 screen"},
        {"tap Edge", "is outside the 320x480 screen"},
        {"tap Under", "is covered at its middle by View"},
        {"tap Ghost", "is drawn so nobody can see it"},
        {"tap Pale", "is drawn so nobody can see it"},
        {"tap #bare", "is drawn so nobody can see it"},
        {"tap #cellA", ""},
        {"tap #blank", "is drawn so nobody can see it"},
        {"tap Plated", "is drawn so nobody can see it (its title"},
    };
    for (const auto& c : cases) {
        const int before = taps();
        auto r = sim_->runLine(c.line);
        if (std::string(c.reason).empty()) {
            EXPECT_TRUE(r.ok) << c.line << ": " << r.message;
            EXPECT_EQ(taps(), before + 1) << c.line;
            continue;
        }
        EXPECT_FALSE(r.ok) << c.line;
        EXPECT_NE(r.message.find(c.reason), std::string::npos) << c.line << ": " << r.message;
        EXPECT_EQ(r.message.rfind("cannot tap: ", 0), 0u) << r.message;
        EXPECT_EQ(taps(), before) << c.line << " reached the button";
    }
}

TEST_F(FingerAuditTest, TheAuditListsEachKindOfTripOnceWithPathFrameAndClass) {
    auto r = sim_->runLine("audit");
    ASSERT_TRUE(r.ok) << r.message;
    const std::string& text = r.message;
    const char* expected[] = {
        "class 1 ViewController: cut Button \"Far\" (400,120,80,40) at @0/",
        "cut Button \"Edge\" (280,170,100,40)",
        "covered Button \"Under\"",
        "covered Button \"Lidded\"",
        "invisible Button \"Ghost\"",
        "invisible Label \"Pale\"",
        "invisible Button \"Framed\" (20,430,120,40) at @0/7: its title does not stand out",
        "invisible Button (180,20,44,44) #bare",
        "truncated Label \"a text far too long",
        "overlap Label \"second\"",
        "picture \"no-such-picture\"",
        "invisible Button (220,240,40,20) #blank",
        "invisible Button \"Plated\" (20,173,85,30) at @0/26/0: its title does not stand out",
        "clipped Label \"Wider than its panel\" (170,115,200,15)",
        "clipped Button \"Wider than its page\" (170,131,160,15)",
        "clipped Label \"Never whole\"",
        "covered Label \"Behind\" (105,360,50,15)",
    };
    for (const char* e : expected) EXPECT_NE(text.find(e), std::string::npos) << e << "\n" << text;
    // What a person can use is not listed; hidden views are not on the screen at all.
    for (const char* absent :
         {"\"Plain\"", "\"Hidden\"", "\"Boxed\"", "stuck", "#inert", "(230,70,60,20)", "#cellA",
          "#cellB", "\"Waiting\"", "\"Beneath\"", "clipped Label \"Scrolls into sight",
          "clipped Label \"Below", "clipped Label \"Comes back", "clipped Label \"Wheel",
          "covered Label \"Through\""})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;
}

TEST_F(FingerAuditTest, TheAllowListNamesFindingsWithAReasonEach) {
    std::istringstream good(
        "# kind | page | view | reason\n"
        "truncated | ViewController | a text far too long | the label truncates by design\n"
        "overlap | * | second | drawn so on purpose\n");
    std::string error;
    auto list = AuditAllowList::parse(good, &error);
    ASSERT_TRUE(list) << error;
    ASSERT_EQ(list->entries.size(), 2u);
    AuditFinding f{"truncated", "ViewController", 1, "0/0/9", "Label \"a text far too long\"", "",
                   ""};
    ASSERT_NE(list->allowing(f), nullptr);
    EXPECT_EQ(list->allowing(f)->reason, "the label truncates by design");
    f.page = "OtherPage";
    EXPECT_EQ(list->allowing(f), nullptr);
    f.kind = "overlap";
    f.view = "Label \"second\" (40,392,100,20)";
    EXPECT_NE(list->allowing(f), nullptr);

    for (const char* bad :
         {"truncated | ViewController | a text\n", "truncated | ViewController | a text | \n"}) {
        std::istringstream in(bad);
        EXPECT_FALSE(AuditAllowList::parse(in, &error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    }
}

TEST_F(FingerAuditTest, AnAuditedRunFailsOnFindingsTheListDoesNotName) {
    sim_.reset();
    const std::string allow = platform::FileUtil::join(scratch_, "allow.txt");
    {
        std::ofstream out(allow);
        out << "* | ViewController | * | everything on this screen is made to trip\n";
    }
    for (bool allowed : {false, true}) {
        SimOptions options;
        options.serverURL = "http://127.0.0.1:9/app/";
        options.screenClass = 1;
        options.audit = true;
        if (allowed) options.auditAllowPath = allow;
        sim_ = std::make_unique<Simulator>(options, Simulator::App{[](int argc, char** argv) {
                                               return platform::ui::ApplicationMain(argc, argv, [] {
                                                   return std::make_shared<FingerDelegate>();
                                               });
                                           }});
        std::string error;
        ASSERT_TRUE(sim_->boot(&error)) << error;
        std::istringstream script("tap Plain\nexpect text Plain\n");
        std::ostringstream out;
        EXPECT_EQ(sim_->runScript(script, out, false), allowed ? 0 : 3) << out.str();
        EXPECT_NE(out.str().find("findings on 1 screens"), std::string::npos) << out.str();
        EXPECT_NE(out.str().find(allowed ? "allowed, 0 not" : "0 allowed"), std::string::npos)
            << out.str();
        sim_.reset();
    }
}

// A screen is audited when first met and again where the script pictures it: what it shows
// by then (a text filled in from a reply) is judged too, a later plain step judges nothing.
TEST_F(FingerAuditTest, AScreenPicturedAfterItChangedIsAuditedAgain) {
    struct Case {
        const char* line;
        bool judgesTheChange;
    };
    for (const Case c : {Case{"expect text Plain", false}, Case{"screenshot late", true}}) {
        SCOPED_TRACE(c.line);
        sim_.reset();
        SimOptions options;
        options.serverURL = "http://127.0.0.1:9/app/";
        options.screenClass = 1;
        options.audit = true;
        options.screenshotsDir = platform::FileUtil::join(scratch_, "shots");
        sim_ = std::make_unique<Simulator>(options, Simulator::App{[](int argc, char** argv) {
                                               return platform::ui::ApplicationMain(argc, argv, [] {
                                                   return std::make_shared<FingerDelegate>();
                                               });
                                           }});
        std::string error;
        ASSERT_TRUE(sim_->boot(&error)) << error;
        ASSERT_TRUE(sim_->runLine("expect text Plain").ok);
        auto window = platform::ui::Application::sharedApplication().keyWindow();
        ASSERT_TRUE(window && window->rootViewController());
        button(window->rootViewController()->view(), "Late", {200, 250, 100, 30}, Color::white());
        auto r = sim_->runLine(c.line);
        ASSERT_TRUE(r.ok) << r.message;
        std::istringstream rest("");
        std::ostringstream out;
        sim_->runScript(rest, out, false);
        EXPECT_EQ(out.str().find("invisible Button \"Late\"") != std::string::npos,
                  c.judgesTheChange)
            << out.str();
    }
}

// The keyboard lies in front of the page while a field edits: a control under it is covered
// for the finger and the audit, except what the page can still scroll up, and it is drawn
// in the screen's picture.
TEST_F(FingerAuditTest, TheKeyboardCoversWhatLiesUnderItUnlessAScrollBringsItOut) {
    auto window = platform::ui::Application::sharedApplication().keyWindow();
    ASSERT_TRUE(window && window->rootViewController());
    auto sheet = panel(window->rootViewController()->view(), {0, 0, 320, 480}, Color::white());
    auto field = View::make<platform::ui::TextField>(Rect{20, 20, 200, 30});
    field->setAccessibilityIdentifier("field");
    field->setPlaceholder("Code");
    sheet->addSubview(field);
    button(sheet, "Above", {20, 60, 120, 40});
    auto form = View::make<platform::ui::ScrollView>(Rect{0, 110, 320, 240});
    form->setContentSize({320, 600});
    sheet->addSubview(form);
    button(form, "Scrolled", {20, 170, 120, 40});  // under the keyboard until swiped up
    button(sheet, "Below", {20, 400, 120, 40});
    label(sheet, "Hint under", {180, 440, 120, 20});
    auto field2 = View::make<platform::ui::TextField>(Rect{180, 400, 120, 30});
    field2->setAccessibilityIdentifier("field2");
    field2->setPlaceholder("More");
    sheet->addSubview(field2);

    ASSERT_TRUE(sim_->runLine("tap Below").ok) << "no keyboard yet";
    ASSERT_TRUE(sim_->runLine("type 12 into #field").ok);
    const Rect keyboard =
        platform::ui::Application::sharedApplication().coveringKeyboardFrame(*window);
    EXPECT_EQ(keyboard, (Rect{0, 264, 320, 216}));

    const int before = taps();
    for (const char* line : {"tap Below", "type 3 into #field2"}) {
        auto r = sim_->runLine(line);
        EXPECT_FALSE(r.ok) << line;
        EXPECT_NE(r.message.find("is covered at its middle by the keyboard (0,264,320,216)"),
                  std::string::npos)
            << line << ": " << r.message;
    }
    EXPECT_EQ(taps(), before);
    EXPECT_TRUE(sim_->runLine("tap Above").ok);

    auto audit = sim_->runLine("audit");
    ASSERT_TRUE(audit.ok);
    EXPECT_NE(audit.message.find("covered Button \"Below\" (20,400,120,40)"), std::string::npos)
        << audit.message;
    EXPECT_NE(audit.message.find("lands on the keyboard (0,264,320,216)"), std::string::npos);
    // A text under the keyboard past the next control below the field (the field's own
    // lines are read while typing, ReadingAuditTest) waits until typing ends; it is not drawn
    // unseen either.
    EXPECT_EQ(audit.message.find("Hint under"), std::string::npos) << audit.message;
    EXPECT_EQ(audit.message.find("Scrolled"), std::string::npos) << audit.message;
    EXPECT_EQ(audit.message.find("\"Above\""), std::string::npos) << audit.message;

    // Drawn in front of the page in the screen's picture, not in a snapshot of the window.
    auto screen = platform::render::renderScreen(*window, 1);
    auto page = platform::render::renderView(*window, 1);
    ASSERT_TRUE(screen && page);
    EXPECT_EQ(screen->pixelAt(1, 479).r, 0xD1);
    EXPECT_EQ(page->pixelAt(1, 479).r, 0xFF);
    EXPECT_EQ(screen->pixelAt(1, 200).r, page->pixelAt(1, 200).r);

    field->resignFirstResponder();
    ASSERT_TRUE(sim_->runLine("expect text Above").ok);  // a turn for the keyboard to go
    EXPECT_TRUE(
        platform::ui::Application::sharedApplication().coveringKeyboardFrame(*window).isEmpty());
    EXPECT_TRUE(sim_->runLine("tap Below").ok);
    EXPECT_EQ(platform::render::renderScreen(*window, 1)->pixels(),
              platform::render::renderView(*window, 1)->pixels());
}

}  // namespace
}  // namespace qvsim
