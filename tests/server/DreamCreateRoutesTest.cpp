// Making a dream plan on qv-server as the wizard calls it: the goal must be 500.00 to
// 200,000.00 in whole hundreds, the period 1 to 24 months, the title present, at most 15
// characters and free of listed words; a plan is refused once three are saving. A made
// plan is saving, with its goal and a goal date the period later.

#include "server/ErrorCodes.h"
#include "server/Store.h"
#include "server/routes/DreamPlanRoutes.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

// Creates dream plans through the old signed protocol and checks each outcome twice, in the
// reply's error code and in the plans the store then holds. Both checks matter, because a refusal
// must also leave no plan behind. The picture test goes on from a made plan: it uploads a file as
// a multipart form and fetches the returned address with different sessions. At most three plans
// may be saving at once, so a test that makes many has to clear them in between.
class DreamCreateRoutesTest : public ServerTest {
  protected:
    // Goal and period travel as text, yuan with two decimals and a count of months, so cases can
    // also send values that are no number.
    nlohmann::json create(const std::string& title, const std::string& goal,
                          const std::string& months) {
        return signedOldCall("plan/v2/createDreamPlan", {{"dreamTypeId", "1"},
                                                         {"dreamTypeName", "我的梦想"},
                                                         {"dreamDescription", title},
                                                         {"goalMoney", goal},
                                                         {"goalDate", months},
                                                         {"subTagId", ""}});
    }
    static long error(const nlohmann::json& envelope) {
        // A missing error field counts as 1, a failure, so a malformed reply doesn't look
        // accepted.
        return envelope["control"].value("error", 1L);
    }
    // Reads the store directly, so what a test counts doesn't depend on the list routes.
    std::vector<DreamPlanRecord> plans() {
        return DreamPlanStore::plans(core_->store(), user_.userId);
    }
};

TEST_F(DreamCreateRoutesTest, GoalPeriodAndTitleRules) {
    struct Case {
        const char* name;
        const char* title;
        const char* goal;
        const char* months;
        bool accepted;
    };
    // A form far over 8 KB once escaped: still a form the old protocol answers.
    std::string longTitle;
    // The character takes 3 bytes in UTF-8 and 9 once percent-escaped, so 2,000 of them make about
    // 18,000 bytes of form. The string must not change after this loop, as the cases keep a
    // pointer to its characters.
    for (int i = 0; i < 2000; ++i) longTitle += "梦";
    // The two accepted rows sit exactly on the limits, 500.00 for 1 month and 200000.00 for 24.
    // Each refused row breaks one rule and keeps the rest valid: 200100.00 is in whole hundreds
    // but too high, and 1250.00 is in range but not in whole hundreds.
    const Case cases[] = {
        {"the least goal", "去旅行", "500.00", "1", true},
        {"the most goal and period", "去旅行", "200000.00", "24", true},
        {"below the least", "去旅行", "400.00", "3", false},
        {"above the most", "去旅行", "200100.00", "3", false},
        {"not whole hundreds", "去旅行", "1250.00", "3", false},
        {"no period", "去旅行", "1200.00", "0", false},
        {"a period too long", "去旅行", "1200.00", "25", false},
        {"a period that is no number", "去旅行", "1200.00", "3个月", false},
        {"no title", "", "1200.00", "3", false},
        {"a title of 16 characters", "一二三四五六七八九十一二三四五六", "1200.00", "3", false},
        {"a listed word", "去澳门赌博", "1200.00", "3", false},
        {"a title of 2,000 characters", longTitle.c_str(), "1200.00", "3", false},
    };
    std::size_t made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Three saving plans are the most: start each case from none.
        DreamPlanStore::replaceAll(core_->store(), user_.userId, {});
        const auto reply = create(c.title, c.goal, c.months);
        EXPECT_EQ(error(reply) == 0, c.accepted) << reply.dump();
        EXPECT_EQ(plans().size(), c.accepted ? 1u : 0u);
        if (c.accepted) ++made;
    }
    EXPECT_EQ(made, 2u);
    // The last case was refused and left no plan, so this refusal is about the title and not about
    // the limit of three.
    EXPECT_EQ(create(longTitle, "1200.00", "3")["control"].value("message", ""),
              "请填写15个字以内的梦想名称");
}

