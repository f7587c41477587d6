/*
 * Builds constraints between view attributes, installs and removes them, and compiles visual
 * format strings into lists of them. Activation picks the nearest view containing both items and
 * hands the constraint to it; edits to the constant or priority mark the affected views for
 * layout, and no solving happens here. Anchors are a view plus an attribute and end in the same
 * factory as direct calls. Format strings go through a parser that walks the text once, adding
 * constraints as it reads, and reports failure as an error value. Constraints made from anchors or
 * formats stay inactive until a caller activates them.
 */
#include "platform/ui/LayoutConstraint.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace platform::ui {

namespace {

// Recovers an owning pointer from a const view so that the anchor getters can be const. The result
// is null when no shared_ptr owns the view, for instance one on the stack, and the anchor then
// carries a null item.
std::shared_ptr<View> selfOf(const View* v) {
    return std::const_pointer_cast<View>(v->weak_from_this().lock());
}

// Nearest view that contains both (either may be the other); nullptr when unrelated.
std::shared_ptr<View> commonAncestor(const std::shared_ptr<View>& a,
                                     const std::shared_ptr<View>& b) {
    // A constraint with a single item is installed on that item itself. When both are null this
    // returns b, which is null, so the caller sees no target.
    if (!a) return b;
    if (!b) return a;
    // Climbing from a upwards makes the first view that also contains b the nearest one. Unrelated
    // trees run out of superviews and fall through to nullptr.
    for (auto v = a; v; v = v->superview()) {
        if (b->isDescendantOfView(v.get())) return v;
    }
    return nullptr;
}

const char* attributeName(LayoutAttribute a) {
    switch (a) {
        case LayoutAttribute::NotAnAttribute:
            return "notAnAttribute";
        case LayoutAttribute::Left:
            return "left";
        case LayoutAttribute::Right:
            return "right";
        case LayoutAttribute::Top:
            return "top";
        case LayoutAttribute::Bottom:
            return "bottom";
        case LayoutAttribute::Leading:
            return "leading";
        case LayoutAttribute::Trailing:
            return "trailing";
        case LayoutAttribute::Width:
            return "width";
        case LayoutAttribute::Height:
            return "height";
        case LayoutAttribute::CenterX:
            return "centerX";
        case LayoutAttribute::CenterY:
            return "centerY";
        case LayoutAttribute::LastBaseline:
            return "lastBaseline";
        case LayoutAttribute::FirstBaseline:
            return "firstBaseline";
        case LayoutAttribute::LeftMargin:
            return "leftMargin";
        case LayoutAttribute::RightMargin:
            return "rightMargin";
        case LayoutAttribute::TopMargin:
            return "topMargin";
        case LayoutAttribute::BottomMargin:
            return "bottomMargin";
        case LayoutAttribute::LeadingMargin:
            return "leadingMargin";
        case LayoutAttribute::TrailingMargin:
            return "trailingMargin";
        case LayoutAttribute::CenterXWithinMargins:
            return "centerXWithinMargins";
        case LayoutAttribute::CenterYWithinMargins:
            return "centerYWithinMargins";
    }
    // Reached just for values outside the enum. Baseline has the same value as LastBaseline, so it
    // prints as "lastBaseline" and could not have a case of its own.
    return "?";
}

// Uses %g, so 20.0 prints as "20" and 1.5 as "1.5", rounded to six significant digits. The text is
// for messages, not for reading a value back. The longest results, such as "-1.79769e+308", fit
// the buffer easily.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Constraints hold their items weakly, so a view may be gone by the time its constraint is
// described; it then prints as "nil". A view with an identifier prints as class#identifier.
std::string itemName(const std::shared_ptr<View>& v) {
    if (!v) return "nil";
    std::string s = v->className();
    if (!v->accessibilityIdentifier().empty()) s += "#" + v->accessibilityIdentifier();
    return s;
}

}  // namespace

// ---- LayoutConstraint

