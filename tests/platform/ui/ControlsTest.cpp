/*
 * These tests check the touch handling, event dispatch, state and layout of the individual
 * controls. Most touch tests put a control in a plain root view, send synthetic touches in the
 * root's coordinates, and compare the events or callback counts that result. Time-dependent cases
 * run on the main run loop's manual clock, so time moves only when a test advances it. A recurring
 * rule is that a change made from code stays silent, while the same change made by touch sends
 * ControlEventValueChanged.
 */
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/media/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TouchDispatch.h"

using namespace platform::ui;
using platform::media::Image;

namespace {

// Tests compare the returned pointers, not pixels, so keep the pointer when a later check has to
// recognise the image.
ImagePtr solid(double w, double h) { return Image::imageWithColor({1, 0, 0, 1}, {w, h}); }

// A root view with one control in it, and a log of the control's events.
template <class T>
struct Stage {
    std::shared_ptr<View> root = View::make<View>(Rect{0, 0, 320, 480});
    std::shared_ptr<T> control;
    std::vector<unsigned> events;

    // The arguments after the frame go to the control's own constructor. The frame is applied
    // afterwards, and the control may adjust it, as Switch does.
    template <class... Args>
    explicit Stage(Rect frame, Args&&... args)
        : control(View::make<T>(std::forward<Args>(args)...)) {
        platform::RunLoop::main().useManualClock();
        control->setFrame(frame);
        root->addSubview(control);
        // The callback captures this, so a Stage must stay where it was built; a copy or move
        // would leave the control writing to the old object's log.
        control->addTarget([this](Control&, unsigned e) { events.push_back(e); },
                           ControlEventAllEvents);
    }
    // Reads the frame the control really has. The root is its direct parent and starts at the
    // origin, so the point can be passed straight to tapAt().
    Point centre() const { return {control->frame().midX(), control->frame().midY()}; }
};

}  // namespace

// ---- Control

TEST(ControlTest, TouchUpInsideAndOutside) {
    Stage<Button> s(Rect{10, 10, 100, 40}, ButtonType::Custom);
    int inside = 0;
    s.control->addTarget([&](Control&) { ++inside; }, ControlEventTouchUpInside);

    tapAt(*s.root, s.centre());
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(s.events, (std::vector<unsigned>{ControlEventTouchDown, ControlEventTouchUpInside,
                                               ControlEventPrimaryActionTriggered}));
    EXPECT_FALSE(s.control->isHighlighted());

    s.events.clear();
    platform::RunLoop::main().advance(1);  // not a second tap of the first
    touchDown(*s.root, s.centre());
    EXPECT_TRUE(s.control->isHighlighted());
    // The control spans 10..110 by 10..50, so this single move leaves it completely. It produces
    // both the drag-outside and the exit event and drops the highlight, and the later lift counts
    // as outside, leaving the inside count at 1.
    touchMove({200, 200});
    EXPECT_FALSE(s.control->isHighlighted());
    touchUp({200, 200});
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(s.events,
              (std::vector<unsigned>{ControlEventTouchDown, ControlEventTouchDragOutside,
                                     ControlEventTouchDragExit, ControlEventTouchUpOutside}));
}

TEST(ControlTest, DisabledControlGetsNoTouches) {
    Stage<Button> s(Rect{10, 10, 100, 40}, ButtonType::Custom);
    s.control->setEnabled(false);
    // tapAt() returns the view that took the touch, so this shows the disabled control was passed
    // over, not merely quiet.
    EXPECT_NE(tapAt(*s.root, s.centre()), s.control);
    EXPECT_TRUE(s.events.empty());
    EXPECT_EQ(s.control->state(), unsigned(ControlStateDisabled));
}

TEST(ControlTest, OwnedTargetsDieWithTheirOwnerAndCanBeRemoved) {
    auto control = View::make<Control>();
    int a = 0, b = 0;
    // The int has no meaning of its own; it is a shared object whose lifetime stands for the
    // target's. Resetting the last reference must silence the first action, so a stays at 1 while
    // b goes on to 2.
    auto owner = std::make_shared<int>(0);
    control->addTarget(
        owner, [&](Control&) { ++a; }, ControlEventValueChanged);
    // One registration covers two events. Its id removes it from both, which the zero count for
    // all events confirms at the end.
    auto id = control->addTarget([&](Control&) { ++b; },
                                 ControlEventValueChanged | ControlEventTouchDown);
    control->sendActionsForControlEvents(ControlEventValueChanged);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    owner.reset();
    control->sendActionsForControlEvents(ControlEventValueChanged);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    control->removeTarget(id);
    control->sendActionsForControlEvents(ControlEventAllEvents);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(control->actionCount(ControlEventAllEvents), 0u);
}

