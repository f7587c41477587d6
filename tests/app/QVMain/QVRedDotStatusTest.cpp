// The red-dot status request and the experience-gold tip: the body, the reply parsing that
// keeps earlier values, the seen list per user (30 entries, the old single key moved in),
// and the request after a login against qv-server.

#include "QVLaunch/Model/QVLoadRedDotStatusRequest.h"
#include "server/QVTestServer.h"
#include "server/routes/ShellFrameRoutes.h"
#include "tests/app/QVBaseLib/QVPointAtServer.h"
#include "tests/app/QVMain/QVMainTestFixture.h"
#include "tests/support/QVLoopbackWait.h"

// The helpers build replies by hand and read the stored seen list straight from the saved state,
// so a test can check what was written and not just what the manager answers.
class QVRedDotStatusTest : public QVMainTest {
  protected:
    // The defaults describe a successful reply of type 322, which the gold manager takes; a test
    // changes error or type to get a reply that must be ignored.
    static nlohmann::json reply(nlohmann::json data, long error = 0, long type = 322) {
        return {{"control", {{"type", type}, {"error", error}, {"message", ""}}}, {"data", data}};
    }
    std::shared_ptr<QVMyExperienceGoldRedTipMgr> gold() {
        return QVMyExperienceGoldRedTipMgr::sharedInstance();
    }
    // A missing key gives JSON null here, so a comparison with an expected list fails cleanly
    // instead of reading an empty optional.
    static nlohmann::json seenList() {
        return QVBaseLibCommon::stateObjectForKey(KQVLatestExperienceGoldIDList)
            .value_or(nlohmann::json());
    }
};

TEST_F(QVRedDotStatusTest, BuilderBodyAndImageTypes) {
    // Sizes 1 to 4 map to themselves, 5 maps to 6, and both 0 and 9 come out as 3.
    for (auto [sizeType, imageType] :
         {std::pair{0L, 3L}, {1L, 1L}, {2L, 2L}, {3L, 3L}, {4L, 4L}, {5L, 6L}, {9L, 3L}})
        EXPECT_EQ(QVLoadRedDotStatusBuilder::imageTypeForScreenSizeType(sizeType), imageType);
    // Size class 5 has to appear as imageType=6 in the body below, which ties the builder to the
    // mapping checked above.
    platform::ui::Screen::mainScreen().setSizeClass(5);
    auto builder = QVLoadRedDotStatusBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData();
    EXPECT_EQ(builder->requestURL(), QVBaseLibCommon::baseURL() + "v3/loadRedDotStatus");
    const std::string& body = builder->postData();
    // rfind with position 0 can match only at the very start, so this is a prefix check: the empty
    // user fields open the body, in this order.
    EXPECT_EQ(body.rfind("userId=&token=&verificationSign=", 0), 0u);
    EXPECT_NE(body.find("&imageType=6&statistics="), std::string::npos) << body;
    EXPECT_NE(body.find("&packageName="), std::string::npos);
}

TEST_F(QVRedDotStatusTest, ParserKeepsItemsOfEarlierRepliesForMissingKeys) {
    auto parser = QVLoadRedDotStatusParser::jsonParserWithSelfClass();
    parser->setSourceData(reply({{"account", {{"experienceGoldId", "g1"}}},
                                 {"event", {{"eventId", 7}}},
                                 {"announcement", {{"announcementId", "a1"}}},
                                 {"plan", {{"updateTagId", "p1"}}}}));
    EXPECT_EQ(parser->type(), 322);
    // The reply carries the number 7 and the item gives it back as the string "7", so numeric ids
    // are accepted as text.
    EXPECT_EQ(parser->discoveryEventItem()->eventId, "7");
    // Only "plan" (and a non-object "event"): the others keep the earlier values.
    parser = QVLoadRedDotStatusParser::jsonParserWithSelfClass();
    parser->setSourceData(reply({{"plan", {{"updateTagId", "p2"}}}, {"event", "x"}}));
    EXPECT_EQ(parser->planListEventItem()->updateTagId, "p2");
    EXPECT_EQ(parser->accountEventItem()->experienceGoldId, "g1");
    EXPECT_EQ(parser->discoveryEventItem()->eventId, "7");
    EXPECT_EQ(parser->announcementEventItem()->announcementId, "a1");
    // An object without its inner key clears the item.
    parser->setSourceData(reply({{"account", nlohmann::json::object()}}));
    // An empty account differs from a missing one: the missing one kept g1 above, the empty one
    // drops it.
    EXPECT_FALSE(parser->accountEventItem()->experienceGoldId);
}