LayoutConstraintPtr LayoutConstraint::constraintWithItem(
    const std::shared_ptr<View>& view1, LayoutAttribute attr1, LayoutRelation relation,
    const std::shared_ptr<View>& view2, LayoutAttribute attr2, double multiplier, double constant) {
    return std::make_shared<LayoutConstraint>(view1, attr1, relation, view2, attr2, multiplier,
                                              constant);
}

// Without a second view the second attribute is forced to NotAnAttribute, whatever was passed.
// description() relies on this to tell a constant constraint from a relation between views, and it
// still can after the second view has been destroyed, because the attribute stays.
LayoutConstraint::LayoutConstraint(const std::shared_ptr<View>& view1, LayoutAttribute attr1,
                                   LayoutRelation relation, const std::shared_ptr<View>& view2,
                                   LayoutAttribute attr2, double multiplier, double constant)
    : first_(view1),
      firstAttr_(attr1),
      relation_(relation),
      second_(view2),
      secondAttr_(view2 ? attr2 : LayoutAttribute::NotAnAttribute),
      multiplier_(multiplier),
      constant_(constant) {}

// Flags the view holding the constraint, both items and the superview of each, since a changed
// value can move an item within its parent. Items that are gone are skipped. An inactive
// constraint has no installed view, but its items are flagged all the same.
void LayoutConstraint::markLayoutNeeded() {
    detail::layoutInputsChanged();
    if (auto v = installedView()) v->setNeedsLayout();
    for (auto item : {firstItem(), secondItem()}) {
        if (!item) continue;
        item->setNeedsLayout();
        if (auto s = item->superview()) s->setNeedsLayout();
    }
}

void LayoutConstraint::setConstant(double constant) {
    // Setting the same value again returns early, so repeated assignments do not trigger new
    // layout passes.
    if (constant == constant_) return;
    constant_ = constant;
    markLayoutNeeded();
}

void LayoutConstraint::setPriority(LayoutPriority priority) {
    // Clamping comes before the comparison: setting 2000 on a required constraint becomes 1000,
    // equals the current value and marks nothing.
    if (priority < 1) priority = 1;
    if (priority > LayoutPriorityRequired) priority = LayoutPriorityRequired;
    if (priority == priority_) return;
    priority_ = priority;
    markLayoutNeeded();
}

void LayoutConstraint::setActive(bool active) {
    // Installing needs a shared_ptr to this object, and locking the weak self reference gives null
    // instead of throwing when there is none.
    auto self = weak_from_this().lock();
    if (!self) return;  // only shared constraints can be installed
    if (active) {
        activateConstraints({self});
    } else {
        deactivateConstraints({self});
    }
}

// Handles each entry on its own: null and already active constraints are skipped, and one that
// cannot be placed is reported on stderr while the rest still go in. Both items must already be in
// one view tree, so add subviews before activating.
void LayoutConstraint::activateConstraints(const std::vector<LayoutConstraintPtr>& constraints) {
    for (auto& c : constraints) {
        if (!c || c->isActive()) continue;
        auto target = commonAncestor(c->firstItem(), c->secondItem());
        if (!target) {
            std::fprintf(stderr,
                         "Unable to activate constraint %s: its items have no common ancestor.\n",
                         c->description().c_str());
            continue;
        }
        target->addConstraint(c);
    }
}

void LayoutConstraint::deactivateConstraints(const std::vector<LayoutConstraintPtr>& constraints) {
    for (auto& c : constraints) {
        if (!c) continue;
        // The local shared_ptr keeps the owning view alive during the removal. An inactive
        // constraint has no owner and is left alone.
        if (auto owner = c->installedView()) owner->removeConstraint(c);
    }
}