TEST(ControlTest, AnActionRemovedByAnEarlierOneIsNotCalled) {
    auto control = View::make<Control>();
    int second = 0;
    // Declared up front and captured by reference, because the first action is registered before
    // the second one's id exists. The lambda reads the final value when the event is sent, so the
    // removal happens in the middle of the dispatch.
    Control::TargetId secondId = 0;
    control->addTarget([&](Control& c) { c.removeTarget(secondId); }, ControlEventValueChanged);
    secondId = control->addTarget([&](Control&) { ++second; }, ControlEventValueChanged);
    control->sendActionsForControlEvents(ControlEventValueChanged);
    EXPECT_EQ(second, 0);
}

// ---- Button

TEST(ButtonTest, StateLookUpFallsBackToNormal) {
    auto b = Button::buttonWithType(ButtonType::Custom);
    auto normalImage = solid(20, 20), selectedImage = solid(24, 24);
    b->setTitle("买入", ControlStateNormal);
    b->setTitle("已选", ControlStateSelected);
    b->setTitleColor(Color::black(), ControlStateNormal);
    b->setImage(normalImage, ControlStateNormal);
    b->setImage(selectedImage, ControlStateSelected);

    // Look-up tries the exact combination of state flags and then goes straight to Normal. That is
    // why selected plus highlighted shows the normal title and image, although Selected alone has
    // its own.
    struct Case {
        bool selected, highlighted, enabled;
        const char* title;
        ImagePtr image;
    } cases[] = {
        {false, false, true, "买入", normalImage},
        {false, true, true, "买入", normalImage},    // highlighted: no own title
        {false, false, false, "买入", normalImage},  // disabled: no own title
        {true, false, true, "已选", selectedImage},
        {true, true, true, "买入", normalImage},  // selected|highlighted falls to normal
    };
    // Each pass sets all three flags, so no row inherits state from the one before it. The label's
    // text is checked without a layout pass, which means state changes must update it directly.
    for (auto& c : cases) {
        b->setSelected(c.selected);
        b->setHighlighted(c.highlighted);
        b->setEnabled(c.enabled);
        EXPECT_EQ(b->currentTitle(), std::optional<std::string>(c.title));
        EXPECT_EQ(b->titleLabel()->text(), c.title);
        EXPECT_EQ(b->currentImage(), c.image);
        EXPECT_EQ(b->currentTitleColor(), Color::black());
    }
    b->setHighlighted(false);
    b->setEnabled(true);
    b->setSelected(true);
    std::string d = b->describe();
    EXPECT_NE(d.find("\"已选\""), std::string::npos);
    EXPECT_NE(d.find("[selected]"), std::string::npos);

    // Passing nullopt deletes the entry for that state, so the still selected button falls back to
    // the normal title.
    b->setTitle(std::nullopt, ControlStateSelected);
    EXPECT_EQ(b->currentTitle(), std::optional<std::string>("买入"));
}

TEST(ButtonTest, AttributedTitleWinsOverPlainTitle) {
    auto b = Button::buttonWithType(ButtonType::Custom);
    b->setTitle("plain", ControlStateNormal);
    TextAttributes a;
    a.font = Font::systemFont(20);
    b->setAttributedTitle(AttributedString("rich", a), ControlStateNormal);
    // currentTitle() reports the attributed string's text too, not just what the label draws.
    EXPECT_EQ(b->currentTitle(), std::optional<std::string>("rich"));
    EXPECT_EQ(b->titleLabel()->attributedText().attributesAt(0).font, Font::systemFont(20));
}

TEST(ButtonTest, EdgeInsetsMoveTitleAndImage) {
    auto b = Button::buttonWithType(ButtonType::Custom);
    b->setFrame(Rect{0, 0, 200, 44});
    b->setTitle("Go", ControlStateNormal);
    b->setImage(solid(20, 20), ControlStateNormal);
    b->layoutIfNeeded();
    Rect image = b->imageView()->frame(), title = b->titleLabel()->frame();
    EXPECT_DOUBLE_EQ(image.maxX(), title.x());  // image then title, side by side
    EXPECT_NEAR(image.x() + (title.maxX() - image.x()) / 2, 100, 0.01);  // centred as a group
    // The 20-point image is centred in the 44-point height: (44 - 20) / 2 = 12.
    EXPECT_DOUBLE_EQ(image.y(), 12);

    // The usual "image on the right" swap.
    double tw = title.width(), iw = image.width();
    // Insets run top, left, bottom, right. Equal and opposite left and right values shift a part
    // without resizing it: the title moves left by the image's width, 20 points, and the image
    // moves right by the title's width, so they trade places.
    b->setTitleEdgeInsets({0, -iw, 0, iw});
    b->setImageEdgeInsets({0, tw, 0, -tw});
    b->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(b->titleLabel()->frame().x(), image.x());
    EXPECT_DOUBLE_EQ(b->imageView()->frame().maxX(), title.maxX());

    b->setContentEdgeInsets({0, 10, 0, 0});
    b->setContentHorizontalAlignment(ControlContentHorizontalAlignment::Left);
    // The swap insets have to be cleared first, or they would still shift the parts and the image
    // would not start at the content inset of 10.
    b->setTitleEdgeInsets({});
    b->setImageEdgeInsets({});
    b->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(b->imageView()->frame().x(), 10);
    Size fit = b->sizeThatFits({});
    EXPECT_DOUBLE_EQ(fit.width, std::ceil(10 + iw + tw));
}

