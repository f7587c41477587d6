/*
 * Turns one line of a simulator script into a Command, or into a reason why the line can't be one;
 * nothing is executed here. parseCommand trims the line, splits off the keyword and hands the
 * remainder to small helpers that read words, quoted texts, numbers, JSON objects or view targets,
 * and their results come back through ok or fail. The helpers pass string_views into the caller's
 * buffer, and two commands measure offsets between such views, so the pieces must keep pointing
 * into the same line. What a Command stores is copied into strings, numbers or JSON, so it doesn't
 * depend on the line afterwards. The functions keep no state between calls.
 */
#include "sim/SimCommand.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/foundation/Json.h"

namespace qvsim {

namespace {

using platform::ui::Query;

// Four ASCII characters separate words, whatever the locale. The bytes of a Chinese text or a
// full-width space never match, so UTF-8 arguments aren't cut inside a character.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Narrows the view without copying, so the result still points into the caller's buffer;
// parseScroll and the fault command depend on that when they subtract data() pointers. A blank
// input gives an empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The first word and the trimmed rest.
std::pair<std::string_view, std::string_view> firstWord(std::string_view s) {
    s = trim(s);
    // An empty input leaves end at 0, so both halves come back empty. Callers use an empty first
    // word as the sign that nothing is left.
    std::size_t end = 0;
    while (end < s.size() && !isSpace(s[end])) ++end;
    return {s.substr(0, end), trim(s.substr(end))};
}

// Splits on whitespace alone and knows nothing of quotes: "My list" in quotes becomes two words.
// The views are never empty, so callers may call front() on them unchecked, and they are valid
// only while the line's buffer lives.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    // firstWord returns its pair by value before the assignment, so reading rest and overwriting
    // it in the same step is fine.
    for (auto [w, rest] = firstWord(s); !w.empty(); std::tie(w, rest) = firstWord(rest))
        out.push_back(w);
    return out;
}

// A text argument: quoted ("…" with \" and \\) or taken as it stands. Absent when a quote
// is not closed at the very end.
std::optional<std::string> textArgument(std::string_view s) {
    s = trim(s);
    // Quotes count only when the argument begins with one; in say "hi" they stay as ordinary
    // characters.
    if (s.empty() || s.front() != '"') return std::string(s);
    std::string out;
    for (std::size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        // A backslash escapes just a quote or another backslash. Before anything else it is kept,
        // so "a\n" yields the three characters a, backslash and n.
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\')) {
            out += s[++i];
        } else if (c == '"') {
            // Text after the closing quote makes the whole argument invalid instead of being
            // dropped. parseType relies on this to tell "a into #b", one quoted text, from "a"
            // into #b, a text and a field.
            if (i + 1 != s.size()) return std::nullopt;
            return out;
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

// Reads the whole view as a finite number or gives nothing. strtod needs a terminated string,
// which a view into the middle of a line isn't, hence the copy.
std::optional<double> number(std::string_view s) {
    std::string text(s);
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    // The end check refuses trailing characters such as 3px, errno catches values out of range,
    // and isfinite refuses the words inf and nan, which strtod itself accepts.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Decimal whole numbers only: 3.0 and 0x10 fail the end check, and a value too large for long
// fails through errno rather than being clamped. A sign is accepted, so callers that need a
// minimum test for it themselves.
std::optional<long> integer(std::string_view s) {
    std::string text(s);
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size()) return std::nullopt;
    return v;
}

// The result has no command and carries the text to show for it; ok is the counterpart, with a
// command and an empty reason.
ParsedLine fail(std::string why) { return ParsedLine{std::nullopt, std::move(why)}; }

ParsedLine ok(Command c) { return ParsedLine{std::move(c), {}}; }

// For commands made of a keyword alone. Leftover words are an error, so shake twice is refused
// instead of running as shake.
ParsedLine simple(CommandKind kind, std::string_view rest, std::string_view name) {
    if (!rest.empty()) return fail(std::string(name) + " takes no argument");
    Command c;
    c.kind = kind;
    return ok(std::move(c));
}

// An unclosed quote and a missing text get separate messages. An empty text, written as nothing or
// as "", is refused unless mayBeEmpty is set, which echo uses to print an empty line.
ParsedLine withText(CommandKind kind, std::string_view rest, std::string_view usage,
                    bool mayBeEmpty = false) {
    auto text = textArgument(rest);
    if (!text) return fail("unclosed quote; usage: " + std::string(usage));
    if (text->empty() && !mayBeEmpty) return fail("usage: " + std::string(usage));
    Command c;
    c.kind = kind;
    c.text = std::move(*text);
    return ok(std::move(c));
}

ParsedLine parseType(std::string_view rest) {
    const char* usage = "type <text> [into <#id|@path>]";
    Command c;
    c.kind = CommandKind::Type;
    std::string_view textPart = trim(rest);
    // The last " into " followed by a "#id" or "@path" target names the field, unless the
    // whole argument is one quoted text.
    const std::string_view needle = " into ";
    // textArgument succeeds here only if the closing quote is the last character, so "go into #1"
    // is typed whole and the search below is skipped.
    const bool wholeQuoted = !textPart.empty() && textPart.front() == '"' && textArgument(textPart);
    // Searches from the right, so an earlier " into " stays in the text: a into #x into #y types
    // "a into #x" into #y. The test for 0 matters because at - 1 would wrap to npos and start the
    // search again from the end.
    for (auto at = wholeQuoted ? std::string_view::npos : textPart.rfind(needle);
         at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : textPart.rfind(needle, at - 1)) {
        auto tail = trim(textPart.substr(at + needle.size()));
        // Without a # or @ the words belong to the text: go into town is typed in full, with no
        // target set.
        if (tail.empty() || (tail.front() != '#' && tail.front() != '@')) continue;
        if (auto q = parseTarget(tail)) {
            c.target = *q;
            textPart = trim(textPart.substr(0, at));
            break;
        }
    }
    // Quotes are resolved after the target has been cut off; before that, the closing quote
    // wouldn't be the last character and the text would be refused.
    auto text = textArgument(textPart);
    if (!text) return fail(std::string("unclosed quote; usage: ") + usage);
    if (text->empty()) return fail(std::string("usage: ") + usage);
    c.text = std::move(*text);
    return ok(std::move(c));
}

// Reads from the end because the target may contain spaces. For "My list" 0 -200 there are four
// words; the last two are the distances, and the third starts at offset 10, so the first ten
// characters, trimmed, are the target.
ParsedLine parseScroll(std::string_view rest) {
    const char* usage = "scroll <target> <dx> <dy>";
    auto w = words(rest);
    if (w.size() < 3) return fail(std::string("usage: ") + usage);
    auto dx = number(w[w.size() - 2]);
    auto dy = number(w[w.size() - 1]);
    if (!dx || !dy) return fail(std::string("dx and dy must be numbers; usage: ") + usage);
    // The target is everything before the two numbers.
    const auto cut = static_cast<std::size_t>(w[w.size() - 2].data() - rest.data());
    // Taken from the original text, not joined from the words, so runs of spaces inside the target
    // survive.
    std::string_view targetText = trim(rest.substr(0, cut));
    auto q = parseTarget(targetText);
    if (!q) return fail(std::string("bad target; usage: ") + usage);
    Command c;
    c.kind = CommandKind::Scroll;
    c.target = *q;
    c.dx = *dx;
    c.dy = *dy;
    return ok(std::move(c));
}

ParsedLine parseSelectRow(std::string_view rest) {
    const char* usage = "select row <section> <row> [in <target>]";
    auto [first, afterFirst] = firstWord(rest);
    auto [second, afterSecond] = firstWord(afterFirst);
    // A missing word arrives as an empty view, which integer refuses, so too few arguments end in
    // the same message as bad ones.
    auto section = integer(first);
    auto row = integer(second);
    if (!section || !row || *section < 0 || *row < 0)
        return fail(std::string("section and row must be whole numbers from 0; usage: ") + usage);
    Command c;
    c.kind = CommandKind::SelectRow;
    c.section = *section;
    c.row = *row;
    if (!afterSecond.empty()) {
        auto [in, target] = firstWord(afterSecond);
        // A word other than in, or in with nothing after it, leaves q empty and is refused, so
        // stray text after the row is never ignored.
        auto q = in == "in" ? parseTarget(target) : std::nullopt;
        if (!q) return fail(std::string("usage: ") + usage);
        c.target = *q;
    }
    return ok(std::move(c));
}

ParsedLine parseJsonObject(CommandKind kind, std::string_view rest, const char* usage) {
    auto j = platform::Json::parse(rest);
    // Arrays, strings and numbers are valid JSON but are refused here; code that takes the
    // command's json from this function can count on an object.
    if (!j || !j->is_object()) return fail(std::string("not a JSON object; usage: ") + usage);
    Command c;
    c.kind = kind;
    c.json = std::move(*j);
    return ok(std::move(c));
}

}  // namespace

// Builds the query for a view. The first character decides: a quote means literal text, # an
// identifier, @ a path; then come the name= prefixes, and what remains is plain text. Quoting is
// therefore the way to reach a text that looks like another form: "#1" looks for the text #1,
// while #1 looks for the identifier 1.
std::optional<Query> parseTarget(std::string_view text) {
    text = trim(text);
    if (text.empty()) return std::nullopt;
    if (text.front() == '"') {
        auto t = textArgument(text);
        if (!t || t->empty()) return std::nullopt;
        return Query::text(*t);
    }
    if (text.front() == '#') {
        // A lone # or @ names nothing, so it is refused rather than turned into a query with an
        // empty name.
        if (text.size() == 1) return std::nullopt;
        return Query::identifier(std::string(text.substr(1)));
    }
    if (text.front() == '@') {
        if (text.size() == 1) return std::nullopt;
        return Query::path(std::string(text.substr(1)));
    }
    for (const char* prefix : {"text=", "contains=", "id=", "path=", "class="}) {
        // The prefix stays on, since Query::parse is what reads it.
        if (text.starts_with(prefix)) return Query::parse(std::string(text));
    }
    return Query::text(std::string(text));
}

// Has three outcomes: a command, a reason for refusal, or neither for a blank or comment line.
// Callers must tell the last from a failure. Keywords are compared exactly, so case matters.
ParsedLine parseCommand(std::string_view line) {
    line = trim(line);
    // Only a # at the very start makes a comment; in tap #ok it marks an identifier.
    if (line.empty() || line.front() == '#') return {};
    auto [word, rest] = firstWord(line);

    if (word == "tap") {
        // alert and link are keywords only when something follows, and outside only when nothing
        // does. So tap alert taps a view with the text alert, and tap outside door looks for
        // "outside door". Quoting the word, as in tap "outside", gets past the keyword, because
        // the quotes are part of what is compared.
        auto [second, afterSecond] = firstWord(rest);
        if (second == "alert" && !afterSecond.empty())
            return withText(CommandKind::TapAlert, afterSecond, "tap alert <title>");
        if (second == "link" && !afterSecond.empty())
            return withText(CommandKind::TapLink, afterSecond, "tap link <text|href>");
        if (second == "outside" && afterSecond.empty()) {
            Command c;
            c.kind = CommandKind::TapOutside;
            return ok(std::move(c));
        }
        auto q = parseTarget(rest);
        if (!q) return fail("usage: tap <text|#id|@path>");
        Command c;
        c.kind = CommandKind::Tap;
        c.target = *q;
        return ok(std::move(c));
    }
    if (word == "type") return parseType(rest);
    if (word == "delete") {
        Command c;
        c.kind = CommandKind::Delete;
        // With no argument the count keeps the value a new Command has.
        if (!rest.empty()) {
            auto n = integer(rest);
            if (!n || *n < 1) return fail("usage: delete [n] (n from 1)");
            c.count = *n;
        }
        return ok(std::move(c));
    }
    if (word == "swipe") {
        if (rest != "back") return fail("usage: swipe back");
        return simple(CommandKind::SwipeBack, {}, "swipe back");
    }
    if (word == "scroll") return parseScroll(rest);
    if (word == "select") {
        auto [second, afterSecond] = firstWord(rest);
        if (second != "row") return fail("usage: select row <section> <row> [in <target>]");
        return parseSelectRow(afterSecond);
    }
    if (word == "wait") {
        auto s = number(rest);
        if (!s || *s < 0) return fail("usage: wait <seconds> (a number from 0)");
        Command c;
        c.kind = CommandKind::Wait;
        c.seconds = *s;
        return ok(std::move(c));
    }
    if (word == "background") return simple(CommandKind::Background, rest, word);
    if (word == "foreground") return simple(CommandKind::Foreground, rest, word);
    if (word == "shake") return simple(CommandKind::Shake, rest, word);
    if (word == "terminate") return simple(CommandKind::Terminate, rest, word);
    if (word == "relaunch") return simple(CommandKind::Relaunch, rest, word);
    if (word == "dump") return simple(CommandKind::Dump, rest, word);
    if (word == "audit") return simple(CommandKind::Audit, rest, word);
    if (word == "help") return simple(CommandKind::Help, rest, word);
    if (word == "push") return parseJsonObject(CommandKind::Push, rest, "push <json object>");
    if (word == "deeplink") {
        // Both forms share one kind: an object fills json, a URL fills text. Whoever runs the
        // command tells them apart by which one is set.
        if (!rest.empty() && rest.front() == '{')
            return parseJsonObject(CommandKind::DeepLink, rest, "deeplink <url|json object>");
        auto w = words(rest);
        // The colon is the only sign of a URL asked for, so custom schemes pass; a URL with a
        // space in it counts as two words and is refused.
        if (w.size() != 1 || w[0].find(':') == std::string_view::npos)
            return fail("usage: deeplink <url|json object>");
        Command c;
        c.kind = CommandKind::DeepLink;
        c.text = std::string(w[0]);
        return ok(std::move(c));
    }
    if (word == "quickaction") {
        auto w = words(rest);
        if (w.size() != 1) return fail("usage: quickaction <type>");
        Command c;
        c.kind = CommandKind::QuickAction;
        c.text = std::string(w[0]);
        return ok(std::move(c));
    }
    if (word == "biometric") {
        Command c;
        c.kind = CommandKind::Biometric;
        if (rest == "yes") {
            c.biometric = BiometricAnswer::Yes;
        } else if (rest == "no") {
            c.biometric = BiometricAnswer::No;
        } else if (rest == "cancel") {
            c.biometric = BiometricAnswer::Cancel;
        } else if (rest == "lockout") {
            c.biometric = BiometricAnswer::Lockout;
        } else {
            return fail("usage: biometric yes|no|cancel|lockout");
        }
        return ok(std::move(c));
    }
    if (word == "notifications") {
        if (rest != "on" && rest != "off") return fail("usage: notifications on|off");
        Command c;
        c.kind = CommandKind::Notifications;
        c.text = std::string(rest);
        return ok(std::move(c));
    }
    if (word == "face") {
        Command c;
        c.kind = CommandKind::Face;
        if (rest == "yes") {
            c.face = FaceAnswer::Yes;
        } else if (rest == "no") {
            c.face = FaceAnswer::No;
        } else if (rest == "cancel") {
            c.face = FaceAnswer::Cancel;
        } else if (rest == "fail") {
            c.face = FaceAnswer::Fail;
        } else {
            return fail("usage: face yes|no|cancel|fail");
        }
        return ok(std::move(c));
    }
    if (word == "card") {
        auto [phone, json] = firstWord(rest);
        auto parsed = parseJsonObject(CommandKind::Card, json, "card <phone> <json object>");
        // Checked after the JSON is parsed but reported first: with both arguments wrong, the
        // phone's message is the one returned.
        if (phone.size() != 11 || phone.find_first_not_of("0123456789") != std::string_view::npos)
            return fail("usage: card <phone> <json object> (11 digits)");
        // When the JSON was refused there is no command to fill in, and parsed already holds the
        // reason.
        if (parsed.command) parsed.command->text = std::string(phone);
        return parsed;
    }
    if (word == "camera") {
        auto [second, afterSecond] = firstWord(rest);
        if (second == "cancel" && afterSecond.empty())
            return simple(CommandKind::CameraCancel, {}, "camera cancel");
        // This must come before the general photo case, or cancel would be taken as a path. A file
        // of that name can still be given in quotes.
        if (second == "photo" && afterSecond == "cancel")
            return simple(CommandKind::CameraCancel, {}, "camera cancel");
        if (second == "photo")
            return withText(CommandKind::CameraPhoto, afterSecond, "camera photo <png path>");
        return fail("usage: camera photo <png path> | camera cancel");
    }
    if (word == "ocr") {
        if (rest == "fail") return simple(CommandKind::OcrFail, {}, "ocr fail");
        std::string digits;
        for (char ch : rest) {
            // Spaces are dropped so a number can be written in groups: 12 34 gives 1234. A tab
            // isn't skipped and is refused.
            if (ch == ' ') continue;
            if (ch < '0' || ch > '9')
                return fail("usage: ocr <card number>|fail (digits and spaces)");
            digits += ch;
        }
        if (digits.empty()) return fail("usage: ocr <card number>|fail");
        Command c;
        c.kind = CommandKind::Ocr;
        c.text = std::move(digits);
        return ok(std::move(c));
    }
    if (word == "expect") {
        // The expected texts are stored as written and no target is parsed here, so a leading #
        // stays in the text for whoever checks it.
        auto [second, afterSecond] = firstWord(rest);
        if (second == "text")
            return withText(CommandKind::ExpectText, afterSecond, "expect text <text>");
        // If the word after no isn't text, control falls past the remaining cases to the usage
        // message below.
        if (second == "no") {
            auto [third, afterThird] = firstWord(afterSecond);
            if (third == "text")
                return withText(CommandKind::ExpectNoText, afterThird, "expect no text <text>");
        }
        if (second == "outside")
            return withText(CommandKind::ExpectOutside, afterSecond, "expect outside <text>");
        if (second == "collector") {
            auto n = integer(afterSecond);
            if (!n || *n < 1) return fail("usage: expect collector <n> (n from 1)");
            Command c;
            c.kind = CommandKind::ExpectCollector;
            c.count = *n;
            return ok(std::move(c));
        }
        return fail(
            "usage: expect text <text> | expect no text <text> | expect outside <text> | "
            "expect collector <n>");
    }
    if (word == "screenshot" || word == "golden") {
        auto name = textArgument(rest);
        // The name can't be empty, start with a dot or contain a slash, so it can't be ".." or
        // lead into another directory. When the quote is unclosed, name is empty and the test
        // stops before reading it.
        bool good = name && !name->empty() && name->front() != '.';
        if (good) {
            for (char ch : *name) {
                bool allowed = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                               (ch >= '0' && ch <= '9') || ch == '-' || ch == '_' || ch == '.';
                if (!allowed) good = false;
            }
        }
        if (!good)
            return fail("usage: " + std::string(word) + " <name> (letters, digits, '-', '_', '.')");
        Command c;
        c.kind = word == "golden" ? CommandKind::Golden : CommandKind::Screenshot;
        c.text = *name;
        // Only a screenshot gets the extension, and only once: home and home.png both become
        // home.png. A golden keeps its bare name.
        if (c.kind == CommandKind::Screenshot && !c.text.ends_with(".png")) c.text += ".png";
        return ok(std::move(c));
    }
    if (word == "screen") {
        auto n = integer(rest);
        // The range is tested on the long value, before the cast to int below.
        if (!n || *n < 1 || *n > 5) return fail("usage: screen <class> (1 to 5)");
        Command c;
        c.kind = CommandKind::Screen;
        c.screenClass = static_cast<int>(*n);
        return ok(std::move(c));
    }
    if (word == "echo") return withText(CommandKind::Echo, rest, "echo <text>", true);
    if (word == "open") {
        auto w = words(rest);
        // Accepts a path beginning with a slash or a text with :// in it; a bare host name is
        // refused.
        if (w.size() != 1 || (w[0].front() != '/' && w[0].find("://") == std::string_view::npos))
            return fail("usage: open <url|/path>");
        Command c;
        c.kind = CommandKind::Open;
        c.text = std::string(w[0]);
        return ok(std::move(c));
    }
    if (word == "show") {
        auto w = words(rest);
        if (w.size() != 1) return fail("usage: show <screen class name>");
        Command c;
        c.kind = CommandKind::Show;
        c.text = std::string(w[0]);
        return ok(std::move(c));
    }
    if (word == "outside") return simple(CommandKind::Outside, rest, word);
    if (word == "collector") return simple(CommandKind::Collector, rest, word);
    // The commands whose one argument is a phone number.
    if (word == "sms" || word == "ledger") {
        auto w = words(rest);
        if (w.size() != 1 || w[0].size() != 11 ||
            w[0].find_first_not_of("0123456789") != std::string_view::npos)
            return fail("usage: " + std::string(word) + " <phone> (11 digits)");
        Command c;
        c.kind = word == "sms" ? CommandKind::Sms : CommandKind::Ledger;
        c.text = std::string(w[0]);
        return ok(std::move(c));
    }
    if (word == "account") {
        auto [phone, json] = firstWord(rest);
        auto parsed = parseJsonObject(CommandKind::Account, json, "account <phone> <json object>");
        if (phone.size() != 11 || phone.find_first_not_of("0123456789") != std::string_view::npos)
            return fail("usage: account <phone> <json object> (11 digits)");
        if (parsed.command) parsed.command->text = std::string(phone);
        return parsed;
    }
    if (word == "holding") {
        constexpr const char* usage = "usage: holding <phone> [<fen>] (11 digits)";
        auto w = words(rest);
        if (w.empty() || w.size() > 2 || w[0].size() != 11 ||
            w[0].find_first_not_of("0123456789") != std::string_view::npos)
            return fail(usage);
        Command c;
        c.kind = CommandKind::Holding;
        c.text = std::string(w[0]);
        // Without an amount json stays as in a new Command, which is how the two forms differ.
        // With one it holds a bare number, not an object, and a negative amount is accepted.
        if (w.size() == 2) {
            auto fen = integer(w[1]);
            if (!fen) return fail(usage);
            c.json = *fen;
        }
        return ok(std::move(c));
    }
    if (word == "sale") {
        constexpr const char* usage = "usage: sale +<seconds>|now";
        auto w = words(rest);
        if (w.size() != 1) return fail(usage);
        Command c;
        c.kind = CommandKind::Sale;
        // now leaves seconds at its initial value; +90 sets it to 90.
        if (w[0] == "now") return ok(std::move(c));
        if (w[0].size() < 2 || w[0][0] != '+') return fail(usage);
        auto seconds = integer(w[0].substr(1));
        if (!seconds || *seconds < 0) return fail(usage);
        c.seconds = static_cast<double>(*seconds);
        return ok(std::move(c));
    }
    if (word == "fault") {
        // The next request to PATH meets the fault: the server acts, then answers bytes that
        // read as nothing (garbage) or drops the connection (drop), or refuses it with an
        // HTTP status, or answers late; slow: it acts after the app has given up waiting,
        // when the script says fault wait, which lets every late request go and waits until
        // each has been served; error: it refuses with the envelope's code and message.
        constexpr const char* usage =
            "usage: fault off | fault wait | fault <path> garbage | fault <path> drop | "
            "fault <path> slow | fault <path> status <code> | fault <path> delay <seconds> | "
            "fault <path> error <code> <message>";
        auto w = words(rest);
        Command c;
        c.kind = CommandKind::Fault;
        // off leaves both text and json untouched, while wait sets a kind but no path. Both are
        // matched only as a single word, so they don't clash with the forms that start with a
        // path.
        if (w.size() == 1 && w[0] == "off") return ok(std::move(c));
        if (w.size() == 1 && w[0] == "wait") {
            c.json = {{"kind", "wait"}};
            return ok(std::move(c));
        }
        if (w.size() < 2) return fail(usage);
        c.text = std::string(w[0]);
        // The word count is part of each test, so extra words after garbage or a second value
        // after status end in the usage message.
        if ((w[1] == "garbage" || w[1] == "drop" || w[1] == "slow") && w.size() == 2) {
            c.json = {{"kind", std::string(w[1])}};
        } else if ((w[1] == "status" || w[1] == "delay") && w.size() == 3) {
            auto n = integer(w[2]);
            if (!n || *n < 0) return fail(usage);
            c.json = {{"kind", std::string(w[1])}, {"value", *n}};
        } else if (w[1] == "error" && w.size() >= 4) {
            auto code = integer(w[2]);
            if (!code) return fail(usage);
            // The message is the rest of the line, spaces kept.
            const auto at = static_cast<std::size_t>(w[3].data() - rest.data());
            // The message is cut from the line rather than joined from words: for /a error 7 try
            // again it is "try  again" with both spaces. Quotes aren't removed either.
            c.json = {
                {"kind", "error"}, {"value", *code}, {"message", std::string(rest.substr(at))}};
        } else {
            return fail(usage);
        }
        return ok(std::move(c));
    }
    if (word == "layers") return parseJsonObject(CommandKind::Layers, rest, "layers <json object>");
    if (word == "home") return parseJsonObject(CommandKind::Home, rest, "home <json object>");
    if (word == "captcha") {
        if (!words(rest).empty()) return fail("usage: captcha");
        Command c;
        c.kind = CommandKind::Captcha;
        return ok(std::move(c));
    }
    // The dots are kept in the order written, since that order is the gesture.
    if (word == "draw") {
        constexpr const char* usage = "usage: draw <dot> <dot> ... (dots 1-9, each once)";
        Command c;
        c.kind = CommandKind::Draw;
        for (auto w : words(rest)) {
            auto dot = integer(w);
            if (!dot || *dot < 1 || *dot > 9) return fail(usage);
            // A repeated dot refuses the whole line. With this and the range test, dots never
            // holds more than nine entries, so a plain scan is enough.
            for (int seen : c.dots)
                if (seen == *dot) return fail(usage);
            c.dots.push_back(static_cast<int>(*dot));
        }
        if (c.dots.empty()) return fail(usage);
        return ok(std::move(c));
    }
    return fail("unknown command \"" + std::string(word) + "\" (try help)");
}

// Kept by hand alongside parseCommand: a new keyword there won't show up in help until it is added
// here. The $ names listed aren't replaced by this parser, which treats them as ordinary
// characters; sms and ledger, for one, refuse a phone that isn't already 11 digits.
const char* commandSummary() {
    return "tap <text|#id|@path>                 tap alert <title>\n"
           "type <text> [into <#id|@path>]       delete [n]\n"
           "swipe back                           scroll <target> <dx> <dy>\n"
           "select row <section> <row> [in <target>]\n"
           "wait <seconds>                       (moves the manual clock and qv-server's)\n"
           "background | foreground | terminate | relaunch | shake\n"
           "push <json object>                   deeplink <url|json object>\n"
           "quickaction <type>                   biometric yes|no|cancel|lockout\n"
           "camera photo <png path>              camera cancel\n"
           "ocr <card number>|fail               screen <1..5>\n"
           "expect text <text|#id>               expect no text <text|#id>\n"
           "dump                                 screenshot <name>\n"
           "golden <name>                        (the screen matches golden/<name>_class<N>.png)\n"
           "audit                                (what a person would trip on here)\n"
           "echo <text>                          help\n"
           "open <url|/path>                     tap link <text|href>\n"
           "tap outside                          (an empty spot of the page, above the keyboard)\n"
           "outside                              expect outside <text>\n"
           "collector                            expect collector <n>\n"
           "sms <phone>                          ($sms: that code in later commands)\n"
           "captcha                              ($captcha: the last captcha's text)\n"
           "$biometry in any command             (指纹, or 面容 on class 5's face phone)\n"
           "draw <dot> <dot> ...                 (the gesture grid's dots 1-9, row by row)\n"
           "account <phone> <json object>        (sets that user's state in qv-server)\n"
           "show <screen class name>             (a page the app opens by name, pushed)\n"
           "holding <phone> [<fen>]              (its current-product holding; expects it)\n"
           "ledger <phone>                       (its positions; fails when a figure or rule "
           "breaks)\n"
           "face yes|no|cancel|fail              (the person at the next face check)\n"
           "notifications on|off                 (whether the phone lets the app notify)\n"
           "card <phone> <json object>           (gives that user a bank card in qv-server)\n"
           "sale +<seconds>|now                  (the current product's sale opens then)\n"
           "fault <path> garbage|drop|slow|status N|delay S (the next request to it; fault\n"
           "                                     off: none; fault wait: late ones act now)\n"
           "fault <path> error <code> <message>  (the next request to it is refused so)\n"
           "layers <json object>                 (sets members of qv-server's pop-up layers)\n"
           "home <json object>                   (members of the home replies: loggedIn, visitor)\n"
           "# a comment\n";
}

}  // namespace qvsim