std::string LayoutConstraint::description() const {
    std::string s = itemName(firstItem()) + "." + attributeName(firstAttr_);
    s += relation_ == LayoutRelation::Equal             ? " == "
         : relation_ == LayoutRelation::LessThanOrEqual ? " <= "
                                                        : " >= ";
    // Tests the attribute rather than the item, so a relation whose second view has died still
    // prints as a relation to "nil".
    bool hasSecond = secondAttr_ != LayoutAttribute::NotAnAttribute;
    if (hasSecond) {
        if (multiplier_ != 1) s += num(multiplier_) + " * ";
        s += itemName(secondItem()) + "." + attributeName(secondAttr_);
        // The sign goes into the operator and the magnitude follows, so a constant of -8 reads " -
        // 8" and not " + -8". A zero constant is dropped here, but the branch below prints it, as
        // in "Label.width == 0".
        if (constant_ != 0) s += (constant_ < 0 ? " - " : " + ") + num(std::abs(constant_));
    } else {
        s += num(constant_);
    }
    if (priority_ < LayoutPriorityRequired) s += " @" + num(priority_);
    if (!identifier_.empty()) s += " '" + identifier_ + "'";
    return s;
}

// ---- Anchors

LayoutConstraintPtr LayoutAnchor::make(LayoutRelation relation, const LayoutAnchor* other,
                                       double multiplier, double constant) const {
    // No other anchor means the attribute is compared with the constant alone, so the multiplier
    // argument is replaced by 0.
    if (!other) {
        return LayoutConstraint::constraintWithItem(item_, attribute_, relation, nullptr,
                                                    LayoutAttribute::NotAnAttribute, 0, constant);
    }
    return LayoutConstraint::constraintWithItem(item_, attribute_, relation, other->item_,
                                                other->attribute_, multiplier, constant);
}

// Each getter builds a fresh anchor by value. An anchor owns its view through a shared_ptr, unlike
// a constraint, so storing one keeps the view alive.
LayoutXAxisAnchor View::leftAnchor() const { return {selfOf(this), LayoutAttribute::Left}; }
LayoutXAxisAnchor View::rightAnchor() const { return {selfOf(this), LayoutAttribute::Right}; }
LayoutXAxisAnchor View::leadingAnchor() const { return {selfOf(this), LayoutAttribute::Leading}; }
LayoutXAxisAnchor View::trailingAnchor() const { return {selfOf(this), LayoutAttribute::Trailing}; }
LayoutXAxisAnchor View::centerXAnchor() const { return {selfOf(this), LayoutAttribute::CenterX}; }
LayoutYAxisAnchor View::topAnchor() const { return {selfOf(this), LayoutAttribute::Top}; }
LayoutYAxisAnchor View::bottomAnchor() const { return {selfOf(this), LayoutAttribute::Bottom}; }
LayoutYAxisAnchor View::centerYAnchor() const { return {selfOf(this), LayoutAttribute::CenterY}; }
LayoutYAxisAnchor View::firstBaselineAnchor() const {
    return {selfOf(this), LayoutAttribute::FirstBaseline};
}
LayoutYAxisAnchor View::lastBaselineAnchor() const {
    return {selfOf(this), LayoutAttribute::LastBaseline};
}
LayoutDimension View::widthAnchor() const { return {selfOf(this), LayoutAttribute::Width}; }
LayoutDimension View::heightAnchor() const { return {selfOf(this), LayoutAttribute::Height}; }

// ---- Visual format language
//
//   format      := (orientation ':')? ('|' connection)? view (connection view)* (connection '|')?
//   connection  := '' | '-' | '-' predicates '-'
//   view        := '[' name ('(' predicate (',' predicate)* ')')? ']'
//   predicates  := number | metric | '(' predicate (',' predicate)* ')'
//   predicate   := relation? (number | metric | view name) ('@' (number | metric))?

namespace {

// One condition from a parenthesised list. When view is set the condition compares against that
// view's size, and constant stays 0.
struct Predicate {
    LayoutRelation relation = LayoutRelation::Equal;
    double constant = 0;
    std::shared_ptr<View> view;  // view predicates may name another view
    LayoutPriority priority = LayoutPriorityRequired;
};

struct Connection {
    bool standard = false;              // "-" alone
    std::vector<Predicate> predicates;  // empty and !standard: adjacent (0)
};

// Thrown by fail() and caught in run(), so it does not leave the parser. pos is a byte offset into
// the format, used to place the caret.
struct ParseError {
    std::string reason;
    std::size_t pos;
};

// Recursive descent over the format, with roughly one method per grammar rule. It keeps references
// to the caller's string and maps, so these must outlive it. Position and output are not reset, so
// one instance serves one run.
class VisualFormatParser {
  public:
    VisualFormatParser(const std::string& f, unsigned options, const LayoutMetrics& m,
                       const LayoutViews& v)
        : f_(f), options_(options), metrics_(m), views_(v) {}

