/*
 * Finds views in a window by query and acts on them as a user would, through touches, text input
 * and simulated scrolling or row selection. A string becomes a Query in parse, find reduces the
 * matches to a single view or an error, and the action checks that view, performs the input and
 * lets the run loop settle. Results are read from the live view tree on each call, so nothing
 * found earlier is cached. Errors come back as values with a code and a message.
 */
#include "platform/ui/Driver.h"

#include <algorithm>
#include <functional>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchDispatch.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {

Error driverError(long code, std::string message) {
    return Error{kDriverErrorDomain, code, std::move(message)};
}

// Looks at the view's own flags. Hidden ancestors are handled by the walks in collect and
// resolvePath, which do not go below a view that is not shown.
bool shown(const View& v) { return !v.isHidden() && v.alpha() > 0.01; }

// The part of the view the user can see, in window coordinates (empty when none).
Rect visibleRect(const View& v, const View& window) {
    // Starts from the full bounds and cuts them by each clipping ancestor below the window, then
    // by the window itself. A row 60 high whose list shows its top 20 yields a rectangle 20 high.
    // Views lying in front are not considered; tap checks those by hit testing.
    Rect r = v.convertRectToView(v.bounds(), &window);
    for (auto a = v.superview(); a; a = a->superview()) {
        if (a.get() == &window) break;
        if (a->clipsToBounds()) r = r.intersection(a->convertRectToView(a->bounds(), &window));
        if (r.isEmpty()) return Rect{};
    }
    return r.intersection(window.bounds());
}

bool matches(const View& v, const Query& q) {
    switch (q.kind) {
        case Query::Kind::Text:
            for (auto& t : v.displayTexts())
                if (t == q.value) return true;
            return false;
        case Query::Kind::TextContains:
            // An empty search string is found at position 0 of any text, so it is made to match
            // nothing.
            for (auto& t : v.displayTexts())
                if (!q.value.empty() && t.find(q.value) != std::string::npos) return true;
            return false;
        case Query::Kind::Identifier:
            return !q.value.empty() && v.accessibilityIdentifier() == q.value;
        case Query::Kind::ClassName:
            return v.className() == q.value;
        case Query::Kind::Path:
            // Paths name a place in the tree rather than a property of a view; findAll and find
            // send them to resolvePath instead.
            return false;
    }
    return false;
}

void collect(const std::shared_ptr<View>& v, const View& window, const Query& q,
             std::vector<std::shared_ptr<View>>& out) {
    // Returning here drops the whole subtree. A shown view without a visible part is still
    // searched below, since a subview can lie outside a parent that does not clip. A view is added
    // before its subviews, and that order is what an index counts.
    if (!shown(*v)) return;
    if (matches(*v, q) && !visibleRect(*v, window).isEmpty()) out.push_back(v);
    // Walks a copy of the list, which holds the subviews and stays valid if the real list changes
    // meanwhile.
    for (auto& s : std::vector<std::shared_ptr<View>>(v->subviews())) collect(s, window, q, out);
}

std::vector<std::shared_ptr<View>> visibleSubviews(const View& v) {
    // Path numbers count these views, so hiding a sibling shifts the ones after it. Being scrolled
    // out of sight does not matter here.
    std::vector<std::shared_ptr<View>> out;
    for (auto& s : v.subviews())
        if (shown(*s)) out.push_back(s);
    return out;
}