// Dimming needs three things together: the highlighted state, the adjust flag, and no image set
// for that state. The test removes the second and then the third.
TEST(ButtonTest, ImageDimsWhenHighlightedWithoutItsOwnImage) {
    auto b = Button::buttonWithType(ButtonType::Custom);
    b->setImage(solid(10, 10), ControlStateNormal);
    b->setHighlighted(true);
    EXPECT_TRUE(b->isImageDimmed());
    b->setAdjustsImageWhenHighlighted(false);
    EXPECT_FALSE(b->isImageDimmed());
    b->setAdjustsImageWhenHighlighted(true);
    b->setImage(solid(10, 10), ControlStateHighlighted);
    EXPECT_FALSE(b->isImageDimmed());
}

// ---- ImageView

TEST(ImageViewTest, AnimationFramesFollowTheClock) {
    platform::RunLoop::main().useManualClock();
    auto iv = View::make<ImageView>();
    std::vector<ImagePtr> frames = {solid(10, 10), solid(10, 10), solid(10, 10)};
    iv->setImage(solid(5, 5));
    iv->setAnimationImages(frames);
    // Three frames in 0.3 s last 0.1 s each. At 0.35 s the second cycle is 0.05 s old and back on
    // frame 0; two cycles end at 0.6 s, so at 0.65 s the plain image is showing again.
    iv->setAnimationDuration(0.3);
    iv->setAnimationRepeatCount(2);
    iv->startAnimating();
    EXPECT_EQ(iv->displayedImage(), frames[0]);
    platform::RunLoop::main().advance(0.1);
    EXPECT_EQ(iv->displayedImage(), frames[1]);
    platform::RunLoop::main().advance(0.25);
    EXPECT_EQ(iv->displayedImage(), frames[0]);  // second cycle
    platform::RunLoop::main().advance(0.3);      // 0.65 s: two cycles done
    EXPECT_FALSE(iv->isAnimating());
    EXPECT_EQ(iv->displayedImage(), iv->image());
}

TEST(ImageViewTest, SizeAndDescriptionComeFromTheImage) {
    auto iv = View::make<ImageView>(solid(30, 12));
    EXPECT_EQ(iv->frame(), (Rect{0, 0, 30, 12}));
    EXPECT_EQ(iv->intrinsicContentSize(), (Size{30, 12}));
    iv->setImage(solid(30, 12)->resizableImageWithCapInsets({4, 5, 4, 5}));
    EXPECT_NE(iv->describe().find("caps 4,5,4,5"), std::string::npos);
    iv->setHighlightedImage(solid(8, 8));
    iv->setHighlighted(true);
    EXPECT_EQ(iv->displayedImage(), iv->highlightedImage());
    // The highlighted image is still set, but once the highlight is off there is nothing to
    // display, and both dimensions come back as -1.
    iv->setImage(nullptr);
    iv->setHighlighted(false);
    EXPECT_EQ(iv->intrinsicContentSize(), (Size{-1, -1}));
}

// ---- Value controls

TEST(SwitchTest, TapFlipsAndReportsSetOnDoesNot) {
    Stage<Switch> s(Rect{10, 10, 100, 100});
    // The switch keeps its own 51 by 31 size whatever frame is requested, so the tap point must
    // come from the resulting frame, not the requested one.
    EXPECT_EQ(s.control->frame().size, (Size{51, 31}));
    int changes = 0;
    s.control->addTarget([&](Control&) { ++changes; }, ControlEventValueChanged);
    // Turning it on from code must not notify. The tap then flips it off, which accounts for the
    // single change.
    s.control->setOn(true, true);
    EXPECT_EQ(changes, 0);
    tapAt(*s.root, s.centre());
    EXPECT_FALSE(s.control->isOn());
    EXPECT_EQ(changes, 1);
    EXPECT_NE(s.control->describe().find("[off]"), std::string::npos);
}

