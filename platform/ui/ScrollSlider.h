#pragma once
// A scroll slider: a horizontal ruler of ticks under a fixed centre mark, with a title and an
// amount field above it. Dragging the ruler moves the value in whole steps; typing into the
// field moves the ruler. The value is always position × step, where the position counts
// steps from the minimum's step.
//
// Guarantees:
//  - Main thread only. The delegate is held weakly; reports go to it synchronously.
//  - Values are whole multiples of the step's smallest unit; the field's text is the exact
//    decimal form of the value ("5000", or "12.50" in ScrollSliderTypeMoney), so a caller
//    reads amounts from text() without binary rounding.
//  - Reports, in order:
//      touch                    a finger went down on the ruler or the field;
//      willBeginEditing         the field is about to take the keyboard (not while the
//                               maximum is 0: then the field refuses to edit);
//      typed value              when editing begins and after every keystroke, with the
//                               field's numeric value (0 for an empty field);
//      willBeginDragging        a drag of the ruler starts (clears below-minimum);
//      scrolling value          every ruler move while dragging or gliding;
//      settled value            a drag or glide came to rest, editing ended, or the
//                               position was set by setValue(..., report = true).
//  - When editing ends: an empty field gets the default value back (emptyEntry set); a
//    value above the maximum is lowered to it (corrected set). In the join and exit modes a
//    value off the grid of the base investment (or of the step when there is none) is then
//    rounded down onto it (corrected set), and a non-zero value under the minimum
//    investment or under the grid's first step is raised to it (belowMinimum set). Then
//    the ruler moves there and the settled value is reported. A drag in those modes that
//    rests off the base grid is moved down onto it (corrected set).
//  - Flags are the ruler's notes to the page: the page reads them after a report and clears
//    the ones it owns (clearFlags); firstInput is the page's own and only a new ruler
//    starts it cleared.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace platform::ui {

class ScrollSlider;

class ScrollSliderDelegate {
  public:
    virtual ~ScrollSliderDelegate() = default;
    virtual void scrollSliderDidTouch(ScrollSlider& slider) { (void)slider; }
    virtual void scrollSliderWillBeginEditing(ScrollSlider& slider) { (void)slider; }
    virtual void scrollSliderWillBeginDragging(ScrollSlider& slider) { (void)slider; }
    // The field's value while typing (0 for an empty field).
    virtual void scrollSliderDidInputValue(ScrollSlider& slider, double value) {
        (void)slider, (void)value;
    }
    // The value the ruler came to rest on.
    virtual void scrollSliderDidEndValue(ScrollSlider& slider, double value) {
        (void)slider, (void)value;
    }
    // The value under the centre mark while the ruler moves.
    virtual void scrollSliderDidScrollValue(ScrollSlider& slider, double value) {
        (void)slider, (void)value;
    }
};

// Modes: what the field accepts and which page's rules the ruler serves. Other modes are
// whole numbers like the plain one; a page may give its own modes meaning.
enum ScrollSliderType : long {
    ScrollSliderTypePlain = 0,
    ScrollSliderTypeMoney = 2,  // the field takes an amount with at most two decimals
    ScrollSliderTypeJoin = 3,
    ScrollSliderTypeExit = 4,
};

class ScrollSlider : public View {
  public:
    static constexpr double kTitleHeight = 20;
    static constexpr double kFieldHeight = 44;
    static constexpr double kRulerHeight = 56;
    static constexpr double kTickSpacing = 10;  // points between two steps

    ScrollSlider(const Rect& frame, std::string title, std::int64_t minimumValue,
                 std::int64_t maximumValue, std::int64_t step, std::string unit);
    void init() override;

    // The slider's own height for a width and a title (a long title wraps).
    static double heightWithWidth(double width, const std::string& title);

    // ---- Range (fixed at creation, whole units)
    std::int64_t minimumValue() const { return min_; }
    std::int64_t maximumValue() const { return max_; }
    std::int64_t step() const { return step_; }
    const std::string& unit() const { return unit_; }

    // ---- Settings
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    std::int64_t minInvestment() const { return minInvestment_; }
    void setMinInvestment(std::int64_t v) { minInvestment_ = v; }
    std::int64_t baseInvestment() const { return baseInvestment_; }
    void setBaseInvestment(std::int64_t v) { baseInvestment_ = v; }
    ScrollSliderType type() const { return type_; }
    void setType(ScrollSliderType type);
    // What an emptied field falls back to.
    std::int64_t defaultValue() const { return defaultValue_; }
    void setDefaultValue(std::int64_t v) { defaultValue_ = v; }
    double bottomLineWidth() const { return bottomLineWidth_; }
    void setBottomLineWidth(double w);
    std::weak_ptr<ScrollSliderDelegate> delegate() const { return delegate_; }
    void setDelegate(const std::shared_ptr<ScrollSliderDelegate>& d) { delegate_ = d; }