    VisualFormatResult run() {
        VisualFormatResult result;
        try {
            parse();
        } catch (const ParseError& e) {
            // The caret lands below the offending character: for "[x]" with an unknown x the
            // position is 1, giving one space and then "^". The clamp keeps the caret at most one
            // past the end of the format.
            result.error = "Unable to parse constraint format: \n" + e.reason + " \n" + f_ + "\n" +
                           std::string(std::min(e.pos, f_.size()), ' ') + "^";
            return result;
        }
        // Output is handed over just on success. After an error, constraints already built are
        // dropped with the parser, so callers never receive half a format.
        result.constraints = std::move(out_);
        return result;
    }

  private:
    [[noreturn]] void fail(const std::string& reason, std::size_t at) {
        throw ParseError{reason, at};
    }
    [[noreturn]] void fail(const std::string& reason) { fail(reason, pos_); }

    void skipSpaces() {
        while (pos_ < f_.size() && std::isspace(static_cast<unsigned char>(f_[pos_]))) ++pos_;
    }
    bool atEnd() {
        skipSpaces();
        return pos_ >= f_.size();
    }
    // Skips spaces first, which leaves pos_ on the returned character; callers use that to record
    // positions for errors. At the end it returns '\0', which matches no grammar character.
    char peek() {
        skipSpaces();
        return pos_ < f_.size() ? f_[pos_] : '\0';
    }
    bool accept(char c) {
        if (peek() != c) return false;
        ++pos_;
        return true;
    }
    void expect(char c, const char* what) {
        if (!accept(c)) fail(std::string("Expected ") + what);
    }
    static bool isNameStart(char c) {
        // The casts to unsigned char matter because the ctype functions are undefined for negative
        // values, which bytes above 127 can be where char is signed.
        return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
    }
    static bool isNameChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    }

    std::string name() {
        skipSpaces();
        std::size_t start = pos_;
        if (pos_ >= f_.size() || !isNameStart(f_[pos_])) fail("Expected a view or metric name");
        while (pos_ < f_.size() && isNameChar(f_[pos_])) ++pos_;
        return f_.substr(start, pos_ - start);
    }

    // Returns nothing, with pos_ unmoved, when no digit or dot follows the optional sign. The scan
    // takes digits and dots freely and leaves validation to strtod: "1.2.3" is collected whole,
    // strtod stops at the second dot, and the format fails. Exponents are not collected.
    std::optional<double> number() {
        skipSpaces();
        std::size_t start = pos_;
        std::size_t p = pos_;
        if (p < f_.size() && (f_[p] == '-' || f_[p] == '+')) ++p;
        std::size_t digits = p;
        while (p < f_.size() && (std::isdigit(static_cast<unsigned char>(f_[p])) || f_[p] == '.'))
            ++p;
        if (p == digits) return std::nullopt;
        std::string text = f_.substr(start, p - start);
        char* end = nullptr;
        double v = std::strtod(text.c_str(), &end);
        if (!end || *end != '\0') fail("Malformed number", start);
        pos_ = p;
        return v;
    }

