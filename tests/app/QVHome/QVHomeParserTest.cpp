// The home reply's parser: both shapes into their records, what a reply lacking a section
// leaves behind, the experience-gold texts, values of the wrong kind, the shape chosen by
// the login state (or by the state the request was sent with), and fresh records on reset.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVHome/Model/QVHomeParser.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"

namespace {

using nlohmann::json;

// The tests pass hand-built replies to a parser through setSourceData and then read its records,
// with no server involved. Two full sample replies, one for a user and one for a visitor, serve as
// the base, and a test erases or overwrites single fields in its own copy. Unless the parser is
// told which shape to read, the login state at the moment of parsing decides, so logIn() has to
// come before a user's reply is parsed. Parsing twice with one parser works on what the first
// reply left, and several tests depend on that.
json homeEnvelope(json data) {
    return {{"control", {{"type", 113}, {"error", 0}, {"serverTime", 1700000000000.0}}},
            {"data", std::move(data)}};
}

// The values are mostly chosen to differ from a blank record, so a field that is not read shows up
// as a failure. Two are special: planPopStatus is a number sent as text, and exprsGoldDescription
// has two ## marks, so replacing only the first would be noticed.
json loggedInData() {
    return {
        {"announcementInfo",
         {{"announcementDescription", "公告"},
          {"announcementLinkUrl", "https://h5/notice"},
          {"announcementStatus", 2},
          {"jumpType", 1}}},
        {"activitysInfo",
         {{"jumpType", 3},
          {"isShowActivity", 1},
          {"activityIconUrl", "https://img/a.png"},
          {"activityLinkUrl", "https://h5/a"}}},
        {"operationInfo",
         {{"operationImageUrl", "https://img/op.png"},
          {"operationDescription", "加息"},
          {"linkDescription", "去看看"},
          {"operationLinkUrl", "https://h5/op"},
          {"jumpType", 2}}},
        {"earningsInfo",
         {{"yesterdayEarnings", "1.23"},
          {"totalEarnings", "45.60"},
          {"totalAssets", "1000.00"},
          {"earningsStatus", 1},
          {"earningsStatusTitle", "收益计算中"},
          {"earningsStatusDescription", "买入次日计息"},
          {"earningsExpectedAmount", "0.12"},
          {"totalAssetsLinkUrl", "https://h5/assets"},
          {"yesterdayEarningsLinkUrl", "https://h5/earnings"},
          {"exprsGoldAmount", "888"},
          {"exprsGoldDescription", "体验金##元，再得##元"}}},
        {"demandInfo",
         {{"sevenDayYield", "4.2350"},
          {"sevenDayYieldImageUrl", "https://img/b.png"},
          {"earningsDescription", "七日年化"},
          {"arriveTimeTitle", "今日买入，明日计息"},
          {"demandBottomDescription", "1元起投"}}},
        {"planPopInfo", {{"planPopStatus", "2"}, {"planId", "p1"}, {"planDetailId", "d1"}}},
        {"restrictionBuyInfo", {{"restrictionBuyShowType", 1}, {"restrictionBuyTitle", "限购"}}},
        {"userType", 2},
        {"awardImageUrl", "https://img/award.png"},
        {"demandThemeType", 1},
        {"newUserTransformInfo",
         {{"status", 3},
          {"demandStatus", 1},
          {"linkedUrl", "https://h5/guide"},
          {"statusDescriptionArray", {"注册", "绑卡"}}}}};
}

// The second of the three banner entries is a string on purpose, and the notice has no link
// address. The extra braces around the security entry make securityInfo an array with one object,
// not an object.
json visitorData() {
    return {{"announcementInfo", {{"announcementDescription", "访客公告"}}},
            {"banners",
             {{{"imageUrl", "https://img/1.png"}, {"linkUrl", "https://h5/1"}, {"jumpGoal", 0}},
              "not an object",
              {{"imageUrl", "https://img/2.png"}, {"linkUrl", ""}, {"jumpGoal", 1}}}},
            {"demandInfo", {{"sevenDayYield", "4.1000"}, {"learnMoreDesc", "随存随取"}}},
            {"securityInfo",
             {{{"securityImageUrl", "https://img/s.png"}, {"securityH5Url", "https://h5/s"}}}},
            {"newUserAwardImageUrl", "https://img/new.png"},
            {"awardSecImageUrl", "https://img/sec.png"}};
}

class QVHomeParserTest : public QVCoreTest {
  protected:
    // A parser of its own, instead of the shared one, means no records are carried over from
    // another test.
    void SetUp() override {
        QVCoreTest::SetUp();
        parser_ = std::make_shared<QVHomeParser>();
    }
    // Only the saved login matters to the parser here, so the id and the token are made up.
    void logIn() { QVUserAccount::sharedUserAccount().saveUserAccount("u1", "t1", "13800001111"); }
    void parse(const json& data) { parser_->setSourceData(homeEnvelope(data)); }