std::optional<std::shared_ptr<View>> resolvePath(const std::shared_ptr<View>& root,
                                                 const std::string& path, std::string& why) {
    // Walks down from the root one segment at a time: "0/Label[1]" takes the first shown subview,
    // then its second shown subview of class Label. Empty segments are skipped, so "/0//1" equals
    // "0/1" and an empty path gives the root. On failure, why tells which segment stopped it.
    auto cur = root;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        auto slash = path.find('/', pos);
        std::string seg =
            path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        // After the last segment pos is set beyond path.size(), which ends the loop: for "0/12" it
        // goes 0, 2, 5.
        pos = slash == std::string::npos ? path.size() + 1 : slash + 1;
        if (seg.empty()) continue;
        auto kids = visibleSubviews(*cur);
        if (std::all_of(seg.begin(), seg.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            std::size_t i = std::stoul(seg);
            if (i >= kids.size()) {
                why = "segment \"" + seg + "\": " + cur->className() + " has " +
                      std::to_string(kids.size()) + " visible subviews";
                return std::nullopt;
            }
            cur = kids[i];
            continue;
        }
        std::string name = seg;
        std::size_t k = 0;
        if (auto lb = seg.find('['); lb != std::string::npos && seg.back() == ']') {
            name = seg.substr(0, lb);
            // For "Label[2]" the bracket is at 5 and the size is 8, so one character from position
            // 6 is taken: "2". A name without brackets keeps k at 0, the first match.
            std::string num = seg.substr(lb + 1, seg.size() - lb - 2);
            if (num.empty() ||
                !std::all_of(num.begin(), num.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                why = "segment \"" + seg + "\" is malformed";
                return std::nullopt;
            }
            k = std::stoul(num);
        }
        std::shared_ptr<View> next;
        std::size_t seen = 0;
        for (auto& s : kids) {
            // seen grows just when the class name matches, because && skips the right side
            // otherwise. The number in brackets thus counts siblings of that class from zero.
            if (s->className() == name && seen++ == k) {
                next = s;
                break;
            }
        }
        if (!next) {
            why = "segment \"" + seg + "\": no such visible subview of " + cur->className();
            return std::nullopt;
        }
        cur = next;
    }
    return cur;
}

// Code points of a UTF-8 text (malformed bytes pass one by one).
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes are taken. Continuation
        // bytes are not checked, and a stray one counts as a single piece.
        std::size_t n = c < 0x80           ? 1
                        : (c >> 5) == 0x6  ? 2
                        : (c >> 4) == 0xE  ? 3
                        : (c >> 3) == 0x1E ? 4
                                           : 1;
        // A sequence cut off by the end of the text is passed on byte by byte.
        if (i + n > text.size()) n = 1;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// Lets the main run loop go idle before an action returns, so that the next query sees what queued
// work has changed.
void settle() { RunLoop::main().runUntilIdle(); }

std::shared_ptr<AlertController> frontAlertOf(const std::shared_ptr<Window>& w) {
    if (!w) return nullptr;
    // Presented screens put their views straight into the window, front-most last.
    const auto& subs = w->subviews();
    // Goes from front to back over the window's direct subviews. A shown screen that is no alert
    // does not stop the search, so an alert behind it is still found.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        if (!shown(**it)) continue;
        if (auto a = std::dynamic_pointer_cast<AlertController>((*it)->owningViewController()))
            return a;
    }
    return nullptr;
}

}  // namespace

// ---- Query

