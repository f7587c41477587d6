/*
 * Counts a label's amount up or down with a repeating timer and restyles the text on every draw.
 * Starting a count parses both amounts, stops the old timer, stores the start value in the label's
 * attached state and schedules ticks. Each tick steps that value, writes it through the formatter
 * and lays the styling runs over the new text. The tick that reaches or passes the end draws the
 * exact end amount and drops the timer. All per-label data sits in one map keyed by the label's
 * address, so access goes through stateOf, which checks that the entry belongs to the living
 * label.
 */
#include <algorithm>
#include <cmath>
#include <map>

#include "QVBaseUI/QVCategory/UILabel+QVAnimation.h"
#include "platform/foundation/ProcessState.h"

using platform::ui::AttributedString;
using platform::ui::Label;
using platform::ui::TextAttributes;
using platform::ui::TextRange;

namespace {

// What the phone keeps as associated objects of the label.
struct AttachedState {
    // Weak, so the entry does not keep its label alive, and lock() can tell this label from a
    // later one at the same address.
    std::weak_ptr<Label> owner;
    double flickerNumber = 0;
    UILabelQVAnimation::FormatterPtr flickerNumberFormatter;
    std::optional<QVLabelAttributes> attributes;
    // The callback of a running count holds the label, so this pointer indirectly keeps its own
    // label alive until it is dropped.
    std::shared_ptr<platform::Timer> currentTimer;
};

// The timer's user information.
struct CountInfo {
    std::string formatString;  // "FormatStringKey"
    double beginNumber = 0;    // "BeginNumberKey", yuan
    double resultNumber = 0;   // "ResultNumberKey", yuan
    // Turns hundredths back into yuan for drawing. The start value, endNumber and range are scaled
    // by a literal 100, so the two must change together.
    long multiple = 100;       // "MultipleKey"
    double endNumber = 0;      // "EndNumberKey", hundredths
    // Negative when counting down.
    double range = 0;          // "RangeKey", hundredths per tick
};

// A std::map keeps references to its entries valid while others are added or erased, so callers
// may hold an AttachedState& across further stateOf calls.
std::map<const Label*, AttachedState>& attachedStates() {
    static std::map<const Label*, AttachedState> states;
    return states;
}

// The state attached to a live label; state of labels that have gone is dropped.
AttachedState& stateOf(const std::shared_ptr<Label>& label) {
    auto& states = attachedStates();
    for (auto it = states.begin(); it != states.end();) {
        // The label's own slot is spared here even when its old owner is gone; the owner check
        // below resets it.
        if (it->second.owner.expired() && it->first != label.get()) {
            it = states.erase(it);
        } else {
            ++it;
        }
    }
    AttachedState& state = states[label.get()];
    // True for a new entry, whose owner is empty, and for one left by a dead label whose address
    // was reused. Both start from a clean state.
    if (state.owner.lock() != label) {
        state = AttachedState{};
        state.owner = label;
    }
    return state;
}

// The search resumes after the inserted text, so a replacement that contains the pattern is not
// expanded again. The pattern must not be empty, or the loop would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The text is set before the runs are computed, because the position of "元" moves as the number of
// digits changes.
void drawValue(const std::shared_ptr<Label>& label, double yuan, const CountInfo& info) {
    auto& state = stateOf(label);
    label->setText(
        UILabelQVAnimation::finalString(yuan, info.formatString, state.flickerNumberFormatter));
    UILabelQVAnimation::addTextAttributes(label,
                                          UILabelQVAnimation::qv_homeNumberLabelAttributes(label));
}

// One tick: step the value, draw it, and end the count once the end is reached or passed.
void tick(const std::shared_ptr<Label>& label, const CountInfo& info) {
    auto& state = stateOf(label);
    // With 1666.67 per tick the count moves by 1666, so 0 to 100000 takes 61 ticks rather than 60.
    // Tick 61 reaches 101626.
    if (info.range >= 1) {
        // Whole hundredths: the fraction of the increment is dropped on every tick.
        state.flickerNumber = static_cast<double>(static_cast<std::int64_t>(state.flickerNumber) +
                                                  static_cast<std::int64_t>(info.range));
    } else {
        // Taken by every downward count, whose range is negative, and by upward counts slower than
        // one hundredth per tick, which truncation would hold still.
        state.flickerNumber = static_cast<float>(static_cast<float>(state.flickerNumber) +
                                                 static_cast<float>(info.range));
    }
    drawValue(label, state.flickerNumber / info.multiple, info);

    bool done;
    // The direction decides the comparison. A step can jump past the end, so equality would not be
    // enough.
    if (info.beginNumber < info.resultNumber) {
        // The end in whole hundredths, so 12,345.67 ends at 1234567 whatever the binary
        // value of 12345.67 × 100.
        done = static_cast<std::int64_t>(state.flickerNumber) >= std::llround(info.endNumber);
    } else {
        done = state.flickerNumber <= info.endNumber;
    }
    if (!done) return;
    // Replaces an overshoot within the same tick: 1016.26 drawn above becomes 1000.00.
    drawValue(label, info.resultNumber, info);
    auto& ended = stateOf(label);
    if (ended.currentTimer) {
        // label and info refer to the callback's own captures, so nothing may read them once the
        // timer has been let go.
        ended.currentTimer->invalidate();
        // Dropping the timer lets go of the label it held while counting.
        auto finished = std::move(ended.currentTimer);
        ended.currentTimer.reset();
        (void)finished;
    }
}

}  // namespace

