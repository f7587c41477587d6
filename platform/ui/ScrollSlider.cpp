/*
 * Shows an amount both as an editable text field and as a ruler that scrolls under a fixed centre
 * mark, and keeps the two in step. The amount lives in hundredths_, a whole number of hundredths,
 * so two decimals stay exact. Dragging updates it on each scroll and settles it when the ruler
 * rests; typing moves only the ruler, and the amount is taken when editing ends. Both paths
 * correct the amount, then show it, move the ruler and report to the delegate, in that order.
 * Moves made by the code itself are masked so that they do not count as drags.
 */
#include "platform/ui/ScrollSlider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/ui/Layer.h"
#include "platform/ui/TextMeasure.h"

namespace platform::ui {

namespace {

constexpr std::int64_t kSliderHundred = 100;
constexpr double kSliderTitleGap = 6;
constexpr double kSliderFieldWidth = 160;
const Color kSliderTextColor = Color::fromRGB(0x333333);
const Color kSliderTickColor = Color::fromRGB(0xC8C8C8);
const Color kSliderMarkColor = Color::fromRGB(0xDCBE7B);

// The field's longest text by mode: whole numbers take 8 digits, amounts up to 12 (9 in the
// money mode) characters with at most two decimals.
std::size_t sliderFieldMaxLength(ScrollSliderType type) {
    switch (type) {
        case ScrollSliderTypeJoin:
        case ScrollSliderTypeExit:
            return 8;
        case ScrollSliderTypeMoney:
            return 9;
        default:
            return 12;
    }
}

bool sliderTakesDecimals(ScrollSliderType type) {
    return type != ScrollSliderTypeJoin && type != ScrollSliderTypeExit;
}

// The investment modes correct typed and dragged values onto the base grid and the
// minimum; the others only keep the range.
bool sliderIsInvestment(ScrollSliderType type) {
    return type == ScrollSliderTypeJoin || type == ScrollSliderTypeExit;
}

double sliderTitleHeight(const std::string& title, double width) {
    TextLayoutParams params;
    params.width = width;
    // Never less than kTitleHeight, so an empty or one-line title still keeps its row.
    return std::max(ScrollSlider::kTitleHeight,
                    std::ceil(measureText(title, Font::systemFont(14), params).size.height));
}

}  // namespace

// ---- Delegates of the parts

class ScrollSlider::FieldDelegate : public TextFieldDelegate {
  public:
    // The owner is held by plain reference, so no callback may arrive after the slider is gone.
    explicit FieldDelegate(ScrollSlider& owner) : owner_(owner) {}
    bool textFieldShouldBeginEditing(TextField&) override {
        return owner_.fieldShouldBeginEditing();
    }
    void textFieldDidBeginEditing(TextField&) override { owner_.fieldDidBeginEditing(); }
    void textFieldDidEndEditing(TextField&) override { owner_.fieldDidEndEditing(); }
    bool textField(TextField&, TextRange range, const std::string& string) override {
        return owner_.fieldShouldChange(range, string);
    }
    bool textFieldShouldReturn(TextField& field) override {
        // Return only gives up focus; the typed text is taken in fieldDidEndEditing, as with any
        // other way of leaving the field.
        field.resignFirstResponder();
        return true;
    }

  private:
    ScrollSlider& owner_;
};

class ScrollSlider::RulerDelegate : public ScrollViewDelegate {
  public:
    explicit RulerDelegate(ScrollSlider& owner) : owner_(owner) {}
    void scrollViewWillBeginDragging(ScrollView&) override { owner_.rulerWillBeginDragging(); }
    void scrollViewDidScroll(ScrollView&) override { owner_.rulerDidScroll(); }
    void scrollViewWillEndDragging(ScrollView&, Point, Point& target) override {
        // Rest on a tick.
        const double inset = owner_.ruler_->contentInset().left;
        // Tick 0 sits under the centre mark at offset -inset, so adding the inset gives the
        // distance from tick 0. Rounding it picks the nearest tick, and the next line turns that
        // back into an offset.
        const double ticks = std::round((target.x + inset) / kTickSpacing);
        target.x = ticks * kTickSpacing - inset;
        target.x = std::clamp(target.x, owner_.ruler_->minContentOffset().x,
                              owner_.ruler_->maxContentOffset().x);
    }
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override {
        // When the ruler still has speed, the rest is handled after deceleration instead, so the
        // value is not settled at a passing position.
        if (!willDecelerate) owner_.rulerDidRest();
    }
    void scrollViewDidEndDecelerating(ScrollView&) override { owner_.rulerDidRest(); }

