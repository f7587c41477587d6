#pragma once
// A segmented control: segments with a title or an image, one selected.
//
// Guarantees:
//  - Main thread only.
//  - A user tap on an enabled segment other than the selected one selects it and sends
//    ControlEventValueChanged (a momentary control sends it on every tap and keeps no
//    selection). setSelectedSegmentIndex (the app's change) sends nothing, as on the phone.
//  - Segment indices are clamped on insert; out-of-range look-ups answer empty values.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"

namespace platform::ui {

inline constexpr long SegmentedControlNoSegment = -1;

class SegmentedControl : public Control {
  public:
    SegmentedControl();
    explicit SegmentedControl(const Rect& frame);
    // initWithItems: with titles.
    explicit SegmentedControl(const std::vector<std::string>& items);

    std::size_t numberOfSegments() const { return segments_.size(); }
    void insertSegmentWithTitle(const std::string& title, std::size_t segment,
                                bool animated = false);
    void insertSegmentWithImage(ImagePtr image, std::size_t segment, bool animated = false);
    void removeSegmentAtIndex(std::size_t segment, bool animated = false);
    void removeAllSegments();

    void setTitle(const std::string& title, std::size_t segment);
    std::string titleForSegmentAtIndex(std::size_t segment) const;
    void setImage(ImagePtr image, std::size_t segment);
    ImagePtr imageForSegmentAtIndex(std::size_t segment) const;
    using Control::setEnabled;
    void setEnabled(bool enabled, std::size_t segment);
    bool isEnabledForSegmentAtIndex(std::size_t segment) const;
    // 0: automatic (equal share of the rest).
    void setWidth(double width, std::size_t segment);
    double widthForSegmentAtIndex(std::size_t segment) const;

    long selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(long index);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool m) { momentary_ = m; }

    void setTitleTextAttributes(const TextAttributes& attributes, unsigned state);
    std::optional<TextAttributes> titleTextAttributesForState(unsigned state) const;

    // The segment's rectangle in bounds.
    Rect frameForSegment(std::size_t segment) const;
    // The segment at a point in bounds, or SegmentedControlNoSegment.
    long segmentAtPoint(Point p) const;

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override { return sizeThatFits({}); }
    std::vector<std::string> displayTexts() const override;
    std::string stateDescription() const override;

  protected:
    void endTracking(Point location) override;

  private:
    struct Segment {
        std::string title;
        ImagePtr image;
        bool enabled = true;
        double width = 0;
    };
    std::vector<Segment> segments_;
    long selected_ = SegmentedControlNoSegment;
    bool momentary_ = false;
    std::map<unsigned, TextAttributes> titleAttributes_;
};

}  // namespace platform::ui
