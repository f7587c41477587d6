// The detail reply's records and the manager's rows: what each login state and user type
// shows, what a bad, refused or unreachable reply leaves on screen, the per-user cache,
// and the reservation's answer.

#include <gtest/gtest.h>

#include <any>
#include <typeinfo>
#include <vector>

#include "QVBaseLib/QVCache/QVLocalCache.h"
#include "QVCurrentBaby/Model/QVCurrentBabyMgr.h"
#include "QVCurrentBaby/Model/QVCurrentBabyRequests.h"
#include "tests/app/QVCurrentBaby/QVCurrentBabyTestFixture.h"

namespace {

// The manager with what it reported, in order.
class QVCurrentBabyMgrTest : public QVCurrentBabyTest {
  protected:
    void SetUp() override {
        QVCurrentBabyTest::SetUp();
        mgr_ = std::make_shared<QVCurrentBabyMgr>();
        mgr_->setCurrentBabyMgrEventCallBackBlock([this](long code, const std::any& object) {
            codes_.push_back(code);
            if (auto text = std::any_cast<std::string>(&object)) messages_.push_back(*text);
            if (auto ops = std::any_cast<std::shared_ptr<QVCurrentBabyOperationsItem>>(&object))
                operations_ = *ops;
        });
    }
    void TearDown() override {
        settle();  // cache writes still queued finish before the process state goes
        QVCurrentBabyTest::TearDown();
    }
    // The rows as the names of their record classes.
    std::vector<std::string> rows() const {
        std::vector<std::string> names;
        for (const auto& row : *mgr_->dataArray()) {
            const auto& r = *row;
            if (typeid(r) == typeid(QVCurrentBabyTopItem)) names.push_back("top");
            if (typeid(r) == typeid(QVCurrentBabyRatesItem)) names.push_back("rates");
            if (typeid(r) == typeid(QVCurrentBabyAccumulateItem)) names.push_back("figures");
            if (typeid(r) == typeid(QVCurrentBabyBottomItem)) names.push_back("info");
            if (typeid(r) == typeid(QVCurrentBabyUnloginTopItem)) names.push_back("head");
            if (typeid(r) == typeid(QVCurrentBabyUnloginEarningRateItem)) names.push_back("tip");
            if (typeid(r) == typeid(QVCurrentBabyCompareItem)) names.push_back("compare");
        }
        return names;
    }
    void parse(const std::string& bytes) {
        mgr_->handleDetailParserWithResponseData(bytes, false);
        settle();  // the cache's write runs in the background
    }
    std::shared_ptr<QVConnectionItem> answeredItem(const std::string& bytes,
                                                   QVConnectionType type = 101) {
        auto item = std::make_shared<QVConnectionItem>();
        item->setConnectionType(type);
        item->setResponseData(bytes);
        return item;
    }