  private:
    ScrollSlider& owner_;
};

// ---- Making

ScrollSlider::ScrollSlider(const Rect& frame, std::string title, std::int64_t minimumValue,
                           std::int64_t maximumValue, std::int64_t step, std::string unit)
    : View(frame),
      title_(std::move(title)),
      min_(std::max<std::int64_t>(0, minimumValue)),
      max_(std::max(std::max<std::int64_t>(0, minimumValue), maximumValue)),
      step_(std::max<std::int64_t>(1, step)),
      unit_(std::move(unit)) {}

// Runs after construction because weak_from_this() needs a shared_ptr that already owns the
// object. The constructor has by then forced min_ >= 0, max_ >= min_ and step_ >= 1, which the
// divisions and clamps below rely on.
void ScrollSlider::init() {
    setBackgroundColor(Color::white());
    titleLabel_ = View::make<Label>();
    titleLabel_->setFont(Font::systemFont(14));
    titleLabel_->setTextColor(Color::fromRGB(0x666666));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setText(title_);
    addSubview(titleLabel_);

    textField_ = View::make<TextField>();
    textField_->setFont(Font::systemFont(30));
    textField_->setTextColor(kSliderTextColor);
    textField_->setTextAlignment(TextAlignment::Center);
    textField_->setKeyboardType(KeyboardType::NumberPad);
    textField_->setAccessibilityIdentifier("scrollSliderField");
    fieldDelegate_ = std::make_shared<FieldDelegate>(*this);
    textField_->setDelegate(fieldDelegate_);
    // The field is owned by the slider and holds this closure, so a strong pointer here would make
    // a cycle that keeps both alive.
    std::weak_ptr<View> weakSelf = weak_from_this();
    textField_->addTarget(
        [weakSelf](Control&) {
            if (auto self = std::static_pointer_cast<ScrollSlider>(weakSelf.lock()))
                self->fieldDidChange();
        },
        ControlEventEditingChanged);
    addSubview(textField_);

    bottomLine_ = View::make<View>();
    bottomLine_->setBackgroundColor(kSliderTickColor);
    addSubview(bottomLine_);

    ruler_ = View::make<ScrollView>();
    ruler_->setShowsHorizontalScrollIndicator(false);
    ruler_->setBounces(false);
    ruler_->setAlwaysBounceHorizontal(true);
    ruler_->setAccessibilityIdentifier("scrollSliderRuler");
    rulerDelegate_ = std::make_shared<RulerDelegate>(*this);
    ruler_->setDelegate(rulerDelegate_);
    addSubview(ruler_);

    centreMark_ = View::make<View>();
    centreMark_->setBackgroundColor(kSliderMarkColor);
    centreMark_->setUserInteractionEnabled(false);
    addSubview(centreMark_);

    // Set before the layout, which places the ruler at hundredths_. The layout also uses all the
    // parts, so it comes after they are made.
    hundredths_ = min_ * kSliderHundred;
    layoutSubviews();
    showValue(hundredths_);
}

double ScrollSlider::heightWithWidth(double width, const std::string& title) {
    // The same 30 points of side margin as in layoutSubviews; if the two differ, the title may
    // wrap differently and the height no longer fits.
    const double titleWidth = std::max(1.0, width - 30);
    return sliderTitleHeight(title, titleWidth) + kSliderTitleGap + kFieldHeight + kRulerHeight;
}

void ScrollSlider::setTitle(std::string title) {
    title_ = std::move(title);
    titleLabel_->setText(title_);
    setNeedsLayout();
}

void ScrollSlider::setType(ScrollSliderType type) {
    type_ = type;
    textField_->setKeyboardType(sliderTakesDecimals(type) ? KeyboardType::DecimalPad
                                                          : KeyboardType::NumberPad);
    // Rewrites the field from the stored amount, replacing text that is still being typed. The
    // amount itself is not corrected to the new mode here.
    showValue(hundredths_);
}

void ScrollSlider::setBottomLineWidth(double w) {
    bottomLineWidth_ = w;
    setNeedsLayout();
}

// Neither the end of a drag nor the end of an edit lowers corrected_ or dragging_, so both stay up
// across gestures until this is called.
void ScrollSlider::clearFlags() {
    deletion_ = false;
    emptyEntry_ = false;
    corrected_ = false;
    dragging_ = false;
}

// ---- Layout and drawing

void ScrollSlider::layoutSubviews() {
    const double width = bounds().size.width;
    const double height = bounds().size.height;
    const double titleHeight = sliderTitleHeight(title_, std::max(1.0, width - 30));
    titleLabel_->setFrame({{15, 0}, {std::max(0.0, width - 30), titleHeight}});
    const double fieldTop = titleHeight + kSliderTitleGap;
    textField_->setFrame({{(width - kSliderFieldWidth) / 2, fieldTop}, {kSliderFieldWidth, 40}});
    bottomLine_->setFrame({{(width - bottomLineWidth_) / 2, fieldTop + 40}, {bottomLineWidth_, 1}});
    // In a view too short for all rows the ruler keeps its place at the bottom edge and moves up
    // over the field, but not above the top.
    const double rulerTop = std::min(fieldTop + kFieldHeight, std::max(0.0, height - kRulerHeight));
    const Rect rulerFrame{{0, rulerTop}, {width, kRulerHeight}};
    // Compared before the new frame is set. Only a changed frame rebuilds the ticks, which is
    // costly on a long ruler.
    const bool resized = !(ruler_->frame() == rulerFrame);
    ruler_->setFrame(rulerFrame);
    centreMark_->setFrame({{width / 2 - 1, rulerTop}, {2, 30}});
    if (!resized) return;

    // The ticks: a short one per step, a long one with its figure every ten steps.
    for (const auto& sub : std::vector<std::shared_ptr<View>>(ruler_->subviews()))
        sub->removeFromSuperview();
    // Whole steps only: a range of 0 to 1050 in steps of 100 gives 10 steps, so the last tick
    // stands at 1000.
    const std::int64_t steps = (max_ - min_) / step_;
    const double contentWidth = static_cast<double>(steps) * kTickSpacing;
    // Half a width of inset on each side lets the first and the last tick reach the centre mark.
    ruler_->setContentInset({0, width / 2, 0, width / 2});
    ruler_->setContentSize({contentWidth, kRulerHeight});
    // One point wider than the content, since the last line is centred at contentWidth + 0.5 and
    // is 1 point thick.
    auto ticks = View::make<View>(Rect{{0, 0}, {contentWidth + 1, kRulerHeight}});
    ticks->setUserInteractionEnabled(false);
    auto shape = std::make_shared<ShapeLayer>();
    shape->strokeColor = kSliderTickColor;
    shape->fillColor = Color::clear();
    shape->lineWidth = 1;
    BezierPath path;
    // Figures every ten steps; far fewer on a very long ruler.
    const std::int64_t figureEvery = steps > 4000 ? 100 : 10;
    for (std::int64_t i = 0; i <= steps; ++i) {
        const double x = static_cast<double>(i) * kTickSpacing + 0.5;
        const bool major = i % 10 == 0;
        path.moveTo({x, 0});
        path.lineTo({x, major ? 20.0 : 10.0});
        if (i % figureEvery == 0) {
            auto figure = View::make<Label>(Rect{{x - 40, 24}, {80, 16}});
            figure->setFont(Font::systemFont(11));
            figure->setTextColor(Color::fromRGB(0x999999));
            figure->setTextAlignment(TextAlignment::Center);
            figure->setText(std::to_string(min_ + i * step_));
            ticks->addSubview(figure);
        }
    }
    shape->path = path;
    shape->setFrame(ticks->bounds());
    ticks->layer().addSublayer(shape);
    ruler_->addSubview(ticks);
    // The inset depends on the width, so the same amount now needs another offset.
    moveRulerTo(hundredths_, false);
}

std::vector<std::string> ScrollSlider::displayTexts() const { return {}; }

std::string ScrollSlider::stateDescription() const {
    std::string out = "value=" + textForHundredths(hundredths_) + " range=" + std::to_string(min_) +
                      ".." + std::to_string(max_) + " step=" + std::to_string(step_) +
                      " mode=" + std::to_string(type_);
    if (emptyEntry_) out += " empty";
    if (corrected_) out += " corrected";
    if (belowMinimum_) out += " belowMinimum";
    return out;
}

// ---- Value

double ScrollSlider::currentValue() const {
    // Counted in steps from zero, not from min_: with a step of 100, an amount of 250 gives 2.5.
    return static_cast<double>(hundredths_) / static_cast<double>(step_ * kSliderHundred);
}

void ScrollSlider::setCurrentValue(double steps, bool animated, bool report) {
    // NaN and infinities become 0, which the clamp below then lifts to min_.
    if (!std::isfinite(steps)) steps = 0;
    const double hundredths = steps * static_cast<double>(step_ * kSliderHundred);
    const double limit = static_cast<double>(max_ * kSliderHundred);
    // The range is tested while still in floating point, so a huge input never reaches llround,
    // whose result might not fit 64 bits. Fractions of a step are kept, not rounded to a tick.
    const std::int64_t exact =
        hundredths <= 0
            ? 0
            : (hundredths >= limit ? max_ * kSliderHundred
                                   : static_cast<std::int64_t>(std::llround(hundredths)));
    hundredths_ = std::clamp(exact, min_ * kSliderHundred, max_ * kSliderHundred);
    showValue(hundredths_);
    moveRulerTo(hundredths_, animated);
    if (report) reportSettled();
}

void ScrollSlider::setValue(std::int64_t value, bool animated, bool report) {
    const std::int64_t clamped = std::clamp(value, min_, max_);
    // Rounds down to a tick counted from min_: with min 50 and step 100, 275 becomes 50 + 225 /
    // 100 * 100 = 250. That is passed on as 2.5 steps, which setCurrentValue turns back into 250.
    const std::int64_t onGrid = min_ + (clamped - min_) / step_ * step_;
    setCurrentValue(static_cast<double>(onGrid) / static_cast<double>(step_), animated, report);
}

void ScrollSlider::showValue(std::int64_t hundredths) {
    textField_->setText(textForHundredths(hundredths));
}

std::string ScrollSlider::textForHundredths(std::int64_t hundredths) const {
    const std::int64_t whole = hundredths / kSliderHundred;
    const std::int64_t part = hundredths % kSliderHundred;
    if (part == 0) return std::to_string(whole);
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, ".%02lld", static_cast<long long>(part));
    std::string text = std::to_string(whole) + buffer;
    // One zero at most can be dropped, as a part of 0 has returned already: 1250 gives "12.50" and
    // then "12.5", while 1205 stays "12.05".
    if (text.back() == '0') text.pop_back();
    return text;
}