    std::shared_ptr<QVHomeParser> parser_;
};

TEST_F(QVHomeParserTest, LoggedInReplyFillsEveryRecord) {
    logIn();
    parse(loggedInData());
    const auto& p = *parser_;
    EXPECT_EQ(p.type(), 113);
    EXPECT_EQ(p.noticeItem()->title, "公告");
    EXPECT_EQ(p.noticeItem()->announcementShowType, 2u);
    EXPECT_EQ(p.noticeItem()->announcementJumpType, 1);
    EXPECT_TRUE(p.noticeItem()->isDataAvailable());
    EXPECT_EQ(p.activityItem()->homeActivityJumpType, 3);
    EXPECT_EQ(p.activityItem()->homeActivityButtonStatus, 1);
    // The theme type stands at the top level of the reply, outside activitysInfo, yet ends up in
    // the activity record.
    EXPECT_EQ(p.activityItem()->demandThemeType, 1);
    EXPECT_EQ(p.homeAddRateItem()->jumpStatus, 2u);
    EXPECT_EQ(p.earningsItem()->totalAssets, "1000.00");
    EXPECT_EQ(p.earningsItem()->earningsStatus, 1u);
    EXPECT_EQ(p.earningsItem()->earningsExpectedAmount, "0.12");
    // Each ## is replaced by the amount 888 in the normal text and by **** in the hidden one, so
    // the hidden text gives away no digits.
    EXPECT_EQ(p.earningsItem()->experienceGoldItem->experienceGoldDescriptionNormal,
              "体验金888元，再得888元");
    EXPECT_EQ(p.earningsItem()->experienceGoldItem->experienceGoldDescriptionHidden,
              "体验金****元，再得****元");
    // demandInfo is spread over three records: the yield, the detail and the trade row. The trade
    // record also takes userType and awardImageUrl from the top level.
    EXPECT_EQ(p.sevenDayYieldItem()->sevenDayYield, "4.2350");
    EXPECT_EQ(p.detailItem()->arriveTimeTitle, "今日买入，明日计息");
    EXPECT_EQ(p.tradeItem()->demandBottomDescription, "1元起投");
    EXPECT_EQ(p.tradeItem()->experienceGlodUserType, 2);
    EXPECT_EQ(p.tradeItem()->awardImageUrl, "https://img/award.png");
    EXPECT_EQ(p.planLayerItem()->layerShowType, 2) << "digits sent as text read as the number";
    EXPECT_EQ(p.planLayerItem()->detailId, "d1");
    EXPECT_EQ(p.restrictionBuyItem()->restrictionBuyShowType, 1);
    ASSERT_TRUE(p.transformInfoItem());
    EXPECT_EQ(p.transformInfoItem()->status, 3);
    EXPECT_EQ(p.transformInfoItem()->statusDescriptionArray.size(), 2u);
    EXPECT_TRUE(p.banners().empty()) << "a logged-in reply never touches the banners";
}

TEST_F(QVHomeParserTest, VisitorReplyFillsItsRecordsAndSkipsNonObjects) {
    parse(visitorData());
    const auto& p = *parser_;
    // The string entry is dropped and the others keep their order, so index 1 is the third entry
    // sent.
    ASSERT_EQ(p.banners().size(), 2u);
    EXPECT_EQ(p.banners()[0]->linkUrl, "https://h5/1");
    EXPECT_EQ(p.banners()[1]->jumpGoal, 1);
    ASSERT_EQ(p.securityItem()->securityInfoList.size(), 1u);
    EXPECT_EQ(p.securityItem()->securityInfoList[0]->linkH5Url, "https://h5/s");
    // The visitor's detail text comes from learnMoreDesc.
    EXPECT_EQ(p.detailItem()->descriptionText, "随存随取");
    EXPECT_EQ(p.sevenDayYieldItem()->sevenDayYield, "4.1000");
    EXPECT_EQ(p.rookieUserAwardItem()->rookieUserAwardImageUrl, "https://img/new.png");
    EXPECT_EQ(p.awardSecImageUrl(), "https://img/sec.png");
    EXPECT_FALSE(p.noticeItem()->isDataAvailable()) << "a notice without a link";
    EXPECT_EQ(p.earningsItem()->totalAssets, "") << "a visitor parse leaves the earnings";
}

// What a second reply lacking one section leaves of the first.
TEST_F(QVHomeParserTest, MissingSectionsKeepOrResetAsTheyShould) {
    // The check is a function because the outcomes differ in kind: a kept value, a blank text or a
    // null record.
    struct Case {
        const char* name;
        const char* removed;
        std::function<void(const QVHomeParser&)> check;
    };
    // Earnings, notice and restriction keep their earlier values when their section is missing.
    // The guide becomes null and the award image becomes empty, so an old guide step or award
    // cannot linger. A caller that changes users must reset the records, since the kept values
    // would be those of the user before.
    const Case cases[] = {
        {"earnings", "earningsInfo",
         [](const QVHomeParser& p) {
             EXPECT_EQ(p.earningsItem()->totalAssets, "1000.00");
             // The gold texts do not follow the other earnings fields: without the section they
             // fall back to two spaces, while totalAssets stays.
             EXPECT_EQ(p.earningsItem()->experienceGoldItem->experienceGoldDescriptionNormal, "  ");
             EXPECT_EQ(p.earningsItem()->experienceGoldItem->experienceGoldDescriptionHidden, "  ");
         }},
        {"guide", "newUserTransformInfo",
         [](const QVHomeParser& p) { EXPECT_FALSE(p.transformInfoItem()); }},
        {"notice", "announcementInfo",
         [](const QVHomeParser& p) { EXPECT_EQ(p.noticeItem()->title, "公告"); }},
        {"restriction", "restrictionBuyInfo",
         [](const QVHomeParser& p) {
             EXPECT_EQ(p.restrictionBuyItem()->restrictionBuyShowType, 1);
         }},
        {"trade", "awardImageUrl",
         [](const QVHomeParser& p) { EXPECT_EQ(p.tradeItem()->awardImageUrl, ""); }},
    };
    logIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new parser per case ensures that what is left over comes from the full first reply and
        // not from the previous case.
        parser_ = std::make_shared<QVHomeParser>();
        parse(loggedInData());
        json second = loggedInData();
        // The second reply is otherwise identical, so any difference in the records comes from the
        // one missing key.
        second.erase(c.removed);
        parse(second);
        c.check(*parser_);
    }
}

