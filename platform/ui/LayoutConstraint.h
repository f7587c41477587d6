#pragma once
// Layout constraints: linear relations between attributes of views,
//   firstItem.firstAttribute  (==, <=, >=)  multiplier * secondItem.secondAttribute + constant
// solved by View::layoutIfNeeded (Layout.cpp), plus anchors and the visual format language.
//
// Guarantees:
//  - Main thread only.
//  - A constraint is active while it is installed on a view: View::addConstraint, or
//    setActive(true), which installs it on the nearest common ancestor of its items.
//    setActive(false) removes it from the view it is installed on. A view that leaves its
//    superview takes with it every constraint that ties its subtree to views outside it.
//  - Constraints hold their items weakly (a view owns the constraints installed on it).
//  - Only views with translatesAutoresizingMaskIntoConstraints() == false get frames from
//    the solver; other views keep their frames, which act as constants.
//  - Priorities run 1..1000. Required (1000) constraints always hold unless they conflict;
//    a required constraint that conflicts with those installed before it is broken (left
//    out) and reported once on stderr. Optional priorities are strictly ordered: no number
//    of lower-priority constraints outweighs one of higher priority.
//  - Changing the constant or the priority of a constraint marks layout as needed; the
//    next layoutIfNeeded settles it.
//  - Visual format errors are reported as values (VisualFormatResult::error), never thrown.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform::ui {

enum class LayoutAttribute {
    NotAnAttribute,
    Left,
    Right,
    Top,
    Bottom,
    Leading,
    Trailing,
    Width,
    Height,
    CenterX,
    CenterY,
    LastBaseline,
    FirstBaseline,
    LeftMargin,
    RightMargin,
    TopMargin,
    BottomMargin,
    LeadingMargin,
    TrailingMargin,
    CenterXWithinMargins,
    CenterYWithinMargins,
    Baseline = LastBaseline,
};

enum class LayoutRelation { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

using LayoutPriority = float;
inline constexpr LayoutPriority LayoutPriorityRequired = 1000;
inline constexpr LayoutPriority LayoutPriorityDefaultHigh = 750;
inline constexpr LayoutPriority LayoutPriorityDefaultLow = 250;
inline constexpr LayoutPriority LayoutPriorityFittingSizeLevel = 50;

// Options of the visual format language: alignment of all views named in one format
// (the attribute bits), and the horizontal direction.
enum LayoutFormatOptions : unsigned {
    LayoutFormatAlignAllLeft = 1u << unsigned(LayoutAttribute::Left),
    LayoutFormatAlignAllRight = 1u << unsigned(LayoutAttribute::Right),
    LayoutFormatAlignAllTop = 1u << unsigned(LayoutAttribute::Top),
    LayoutFormatAlignAllBottom = 1u << unsigned(LayoutAttribute::Bottom),
    LayoutFormatAlignAllLeading = 1u << unsigned(LayoutAttribute::Leading),
    LayoutFormatAlignAllTrailing = 1u << unsigned(LayoutAttribute::Trailing),
    LayoutFormatAlignAllCenterX = 1u << unsigned(LayoutAttribute::CenterX),
    LayoutFormatAlignAllCenterY = 1u << unsigned(LayoutAttribute::CenterY),
    LayoutFormatAlignAllLastBaseline = 1u << unsigned(LayoutAttribute::LastBaseline),
    LayoutFormatAlignAllFirstBaseline = 1u << unsigned(LayoutAttribute::FirstBaseline),
    LayoutFormatAlignmentMask = 0xFFFFu,
    LayoutFormatDirectionLeadingToTrailing = 0u << 16,
    LayoutFormatDirectionLeftToRight = 1u << 16,
    LayoutFormatDirectionRightToLeft = 2u << 16,
};

class LayoutConstraint;
using LayoutConstraintPtr = std::shared_ptr<LayoutConstraint>;
using LayoutViews = std::map<std::string, std::shared_ptr<View>>;
using LayoutMetrics = std::map<std::string, double>;

// The outcome of parsing a visual format: the constraints, or an error message that
// quotes the format and marks the position ("Unable to parse constraint format: ...").
struct VisualFormatResult {
    std::vector<LayoutConstraintPtr> constraints;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
  public:
    // Spacing the visual format's "-" stands for, as the phone's.
    static constexpr double kStandardSiblingSpacing = 8;
    static constexpr double kStandardSuperviewSpacing = 20;

    static LayoutConstraintPtr constraintWithItem(const std::shared_ptr<View>& view1,
                                                  LayoutAttribute attr1, LayoutRelation relation,
                                                  const std::shared_ptr<View>& view2,
                                                  LayoutAttribute attr2, double multiplier,
                                                  double constant);
    // Parses a format such as "H:|-15-[a(>=50)]-[b(==a)]-15-|". On a parse error the error is
    // written to stderr and the result is empty.
    static std::vector<LayoutConstraintPtr> constraintsWithVisualFormat(
        const std::string& format, unsigned options, const LayoutMetrics& metrics,
        const LayoutViews& views);
    static VisualFormatResult parseVisualFormat(const std::string& format, unsigned options,
                                                const LayoutMetrics& metrics,
                                                const LayoutViews& views);
    static void activateConstraints(const std::vector<LayoutConstraintPtr>& constraints);
    static void deactivateConstraints(const std::vector<LayoutConstraintPtr>& constraints);

    LayoutConstraint(const std::shared_ptr<View>& view1, LayoutAttribute attr1,
                     LayoutRelation relation, const std::shared_ptr<View>& view2,
                     LayoutAttribute attr2, double multiplier, double constant);