std::optional<std::int64_t> ScrollSlider::parseFieldText(const std::string& text) const {
    if (text.empty()) return std::nullopt;
    std::int64_t whole = 0, part = 0;
    // -1 until a point is seen, then the number of digits after it. A second point or a third
    // decimal makes the text invalid, while "12." is accepted as 12, so a decimal can be typed one
    // character at a time.
    int decimals = -1;
    for (char c : text) {
        if (c == '.') {
            if (decimals >= 0) return std::nullopt;
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        if (decimals >= 0) {
            if (decimals == 2) return std::nullopt;
            part = part * 10 + (c - '0');
            ++decimals;
        } else {
            // Checked before multiplying, leaving room for the next digit (up to 9) and for the
            // final scaling by 100.
            if (whole > (std::numeric_limits<std::int64_t>::max() / kSliderHundred - 9) / 10)
                return std::nullopt;
            whole = whole * 10 + (c - '0');
        }
    }
    // A single decimal means tenths: "12.5" has part 5, which becomes 50, and the result is 1250.
    if (decimals == 1) part *= 10;
    return whole * kSliderHundred + part;
}

std::int64_t ScrollSlider::hundredthsForOffset(double x) const {
    const double inset = ruler_->contentInset().left;
    // Goes to the nearest tick, so a dragged amount is a whole number of steps above min_, unless
    // the clamp cuts it at max_.
    const auto ticks = static_cast<std::int64_t>(std::llround((x + inset) / kTickSpacing));
    const std::int64_t value = std::clamp(min_ + ticks * step_, min_, max_);
    return value * kSliderHundred;
}

double ScrollSlider::offsetForHundredths(std::int64_t hundredths) const {
    // Keeps fractions, so a typed amount can stand between ticks: with min 1000 and step 100, 1250
    // lies 2.5 ticks from the start.
    const double steps = static_cast<double>(hundredths - min_ * kSliderHundred) /
                         static_cast<double>(step_ * kSliderHundred);
    return steps * kTickSpacing - ruler_->contentInset().left;
}

void ScrollSlider::moveRulerTo(std::int64_t hundredths, bool animated) {
    // Without this flag, a scroll callback during the call could be taken for the user's and
    // overwrite the exact amount with a rounded one. Callbacks of an animation that come after the
    // call are turned away by the drag and deceleration test in rulerDidScroll.
    movingRuler_ = true;
    ruler_->setContentOffset({offsetForHundredths(hundredths), 0}, animated);
    movingRuler_ = false;
}

void ScrollSlider::reportSettled() {
    if (auto d = lockedDelegate()) d->scrollSliderDidEndValue(*this, value());
}

// ---- The ruler

void ScrollSlider::rulerWillBeginDragging() {
    // Focus is given up before the flags are set, because ending the edit can run
    // fieldDidEndEditing, which may raise belowMinimum_ again.
    if (textField_->isEditing()) textField_->resignFirstResponder();
    dragging_ = true;
    belowMinimum_ = false;
    if (auto d = lockedDelegate()) {
        d->scrollSliderDidTouch(*this);
        d->scrollSliderWillBeginDragging(*this);
    }
}

void ScrollSlider::rulerDidScroll() {
    if (movingRuler_ || !(ruler_->isDragging() || ruler_->isDecelerating())) return;
    hundredths_ = hundredthsForOffset(ruler_->contentOffset().x);
    showValue(hundredths_);
    if (auto d = lockedDelegate()) d->scrollSliderDidScrollValue(*this, value());
}

void ScrollSlider::rulerDidRest() {
    // The division is exact, since hundredthsForOffset returns whole units.
    std::int64_t value = hundredthsForOffset(ruler_->contentOffset().x) / kSliderHundred;
    // A base no larger than the step is not applied to drags. With step 100 and base 1000, resting
    // on 2300 gives 2000 and sets corrected_.
    if (sliderIsInvestment(type_) && baseInvestment_ > step_ && value % baseInvestment_ != 0) {
        // Off the base grid: back down onto it.
        value = value / baseInvestment_ * baseInvestment_;
        corrected_ = true;
    }
    hundredths_ = value * kSliderHundred;
    showValue(hundredths_);
    // Moves the ruler onto the corrected amount before reporting, so the delegate finds field,
    // ruler and value in agreement.
    moveRulerTo(hundredths_, false);
    reportSettled();
}

// Negative because the content follows the finger: dragging left raises the offset and with it the
// amount.
void ScrollSlider::dragBySteps(double steps) { ruler_->simulateDrag(-steps * kTickSpacing, 0); }

// ---- The field

bool ScrollSlider::fieldShouldBeginEditing() {
    // With a maximum of 0 there is nothing to enter, so editing is refused without telling the
    // delegate.
    if (max_ == 0) return false;
    if (auto d = lockedDelegate()) {
        d->scrollSliderDidTouch(*this);
        d->scrollSliderWillBeginEditing(*this);
    }
    return true;
}

void ScrollSlider::fieldDidBeginEditing() {
    if (auto d = lockedDelegate())
        d->scrollSliderDidInputValue(
            *this, static_cast<double>(parseFieldText(textField_->text()).value_or(0)) / 100.0);
}

bool ScrollSlider::fieldShouldChange(TextRange range, const std::string& replacement) {
    const std::string& text = textField_->text();
    if (range.location > text.size()) return false;
    // Cut to what is left of the text, so the substr below starts within it even when the range
    // runs past the end.
    const std::size_t length = std::min(range.length, text.size() - range.location);
    std::string next =
        text.substr(0, range.location) + replacement + text.substr(range.location + length);
    // Measures the text as it would be after the edit, so replacing selected digits in a full
    // field is still possible.
    if (next.size() > sliderFieldMaxLength(type_)) return false;
    // Empty text is let through so the field can be cleared; fieldDidEndEditing then uses the
    // default value.
    if (!next.empty()) {
        if (!sliderTakesDecimals(type_) &&
            next.find_first_not_of("0123456789") != std::string::npos)
            return false;
        if (!parseFieldText(next)) return false;
    }
    deletion_ = replacement.empty() && length > 0;
    return true;
}

void ScrollSlider::fieldDidChange() {
    const std::int64_t typed = parseFieldText(textField_->text()).value_or(0);
    // The ruler follows the typing; the value is only taken when editing ends.
    moveRulerTo(std::clamp(typed, min_ * kSliderHundred, max_ * kSliderHundred), false);
    // The delegate gets the number as typed, even outside the range; only the ruler position above
    // is clamped.
    if (auto d = lockedDelegate())
        d->scrollSliderDidInputValue(*this, static_cast<double>(typed) / 100.0);
}

void ScrollSlider::fieldDidEndEditing() {
    std::int64_t hundredths = 0;
    if (auto typed = parseFieldText(textField_->text())) {
        emptyEntry_ = false;
        hundredths = *typed;
    } else {
        emptyEntry_ = true;
        hundredths = defaultValue_ * kSliderHundred;
    }
    // Capped before the grid step, so the cap itself is brought onto the grid: with max 2500 and
    // base 1000, 9000 becomes 2500 and then 2000.
    if (hundredths > max_ * kSliderHundred) {
        hundredths = max_ * kSliderHundred;
        corrected_ = true;
    }
    if (sliderIsInvestment(type_)) {
        // Drops any decimals, as these modes deal in whole units.
        std::int64_t whole = hundredths / kSliderHundred;
        const std::int64_t grid = baseInvestment_ > 0 ? baseInvestment_ : step_;
        // An entry below one grid unit is not cut, since that would make it 0. With base 1000,
        // 2350 becomes 2000, but 700 stays and is raised to the floor below.
        if (whole % grid != 0 && whole > grid) {
            whole = whole / grid * grid;
            corrected_ = true;
        }
        // The first step of the grid is the least a non-zero entry can be.
        const std::int64_t floor = std::max(minInvestment_, grid);
        belowMinimum_ = whole > 0 && whole < floor;
        // The maximum wins over the floor when it is the smaller. An entry of 0 is not raised here
        // and goes straight to the final clamp.
        if (belowMinimum_) whole = std::min(floor, max_);
        hundredths = whole * kSliderHundred;
    }
    // Lifts to min_ without setting a flag, so a low entry in the other modes is raised silently.
    hundredths_ = std::clamp(hundredths, min_ * kSliderHundred, max_ * kSliderHundred);
    showValue(hundredths_);
    moveRulerTo(hundredths_, false);
    reportSettled();
}

}  // namespace platform::ui