std::optional<Query> Query::parse(const std::string& s) {
    struct Prefix {
        const char* text;
        Kind kind;
    };
    static const Prefix prefixes[] = {{"text=", Kind::Text},
                                      {"contains=", Kind::TextContains},
                                      {"id=", Kind::Identifier},
                                      {"path=", Kind::Path},
                                      {"class=", Kind::ClassName}};
    Query q;
    std::string rest = s;
    for (auto& p : prefixes) {
        std::string pre = p.text;
        // Matches at the start of the string alone. Without a known prefix, the kind keeps its
        // default and the whole string is the value.
        if (s.rfind(pre, 0) == 0) {
            q.kind = p.kind;
            rest = s.substr(pre.size());
            break;
        }
    }
    // The last @ followed by digits is an index: "text=OK@1" gives value "OK" and index 1. Other
    // tails, as in "a@b", stay part of the value.
    if (auto at = rest.rfind('@'); at != std::string::npos && at + 1 < rest.size()) {
        std::string num = rest.substr(at + 1);
        if (std::all_of(num.begin(), num.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
            num.size() < 9) {
            q.index = std::stoul(num);
            rest = rest.substr(0, at);
        }
    }
    // Reached with nothing left for "text=" and also for "@3", where the index uses up the whole
    // string.
    if (rest.empty()) return std::nullopt;
    q.value = rest;
    return q;
}

std::string Query::describe() const {
    // Indexed by the number of the kind, so the order here must follow the enum Kind.
    static const char* names[] = {"text", "contains", "id", "path", "class"};
    std::string s = std::string(names[static_cast<int>(kind)]) + "=\"" + value + "\"";
    if (index) s += " @" + std::to_string(*index);
    return s;
}

// ---- Driver

Driver::Driver(std::shared_ptr<Window> window) : window_(std::move(window)) {}

std::shared_ptr<Window> Driver::window() const {
    // Without a fixed window the key window is asked for on each call, so the driver follows it
    // when it changes.
    return window_ ? window_ : Application::sharedApplication().keyWindow();
}

std::vector<std::shared_ptr<View>> Driver::findAll(const Query& q) const {
    auto w = window();
    if (!w) return {};
    if (q.kind == Query::Kind::Path) {
        std::string why;
        if (auto v = resolvePath(w, q.value, why)) return {*v};
        return {};
    }
    std::vector<std::shared_ptr<View>> all;
    collect(w, *w, q, all);
    // A match inside another match is the same thing on screen.
    std::vector<std::shared_ptr<View>> out;
    for (auto& v : all) {
        // Keeps the outermost of nested matches: when a button and the label inside it both show
        // "OK", the button remains. Indexes and ambiguity are judged after this step.
        bool nested = std::any_of(all.begin(), all.end(), [&](auto& other) {
            return other != v && v->isDescendantOfView(other.get());
        });
        if (!nested) out.push_back(v);
    }
    return out;
}

FindResult Driver::find(const Query& q) const {
    auto w = window();
    if (!w) return {nullptr, driverError(DriverErrorNoWindow, "no key window")};
    if (q.kind == Query::Kind::Path) {
        std::string why;
        auto v = resolvePath(w, q.value, why);
        if (!v)
            return {nullptr,
                    driverError(DriverErrorNotFound, "no view at " + q.describe() + ": " + why)};
        return {*v, std::nullopt};
    }
    auto all = findAll(q);
    if (all.empty())
        return {nullptr,
                driverError(DriverErrorNotFound, "no visible view matches " + q.describe())};
    // The index counts from zero over all layers of the window and is applied before the
    // front-most rule, so "@2" with two matches is an error.
    if (q.index) {
        if (*q.index >= all.size())
            return {nullptr,
                    driverError(DriverErrorNotFound, q.describe() + ": only " +
                                                         std::to_string(all.size()) + " matches")};
        return {all[*q.index], std::nullopt};
    }
    if (all.size() == 1) return {all.front(), std::nullopt};
    // The front-most layer of the window (an alert, a presented screen) wins.
    for (auto it = w->subviews().rbegin(); it != w->subviews().rend(); ++it) {
        std::vector<std::shared_ptr<View>> front;
        // Groups the matches by the window's direct subviews, front first. An "OK" in an alert
        // wins over one in the screen behind it. If the first layer with matches has several,
        // those alone are listed as ambiguous and deeper layers are not tried.
        for (auto& v : all)
            if (v == *it || v->isDescendantOfView(it->get())) front.push_back(v);
        if (front.size() == 1) return {front.front(), std::nullopt};
        if (!front.empty()) {
            all = front;
            break;
        }
    }
    std::string msg = std::to_string(all.size()) + " views match " + q.describe() + ":";
    for (auto& v : all) msg += "\n  " + v->describe();
    return {nullptr, driverError(DriverErrorAmbiguous, msg)};
}

ActionResult Driver::tapAt(Point p) {
    auto w = window();
    if (!w) return driverError(DriverErrorNoWindow, "no key window");
    // Touches whatever lies at the point, without the cover check that tap(view) makes. A touch
    // that nothing took is cancelled, so it is not left open for the next one.
    if (!touchDown(*w, p)) {
        touchCancel();
        return driverError(DriverErrorNotActionable, "nothing to touch at " + toString(p));
    }
    touchUp(p);
    settle();
    return std::nullopt;
}

ActionResult Driver::tap(const std::shared_ptr<View>& view) {
    auto w = window();
    if (!w) return driverError(DriverErrorNoWindow, "no key window");
    // The caller may hold a view that has since left the window, so this is checked before
    // converting coordinates.
    if (!view || view->window() != w)
        return driverError(DriverErrorNotFound, "the view is not in the window");
    Rect r = visibleRect(*view, *w);
    if (r.isEmpty())
        return driverError(DriverErrorNotActionable, "not on screen: " + view->describe());
    // Aims at the middle of the visible part, not of the whole view: a row from y 40 to 100
    // clipped at 60 is touched at 50.
    Point p{r.midX(), r.midY()};
    auto hit = w->hitTest(p);
    if (!hit)
        return driverError(DriverErrorNotActionable, "does not take touches: " + view->describe());
    // The touch may land on the view, inside it, or on the ancestor that takes it for a
    // view that takes no touches itself (a label in a cell).
    bool related =
        hit == view || hit->isDescendantOfView(view.get()) || view->isDescendantOfView(hit.get());
    if (!related)
        return driverError(DriverErrorCovered,
                           view->describe() + " is covered by " + hit->describe());
    // The qualified name calls the free function; a plain tapAt would find the member of this
    // class.
    platform::ui::tapAt(*w, p);
    settle();
    return std::nullopt;
}

ActionResult Driver::tap(const Query& q) {
    auto f = find(q);
    if (!f) return f.error;
    return tap(f.view);
}

ActionResult Driver::typeText(const std::string& text) {
    auto* r = Responder::currentFirstResponder();
    auto* field = dynamic_cast<TextField*>(r);
    auto* area = dynamic_cast<TextView*>(r);
    // Checked before the loop, so even an empty text fails when nothing is being edited.
    if (!field && !area)
        return driverError(DriverErrorNotActionable,
                           "no text field or text view is first responder");
    for (auto& ch : characters(text)) {
        // The field may resign while typing (a delegate that ends editing).
        r = Responder::currentFirstResponder();
        // The first responder is fetched again for each character, so if focus moves to another
        // field, the rest goes there. Characters entered before a refusal stay.
        if (auto* f = dynamic_cast<TextField*>(r)) {
            f->insertText(ch);
        } else if (auto* a = dynamic_cast<TextView*>(r)) {
            a->insertText(ch);
        } else {
            return driverError(DriverErrorRefused, "the field stopped editing while typing");
        }
    }
    settle();
    return std::nullopt;
}

ActionResult Driver::typeText(const std::string& text, const Query& q) {
    auto f = find(q);
    if (!f) return f.error;
    auto* field = dynamic_cast<TextField*>(f.view.get());
    auto* area = dynamic_cast<TextView*>(f.view.get());
    if (!field && !area)
        return driverError(DriverErrorNotActionable, "not a text input: " + f.view->describe());
    // A field already being edited is not tapped again. Otherwise the tap has to make it first
    // responder, because the typing below goes to the current first responder and not to the view
    // found here.
    if (!f.view->isFirstResponder()) {
        if (auto e = tap(f.view)) return e;
        if (!f.view->isFirstResponder())
            return driverError(DriverErrorRefused, "did not begin editing: " + f.view->describe());
    }
    return typeText(text);
}

ActionResult Driver::deleteBackward(int count) {
    // A count of zero or less skips the loop and succeeds, even with no field being edited.
    for (int i = 0; i < count; ++i) {
        auto* r = Responder::currentFirstResponder();
        if (auto* f = dynamic_cast<TextField*>(r)) {
            f->deleteBackward();
        } else if (auto* a = dynamic_cast<TextView*>(r)) {
            a->deleteBackward();
        } else {
            return driverError(DriverErrorNotActionable,
                               "no text field or text view is first responder");
        }
    }
    settle();
    return std::nullopt;
}

ActionResult Driver::scrollBy(const Query& q, Point delta) {
    auto f = find(q);
    if (!f) return f.error;
    auto sv = std::dynamic_pointer_cast<ScrollView>(f.view);
    if (!sv)
        return driverError(DriverErrorNotActionable, "not a scroll view: " + f.view->describe());
    // The finger moves against the scroll direction: a delta of y 100 drags by -100, upwards.
    if (!sv->simulateDrag(-delta.x, -delta.y))
        return driverError(DriverErrorRefused, "scrolling is disabled");
    settle();
    return std::nullopt;
}

ActionResult Driver::scrollTo(const Query& q, Point offset) {
    auto f = find(q);
    if (!f) return f.error;
    auto sv = std::dynamic_pointer_cast<ScrollView>(f.view);
    if (!sv)
        return driverError(DriverErrorNotActionable, "not a scroll view: " + f.view->describe());
    if (!sv->simulateScrollTo(offset))
        return driverError(DriverErrorRefused, "scrolling is disabled");
    settle();
    return std::nullopt;
}

ActionResult Driver::selectRow(const Query& q, const IndexPath& indexPath) {
    auto f = find(q);
    if (!f) return f.error;
    // A picker's wheel: the section names the component.
    if (auto picker = std::dynamic_pointer_cast<PickerView>(f.view)) {
        if (!picker->selectRowByUser(indexPath.row, indexPath.section))
            return driverError(DriverErrorRefused,
                               "row " + toString(indexPath) + " cannot be selected");
        settle();
        return std::nullopt;
    }
    auto table = std::dynamic_pointer_cast<TableView>(f.view);
    if (!table)
        return driverError(DriverErrorNotActionable, "not a table view: " + f.view->describe());
    if (!table->selectRowAtIndexPathByUser(indexPath))
        return driverError(DriverErrorRefused,
                           "row " + toString(indexPath) + " cannot be selected");
    settle();
    return std::nullopt;
}

ActionResult Driver::swipeBack() {
    auto w = window();
    if (!w) return driverError(DriverErrorNoWindow, "no key window");
    const Rect b = w->bounds();
    // Drags from 2 points inside the left edge to three quarters of the width, at half height: in
    // a 320 by 480 window, from (2, 240) to (240, 240). Success means the drag was played, not
    // that a screen went back.
    dragFrom(*w, Point{2, b.height() / 2}, Point{b.width() * 0.75, b.height() / 2}, 12, 0.3);
    settle();
    return std::nullopt;
}

std::shared_ptr<AlertController> Driver::frontAlert() const { return frontAlertOf(window()); }

ActionResult Driver::tapAlertButton(const std::string& title) {
    auto alert = frontAlert();
    if (!alert) return driverError(DriverErrorNotFound, "no alert is shown");
    std::vector<std::string> titles;
    for (auto& b : alert->actionButtons()) {
        // Takes the first button with exactly this title and taps it like any view, so the
        // on-screen and cover checks apply. The titles passed over are listed in the error.
        if (b->action()->title() == title) return tap(std::static_pointer_cast<View>(b));
        titles.push_back("\"" + b->action()->title() + "\"");
    }
    std::string list;
    for (auto& t : titles) list += (list.empty() ? "" : ", ") + t;
    return driverError(DriverErrorNotFound,
                       "the alert has no button \"" + title + "\" (it has " + list + ")");
}

std::string Driver::dump() const {
    auto w = window();
    return w ? w->describeTree(false) : std::string("(no key window)\n");
}

ActionResult Driver::wait(double seconds) {
    // Time is moved forward by hand rather than slept through, which needs a clock that can be
    // set; with another clock nothing is advanced.
    if (!RunLoop::main().clock().isManual())
        return driverError(DriverErrorNotActionable, "wait needs the manual clock");
    RunLoop::main().advance(seconds);
    return std::nullopt;
}

}  // namespace platform::ui