// The check answers true when there is nothing new to show. For u1, g1 is unseen until it is saved
// and seen afterwards; for u2 it is unseen again, because the entries are kept by user id.
TEST_F(QVRedDotStatusTest, EachUserHasTheirOwnSeenEntries) {
    gold()->handleSetMyExperienceGoldIdEvent("g1");
    gold()->handleSetMyExperienceGoldIdEvent("");  // empty changes nothing
    EXPECT_EQ(gold()->experienceGoldId(), "g1");
    EXPECT_TRUE(gold()->handleCheckMyExperienceGoldRedTipStatus());  // a visitor: no dot

    logIn("u1");
    EXPECT_FALSE(gold()->handleCheckMyExperienceGoldRedTipStatus());
    gold()->handleSaveLatestExperienceGoldIdEvent();
    EXPECT_TRUE(gold()->handleCheckMyExperienceGoldRedTipStatus());
    gold()->handleSaveLatestExperienceGoldIdEvent();  // no second entry
    // Each entry is an object with one pair, user id to gold id, and saving the same pair twice
    // must leave a single entry.
    EXPECT_EQ(seenList(), nlohmann::json::parse(R"([{"u1":"g1"}])"));

    logIn("u2");
    EXPECT_FALSE(gold()->handleCheckMyExperienceGoldRedTipStatus());
}

// In all 31 ids are saved, g0 before the loop and g1 to g30 inside it. With a limit of 30, saving
// g30 pushes g0 out at the front, so the list then starts with g1.
TEST_F(QVRedDotStatusTest, TheThirtyFirstEntryDropsTheOldest) {
    logIn("u1");
    gold()->handleSetMyExperienceGoldIdEvent("g0");
    gold()->handleSaveLatestExperienceGoldIdEvent();
    for (int i = 1; i <= 30; ++i) {
        gold()->handleSetMyExperienceGoldIdEvent("g" + std::to_string(i));
        gold()->handleSaveLatestExperienceGoldIdEvent();
    }
    auto list = seenList();
    ASSERT_EQ(list.size(), 30u);
    EXPECT_EQ(list.front(), nlohmann::json({{"u1", "g1"}}));
    gold()->handleSetMyExperienceGoldIdEvent("g0");
    // Having lost its entry, g0 counts as unseen again although u1 saved it before.
    EXPECT_FALSE(gold()->handleCheckMyExperienceGoldRedTipStatus());
}

TEST_F(QVRedDotStatusTest, TheOldSingleIdMovesIntoTheListOfTheLoggedInUser) {
    // The old key holds a bare id that names no user, so the entry made from it has to be filed
    // under whoever is logged in, here u9.
    QVBaseLibCommon::saveStateValue("g7", KQVLatestExperienceGoldID);
    logIn("u9");
    gold()->handleSetMyExperienceGoldIdEvent("g7");
    // True without any save by u9, since g7 came over from the old key.
    EXPECT_TRUE(gold()->handleCheckMyExperienceGoldRedTipStatus());
    // The old key must be gone after the move, or the same id could be moved in again for the next
    // user.
    EXPECT_FALSE(QVBaseLibCommon::stateObjectForKey(KQVLatestExperienceGoldID));
    EXPECT_EQ(seenList(), nlohmann::json::parse(R"([{"u9":"g7"}])"));
}

TEST_F(QVRedDotStatusTest, OwnReplyTakesTheIdAsItCameAndRefreshesTheAccountDot) {
    auto main = platform::ui::ViewController::make<QVMainViewController>();
    showStack(main);
    // Registers the frame as the app's main screen, so the refresh after the reply has an account
    // dot to show.
    AppDelegate::setMainViewController(main);
    logIn("u1");
    gold()->handleSetMyExperienceGoldIdEvent("g1");
    gold()->handleLaunchResponse(reply({{"account", {{"experienceGoldId", "g2"}}}}));
    EXPECT_EQ(gold()->experienceGoldId(), "g2");
    EXPECT_FALSE(main->mineTipView()->isHidden());
    // Another type or an error changes nothing.
    gold()->handleLaunchResponse(reply({{"account", {{"experienceGoldId", "g3"}}}}, -1));
    // This reply has no error and is turned away by its type 325 alone, as the one before it is by
    // its error of -1 alone.
    gold()->handleLaunchResponse(reply({{"account", {{"experienceGoldId", "g3"}}}}, 0, 325));
    EXPECT_EQ(gold()->experienceGoldId(), "g2");
}

TEST_F(QVRedDotStatusTest, AfterALoginTheRequestBringsTheUsersExperienceGold) {
    // The reply has to come over a real loopback connection here, so the client must be online
    // before the first request.
    platform::HttpClient::setOffline(false);
    QVTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.error();
    qvPointAppAtServer(server);
    auto session = server.createUserWithSession("13800001234");
    ASSERT_TRUE(session);
    // Stores the session the server itself made, so the user id and token that the app sends
    // belong to a user the server knows.
    QVUserAccount::sharedUserAccount().saveUserAccount(session->userId, session->token,
                                                       "13800001234");
    auto main = platform::ui::ViewController::make<QVMainViewController>();
    showStack(main);
    AppDelegate::setMainViewController(main);
    EXPECT_TRUE(main->mineTipView()->isHidden());

    gold()->handleUpdateMyExperienceGoldIdEvent();
    // The reply comes in later, so the test waits for the id to appear; this works because no id
    // has been set before.
    EXPECT_TRUE(qvRunLoopUntil([&] { return gold()->experienceGoldId().has_value(); }));
    // The expected id is read from the server's default configuration, so a new default there does
    // not break this test.
    EXPECT_EQ(gold()->experienceGoldId(), qvserver::ShellFrameConfig{}.experienceGoldId);
    EXPECT_FALSE(main->mineTipView()->isHidden());
}
