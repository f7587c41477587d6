#pragma once
// The driver: how tests and the simulator look at the screen and act on it, as a user
// would. It reads the key window's view tree (presented screens and alerts included,
// since their views are in the window) and acts through real touches (TouchDispatch), so
// hit testing, gesture recognizers and controls behave as on the phone.
//
// Guarantees:
//  - Main thread only.
//  - Only views the user can see are found: not hidden (nor an ancestor), alpha above
//    0.01, and, except for path queries, at least partly on screen (inside the window and
//    every clipping ancestor).
//  - A view matched together with one of its ancestors counts once (the ancestor): a
//    button and its title label are one match.
//  - When several views match and the query names no index, the matches inside the
//    front-most window subview that holds any (an alert, a presented screen) win; if that
//    still leaves several, the result is an Ambiguous error listing them.
//  - Failures are values (platform::Error in kDriverErrorDomain), never exceptions.
//  - After each action the main run loop runs until idle (posted work such as keyboard
//    hides and script completions runs); the clock moves only through wait().

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/IndexPath.h"

namespace platform::ui {

class View;
class Window;
class AlertController;

inline constexpr const char* kDriverErrorDomain = "platform.ui.Driver";
enum DriverErrorCode : long {
    DriverErrorNoWindow = 1,
    DriverErrorNotFound = 2,
    DriverErrorAmbiguous = 3,
    DriverErrorNotActionable = 4,
    DriverErrorCovered = 5,
    DriverErrorRefused = 6,
    DriverErrorBadQuery = 7,
};

struct Query {
    enum class Kind { Text, TextContains, Identifier, Path, ClassName };
    Kind kind = Kind::Text;
    std::string value;
    // Picks the n-th match (document order, 0-based) instead of insisting on one.
    std::optional<std::size_t> index;

    static Query text(std::string t) { return {Kind::Text, std::move(t), std::nullopt}; }
    static Query containing(std::string t) {
        return {Kind::TextContains, std::move(t), std::nullopt};
    }
    static Query identifier(std::string id) {
        return {Kind::Identifier, std::move(id), std::nullopt};
    }
    // Segments from the window down, separated by "/": a number is the n-th visible
    // subview; a class name (optionally "Name[k]") the k-th visible subview of that class.
    static Query path(std::string p) { return {Kind::Path, std::move(p), std::nullopt}; }
    static Query className(std::string n) { return {Kind::ClassName, std::move(n), std::nullopt}; }
    Query at(std::size_t i) const {
        Query q = *this;
        q.index = i;
        return q;
    }
    // "text=…", "contains=…", "id=…", "path=…", "class=…", each optionally ending "@n"
    // for an index; plain text without a prefix is "text=". Absent when malformed.
    static std::optional<Query> parse(const std::string& s);
    std::string describe() const;
};

struct FindResult {
    std::shared_ptr<View> view;
    std::optional<Error> error;
    explicit operator bool() const { return view != nullptr; }
};

// Empty on success.
using ActionResult = std::optional<Error>;

class Driver {
  public:
    // Drives the given window, or (nullptr) the application's key window at each call.
    explicit Driver(std::shared_ptr<Window> window = nullptr);

    std::shared_ptr<Window> window() const;

    FindResult find(const Query& q) const;
    std::vector<std::shared_ptr<View>> findAll(const Query& q) const;
    bool exists(const Query& q) const { return find(q).view != nullptr; }

    // A finger taps the middle of the view's visible part.
    ActionResult tap(const Query& q);
    ActionResult tap(const std::shared_ptr<View>& view);
    ActionResult tapAt(Point windowPoint);
    // Types into the first responder, one character at a time (each asks the delegate).
    ActionResult typeText(const std::string& text);
    // Taps the found field first (it becomes first responder), then types.
    ActionResult typeText(const std::string& text, const Query& field);
    ActionResult deleteBackward(int count = 1);
    // Drags the found scroll view so that its offset moves by `delta` / to `offset`.
    ActionResult scrollBy(const Query& scrollView, Point delta);
    ActionResult scrollTo(const Query& scrollView, Point offset);
    // The user selects the row (it is scrolled into view first).
    ActionResult selectRow(const Query& tableView, const IndexPath& indexPath);
    // A finger swipes from the left edge to the right.
    ActionResult swipeBack();
    // Taps the button of the front-most alert or action sheet with this title.
    ActionResult tapAlertButton(const std::string& title);
    std::shared_ptr<AlertController> frontAlert() const;

    // The screen as text: the window's tree, hidden views left out.
    std::string dump() const;
    // Moves the manual clock (RunLoop::main().advance); an error with a real clock.
    ActionResult wait(double seconds);

  private:
    std::shared_ptr<Window> window_;
};

}  // namespace platform::ui
