/*
 * Feeds single lines and argument lists to the two parsers, parseCommand and parseOptions, and
 * inspects what they return; no simulator is started. A parsed line carries either a command or an
 * error text, and a blank or comment line carries neither, so the tests look at both members.
 * Members of a command are read only after an ASSERT has shown that the command exists, because
 * reading through an empty result would be undefined. Accepted spellings are grouped by the field
 * they fill, and the rejected ones are gathered in tables that require both no result and a
 * reason.
 */
#include <gtest/gtest.h>

#include "sim/SimCommand.h"
#include "sim/SimOptions.h"

namespace qvsim {
namespace {

using platform::ui::Query;
using K = CommandKind;

// The third outcome besides a command and an error: a caller that treats "no command" as a failure
// would stop a script at each empty line. A # makes a comment only when it is the first thing on
// the line after spaces, so "#tap #x" is skipped while "tap #x" taps an identifier.
TEST(SimCommandTest, BlankLinesAndCommentsAreNoCommands) {
    for (const char* line : {"", "   ", "\t", "# a comment", "   # indented comment", "#tap #x"}) {
        auto p = parseCommand(line);
        EXPECT_FALSE(p.command) << line;
        EXPECT_EQ(p.error, "") << line;
    }
}

// One line and the target it should give; the value is what remains once the prefix or the quotes
// are removed.
struct TargetCase {
    const char* line;
    Query::Kind kind;
    const char* value;
};

TEST(SimCommandTest, TapTargets) {
    // The first characters choose the kind: # an identifier, @ a path, contains= and class= the
    // two named kinds, and anything else a text. Quotes force a text, which is how "#1 choice" can
    // be tapped although it begins with #. Spaces around an unquoted text are trimmed, but those
    // inside it stay.
    const TargetCase cases[] = {
        {"tap 登录", Query::Kind::Text, "登录"},
        {"tap   立即 购买  ", Query::Kind::Text, "立即 购买"},
        {"tap #loginButton", Query::Kind::Identifier, "loginButton"},
        {"tap @0/1/UILabel[2]", Query::Kind::Path, "0/1/UILabel[2]"},
        {"tap \"#1 choice\"", Query::Kind::Text, "#1 choice"},
        {"tap contains=购买", Query::Kind::TextContains, "购买"},
        {"tap class=Button", Query::Kind::ClassName, "Button"},
    };
    for (const auto& c : cases) {
        auto p = parseCommand(c.line);
        // ASSERT stops here with the parser's own error, since the lines below read through the
        // command.
        ASSERT_TRUE(p.command) << c.line << ": " << p.error;
        EXPECT_EQ(p.command->kind, K::Tap) << c.line;
        ASSERT_TRUE(p.command->target) << c.line;
        EXPECT_EQ(p.command->target->kind, c.kind) << c.line;
        EXPECT_EQ(p.command->target->value, c.value) << c.line;
    }
}

// "alert" acts as a keyword only when a title follows it, and the title then goes into text rather
// than target.
TEST(SimCommandTest, TapAlertTakesTheTitleNotATarget) {
    auto p = parseCommand("tap alert 确定");
    ASSERT_TRUE(p.command);
    EXPECT_EQ(p.command->kind, K::TapAlert);
    EXPECT_EQ(p.command->text, "确定");
    // A lone "alert" is a text to tap.
    p = parseCommand("tap alert");
    ASSERT_TRUE(p.command);
    EXPECT_EQ(p.command->kind, K::Tap);
    EXPECT_EQ(p.command->target->value, "alert");
}

TEST(SimCommandTest, TypeWithAndWithoutField) {
    // The text and the field are split at "into", which counts only when an identifier or a path
    // follows.
    auto p = parseCommand("type 13800138000 into #phoneField");
    ASSERT_TRUE(p.command);
    EXPECT_EQ(p.command->text, "13800138000");
    ASSERT_TRUE(p.command->target);
    EXPECT_EQ(p.command->target->kind, Query::Kind::Identifier);
    EXPECT_EQ(p.command->target->value, "phoneField");

    p = parseCommand("type walk into the room");  // "into" without #id/@path is text
    ASSERT_TRUE(p.command);
    EXPECT_EQ(p.command->text, "walk into the room");
    EXPECT_FALSE(p.command->target);

    // Quotes keep the outer spaces that an unquoted text would lose, and an "into" after the
    // closing quote still names the field.
    p = parseCommand("type \" two spaces \" into @0/2");
    ASSERT_TRUE(p.command);
    EXPECT_EQ(p.command->text, " two spaces ");
    EXPECT_EQ(p.command->target->kind, Query::Kind::Path);

    // The parser sees \" inside the quotes and must turn it into a plain quote without ending the
    // text there.
    p = parseCommand("type \"say \\\"hi\\\" into #x\"");  // quoted: all of it is text
    ASSERT_TRUE(p.command);
    EXPECT_EQ(p.command->text, "say \"hi\" into #x");
    EXPECT_FALSE(p.command->target);
}

TEST(SimCommandTest, NumbersAndChoices) {
    // The last two words are dx and dy, and everything between the keyword and them is the target.
    // That is what lets the next case hold a space in its target.
    auto p = parseCommand("scroll #list 0 -120.5");
    ASSERT_TRUE(p.command);
    EXPECT_EQ(p.command->target->value, "list");
    EXPECT_DOUBLE_EQ(p.command->dx, 0);
    EXPECT_DOUBLE_EQ(p.command->dy, -120.5);

    p = parseCommand("scroll 交易 记录 0 300");  // a text target with a space
    ASSERT_TRUE(p.command);
    EXPECT_EQ(p.command->target->value, "交易 记录");

    // The section comes first, then the row, and both count from 0. The optional "in" names the
    // table; without it the target stays empty.
    p = parseCommand("select row 1 2 in #records");
    ASSERT_TRUE(p.command);
    EXPECT_EQ(p.command->section, 1);
    EXPECT_EQ(p.command->row, 2);
    EXPECT_EQ(p.command->target->value, "records");

    p = parseCommand("select row 0 3");
    ASSERT_TRUE(p.command);
    EXPECT_FALSE(p.command->target);

    p = parseCommand("wait 180");
    ASSERT_TRUE(p.command);
    EXPECT_DOUBLE_EQ(p.command->seconds, 180);

    // A bare "delete" means one character, whereas an explicit 0 is refused in the table of
    // malformed lines.
    p = parseCommand("delete");
    ASSERT_TRUE(p.command);
    EXPECT_EQ(p.command->count, 1);
    p = parseCommand("delete 4");
    ASSERT_TRUE(p.command);
    EXPECT_EQ(p.command->count, 4);

    p = parseCommand("biometric cancel");
    ASSERT_TRUE(p.command);
    EXPECT_EQ(p.command->biometric, BiometricAnswer::Cancel);
    p = parseCommand("biometric lockout");
    ASSERT_TRUE(p.command);
    EXPECT_EQ(p.command->biometric, BiometricAnswer::Lockout);

    // Spaces between the digit groups are dropped, so four groups of four become one string of 16
    // digits. Other separators are not: "1234-5678" is an error.
    p = parseCommand("ocr 6222 0202 0011 2233");
    ASSERT_TRUE(p.command);
    EXPECT_EQ(p.command->kind, K::Ocr);
    EXPECT_EQ(p.command->text, "6222020200112233");

    // The extension is added here, so the script may leave it out.
    p = parseCommand("screenshot home-class5");
    ASSERT_TRUE(p.command);
    EXPECT_EQ(p.command->text, "home-class5.png");

    p = parseCommand("push {\"type\": 2, \"url\": \"x\"}");
    ASSERT_TRUE(p.command);
    EXPECT_EQ(p.command->json["type"], 2);

    // A link has two forms that fill different fields: a URL goes into text and leaves json null,
    // and an object goes into json. Code that runs the command can tell them apart by that.
    p = parseCommand("deeplink qvapp://open?click_id=7");
    ASSERT_TRUE(p.command);
    EXPECT_EQ(p.command->text, "qvapp://open?click_id=7");
    EXPECT_TRUE(p.command->json.is_null());

    p = parseCommand("deeplink {\"$control\": {\"view\": \"home\"}}");
    ASSERT_TRUE(p.command);
    EXPECT_TRUE(p.command->json.is_object());

    // Unlike most commands that take a text, "echo" is valid without one.
    p = parseCommand("echo");
    ASSERT_TRUE(p.command);
    EXPECT_EQ(p.command->text, "");

    // The number is an offset in seconds from now, so "+90" gives 90 and "now" gives 0. The plus
    // is required: "sale 90" is malformed.
    p = parseCommand("sale +90");
    ASSERT_TRUE(p.command);
    EXPECT_DOUBLE_EQ(p.command->seconds, 90);
    p = parseCommand("sale now");
    ASSERT_TRUE(p.command);
    EXPECT_DOUBLE_EQ(p.command->seconds, 0);

    // Dots are kept in the typed order and numbered from 1 as typed; no shift to 0 happens in the
    // parser.
    p = parseCommand("draw 1 2 3 6 9");
    ASSERT_TRUE(p.command);
    EXPECT_EQ(p.command->kind, K::Draw);
    EXPECT_EQ(p.command->dots, (std::vector<int>{1, 2, 3, 6, 9}));
}

TEST(SimCommandTest, KeywordsOfSeveralWords) {
    // Only the kind is compared here. The table matters most for keywords that share a beginning,
    // such as "expect text" and "expect no text", or "camera photo cancel", which must not be read
    // as a photo whose path is "cancel".
    const std::pair<const char*, K> cases[] = {
        {"swipe back", K::SwipeBack},
        {"background", K::Background},
        {"foreground", K::Foreground},
        {"terminate", K::Terminate},
        {"relaunch", K::Relaunch},
        {"dump", K::Dump},
        {"help", K::Help},
        {"camera cancel", K::CameraCancel},
        {"camera photo cancel", K::CameraCancel},
        {"camera photo /tmp/card.png", K::CameraPhoto},
        {"ocr fail", K::OcrFail},
        {"expect text 首页", K::ExpectText},
        {"expect no text 错误", K::ExpectNoText},
        {"quickaction cn.tolvar.goBuy", K::QuickAction},
        {"screen 5", K::Screen},
        {"biometric no", K::Biometric},
        {"account 13800001234 {\"userName\": \"张三\"}", K::Account},
        {"holding 13800001234", K::Holding},
        {"holding 13800001234 12345", K::Holding},
        {"ledger 13800001234", K::Ledger},
        {"sale now", K::Sale},
        {"notifications off", K::Notifications},
        {"sale +90", K::Sale},
        {"layers {\"notificationInfo\": null}", K::Layers},
    };
    for (auto& [line, kind] : cases) {
        auto p = parseCommand(line);
        ASSERT_TRUE(p.command) << line << ": " << p.error;
        EXPECT_EQ(p.command->kind, kind) << line;
    }
}

TEST(SimCommandTest, MalformedLinesSayWhy) {
    // Many of these sit just past a limit: dots run from 1 to 9 without repeats, screen classes
    // from 1 to 5, and a phone number has 11 digits, so the one with 10 fails. "wait nan" is here
    // because a number parser may accept it although no clock can move by it. Screenshot names
    // with a slash or a leading dot are refused, which keeps the files inside their folder.
    const char* cases[] = {
        "tapp 登录",
        "holding 1380000",
        "holding 13800001234 lots",
        "ledger",
        "ledger 1380000",
        "ledger 13800001234 more",
        "sale",
        "sale 90",
        "sale +",
        "sale -5",
        "sale +soon",
        "tap",
        "tap #",
        "type",
        "type \"unclosed",
        "delete 0",
        "delete many",
        "swipe left",
        "scroll #list 10",
        "scroll #list ten 10",
        "select row -1 0",
        "select row 0",
        "select row 0 1 on #x",
        "wait -1",
        "wait soon",
        "wait nan",
        "background now",
        "push [1, 2]",
        "push {not json",
        "layers",
        "layers [1]",
        "notifications maybe",
        "deeplink",
        "deeplink no-scheme",
        "quickaction",
        "quickaction a b",
        "biometric maybe",
        "draw",
        "draw 0 1",
        "draw 1 10",
        "draw 1 2 1",
        "draw 1 x",
        "camera",
        "camera photo",
        "ocr 1234-5678",
        "sms",
        "sms 1380000123",
        "sms 1380000123x",
        "ocr",
        "expect",
        "expect text",
        "expect no text",
        "screenshot ../escape",
        "screenshot a/b",
        "screenshot .hidden",
        "screenshot",
        "screen 0",
        "screen 6",
        "screen big",
        "account",
        "account 13800001234",
        "account 1380000123 {}",
        "account 13800001234 [1]",
    };
    for (const char* line : cases) {
        auto p = parseCommand(line);
        // Both halves are needed: no command and no error would look like a comment line and be
        // skipped silently.
        EXPECT_FALSE(p.command) << line;
        EXPECT_FALSE(p.error.empty()) << line;
    }
}

TEST(SimOptionsTest, ParsesAndRejects) {
    // "--fresh" is accepted here because "--home" is given too; alone it is among the bad lists
    // below.
    auto p =
        parseOptions({"--script", "a.qvs", "--screenshots", "out", "--home", "h", "--fresh",
                      "--screen", "5", "--scale", "1", "--server", "http://127.0.0.1:8080/app"});
    ASSERT_TRUE(p.options) << p.error;
    EXPECT_EQ(*p.options->scriptPath, "a.qvs");
    EXPECT_EQ(*p.options->screenshotsDir, "out");
    EXPECT_TRUE(p.options->fresh);
    EXPECT_EQ(p.options->screenClass, 5);
    EXPECT_DOUBLE_EQ(p.options->scale, 1);
    // The parser adds the missing final slash, so paths can be appended to the URL directly.
    EXPECT_EQ(*p.options->serverURL, "http://127.0.0.1:8080/app/");
    EXPECT_FALSE(p.options->timings);
    EXPECT_EQ(p.options->timeZone, "Asia/Shanghai");  // the phone's, whatever the host's
    auto zoned = parseOptions({"--timezone", "Europe/Berlin"});
    ASSERT_TRUE(zoned.options) << zoned.error;
    EXPECT_EQ(zoned.options->timeZone, "Europe/Berlin");
    auto timed = parseOptions({"--timings", "--script", "a.qvs"});
    ASSERT_TRUE(timed.options) << timed.error;
    EXPECT_TRUE(timed.options->timings);

    EXPECT_TRUE(parseOptions({"--help"}).help);
    // Each list breaks one rule: a value is missing, out of range or not a number, a URL has the
    // wrong scheme, or the word is no known option.
    const std::vector<std::vector<std::string>> bad = {
        {"--script"},     {"--screen", "6"},       {"--screen", "0"}, {"--scale", "0"},
        {"--scale", "x"}, {"--server", "ftp://x"}, {"--fresh"},       {"--bogus", "1"},
        {"stray"},        {"--web", "127.0.0.1"},  {"--timezone"},
    };
    for (auto& args : bad) {
        auto r = parseOptions(args);
        EXPECT_FALSE(r.options) << args[0];
        EXPECT_FALSE(r.error.empty()) << args[0];
    }
}

}  // namespace
}  // namespace qvsim
