#pragma once
// The audit: what a person would trip on in the screen on show. It looks at the front-most
// layer of the key window (whatever is under a full-screen layer that takes the touches is
// out of reach and not judged) and reports:
//   cut        a control or text cut by the screen's edge, or wholly beyond it
//   clipped    a control or text cut by an ancestor that clips (a cell, a panel, a scroll
//              view) and cannot scroll to show the rest
//   covered    a control whose middle another view takes the touch of; a text (a control's
//              title too) whose letters a view drawn after it hides (a plate or picture at
//              least 0.6 opaque over its middle or over 3 of 15 points spread on it) where no
//              swipe moves it out; a text under the keyboard, even in part, that no swipe
//              brings above it; the field typed into under the keyboard
//   invisible  a text or control drawn so nobody can see it (Sight.h)
//   truncated  a text cut short (an ellipsis, or lines that do not fit)
//   figure     a money figure (digits with a decimal point or grouping, or ending in 元)
//              cut short or clipped at all; no allow list entry passes it
//   overlap    two texts drawn over each other
//   picture    a named picture the resources lack (asked for since the last audit)
//   stuck      nothing on the layer takes a touch: no way back or forward
//   blank      nothing shows below the top bar (no text, picture or way on): a page that
//              could not load and does not say so
// Each finding names the page (the front-most screen's class), the screen class, the view's
// driver path (Driver.h), its class, text and frame on screen.
//
// The allow list: one entry a line, "<kind> | <page or *> | <view or *> | <reason>", where
// the view part is found in the finding's view description, equals its path, or is the "#id"
// of a view the finding lies in; blank lines
// and lines starting with "#" are skipped. An entry without a reason is an error.
//
// Main thread only; nothing reaches the app (see Sight.h).

#include <iosfwd>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform::ui {
class View;
class Window;
}  // namespace platform::ui

namespace qvsim {

struct AuditFinding {
    std::string kind;
    std::string page;
    int screenClass = 0;
    std::string path;
    std::string view;  // describeBriefly
    std::string detail;
    // The identifiers of the views it lies in (" #a #b"): an allow list entry that names a
    // view ("#homeLogin") covers what is drawn in it.
    std::string within;
    std::string line() const;
    // What makes two findings the same across screens of a run.
    std::string key() const;
};

struct AuditAllowEntry {
    std::string kind, page, view, reason;
    bool allows(const AuditFinding& f) const;
};

struct AuditAllowList {
    std::vector<AuditAllowEntry> entries;
    // Absent with *error set when a line is malformed or the file cannot be read.
    static std::optional<AuditAllowList> read(const std::string& path, std::string* error);
    static std::optional<AuditAllowList> parse(std::istream& in, std::string* error);
    const AuditAllowEntry* allowing(const AuditFinding& f) const;
};

// The front-most screen's class name ("?" when none) and an identity that changes when
// another screen or layer comes to the front.
struct AuditScreen {
    std::string page;
    const void* identity = nullptr;
};
AuditScreen frontScreen(const platform::ui::Window& window);

// Whether a view drawn after this one covers the whole screen and hides all under it (a
// launch picture, a lock screen): nobody can read the view, whatever its own look.
bool hiddenByCover(const platform::ui::Window& window, const platform::ui::View& view);

// The texts of the labels on show: what a person reads now. A text that was not there
// before a tap or a wait is a message, a toast or a pop-up, worth an audit while it shows.
std::set<std::string> shownTexts(const platform::ui::Window& window);
// Whether a view is on its way (sliding in or out, fading): the screen is between states.
bool somethingMoves(const platform::ui::Window& window);

std::vector<AuditFinding> auditWindow(const std::shared_ptr<platform::ui::Window>& window,
                                      int screenClass);

}  // namespace qvsim