TEST_F(QVHomeParserTest, ExperienceGoldNeedsBothTexts) {
    struct Case {
        const char* amount;
        const char* description;
        const char* normal;
        const char* hidden;
    };
    // An empty amount or an empty description gives two spaces for both texts. A description
    // without ## passes unchanged, so its normal and hidden texts are the same.
    const Case cases[] = {{"5", "得##元", "得5元", "得****元"},
                          {"", "得##元", "  ", "  "},
                          {"5", "", "  ", "  "},
                          {"5", "没有占位", "没有占位", "没有占位"}};
    logIn();
    for (const auto& c : cases) {
        json data = loggedInData();
        data["earningsInfo"]["exprsGoldAmount"] = c.amount;
        data["earningsInfo"]["exprsGoldDescription"] = c.description;
        // The parser is shared by the cases, so each parse has to overwrite the last texts. The
        // second case must turn the 得5元 of the first back into blanks.
        parse(data);
        auto gold = parser_->earningsItem()->experienceGoldItem;
        EXPECT_EQ(gold->experienceGoldDescriptionNormal, c.normal) << c.description;
        EXPECT_EQ(gold->experienceGoldDescriptionHidden, c.hidden) << c.description;
    }
}

TEST_F(QVHomeParserTest, WrongKindsReadAsDefaults) {
    logIn();
    json data = loggedInData();
    // An array cannot be read as a number and gives 0, unlike the text "2" of the sample, which is
    // read as 2.
    data["planPopInfo"]["planPopStatus"] = json::array({1});
    // The two missing fields end differently: the expected amount is left unset, so absence can be
    // told from an empty text, while the status title becomes an empty string.
    data["earningsInfo"].erase("earningsExpectedAmount");
    data["earningsInfo"].erase("earningsStatusTitle");
    // A number where text is expected is turned into its digits and not dropped.
    data["earningsInfo"]["totalAssets"] = 12.5;
    parse(data);
    EXPECT_EQ(parser_->planLayerItem()->layerShowType, 0);
    EXPECT_FALSE(parser_->earningsItem()->earningsExpectedAmount);
    EXPECT_EQ(parser_->earningsItem()->earningsStatusTitle, "");
    EXPECT_EQ(parser_->earningsItem()->totalAssets, "12.5");

    // "data" that is no object leaves every record as it was.
    parser_->setSourceData({{"control", {{"type", 113}}}, {"data", "nope"}});
    EXPECT_EQ(parser_->earningsItem()->totalAssets, "12.5");
}

