#pragma once
// The simulator's command language: one command per line, from a script or the terminal.
//
//   tap <text|#id|@path>            tap alert <title>          swipe back
//   type <text> [into <#id|@path>]  delete [n]                 scroll <target> <dx> <dy>
//   select row <section> <row> [in <target>]                   wait <seconds>
//   background | foreground | terminate | relaunch
//   push <json object>              deeplink <url|json object> quickaction <type>
//   biometric yes|no|cancel|lockout camera photo <png path>    camera cancel
//   ocr <card number>|fail          expect text <text|#id>     expect no text <text|#id>
//   dump | screenshot <name> | screen <1..5> | echo <text> | help
//   audit                           (what a person would trip on in this screen, Audit.h;
//                                    a tap fails on what a person could not see or reach)
//   golden <name>                   (the screen matches golden/<name>_class<N>.png beside
//                                    the script, Golden.h)
//   open <url|/path>                tap link <text|href>       (the web page on screen)
//   outside                         expect outside <text>      (calls to outside services)
//   collector                       expect collector <n>       (what qv-server's collector got)
//   sms <phone>                     (the code qv-server last sent there; "$sms" in a later
//                                    command's text stands for it)
//   captcha                         (the text of the captcha picture qv-server drew last;
//                                    "$captcha" in a later command's text stands for it)
//   draw <dot> <dot> ...            (a finger draws on the gesture grid on screen through
//                                    the dots, numbered 1-9 row by row, in that order)
//   account <phone> <json object>   (sets members of that user's account state in qv-server,
//                                    e.g. the real name a card binding would have recorded;
//                                    a number without an account gets one)
//   notifications on|off            (whether the phone's settings let the app notify; "off"
//                                    brings the prompt to turn them on)
//   face yes|no|cancel|fail         (the person at the next face check: passes, is not
//                                    recognised, cancels; or the kit cannot start)
//   card <phone> <json object>      (gives that user a bank card in qv-server, e.g.
//                                    {"bankName":"招商银行","cardNo":"6225880012345678",
//                                    "status":1} for one under review; see BankCardRoutes.h)
//                                    a number without an account gets one; "demandFen" sets
//                                    the current-product balance in fen, "debitCard" adds a
//                                    bound card, see server/routes/WithdrawalRoutes.h)
//   sale +<seconds>|now             (the current product's sale opens that many seconds from
//                                    qv-server's now, or is open now)
//   layers <json object>            (members of the pop-up layer data qv-server answers
//                                    from now on, e.g. {"notificationInfo":{...}}; a
//                                    member set to null is dropped; the app fetches the
//                                    layers at start, on return to the foreground and after
//                                    a login)
//
// A line whose first visible character is "#" is a comment. A text argument may be put in
// double quotes (with \" and \\ inside) to keep spaces at its ends or to tap a text that
// starts with "#" or "@". A target is "#id" (accessibility identifier), "@path" (a path of
// visible subviews, see Driver.h), a driver query with its prefix ("contains=…", "class=…",
// "text=…", "id=…", "path=…"), or else the exact text the view shows.
//
// Pure functions: no state, any thread.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Driver.h"

namespace qvsim {

enum class CommandKind {
    Tap,
    TapAlert,
    Type,
    Delete,
    SwipeBack,
    Scroll,
    SelectRow,
    Wait,
    Background,
    Foreground,
    Terminate,
    Relaunch,
    Push,
    DeepLink,  // text: a URL, or json: the parameters the deep-link service resolved
    QuickAction,
    Biometric,
    CameraPhoto,
    CameraCancel,
    Ocr,
    OcrFail,
    ExpectText,
    ExpectNoText,
    Dump,
    Screenshot,
    Screen,
    Echo,
    Help,
    Open,             // text: an address, or a path on the server's web root
    TapLink,          // text: the link's text or address
    TapOutside,       // a finger taps the page outside every control and field
    Outside,          // prints the outside services' calls and the URLs the app opened
    ExpectOutside,    // text: a part of a call not yet matched
    Collector,        // prints what the analytics collector received
    ExpectCollector,  // count: at least this many events arrived
    Sms,              // text: a phone number; the code last sent to it (kept as $sms)
    Captcha,          // the text of the captcha picture qv-server drew last (kept as $captcha)
    Draw,             // dots: the gesture grid's dots, 1-9 row by row, in drawing order
    Account,          // text: a phone number; json: members of its account state to set
    Show,             // text: a screen's registered class name, pushed on the root stack
    Holding,          // text: a phone number; json: the fen its "demand" holding must be, or null
    Ledger,           // text: a phone number; its positions, failing when a ledger rule breaks
    Face,             // face: the person's answer at the next face check
    Notifications,    // text: "on" or "off", the phone's notification permission for the app
    Card,             // text: a phone number; json: the card to give that user
    Sale,             // seconds: the sale opens this long from the server's now (0: open)
    Layers,           // json: members of qv-server's pop-up layer data to set
    Home,             // json: {"loggedIn": members, "visitor": members} merged into home replies
    Shake,            // the phone is shaken (the first responder or the visible screen hears it)
    Audit,            // lists what a person would trip on in the screen on show (Audit.h)
    Golden,           // text: a golden picture's name; the screen must match it (Golden.h)
    Fault,            // text: a request path ("" with json null: all faults off); json: the fault
};

// Lockout: too many failed matches; the device-passcode prompt follows, answered by the
// next yes (the passcode given) or cancel.
enum class BiometricAnswer { Yes, No, Cancel, Lockout };

// Fail: the face-verification kit cannot start (no network, say).
enum class FaceAnswer { Yes, No, Cancel, Fail };

struct Command {
    CommandKind kind = CommandKind::Help;
    // The command's text argument: what to type, the alert title, the expected text, the
    // echo, the URL, the quick-action type, the photo path, the card number, the file name
    // of a screenshot (".png" added when missing).
    std::string text;
    // tap, type … into, scroll, select row … in.
    std::optional<platform::ui::Query> target;
    nlohmann::json json;  // push, deeplink with parameters
    double dx = 0;
    double dy = 0;
    double seconds = 0;
    long count = 1;  // delete, expect collector
    long section = 0;
    long row = 0;
    int screenClass = 0;
    BiometricAnswer biometric = BiometricAnswer::Yes;
    FaceAnswer face = FaceAnswer::Yes;
    std::vector<int> dots;  // draw
};

struct ParsedLine {
    // Absent for a blank line, a comment, or an error.
    std::optional<Command> command;
    // Why the line is not a command; empty when it is one (or is blank).
    std::string error;
};

ParsedLine parseCommand(std::string_view line);

// "#id", "@path", a prefixed driver query, a quoted text or a plain text. Absent when empty
// or malformed.
std::optional<platform::ui::Query> parseTarget(std::string_view text);

// The commands, one line each, for "help" and --help.
const char* commandSummary();

}  // namespace qvsim