QVTextAttributeRun QVTextAttributeRun::qv_dictionaryWithAttribute(const TextAttributes& attribute,
                                                                  TextRange range) {
    return QVTextAttributeRun{attribute, range};
}

void UILabelQVAnimation::qv_homeNumberLabelAnimatedBeginAmount(
    const LabelPtr& label, const std::string& beginAmount, const std::string& endAmount,
    double duration, const FormatterPtr& numberFormatter,
    const std::optional<QVLabelAttributes>& attributes) {
    if (!label) return;
    // The lower bound also keeps the division by duration below away from zero.
    duration = std::max(std::fabs(duration), 0.3);
    // Must come before the early return as well as before the new timer: an old count still
    // ticking would overwrite the end text and step the shared value.
    stopTimer(label);
    auto& state = stateOf(label);
    // Stored before the amounts are compared, since the immediate path styles the text with it
    // too.
    if (attributes) state.attributes = attributes;

    double begin = qv_formatNumberWithAmount(beginAmount);
    double end = qv_formatNumberWithAmount(endAmount);
    // 10.00 to 10.80 is shown at once, and so is 10 to 11. The end text is written as it was
    // passed, without the formatter.
    if (std::fabs(static_cast<float>(end) - static_cast<float>(begin)) <= 1.0f) {
        label->setText(endAmount);
        addTextAttributes(label, qv_homeNumberLabelAttributes(label));
        return;
    }

    state.flickerNumber = begin * 100;
    // The timer's callback gets a copy of these values, fixed for the whole count. The formatter
    // and styling are read from the state at each draw, so changing them takes effect during a
    // count.
    CountInfo info;
    info.formatString = "%@元";
    info.beginNumber = begin;
    info.resultNumber = end;
    info.multiple = 100;
    info.endNumber = end * 100;
    // From 0 to 1000 yuan in 2 s: 100000 / 30 / 2 ≈ 1666.67 per tick. From 50 down to 20 in 1 s:
    // −3000 / 30 = −100.
    info.range = (end - begin) * 100 / 30 / duration;
    state.flickerNumberFormatter.reset();
    state.flickerNumberFormatter = numberFormatter;
    // The timer holds the label while it counts (the phone's timer retains its target).
    LabelPtr held = label;
    // The begin amount is not drawn here; the first text to appear is already one step on.
    state.currentTimer = platform::Timer::scheduledTimer(
        1.0 / 30, true, [held, info](platform::Timer&) { tick(held, info); });
}

// Leaves the text and the stored value where the last tick put them; the end amount is not filled
// in.
void UILabelQVAnimation::stopTimer(const LabelPtr& label) {
    if (!label) return;
    auto& state = stateOf(label);
    if (!state.currentTimer) return;
    state.currentTimer->invalidate();
    auto stopped = std::move(state.currentTimer);
    state.currentTimer.reset();
}

// "1,234.50元" becomes "1234.50" and reads as 1234.5. Text after the number is ignored, so "12abc"
// gives 12.
double UILabelQVAnimation::qv_formatNumberWithAmount(const std::string& amount) {
    std::string plain = replaceAll(replaceAll(amount, ",", ""), "元", "");
    std::size_t i = plain.find_first_not_of(" \t\n");
    if (i == std::string::npos) return 0;
    char* end = nullptr;
    double value = std::strtod(plain.c_str() + i, &end);
    // strtod leaves end at the start when it could read no number.
    return end == plain.c_str() + i ? 0 : value;
}

// A read also goes through stateOf, so it creates the label's entry if there is none and sweeps
// out those of dead labels.
double UILabelQVAnimation::flickerNumber(const LabelPtr& label) {
    return label ? stateOf(label).flickerNumber : 0;
}

void UILabelQVAnimation::setFlickerNumber(const LabelPtr& label, double value) {
    if (label) stateOf(label).flickerNumber = value;
}