TEST_F(DreamCreateRoutesTest, MadePlanAndTheLimitOfThree) {
    // The & would separate two form fields if it weren't escaped, so the title stored below shows
    // that it went through the form whole.
    const auto reply = create("看 & 极光", "5000.00", "12");
    ASSERT_EQ(error(reply), 0) << reply.dump();
    const auto made = plans();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(reply["data"].value("dreamPlanId", ""), made[0].id);
    EXPECT_EQ(made[0].title, "看 & 极光");
    // The store keeps fen: 5000.00 yuan is 500,000.
    EXPECT_EQ(made[0].goalFen, 500000);
    EXPECT_EQ(made[0].status, 1);
    // Compares just the years, which works for twelve months whatever the day: a plan made in 2026
    // must have its goal in 2027.
    EXPECT_EQ(made[0].goalDate.substr(0, 4),
              std::to_string(std::stoi(made[0].createDate.substr(0, 4)) + 1))
        << "twelve months on";
    ASSERT_EQ(error(create("二", "500.00", "1")), 0);
    ASSERT_EQ(error(create("三", "500.00", "1")), 0);
    // The fields are valid and the same as in the two calls before, so the limit is the sole
    // reason left for the refusal.
    const auto refused = create("四", "500.00", "1");
    EXPECT_EQ(error(refused), -4001);
    EXPECT_EQ(plans().size(), 3u);
}

TEST_F(DreamCreateRoutesTest, SensitiveWordCheck) {
    EXPECT_EQ(error(signedOldCall("checkSensitiveWords", {{"checkingString", "去旅行"}})), 0);
    EXPECT_NE(error(signedOldCall("checkSensitiveWords", {{"checkingString", "传销致富"}})), 0);
    // An empty string is refused too, not passed as free of listed words.
    EXPECT_NE(error(signedOldCall("checkSensitiveWords", {{"checkingString", ""}})), 0);
}

// An own picture is served at a random address, and only to its owner's session.
TEST_F(DreamCreateRoutesTest, AnOwnPictureIsServedOnlyToItsOwner) {
    ASSERT_EQ(error(create("去旅行", "1200.00", "3")), 0);
    ASSERT_EQ(plans().size(), 1u);
    const std::string planId = plans()[0].id;
    // JPEG start and end markers around plain text. The text after \xe0 begins with "o", which is
    // no hex digit; a letter from a to f there would be read as part of the escape.
    const std::string picture = "\xff\xd8\xff\xe0owner's picture\xff\xd9";
    // The boundary itself begins with two dashes, so the delimiter lines in the body have four.
    const std::string boundary = "--WebKitFormBoundaryqRL9PfS8f0kLqJF0";
    auto request = newRequest(HttpMethod::Post, "v2/plan/dreamPlan/template/change");
    request.headers.set("Content-Type", "multipart/form-data; boundary=" + boundary);
    // Two parts, the plan's id and the file. The line break before a delimiter belongs to the
    // delimiter, so the stored picture has to equal the sent bytes exactly, as checked below.
    request.body = bytesOf("--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"dreamPlanId\"\r\n\r\n" +
                           planId + "\r\n--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"file\"; "
                           "filename=\"filename.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n" +
                           picture + "\r\n--" + boundary + "--");
    auto reply = envelopeOf(send(std::move(request)));
    ASSERT_EQ(error(reply), 0) << reply.dump();
    const std::string url = reply["data"].value("imageUrl", "");
    const std::string prefix = core_->origin() + "/images/dreamPlan/upload/";
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    // 128 bits are 32 hex digits, and the 4 more are the extension with its dot.
    EXPECT_EQ(url.size(), prefix.size() + 32 + 4) << "a 128-bit random key names it";

    // Sends a bare request whose one optional header is the authorization; nullopt stands for a
    // visitor without a session.
    auto fetch = [&](const std::string& address, const std::optional<std::string>& auth) {
        HttpRequest get;
        get.url = address;
        if (auth) get.headers.set("Authorization", *auth);
        return send(std::move(get));
    };
    auto owner = fetch(url, authorization(user_.userId, user_.token));
    EXPECT_EQ(owner.statusCode, 200);
    EXPECT_EQ(owner.bodyText(), picture);

    auto other = core_->createUserWithSession("13800009999");
    ASSERT_TRUE(other);
    // No session, another user's valid session, the owner's id with that user's token, and the
    // owner's id with an unknown token. Knowing the owner's id is therefore not enough. The answer
    // is 404 each time, the same as for an address with no picture.
    const std::optional<std::string> refused[] = {
        std::nullopt,
        authorization(other->userId, other->token),
        authorization(user_.userId, other->token),
        authorization(user_.userId, "0123456789abcdef"),
    };
    for (const auto& auth : refused)
        EXPECT_EQ(fetch(url, auth).statusCode, 404) << auth.value_or("no session");
    // The sequential address of old answers nothing.
    EXPECT_EQ(fetch(prefix + "1.jpg", authorization(user_.userId, user_.token)).statusCode, 404);
    // A session that ended no longer sees it.
    core_->store().endSession(user_.token);
    EXPECT_EQ(fetch(url, authorization(user_.userId, user_.token)).statusCode, 404);
}

}  // namespace
