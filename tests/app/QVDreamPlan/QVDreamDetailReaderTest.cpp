// The detail reply's reader: the records per plan state, the money texts, the picture tiers,
// the request's address and parameters, and what an incomplete reply keeps from the one before.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "QVDreamPlan/Model/QVDreamPlanDetailRequests.h"
#include "tests/support/QVTestEnvironment.h"

namespace {

using nlohmann::json;

// Hands JSON replies written in the test straight to the detail parser and checks the items it
// fills, so no server takes part. The reply below is the full saving plan that the text test and
// the carry-over test load; the other tests pass short replies with a few members. Data goes in
// through setDataDictionary and comes out through the detail, progress, tips, accelerate, stop,
// finished and turn-in items. The fixture gives each test its own parser, while the last test uses
// the shared one, whose contents outlive a single reply, so there the order of the calls matters.
json savingReply() {
    // Amounts and flags come both as numbers and as texts (goalMoney and savedMoney,
    // autoTurnInType and manualTurnInType); both forms have to read alike.
    return {{"currentAssert", "1500.00"},
            {"goalMoney", 10000},
            {"savedMoney", "2500.5"},
            {"dreamPlanProgress", 0.25},
            {"dreamStatus", 1},
            {"dreamPlanTitle", "去冰岛"},
            {"goalDate", "2027-06-30"},
            {"dreamPlanCreateTime", "2026-11-17"},
            {"dreamPlanStopTime", "2026-12-17"},
            {"finishEndDescription", "梦想达成##恭喜你"},
            {"dreamPlanSavingCount", 2},
            {"autoTurnInInfo",
             {{"autoTurnInType", 1},
              {"manualTurnInType", "1"},
              {"lastDealingType", 0},
              {"dealingType", 1},
              {"lastDealingTips", "处理中"}}}};
}

class QVDreamDetailReaderTest : public ::testing::Test {
  protected:
    // Declared before the parser, so the environment is set up first and torn down last.
    qvtest::QVTestEnvironment env_;
    std::shared_ptr<QVDreamPlanDetailParser> parser_ = std::make_shared<QVDreamPlanDetailParser>();
};

TEST_F(QVDreamDetailReaderTest, RequestIsAGetWithThePlanId) {
    auto request = QVLoadDreamPlanDetailRequest::initWithWithDreamPlanId("dp7");
    EXPECT_EQ(request->requestUrl(), "v1/plan/dreamPlan/detail");
    EXPECT_EQ(request->requestMethod(), QVRequestMethodGet);
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(request->requestParameters(), (json{{"dreamPlanId", "dp7"}}));
}

TEST_F(QVDreamDetailReaderTest, TextsAndAmountsOfASavingPlan) {
    parser_->setDataDictionary(savingReply());
    const auto& detail = *parser_->detailItem();
    EXPECT_EQ(detail.currentAssert, QVMoney::fromFen(150000));
    // What is still missing is goal minus saved: 10000.00 - 2500.50 = 7499.50, held as 749950 fen.
    // The header and the tip below show this same amount.
    EXPECT_EQ(detail.surplusMoney, QVMoney::fromFen(749950));
    EXPECT_EQ(detail.dreamStatus, 1u);
    EXPECT_EQ(detail.dreamPlanSavingCount, 2);
    EXPECT_EQ(parser_->progressItem()->surplusMoney, "还需: 7,499.50元");
    EXPECT_EQ(parser_->progressItem()->dreamPlanTitle, "去冰岛");
    // 0.25 lies on the border of two tiers and takes the upper one.
    EXPECT_EQ(parser_->progressItem()->dreamPlanTipsImageName, "dreamProgress_25%_50%");
    EXPECT_EQ(parser_->tipsItem()->tipsDescription, "只需再攒7,499.50元就可以达成梦想了哦！");
    EXPECT_EQ(parser_->accelerateItem()->savedMoney, "累计已攒入2,500.50元");
    // The stop and finished items are filled from the reply even though the plan is still saving.
    EXPECT_EQ(parser_->stopItem()->goalMoney, "已攒金额: 2,500.50元");
    EXPECT_EQ(parser_->stopItem()->dreamPlanCreateTime, "梦想添加时间: 2026-11-17");
    // The end description is cut at "##": the part before it is the title, the part after it the
    // subtitle.
    EXPECT_EQ(parser_->finishedItem()->dreamPlanStopTitle, "梦想达成");
    EXPECT_EQ(parser_->finishedItem()->dreamPlanStopSubTitle, "恭喜你");
    const auto& turnIn = *parser_->dreamPlanAutoTurnInItem();
    EXPECT_EQ(turnIn.autoTurnInType, 1u);
    EXPECT_EQ(turnIn.manualTurnInType, 1u);
    EXPECT_EQ(turnIn.dealingType, 1u);
    EXPECT_EQ(turnIn.lastDealingTips, "处理中");
}

// The state decides the header's picture and the stopped card's status text.
TEST_F(QVDreamDetailReaderTest, StatePictureAndStatusTitle) {
    // Kept as JSON so that a row can send the status as a number or as text, as the row with "4"
    // does.
    struct Case {
        json status;
        double progress;
        const char* picture;
        const char* statusText;
    };
    // States 3 and 4 override the progress tier: at 0.6 state 0 gets the 50 to 75 picture, state 3
    // the stop face. The other states follow the progress and leave the status text empty after
    // its colon.
    const Case cases[] = {
        {0, 0.6, "dreamProgress_50%_75％", "梦想计划状态: "},
        {1, 0.1, "dreamProgress_0%_25%", "梦想计划状态: "},
        {2, 1.0, "dreamProgress100%", "梦想计划状态: "},
        {3, 0.6, "dreamPlan_stop_face_icon", "梦想计划状态: 提前终止"},
        {"4", 0.6, "dreamPlan_stop_face_icon", "梦想计划状态: 到期未完成"},
        {5, 0.8, "dreamProgress_75%_100%", "梦想计划状态: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status.dump());
        // One parser serves all rows, so the row after "4" also shows that the earlier status text
        // is gone.
        parser_->setDataDictionary(
            json{{"dreamStatus", c.status}, {"dreamPlanProgress", c.progress}});
        EXPECT_EQ(parser_->progressItem()->dreamPlanTipsImageName, c.picture);
        EXPECT_EQ(parser_->stopItem()->dreamPlanStatusTitle, c.statusText);
    }
}

TEST_F(QVDreamDetailReaderTest, ProgressTiers) {
    // A tier includes its lower bound: 0.2499 is still in the first, 0.25 already in the second.
    // Values below 0 or above 1 fall into the end tiers. Names must match to the character, and
    // the 50 to 75 name ends in a full-width percent sign.
    const std::pair<double, const char*> tiers[] = {
        {-0.1, "dreamProgress_0%_25%"},   {0.2499, "dreamProgress_0%_25%"},
        {0.25, "dreamProgress_25%_50%"},  {0.5, "dreamProgress_50%_75％"},
        {0.75, "dreamProgress_75%_100%"}, {1, "dreamProgress100%"},
        {1.3, "dreamProgress100%"},
    };
    for (const auto& [p, name] : tiers)
        EXPECT_EQ(QVDreamPlanDetailParser::progressTierImageName(p), name) << p;
    // A fraction sent as text reads as its number.
    parser_->setDataDictionary(json{{"dreamPlanProgress", "0.5"}});
    EXPECT_DOUBLE_EQ(parser_->progressItem()->progressFloat, 0.5);
}

TEST_F(QVDreamDetailReaderTest, AmountsAreExactAndSignedWhenOverTheGoal) {
    parser_->setDataDictionary(
        json{{"goalMoney", "1000"}, {"savedMoney", 1200}, {"currentAssert", 99.999}});
    // 1000 - 1200 gives -200.00; the minus sign is kept in the texts, not cut to zero.
    EXPECT_EQ(parser_->detailItem()->surplusMoney, QVMoney::fromFen(-20000));
    EXPECT_EQ(parser_->progressItem()->surplusMoney, "还需: -200.00元");
    EXPECT_EQ(parser_->tipsItem()->tipsDescription, "只需再攒-200.00元就可以达成梦想了哦！");
    // A balance with a third decimal is taken to the nearest fen.
    EXPECT_EQ(parser_->detailItem()->currentAssert, QVMoney::fromFen(10000));
    // 0.1 + 0.2 as binary numbers would not add up; the texts do.
    parser_->setDataDictionary(json{{"goalMoney", 0.3}, {"savedMoney", 0.1}});
    // In doubles 0.3 - 0.1 falls just short of 0.2, and cutting that to whole fen would give 19.
    EXPECT_EQ(parser_->detailItem()->surplusMoney, QVMoney::fromFen(20));
    // Missing amounts read as 0.00.
    parser_->setDataDictionary(json::object());
    EXPECT_EQ(parser_->accelerateItem()->savedMoney, "累计已攒入0.00元");
}

// The reader is shared by every plan: what a reply leaves out never keeps an earlier reply's
// finished titles or turn-in record.
TEST_F(QVDreamDetailReaderTest, IncompleteReplyKeepsNothingOfTheEarlierOne) {
    auto parser = QVDreamPlanDetailParser::jsonParserWithSelfClass();
    EXPECT_EQ(parser, QVDreamPlanDetailParser::jsonParserWithSelfClass());
    parser->setDataDictionary(savingReply());
    const auto turnInBefore = parser->dreamPlanAutoTurnInItem();
    // Titles need exactly two parts. These ends give one part, three parts and an empty text, and
    // all must leave both titles empty.
    for (const char* end : {"没有分隔", "一##二##三", ""}) {
        SCOPED_TRACE(end);
        // Filled again on each pass, so that the empty titles below come from clearing and not
        // from the pass before.
        parser->setDataDictionary(savingReply());
        ASSERT_EQ(parser->finishedItem()->dreamPlanStopTitle, "梦想达成");
        parser->setDataDictionary(json{{"finishEndDescription", end}, {"dreamStatus", 2}});
        EXPECT_EQ(parser->finishedItem()->dreamPlanStopTitle, "");
        EXPECT_EQ(parser->finishedItem()->dreamPlanStopSubTitle, "");
        // Without a turn-in object there is still a record to read, but a reset one:
        // autoTurnInType goes from 1 back to 0.
        ASSERT_TRUE(parser->dreamPlanAutoTurnInItem());
        EXPECT_EQ(parser->dreamPlanAutoTurnInItem()->lastDealingType, 0u);
        EXPECT_EQ(parser->dreamPlanAutoTurnInItem()->autoTurnInType, 0u);
        // Everything else follows the new reply.
        EXPECT_EQ(parser->detailItem()->dreamStatus, 2u);
        EXPECT_EQ(parser->progressItem()->dreamPlanTitle, "");
    }
    // A turn-in object replaces the record; members of another kind read as 0.
    parser->setDataDictionary(
        json{{"autoTurnInInfo", {{"autoTurnInType", json::array()}, {"lastDealingType", 1}}}});
    // Compares the record objects themselves, not their members.
    EXPECT_NE(parser->dreamPlanAutoTurnInItem(), turnInBefore);
    EXPECT_EQ(parser->dreamPlanAutoTurnInItem()->autoTurnInType, 0u);
    EXPECT_EQ(parser->dreamPlanAutoTurnInItem()->lastDealingType, 1u);
    // Data that is no object changes nothing.
    parser->setDataDictionary(json::array({1, 2}));
    // The 0 comes from the turn-in reply just above, which had no status; the array did not set
    // it.
    EXPECT_EQ(parser->detailItem()->dreamStatus, 0u);
    // The 1 from that reply survives, so an array is ignored and not treated as an empty reply,
    // which would have reset the record.
    EXPECT_EQ(parser->dreamPlanAutoTurnInItem()->lastDealingType, 1u);
}

}  // namespace