    std::shared_ptr<View> firstItem() const { return first_.lock(); }
    LayoutAttribute firstAttribute() const { return firstAttr_; }
    LayoutRelation relation() const { return relation_; }
    std::shared_ptr<View> secondItem() const { return second_.lock(); }
    LayoutAttribute secondAttribute() const { return secondAttr_; }
    double multiplier() const { return multiplier_; }

    double constant() const { return constant_; }
    void setConstant(double constant);
    LayoutPriority priority() const { return priority_; }
    void setPriority(LayoutPriority priority);

    bool isActive() const { return !installedOn_.expired(); }
    void setActive(bool active);
    // The view this constraint is installed on; nullptr while inactive.
    std::shared_ptr<View> installedView() const { return installedOn_.lock(); }

    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string id) { identifier_ = std::move(id); }

    // Whether the last solve had to leave this required constraint out (a conflict).
    bool isBroken() const { return broken_; }
    // "Label.top == View.bottom + 8 @750"
    std::string description() const;

  private:
    friend class View;
    friend struct LayoutEngineAccess;
    void markLayoutNeeded();

    std::weak_ptr<View> first_;
    LayoutAttribute firstAttr_;
    LayoutRelation relation_;
    std::weak_ptr<View> second_;
    LayoutAttribute secondAttr_;
    double multiplier_;
    double constant_;
    LayoutPriority priority_ = LayoutPriorityRequired;
    std::weak_ptr<View> installedOn_;
    std::string identifier_;
    bool broken_ = false;
    bool reported_ = false;
};

// ---- Anchors: typed factories for constraints between two views' attributes.

class LayoutAnchor {
  public:
    LayoutAnchor(std::shared_ptr<View> item, LayoutAttribute attribute)
        : item_(std::move(item)), attribute_(attribute) {}
    std::shared_ptr<View> item() const { return item_; }
    LayoutAttribute attribute() const { return attribute_; }

  protected:
    LayoutConstraintPtr make(LayoutRelation relation, const LayoutAnchor* other, double multiplier,
                             double constant) const;

  private:
    std::shared_ptr<View> item_;
    LayoutAttribute attribute_;
};

// Position anchors of one axis relate only to anchors of the same axis.
template <class Self>
class LayoutAxisAnchor : public LayoutAnchor {
  public:
    using LayoutAnchor::LayoutAnchor;
    LayoutConstraintPtr constraintEqualToAnchor(const Self& anchor, double constant = 0) const {
        return make(LayoutRelation::Equal, &anchor, 1, constant);
    }
    LayoutConstraintPtr constraintGreaterThanOrEqualToAnchor(const Self& anchor,
                                                             double constant = 0) const {
        return make(LayoutRelation::GreaterThanOrEqual, &anchor, 1, constant);
    }
    LayoutConstraintPtr constraintLessThanOrEqualToAnchor(const Self& anchor,
                                                          double constant = 0) const {
        return make(LayoutRelation::LessThanOrEqual, &anchor, 1, constant);
    }
};

class LayoutXAxisAnchor : public LayoutAxisAnchor<LayoutXAxisAnchor> {
  public:
    using LayoutAxisAnchor::LayoutAxisAnchor;
};

class LayoutYAxisAnchor : public LayoutAxisAnchor<LayoutYAxisAnchor> {
  public:
    using LayoutAxisAnchor::LayoutAxisAnchor;
};

class LayoutDimension : public LayoutAxisAnchor<LayoutDimension> {
  public:
    using LayoutAxisAnchor::constraintEqualToAnchor;
    using LayoutAxisAnchor::constraintGreaterThanOrEqualToAnchor;
    using LayoutAxisAnchor::constraintLessThanOrEqualToAnchor;
    using LayoutAxisAnchor::LayoutAxisAnchor;
    LayoutConstraintPtr constraintEqualToAnchor(const LayoutDimension& anchor, double multiplier,
                                                double constant) const {
        return make(LayoutRelation::Equal, &anchor, multiplier, constant);
    }
    LayoutConstraintPtr constraintGreaterThanOrEqualToAnchor(const LayoutDimension& anchor,
                                                             double multiplier,
                                                             double constant) const {
        return make(LayoutRelation::GreaterThanOrEqual, &anchor, multiplier, constant);
    }
    LayoutConstraintPtr constraintLessThanOrEqualToAnchor(const LayoutDimension& anchor,
                                                          double multiplier,
                                                          double constant) const {
        return make(LayoutRelation::LessThanOrEqual, &anchor, multiplier, constant);
    }
    LayoutConstraintPtr constraintEqualToConstant(double constant) const {
        return make(LayoutRelation::Equal, nullptr, 0, constant);
    }
    LayoutConstraintPtr constraintGreaterThanOrEqualToConstant(double constant) const {
        return make(LayoutRelation::GreaterThanOrEqual, nullptr, 0, constant);
    }
    LayoutConstraintPtr constraintLessThanOrEqualToConstant(double constant) const {
        return make(LayoutRelation::LessThanOrEqual, nullptr, 0, constant);
    }
};

// The two shapes hand-written layouts use most: view a's attribute aa related to view b's
// ba plus a constant, and an attribute fixed to a constant.
inline LayoutConstraintPtr pinConstraint(const std::shared_ptr<View>& a, LayoutAttribute aa,
                                         const std::shared_ptr<View>& b, LayoutAttribute ba,
                                         double constant,
                                         LayoutRelation relation = LayoutRelation::Equal) {
    return LayoutConstraint::constraintWithItem(a, aa, relation, b, ba, 1, constant);
}
inline LayoutConstraintPtr fixedConstraint(const std::shared_ptr<View>& a, LayoutAttribute aa,
                                           double constant,
                                           LayoutRelation relation = LayoutRelation::Equal) {
    return LayoutConstraint::constraintWithItem(a, aa, relation, nullptr,
                                                LayoutAttribute::NotAnAttribute, 0, constant);
}

}  // namespace platform::ui