    std::shared_ptr<QVCurrentBabyMgr> mgr_;
    std::vector<long> codes_;
    std::vector<std::string> messages_;
    std::shared_ptr<QVCurrentBabyOperationsItem> operations_;
};

using Rows = std::vector<std::string>;

TEST_F(QVCurrentBabyMgrTest, RowsFollowTheLoginStateAndTheUserType) {
    struct Case {
        const char* name;
        bool loggedIn;
        long userType;
        const char* tips;
        Rows rows;
        std::vector<long> codes;
    } cases[] = {
        {"visitor", false, 2, "一条提示", {"head", "tip", "compare"}, {0}},
        {"visitor without tips", false, 2, "", {"head", "compare"}, {0}},
        {"new user", true, 1, "新", {"head", "tip", "compare"}, {7, 0}},
        {"holder", true, 2, "", {"top", "rates", "figures", "info"}, {7, 0}},
        {"other type", true, 3, "", {}, {7, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.loggedIn)
            logInAs("10001");
        else
            logOut();
        codes_.clear();
        auto data = currentBabyDetailData();
        data["userType"] = c.userType;
        data["demandTopTips"] = c.tips;
        parse(currentBabyDetailReply(data));
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(codes_, c.codes);
        ASSERT_TRUE(mgr_->currentBabyInfoItem());
        EXPECT_FALSE(mgr_->currentBabyInfoItem()->isLoadByCache);
    }
}

TEST_F(QVCurrentBabyMgrTest, ParserReadsEveryFieldAndToleratesWrongTypes) {
    auto parser = QVCurrentBabyParser::jsonParserWithSelfClass();
    auto data = currentBabyDetailData();
    data["startTime"] = "1767226200";  // a numeric text
    data["extremePolylineData"] = {{{"date", "12-10"}, {"rate", "4.1"}}, 7, {{"rate", "4.3"}}};
    parser->setSourceData(nlohmann::json::parse(currentBabyDetailReply(data)));

    const auto& info = *parser->currenBabyInfoItem();
    EXPECT_EQ(info.userType, 2);
    EXPECT_DOUBLE_EQ(info.iosScale, 1.5);
    EXPECT_EQ(info.demandStatus, 2u);
    EXPECT_DOUBLE_EQ(info.startTime, 1767226200);
    EXPECT_EQ(info.serverTime, 1767225600000);
    EXPECT_EQ(info.newInterestStatus, 1);
    EXPECT_EQ(info.overallGuaranteeUrl, "https://m.qvwealth.test/guarantee.html");
    const auto& rates = parser->currenBabyRatesItem()->rateItemList;
    ASSERT_EQ(rates.size(), 2u) << "the bare number is skipped";
    EXPECT_EQ(rates[1]->date, "");
    EXPECT_EQ(rates[1]->rate, "4.3");
    EXPECT_EQ(parser->currenBabyRatesItem()->homeAddRateType, 1u);
    EXPECT_EQ(parser->currentBabyUnloginTopItem()->accumulatedTurnover, "18.62亿元");
    EXPECT_EQ(parser->currenBabyAccumulateItem()->productAverOwnerJumpUrl,
              "https://m.qvwealth.test/owner.html");
    EXPECT_EQ(parser->currenBabyBottomItem()->displayInformationItemList.size(), 4u);
    ASSERT_TRUE(parser->currentBabyOperationsItem());
    EXPECT_EQ(parser->currentBabyOperationsItem()->showStatus, 1);
    EXPECT_EQ(parser->currentBabyOperationsItem()->jumpType, 3u);

    // A second reply missing sections resets them: no entries, no operations, no pictures.
    auto second = currentBabyDetailData();
    for (const char* key : {"displayInformations", "operations", "demandDetailImageUrlList",
                            "extremePolylineData", "userType"})
        second.erase(key);
    second["registNumber"] = 12;  // a number reads as its text
    const auto sameBottom = parser->currenBabyBottomItem();
    parser->setSourceData(nlohmann::json::parse(currentBabyDetailReply(second)));
    EXPECT_EQ(parser->currenBabyBottomItem(), sameBottom) << "records are refilled, not replaced";
    EXPECT_TRUE(parser->currenBabyBottomItem()->displayInformationItemList.empty());
    EXPECT_TRUE(parser->currenBabyRatesItem()->rateItemList.empty());
    EXPECT_FALSE(parser->currentBabyOperationsItem());
    EXPECT_FALSE(parser->currenBabyCompareItem()->imageUrlList);
    EXPECT_EQ(parser->currenBabyInfoItem()->userType, 0);
    EXPECT_EQ(parser->currentBabyUnloginTopItem()->registNumber, "12");

    // A reply without "data" leaves every record as it was.
    parser->setSourceData(nlohmann::json::parse(currentBabyDetailReply(nullptr)));
    EXPECT_EQ(parser->currentBabyUnloginTopItem()->registNumber, "12");
}

TEST_F(QVCurrentBabyMgrTest, BadRepliesKeepTheRowsOrFallBackToTheCache) {
    logInAs("10001");
    // An earlier visit cached the holder's detail for this user; the page opens on it.
    parse(currentBabyDetailReply(currentBabyDetailData()));
    mgr_ = std::make_shared<QVCurrentBabyMgr>();
    mgr_->setCurrentBabyMgrEventCallBackBlock([this](long code, const std::any& object) {
        codes_.push_back(code);
        if (auto text = std::any_cast<std::string>(&object)) messages_.push_back(*text);
    });
    mgr_->handleLoadCurrentBabyCacheDataEvent();
    ASSERT_TRUE(mgr_->isHaveCache());
    ASSERT_EQ(rows(), (Rows{"top", "rates", "figures", "info"}));
    EXPECT_TRUE(mgr_->currentBabyInfoItem()->isLoadByCache);

    // A fall-back parses the cached copy, which reports its own rebuild (7, 0) first.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<long> codes;
        std::vector<std::string> messages;
    } cases[] = {
        {"another type", currentBabyDetailReply(currentBabyDetailData(), 102), {6}, {}},
        {"refused",
         currentBabyDetailReply(nullptr, 101, -3, "系统繁忙"),
         {1, 7, 0, 0},
         {"系统繁忙"}},
        {"logged out elsewhere",
         currentBabyDetailReply(nullptr, 101, -20401, "请重新登录"),
         {7, 0, 0},
         {}},
        {"unreadable", "<html>", {7, 0, 0}, {}},
        {"empty", "", {7, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        codes_.clear();
        messages_.clear();
        parse(c.bytes);
        EXPECT_EQ(codes_, c.codes);
        EXPECT_EQ(messages_, c.messages);
        EXPECT_EQ(rows(), (Rows{"top", "rates", "figures", "info"}));
    }
}

TEST_F(QVCurrentBabyMgrTest, FailuresOfTheRequestToastOrFallBack) {
    logOut();
    // No details read and no cache: a network failure shows the default rows and tells the
    // page the details did not load.
    mgr_->qvConnectionItem(answeredItem(""),
                           QVNetworkError(QVNetErrorCodeTypeNoNetwork, "网络连接失败"));
    EXPECT_EQ(codes_, (std::vector<long>{2, 0, 8}));
    EXPECT_EQ(rows(), (Rows{"top", "compare"}));

    // The default rows are no details: every failure until a reply is read says so again,
    // a server failure with the server's words.
    codes_.clear();
    messages_.clear();
    mgr_->qvConnectionItem(answeredItem(""),
                           QVNetworkError(QVNetErrorCodeTypeNoNetwork, "网络连接失败"));
    mgr_->qvConnectionItem(answeredItem(""), QVNetworkError(QVNetErrorCodeTypeServer, "服务异常"));
    EXPECT_EQ(codes_, (std::vector<long>{2, 8, 2, 8}));
    EXPECT_EQ(messages_, (std::vector<std::string>{"网络连接失败", "服务异常"}));
    EXPECT_EQ(rows(), (Rows{"top", "compare"}));

    // A good answer of another connection type is ignored; of type 101 it is parsed.
    codes_.clear();
    mgr_->qvConnectionItem(answeredItem(currentBabyDetailReply(currentBabyDetailData()), 113),
                           std::nullopt);
    EXPECT_EQ(codes_, (std::vector<long>{2}));
    mgr_->qvConnectionItem(answeredItem(currentBabyDetailReply(currentBabyDetailData())),
                           std::nullopt);
    EXPECT_EQ(rows(), (Rows{"head", "tip", "compare"}));

    // Details on show: a failure only toasts over them.
    codes_.clear();
    mgr_->qvConnectionItem(answeredItem(""), QVNetworkError(QVNetErrorCodeTypeServer, "服务异常"));
    EXPECT_EQ(codes_, (std::vector<long>{2, 1}));
    EXPECT_EQ(rows(), (Rows{"head", "tip", "compare"}));
}

TEST_F(QVCurrentBabyMgrTest, ACorruptCacheGivesTheDefaultRowsOnce) {
    logOut();
    QVLocalCache::sharedLocalCache().saveToLocalFile("not json", KQVLocalCacheDetailUnLogin, 0);
    settle();
    mgr_->handleLoadCurrentBabyCacheDataEvent();
    EXPECT_TRUE(mgr_->isHaveCache());
    EXPECT_EQ(codes_, (std::vector<long>{0}));
    EXPECT_EQ(rows(), (Rows{"top", "compare"}));
}

TEST_F(QVCurrentBabyMgrTest, TheNextUserNeverSeesThePreviousUsersDetail) {
    // The first user's detail is cached while logged in.
    logInAs("10001");
    auto first = currentBabyDetailData();
    first["hisAnnualizedRateRate"] = "9.9999%";
    parse(currentBabyDetailReply(first));

    // Another user logs in on the same phone: nothing of the first user's is shown.
    logInAs("20002");
    auto page = std::make_shared<QVCurrentBabyMgr>();
    page->handleLoadCurrentBabyCacheDataEvent();
    EXPECT_FALSE(page->isHaveCache());
    ASSERT_EQ(page->dataArray()->size(), 2u) << "the default rows";
    EXPECT_FALSE(page->currentBabyInfoItem());

    // The second user's own reply is cached for them; the first user's copy stays theirs.
    auto second = currentBabyDetailData();
    second["hisAnnualizedRateRate"] = "3.0000%";
    page->handleDetailParserWithResponseData(currentBabyDetailReply(second), false);
    settle();
    auto mine = QVCurrentBabyMgr::cachedDetailForCurrentUser();
    ASSERT_TRUE(mine);
    EXPECT_NE(mine->find("3.0000%"), std::string::npos);
    logInAs("10001");
    auto theirs = QVCurrentBabyMgr::cachedDetailForCurrentUser();
    ASSERT_TRUE(theirs);
    EXPECT_NE(theirs->find("9.9999%"), std::string::npos);

    // A visitor's copy is apart from both.
    logOut();
    EXPECT_FALSE(QVCurrentBabyMgr::cachedDetailForCurrentUser());
}

TEST_F(QVCurrentBabyMgrTest, BuilderFormsTheBodyInItsOrder) {
    logInAs("10001");
    auto builder = QVCurrentBabyBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData();
    EXPECT_EQ(builder->requestURL(), builder->rootURL() + "project/v5/loadDemandDetail");
    const auto& body = builder->postData();
    EXPECT_EQ(body.rfind("userId=10001&token=", 0), 0u) << body;
    const auto image = body.find("&imageType=3&statistics=");
    const auto package = body.find("&packageName=");
    const auto registration = body.find("&registrationID=");
    ASSERT_NE(image, std::string::npos) << body;
    EXPECT_LT(image, package);
    EXPECT_LT(package, registration);
    EXPECT_TRUE(body.ends_with("&upgradeVersion=1")) << body;
    EXPECT_EQ(QVCurrentBabyBuilder::jsonBuilderWithSelfClass(), builder) << "one reused builder";
}

TEST_F(QVCurrentBabyMgrTest, ReservationAnswersReachThePageAsTheirCodes) {
    std::shared_ptr<QVReserveInvestmentItem> item;
    mgr_->setCurrentBabyMgrEventCallBackBlock([&](long code, const std::any& object) {
        codes_.push_back(code);
        if (auto answer = std::any_cast<std::shared_ptr<QVReserveInvestmentItem>>(&object))
            item = *answer;
    });
    // A number in the tips reads as its text; "data" that is no object changes nothing.
    mgr_->handleReserveInvestmentParserWithResponseData(R"({"appointmentTips": 20})");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->appointmentTips, "20");
    mgr_->handleReserveInvestmentParserWithResponseData("null");
    EXPECT_EQ(item->appointmentTips, "20");
    // Unreadable bytes report nothing.
    mgr_->handleReserveInvestmentParserWithResponseData("{oops");
    EXPECT_EQ(codes_, (std::vector<long>{5, 5}));

    QVReserveInvestmentRequest request;
    EXPECT_EQ(request.requestUrl(), "v1/project/reserve");
    EXPECT_EQ(request.requestMethod(), QVRequestMethodPost);
    const auto projectId = (*request.requestParameters())["projectId"].get<std::string>();
    EXPECT_EQ(projectId.size(), 32u);
    EXPECT_EQ(projectId.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

}  // namespace