UILabelQVAnimation::FormatterPtr UILabelQVAnimation::flickerNumberFormatter(const LabelPtr& label) {
    return label ? stateOf(label).flickerNumberFormatter : nullptr;
}

void UILabelQVAnimation::setFlickerNumberFormatter(const LabelPtr& label, FormatterPtr formatter) {
    if (label) stateOf(label).flickerNumberFormatter = std::move(formatter);
}

std::optional<QVLabelAttributes> UILabelQVAnimation::attributes(const LabelPtr& label) {
    return label ? stateOf(label).attributes : std::nullopt;
}

void UILabelQVAnimation::setAttributes(const LabelPtr& label,
                                       std::optional<QVLabelAttributes> attributes) {
    if (label) stateOf(label).attributes = std::move(attributes);
}

std::shared_ptr<platform::Timer> UILabelQVAnimation::currentTimer(const LabelPtr& label) {
    return label ? stateOf(label).currentTimer : nullptr;
}

// Just swaps the stored pointer; call stopTimer first to end a running count.
void UILabelQVAnimation::setCurrentTimer(const LabelPtr& label,
                                         std::shared_ptr<platform::Timer> timer) {
    if (label) stateOf(label).currentTimer = std::move(timer);
}

std::vector<QVTextAttributeRun> UILabelQVAnimation::qv_homeNumberLabelAttributes(
    const LabelPtr& label) {
    std::vector<QVTextAttributeRun> runs;
    if (!label) return runs;
    const auto& attributes = stateOf(label).attributes;
    // With no runs, the callers leave the text as setText made it.
    if (!attributes || attributes->size() != 3) return runs;
    const std::string& text = label->text();
    TextRange whole{0, platform::ui::utf16Length(text)};

    // An entry of the wrong kind is skipped and the others still apply, so a colour in the first
    // place just means no digit font.
    if (auto* digits = std::get_if<platform::ui::Font>(&(*attributes)[0])) {
        TextAttributes a;
        a.font = *digits;
        runs.push_back(QVTextAttributeRun::qv_dictionaryWithAttribute(a, whole));
    }
    // Comes after the digits' run so that its font replaces theirs on this one character.
    if (auto* yuan = std::get_if<platform::ui::Font>(&(*attributes)[1])) {
        TextAttributes a;
        a.font = *yuan;
        // find gives a UTF-8 byte offset while ranges count UTF-16 units. In "约5元" the sign is at
        // byte 4 but at unit 2, and it is one unit long.
        std::size_t at = text.find("元");
        // No "元": a range beyond the text, which adds nothing.
        TextRange range = at == std::string::npos
                              ? TextRange{platform::ui::kTextNotFound / 2, 0}
                              : TextRange{platform::ui::utf16OffsetForUtf8(text, at), 1};
        runs.push_back(QVTextAttributeRun::qv_dictionaryWithAttribute(a, range));
    }
    if (auto* colour = std::get_if<platform::ui::Color>(&(*attributes)[2])) {
        TextAttributes a;
        a.foregroundColor = *colour;
        runs.push_back(QVTextAttributeRun::qv_dictionaryWithAttribute(a, whole));
    }
    return runs;
}

// Runs are applied in order, so where two set the same attribute the later one wins.
void UILabelQVAnimation::addTextAttributes(const LabelPtr& label,
                                           const std::vector<QVTextAttributeRun>& runs) {
    for (const auto& run : runs) addAttribute(label, run.attribute, run.range);
}

void UILabelQVAnimation::addAttribute(const LabelPtr& label, const TextAttributes& attribute,
                                      TextRange range) {
    if (!label) return;
    AttributedString text = label->attributedText();
    // Testing the location first keeps the subtraction from going below zero, and no sum is formed
    // that could overflow. In a text of length 6, {5, 1} is applied and {6, 1} is skipped.
    if (range.location > text.length() || range.length > text.length() - range.location) return;
    text.addAttributes(attribute, range);
    label->setAttributedText(text);
}

std::string UILabelQVAnimation::stringFromNumber(double number,
                                                 const FormatterPtr& numberFormatter) {
    if (numberFormatter) return numberFormatter->format(number);
    auto fallback = platform::sharedInstance<platform::NumberFormatter>(
        "UILabelQVAnimation.fallbackNumberFormatter", [] {
            auto formatter = std::make_shared<platform::NumberFormatter>();
            formatter->setPattern("###,##0.00;");
            return formatter;
        });
    return fallback->format(number);
}

// Every "%@" in the pattern is replaced: a formatted "1,234.50" in "%@元" gives "1,234.50元".
std::string UILabelQVAnimation::finalString(double number, const std::string& stringFormat,
                                            const FormatterPtr& numberFormatter) {
    return replaceAll(stringFormat, "%@", stringFromNumber(number, numberFormatter));
}