    // ---- Value
    // Position in steps (value ÷ step), clamped to the range.
    double currentValue() const;
    // Moves the ruler to a position; reports the settled value when asked.
    void setCurrentValue(double steps, bool animated = false, bool report = true);
    // The value in the field's unit; amountInHundredths is exact.
    double value() const { return static_cast<double>(hundredths_) / 100.0; }
    std::int64_t amountInHundredths() const { return hundredths_; }
    // Moves the ruler to a value (clamped, onto the step's grid), as setCurrentValue.
    void setValue(std::int64_t value, bool animated = false, bool report = true);

    // ---- Parts
    std::shared_ptr<TextField> textField() const { return textField_; }
    std::shared_ptr<ScrollView> rulerView() const { return ruler_; }
    std::shared_ptr<Label> titleLabel() const { return titleLabel_; }

    // ---- Flags
    bool firstInput() const { return firstInput_; }
    void setFirstInput(bool v) { firstInput_ = v; }
    bool isDeletion() const { return deletion_; }
    void setIsDeletion(bool v) { deletion_ = v; }
    bool isEmptyEntry() const { return emptyEntry_; }
    void setIsEmptyEntry(bool v) { emptyEntry_ = v; }
    bool isBelowMinimum() const { return belowMinimum_; }
    void setIsBelowMinimum(bool v) { belowMinimum_ = v; }
    bool isCorrected() const { return corrected_; }
    void setIsCorrected(bool v) { corrected_ = v; }
    bool isDragging() const { return dragging_; }
    void setIsDragging(bool v) { dragging_ = v; }
    // Clears deletion, empty entry, corrected and dragging.
    void clearFlags();

    // ---- Driving (tests and the simulator; touches on the ruler do the same)
    // Drags the ruler by a number of steps (negative: toward the minimum) and lets it rest.
    void dragBySteps(double steps);

    void layoutSubviews() override;
    std::vector<std::string> displayTexts() const override;
    std::string stateDescription() const override;

  private:
    class FieldDelegate;
    class RulerDelegate;
    friend class FieldDelegate;
    friend class RulerDelegate;

    // Field events.
    bool fieldShouldBeginEditing();
    void fieldDidBeginEditing();
    bool fieldShouldChange(TextRange range, const std::string& replacement);
    void fieldDidChange();
    void fieldDidEndEditing();
    // Ruler events.
    void rulerWillBeginDragging();
    void rulerDidScroll();
    void rulerDidRest();

    // Exact value of a field text (hundredths); nullopt for an empty or bad text.
    std::optional<std::int64_t> parseFieldText(const std::string& text) const;
    std::string textForHundredths(std::int64_t hundredths) const;
    std::int64_t hundredthsForOffset(double x) const;
    double offsetForHundredths(std::int64_t hundredths) const;
    void moveRulerTo(std::int64_t hundredths, bool animated);
    void showValue(std::int64_t hundredths);
    void reportSettled();
    std::shared_ptr<ScrollSliderDelegate> lockedDelegate() const { return delegate_.lock(); }

    std::string title_;
    std::int64_t min_, max_, step_;
    std::string unit_;
    std::int64_t minInvestment_ = 0;
    std::int64_t baseInvestment_ = 0;
    std::int64_t defaultValue_ = 0;
    ScrollSliderType type_ = ScrollSliderTypePlain;
    double bottomLineWidth_ = 155;
    std::int64_t hundredths_ = 0;
    std::weak_ptr<ScrollSliderDelegate> delegate_;

    bool firstInput_ = false, deletion_ = false, emptyEntry_ = false, belowMinimum_ = false,
         corrected_ = false, dragging_ = false;
    bool movingRuler_ = false;  // the ruler moves because the value was set, not by a finger

    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<TextField> textField_;
    std::shared_ptr<View> bottomLine_;
    std::shared_ptr<ScrollView> ruler_;
    std::shared_ptr<View> centreMark_;
    std::shared_ptr<FieldDelegate> fieldDelegate_;
    std::shared_ptr<RulerDelegate> rulerDelegate_;
};

}  // namespace platform::ui