TEST_F(QVHomeParserTest, ShapeFollowsTheLoginStateOrTheRequestsState) {
    // Logged out: a logged-in reply is read as a visitor's.
    parse(loggedInData());
    // The earnings are not part of the visitor's shape and stay blank. The notice is read in both
    // shapes, so its title arrives even so.
    EXPECT_EQ(parser_->earningsItem()->totalAssets, "");
    EXPECT_EQ(parser_->noticeItem()->title, "公告");

    // Told the reply was asked for by a user: read as a user's, whatever the state now.
    parser_->setReadsLoginnedShape(true);
    parse(loggedInData());
    EXPECT_EQ(parser_->earningsItem()->totalAssets, "1000.00");

    // Told it was a visitor's request while a user is logged in.
    logIn();
    // The override has to work in this direction too: false wins although a user is now logged in.
    parser_->setReadsLoginnedShape(false);
    parse(visitorData());
    EXPECT_EQ(parser_->banners().size(), 2u);
}

TEST_F(QVHomeParserTest, EmptyBannersEmptyTheListAndResetMakesFreshRecords) {
    parse(visitorData());
    json data = visitorData();
    // A present but empty array is an instruction to clear the list, so the two banners of the
    // first reply must go.
    data["banners"] = json::array();
    parse(data);
    EXPECT_TRUE(parser_->banners().empty());

    logIn();
    parse(loggedInData());
    // This keeps the old record alive past the reset, as a row still on screen would.
    auto before = parser_->earningsItem();
    // An owner is set first, so that finding none after the reset proves it was cleared.
    parser_->setRecordsOwner("u1");
    parser_->resetRecords();
    // The reset must put new objects in place of the old ones. Blanking them in place would also
    // empty rows that still point to them.
    EXPECT_NE(parser_->earningsItem(), before);
    EXPECT_EQ(parser_->earningsItem()->totalAssets, "");
    EXPECT_FALSE(parser_->recordsOwner());
    EXPECT_EQ(before->totalAssets, "1000.00") << "rows still drawn keep their values";
}

}  // namespace