    // Without allowSign a leading '-' is not tried as a number and fails in name(). This keeps the
    // hyphen a connector: in "[a]--5-[b]" the second one is an error, not a minus sign.
    double metricOrNumber(bool allowSign) {
        skipSpaces();
        char c = peek();
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' ||
            (allowSign && (c == '-' || c == '+'))) {
            if (auto n = number()) return *n;
        }
        // Remembered before name() advances, so the caret for an unknown metric points at its
        // first letter.
        std::size_t at = pos_;
        std::string n = name();
        auto it = metrics_.find(n);
        if (it == metrics_.end()) fail(n + " is not a key in the metrics dictionary.", at);
        return it->second;
    }

    // Reads an optional relation, a value and an optional priority; with no relation it means
    // equality. Unlike a bare connection value, a number here may carry a sign, as in "(>=-5)".
    Predicate predicate(bool allowView) {
        Predicate p;
        skipSpaces();
        if (f_.compare(pos_, 2, "==") == 0) {
            pos_ += 2;
        } else if (f_.compare(pos_, 2, "<=") == 0) {
            p.relation = LayoutRelation::LessThanOrEqual;
            pos_ += 2;
        } else if (f_.compare(pos_, 2, ">=") == 0) {
            p.relation = LayoutRelation::GreaterThanOrEqual;
            pos_ += 2;
        }
        skipSpaces();
        char c = peek();
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+') {
            auto n = number();
            if (!n) fail("Expected a number");
            p.constant = *n;
        } else {
            std::size_t at = pos_;
            std::string n = name();
            // Metrics are looked up before views, so a name present in both maps is read as the
            // metric. View names count just inside a view's own parentheses, where they mean that
            // view's size.
            if (auto m = metrics_.find(n); m != metrics_.end()) {
                p.constant = m->second;
            } else if (auto v = views_.find(n); allowView && v != views_.end()) {
                if (!v->second) fail(n + " is not a key in the views dictionary.", at);
                p.view = v->second;
            } else {
                fail(n + (allowView ? " is not a key in the views dictionary."
                                    : " is not a key in the metrics dictionary."),
                     at);
            }
        }
        if (accept('@')) {
            double pr = metricOrNumber(false);
            // Checked here because setPriority() would silently clamp: "@2000" becomes a parse
            // error instead of a required constraint.
            if (pr < 1 || pr > 1000) fail("Priorities must be between 1 and 1000");
            p.priority = static_cast<LayoutPriority>(pr);
        }
        return p;
    }

    // Needs at least one predicate: for "()" predicate() meets ')' and fails looking for a name.
    std::vector<Predicate> predicateList(bool allowView) {
        std::vector<Predicate> list;
        expect('(', "'('");
        do {
            list.push_back(predicate(allowView));
        } while (accept(','));
        expect(')', "')' or ','");
        return list;
    }

    // After a view or the leading '|': the connection to what follows.
    Connection connection() {
        Connection c;
        // Nothing is consumed when there is no hyphen, so "[a][b]" yields an empty connection,
        // which spacing() turns into a gap of 0.
        if (!accept('-')) return c;  // adjacent
        char next = peek();
        // A hyphen directly before a view or '|' is the whole connection. Otherwise a value must
        // follow, closed by a second hyphen, as in "-15-"; relations are accepted just in
        // parentheses, as in "-(>=15)-".
        if (next == '[' || next == '|') {
            c.standard = true;
            return c;
        }
        if (next == '(') {
            c.predicates = predicateList(false);
        } else {
            Predicate p;
            p.constant = metricOrNumber(false);
            c.predicates.push_back(p);
        }
        expect('-', "'-'");
        return c;
    }

    // Looks the view up before reading its size list, so an unknown name is reported ahead of
    // errors inside the parentheses. A null pointer in the map counts as a missing key.
    std::shared_ptr<View> viewElement(std::vector<Predicate>& sizes) {
        expect('[', "'['");
        std::size_t at = pos_;
        std::string n = name();
        auto it = views_.find(n);
        if (it == views_.end() || !it->second)
            fail(n + " is not a key in the views dictionary.", at);
        if (peek() == '(') sizes = predicateList(true);
        expect(']', "']'");
        return it->second;
    }

    // Collects the constraint without activating it. The multiplier is 1 against another view and
    // 0 for a plain constant.
    void add(const std::shared_ptr<View>& v1, LayoutAttribute a1, LayoutRelation r,
             const std::shared_ptr<View>& v2, LayoutAttribute a2, double constant,
             LayoutPriority priority) {
        auto c = LayoutConstraint::constraintWithItem(v1, a1, r, v2, a2, v2 ? 1.0 : 0.0, constant);
        c->setPriority(priority);
        out_.push_back(std::move(c));
    }

    // Takes the position of the '|' from the caller, because parsing may have moved past it by the
    // time the view is known.
    std::shared_ptr<View> superviewOf(const std::shared_ptr<View>& v, std::size_t at) {
        auto s = v->superview();
        if (!s)
            fail(
                "Unable to interpret '|' character, because the related view doesn't have a "
                "superview",
                at);
        return s;
    }

    // Emits after.afterAttr related to before.beforeAttr plus the gap, so "[a]-8-[b]" gives
    // b.leading == a.trailing + 8 with default options. Several predicates give one constraint
    // each, so "-(>=5,<=10)-" bounds the gap from both sides. A lone hyphen means 20 next to the
    // superview and 8 between views.
    void spacing(const Connection& c, const std::shared_ptr<View>& before,
                 LayoutAttribute beforeAttr, const std::shared_ptr<View>& after,
                 LayoutAttribute afterAttr, bool toSuperview) {
        if (c.predicates.empty()) {
            double gap = c.standard ? (toSuperview ? LayoutConstraint::kStandardSuperviewSpacing
                                                   : LayoutConstraint::kStandardSiblingSpacing)
                                    : 0;
            add(after, afterAttr, LayoutRelation::Equal, before, beforeAttr, gap,
                LayoutPriorityRequired);
            return;
        }
        for (auto& p : c.predicates)
            add(after, afterAttr, p.relation, before, beforeAttr, p.constant, p.priority);
    }

    // Output order follows the text, with each view's sizes ahead of the spacing before it.
    // "H:|-15-[a(>=50)]-[b(==a)]-15-|" gives, for a superview S: a.width >= 50, a.leading ==
    // S.leading + 15, b.width == a.width, b.leading == a.trailing + 8, S.trailing == b.trailing +
    // 15. Alignment constraints come last.
    void parse() {
        bool horizontal = true;
        if (f_.compare(0, 2, "H:") == 0) {
            pos_ = 2;
        } else if (f_.compare(0, 2, "V:") == 0) {
            horizontal = false;
            pos_ = 2;
        }
        // The option bits outside the alignment mask hold the direction. It selects attributes for
        // horizontal formats; vertical ones use top and bottom whatever it says.
        unsigned direction = options_ & ~unsigned(LayoutFormatAlignmentMask);
        bool leftRight = direction == LayoutFormatDirectionLeftToRight ||
                         direction == LayoutFormatDirectionRightToLeft;
        LayoutAttribute leadA = horizontal
                                    ? (leftRight ? LayoutAttribute::Left : LayoutAttribute::Leading)
                                    : LayoutAttribute::Top;
        LayoutAttribute trailA =
            horizontal ? (leftRight ? LayoutAttribute::Right : LayoutAttribute::Trailing)
                       : LayoutAttribute::Bottom;
        if (direction == LayoutFormatDirectionRightToLeft && horizontal) std::swap(leadA, trailA);
        LayoutAttribute sizeA = horizontal ? LayoutAttribute::Width : LayoutAttribute::Height;

        unsigned align = options_ & LayoutFormatAlignmentMask;
        if (align) {
            unsigned horizontalEdges = LayoutFormatAlignAllLeft | LayoutFormatAlignAllRight |
                                       LayoutFormatAlignAllLeading | LayoutFormatAlignAllTrailing |
                                       LayoutFormatAlignAllCenterX;
            bool alongAxis =
                horizontal ? (align & horizontalEdges) != 0 : (align & ~horizontalEdges) != 0;
            // Views may be aligned just across the layout axis. A row may share its tops but not
            // its left edges, since that would contradict placing the views one after another; a
            // column is the reverse.
            if (alongAxis) {
                fail(std::string("Options mask required views to be aligned on a ") +
                         (horizontal ? "horizontal" : "vertical") +
                         " edge, which is not allowed for layout that is also " +
                         (horizontal ? "horizontal" : "vertical"),
                     0);
            }
        }

        std::shared_ptr<View> previous;
        std::vector<std::shared_ptr<View>> named;
        bool leadingSuper = false;
        std::size_t superAt = 0;
        // The connection read in one step is used in the next, once the view after it is known.
        // For a leading '|' the superview is also unknown until the first view has been parsed,
        // hence the saved flag and position.
        Connection pending;
        if (peek() == '|') {
            superAt = pos_;
            accept('|');
            leadingSuper = true;
            pending = connection();
        }
        for (;;) {
            if (peek() != '[') fail(previous ? "Expected a view or '|'" : "Expected a view");
            std::vector<Predicate> sizes;
            auto v = viewElement(sizes);
            for (auto& p : sizes) {
                if (p.view) {
                    // A view predicate ties the same dimension of both views, so "[b(==a)]" means
                    // equal widths in a row and equal heights in a column. The other view needs to
                    // be in the map but not elsewhere in the format.
                    add(v, sizeA, p.relation, p.view, sizeA, 0, p.priority);
                } else {
                    add(v, sizeA, p.relation, nullptr, LayoutAttribute::NotAnAttribute, p.constant,
                        p.priority);
                }
            }
            if (previous) {
                spacing(pending, previous, trailA, v, leadA, false);
            } else if (leadingSuper) {
                spacing(pending, superviewOf(v, superAt), leadA, v, leadA, true);
            }
            named.push_back(v);
            previous = v;
            // Ending after a view without '|' is valid and leaves that view's far edge
            // unconstrained.
            if (atEnd()) break;
            std::size_t connAt = pos_;
            pending = connection();
            if (peek() == '|') {
                std::size_t barAt = pos_;
                accept('|');
                // The superview comes from the last view, and takes the "after" role so that a
                // positive gap is an inset: S.trailing == v.trailing + 20 for "-|" by default.
                spacing(pending, v, trailA, superviewOf(v, barAt), trailA, true);
                if (!atEnd()) fail("Expected the end of the format after '|'");
                break;
            }
            // Catches a connection that leads nowhere, such as "[a]-5-", and puts the caret at the
            // start of that connection, here position 3.
            if (atEnd()) fail("Expected a view", connAt);
        }

        // Each alignment flag is 1 shifted by its attribute's enum value, so the bit index
        // converts straight back to the attribute. Reordering LayoutAttribute must keep the
        // alignable ones within this range and inside the 16-bit mask.
        for (unsigned bit = 1; bit <= unsigned(LayoutAttribute::FirstBaseline); ++bit) {
            if (!(align & (1u << bit))) continue;
            auto attr = static_cast<LayoutAttribute>(bit);
            // Neighbours are chained rather than all tied to the first: top alignment of a, b and
            // c gives a.top == b.top and b.top == c.top. A single view yields nothing.
            for (std::size_t i = 1; i < named.size(); ++i) {
                add(named[i - 1], attr, LayoutRelation::Equal, named[i], attr, 0,
                    LayoutPriorityRequired);
            }
        }
    }

    const std::string& f_;
    unsigned options_;
    const LayoutMetrics& metrics_;
    const LayoutViews& views_;
    std::size_t pos_ = 0;
    std::vector<LayoutConstraintPtr> out_;
};

}  // namespace

// The parser is a temporary that lives until run() has returned, so its references to the
// arguments stay valid throughout.
VisualFormatResult LayoutConstraint::parseVisualFormat(const std::string& format, unsigned options,
                                                       const LayoutMetrics& metrics,
                                                       const LayoutViews& views) {
    return VisualFormatParser(format, options, metrics, views).run();
}

std::vector<LayoutConstraintPtr> LayoutConstraint::constraintsWithVisualFormat(
    const std::string& format, unsigned options, const LayoutMetrics& metrics,
    const LayoutViews& views) {
    // On failure the constraint list was never filled, so callers get an empty vector and the
    // message goes to stderr. Use parseVisualFormat() where the caller must tell an error apart.
    auto result = parseVisualFormat(format, options, metrics, views);
    if (!result.ok()) std::fprintf(stderr, "%s\n", result.error.c_str());
    return std::move(result.constraints);
}

}  // namespace platform::ui
