// The plan catalogue's reply: groups and plans in one flat list in reply order, with the
// malformed parts of a reply skipped rather than failing the whole list.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "QVBaseLib/QVCache/QVCacheMgr.h"
#include "QVPlansList/Model/QVPlanListModels.h"

namespace {

// "G:<title>" for a header, "P:<subtitle>" for a plan.
std::vector<std::string> planRowNames(const std::vector<QVPlanListRow>& rows) {
    std::vector<std::string> names;
    // A row without a group is read as a plan with no further check, so the parser has to set one
    // of the two on each row.
    for (const auto& row : rows)
        names.push_back(row.group ? "G:" + row.group->planGroupTitle
                                  : "P:" + row.plan->planSubtitle);
    return names;
}

nlohmann::json planGroup(const std::string& title, nlohmann::json plans) {
    nlohmann::json group{{"planGroupTitle", title}, {"planGroupIconUrl", "icon-" + title}};
    // Null plans leave the key out altogether instead of storing a null. Any other value goes in
    // as it is, even a plain text, which is how the malformed group is made.
    if (!plans.is_null()) group["planGroupList"] = std::move(plans);
    return group;
}

nlohmann::json planNamed(const std::string& subtitle) { return {{"planSubtitle", subtitle}}; }

}  // namespace

TEST(QVPlanListParserTest, RepliesGiveHeadersThenPlansInOrder) {
    using Names = std::vector<std::string>;
    // The expected rows are written in the form planRowNames returns, and the text in what labels
    // a failure.
    struct Case {
        const char* what;
        nlohmann::json data;
        Names rows;
    };
    // Bad elements are dropped one by one: a plan array of 2, a1 and null still gives G:A and
    // P:a1. A group's header doesn't depend on its plans, so it stays even when they are missing
    // or unreadable. In the case where planList is not an array, the nested braces hold a key and
    // its value, which nlohmann::json builds as an object.
    const std::vector<Case> cases = {
        {"two groups",
         {{"planList",
           {planGroup("A", {planNamed("a1"), planNamed("a2")}),
            planGroup("B", {planNamed("b1")})}}},
         {"G:A", "P:a1", "P:a2", "G:B", "P:b1"}},
        {"a group without plans keeps its header",
         {{"planList", {planGroup("A", nullptr), planGroup("B", {planNamed("b1")})}}},
         {"G:A", "G:B", "P:b1"}},
        {"a group whose plans are no array", {{"planList", {planGroup("A", "x")}}}, {"G:A"}},
        {"elements that are no objects are skipped",
         {{"planList", {1, "x", planGroup("A", {2, planNamed("a1"), nullptr})}}},
         {"G:A", "P:a1"}},
        {"no planList", nlohmann::json::object(), {}},
        {"planList not an array", {{"planList", {{"planGroupTitle", "A"}}}}, {}},
        {"data not an object", nlohmann::json::array({1}), {}},
    };
    auto parser = QVPlanListParser::jsonParserWithSelfClass();
    for (const auto& c : cases) {
        // The shared parser holds the last reply's rows: each parse must start afresh.
        parser->setDataDictionary(
            nlohmann::json{{"planList", {planGroup("old", {planNamed("old")})}}});
        // The old rows give the empty cases their force: with no planList, a parser that merely
        // returned early would still hold G:old and P:old.
        parser->setDataDictionary(c.data);
        EXPECT_EQ(planRowNames(parser->itemList()), c.rows) << c.what;
    }
    // The setter also accepts no dictionary at all, which has to read as an empty list.
    parser->setDataDictionary(std::nullopt);
    EXPECT_TRUE(parser->itemList().empty());
    EXPECT_EQ(QVPlanListParser::jsonParserWithSelfClass(), parser) << "one reused instance";
    // The cache is shared by the whole process, so it is emptied to keep this test's data away
    // from later ones.
    QVCacheMgr::sharedCacheMgr().clearAllCacheData();
}

TEST(QVPlanListParserTest, PlanRecordMapsItsOwnKeysAndDefaultsTheMissingOnes) {
    // The text values all differ, so two swapped keys would show up. Both jump keys are present
    // with different numbers, and planStatus is deliberately given as text.
    const auto full = QVPlanListItem::itemWithDictionary({{"planId", "p1"},
                                                          {"planH5Url", "https://h5"},
                                                          {"planImageUrl", "img"},
                                                          {"planDetailId", "d1"},
                                                          {"planIconUrl", "icon"},
                                                          {"planSubtitle", "sub"},
                                                          {"planDesc", "desc"},
                                                          {"planSecondDesc", "second"},
                                                          {"newUsersDesc", "new"},
                                                          {"newTagImageUrl", "tag"},
                                                          {"planType", 5},
                                                          {"planStatus", "2"},
                                                          {"planJumpType", 3},
                                                          {"jumpType", 5},
                                                          {"planGroupType", 1}});
    EXPECT_EQ(full->planId, "p1");
    EXPECT_EQ(full->planH5Url, "https://h5");
    EXPECT_EQ(full->planDetailId, "d1");
    // This field and indexIconImageUrl have names unlike their keys in the reply, newUsersDesc and
    // newTagImageUrl.
    EXPECT_EQ(full->addNewUsersDesc, "new");
    EXPECT_EQ(full->indexIconImageUrl, "tag");
    EXPECT_EQ(full->planSecondDesc, "second");
    EXPECT_EQ(full->planType, 5u);
    EXPECT_EQ(full->planStatus, 2u) << "a numeric text reads as its number";
    EXPECT_EQ(full->planJumpType, 5u) << "jumpType wins over planJumpType";
    EXPECT_EQ(full->planGroupType, 1u);

    // With jumpType absent the record falls back to planJumpType, so 3 is kept here where the full
    // record above took 5.
    const auto older = QVPlanListItem::itemWithDictionary({{"planJumpType", 3}});
    EXPECT_EQ(older->planJumpType, 3u);
    // Missing texts become empty and missing numbers become 0, so a reader of the record can't
    // tell an absent number from a real 0.
    EXPECT_EQ(older->planSubtitle, "");
    EXPECT_EQ(older->planType, 0u);
    EXPECT_EQ(older->planGroupType, 0u);
    // The account tab's own key names are not the record's.
    const auto renamed =
        QVPlanListItem::itemWithDictionary({{"addNewUsersDesc", "x"}, {"indexIconImageUrl", "y"}});
    // The keys given here match the field names exactly and are still ignored, because the record
    // reads only the reply's own names for them.
    EXPECT_EQ(renamed->addNewUsersDesc, "");
    EXPECT_EQ(renamed->indexIconImageUrl, "");
}