TEST(SliderTest, ValueIsClampedAndFollowsTheFinger) {
    Stage<Slider> s(Rect{0, 100, 231, 31});
    s.control->setMinimumValue(0);
    s.control->setMaximumValue(100);
    s.control->setValue(250);
    EXPECT_DOUBLE_EQ(s.control->value(), 100);
    s.control->setValue(10);
    int changes = 0;
    s.control->addTarget([&](Control&) { ++changes; }, ControlEventValueChanged);
    // The thumb centre travels from 15.5 to 215.5, 200 points for 0..100, so x = 115.5 gives 100 /
    // 200 * 100 = 50. Touching down at 15.5 already moves the value from 10 to 0, and four moves
    // follow.
    dragFrom(*s.root, {15.5, 115}, {115.5, 115}, 4);
    EXPECT_NEAR(s.control->value(), 50, 0.01);
    EXPECT_EQ(changes, 5);  // the touch-down jump and every move while continuous

    // When not continuous, the whole drag must report once, even though the value ends at the far
    // limit.
    s.control->setContinuous(false);
    changes = 0;
    dragFrom(*s.root, {115.5, 115}, {215.5, 115}, 4);
    EXPECT_DOUBLE_EQ(s.control->value(), 100);
    EXPECT_EQ(changes, 1);
}

TEST(SegmentedControlTest, OnlyUserTapsOnANewSegmentSendValueChanged) {
    auto root = View::make<View>(Rect{0, 0, 320, 100});
    auto seg = View::make<SegmentedControl>(std::vector<std::string>{"持有", "历史", "全部"});
    seg->setFrame(Rect{0, 0, 300, 30});
    root->addSubview(seg);
    std::vector<long> changes;
    seg->addTarget(
        [&](Control& c) {
            // The handler reads the index from the control, so the selection has to be updated
            // before the event is sent. The cast is valid because this handler is attached only to
            // a SegmentedControl.
            changes.push_back(static_cast<SegmentedControl&>(c).selectedSegmentIndex());
        },
        ControlEventValueChanged);

    seg->setSelectedSegmentIndex(1);  // the app's own change: silent
    EXPECT_TRUE(changes.empty());
    tapAt(*root, {150, 15});  // the selected one again: silent
    EXPECT_TRUE(changes.empty());
    // Three equal segments share 300 points, so x = 50, 150 and 250 hit segments 0, 1 and 2. The
    // later tap at 50 lands on the disabled segment and adds nothing.
    tapAt(*root, {250, 15});
    EXPECT_EQ(changes, (std::vector<long>{2}));
    seg->setEnabled(false, 0);
    tapAt(*root, {50, 15});
    EXPECT_EQ(changes, (std::vector<long>{2}));

    seg->insertSegmentWithTitle("新", 0);
    EXPECT_EQ(seg->selectedSegmentIndex(), 3);  // selection follows its segment
    EXPECT_EQ(seg->titleForSegmentAtIndex(0), "新");
    // The selected segment itself is removed here. The selection is dropped and does not slide to
    // a neighbour.
    seg->removeSegmentAtIndex(3);
    EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControlNoSegment);
    EXPECT_EQ(seg->displayTexts(), (std::vector<std::string>{"新", "持有", "历史"}));
}

TEST(PageControlTest, TapsStepOnePageAndStayInRange) {
    auto root = View::make<View>(Rect{0, 0, 320, 100});
    auto pc = View::make<PageControl>(Rect{0, 0, 320, 37});
    root->addSubview(pc);
    pc->setNumberOfPages(3);
    // With three pages the last index is 2, so 7 is clamped to it. The tap on the right side then
    // has nowhere to go and sends nothing, while the one on the left steps back to page 1.
    pc->setCurrentPage(7);
    EXPECT_EQ(pc->currentPage(), 2);
    int changes = 0;
    pc->addTarget([&](Control&) { ++changes; }, ControlEventValueChanged);
    tapAt(*root, {300, 18});  // already last
    EXPECT_EQ(changes, 0);
    tapAt(*root, {20, 18});
    EXPECT_EQ(pc->currentPage(), 1);
    EXPECT_EQ(changes, 1);
    // Shrinking to one page also pulls the current page down from 1 to 0.
    pc->setNumberOfPages(1);
    pc->setHidesForSinglePage(true);
    EXPECT_FALSE(pc->showsDots());
    EXPECT_EQ(pc->currentPage(), 0);
}

TEST(ActivityIndicatorTest, HiddenWhileStopped) {
    auto a = View::make<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    EXPECT_TRUE(a->isHidden());
    a->startAnimating();
    EXPECT_FALSE(a->isHidden());
    EXPECT_TRUE(a->isAnimating());
    // The flag is changed before stopping, so this stop must leave the view visible, unlike the
    // initial stopped state.
    a->setHidesWhenStopped(false);
    a->stopAnimating();
    EXPECT_FALSE(a->isHidden());
}
