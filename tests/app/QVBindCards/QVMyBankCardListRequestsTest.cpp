// The card-list requests and their parsers: what each reply yields (always that reply's
// records alone) and the older twin's form body.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBindCards/Model/QVMyBankCardListRequests.h"
#include "tests/app/QVBindCards/QVMyBankCardsTestFixture.h"

namespace {

using QVMyBankCardListRequestsTest = QVMyBankCardsTest;

// The string between the two cards is there to be skipped: three elements go in and two cards must
// come out, so 工商银行 ends up at index 1.
const nlohmann::json kTwoCards = {
    {"hint", "提示"},
    {"cardList",
     {{{"bankName", "招商银行"}, {"bindStatus", 2}, {"isNewCard", 2}, {"cardNumber", "**** 1"}},
      "not a card",
      {{"bankName", "工商银行"}, {"bindStatus", 1}, {"hasCanWithDrawCash", 1}}}},
    {"showCertification", 1},
    {"realName", "张*"},
    {"idNumber", "1101**1234"}};

TEST_F(QVMyBankCardListRequestsTest, RequestShape) {
    auto request = QVBankCardLoadListRequest::initBankCardLoadListWithDataType(1);
    EXPECT_EQ(request->requestUrl(), "v1/user/bankCards");
    EXPECT_EQ(request->requestMethod(), QVRequestMethodGet);
    EXPECT_EQ(request->requestParameters(), (nlohmann::json{{"dataType", 1}}));
}

// Each parse gives that reply's records, in both protocols.
TEST_F(QVMyBankCardListRequestsTest, EveryReplyStandsAlone) {
    struct Case {
        const char* name;
        nlohmann::json data;
        std::size_t cards;
        std::string hint, name_, idCard;
        std::int64_t show;
    };
    // Order matters, because one newParser takes all the replies: the full one goes first, so
    // anything it left behind would show up in the next two. The second reply carries a realName
    // but showCertification 0, and the name is still expected to be empty.
    const Case cases[] = {
        {"two cards, one element skipped", kTwoCards, 2, "提示", "张*", "1101**1234", 1},
        {"no list after cards", {{"showCertification", 0}, {"realName", "张*"}}, 0, "", "", "", 0},
        {"not an object", nlohmann::json::array({1, 2}), 0, "", "", "", 0},
    };
    auto newParser = QVBankCardLoadListParser::jsonParserWithSelfClass();
    auto oldParser = QVLoadMyBankCardListParser::jsonParserWithSelfClass();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        newParser->setDataDictionary(c.data);
        oldParser = QVLoadMyBankCardListParser::jsonParserWithSelfClass();
        // The older parser takes the whole envelope, control block included, while the newer one
        // is handed the data value alone.
        oldParser->setSourceData({{"control", {{"type", 158}, {"error", 0}}}, {"data", c.data}});
        // Both tuples must deduce to the same type, or the braced list will not compile; a getter
        // whose type changes in one parser has to change in the other.
        for (auto [cards, hint, auth] :
             {std::tuple{newParser->listData(), newParser->hint(), newParser->authenticationInfo()},
              std::tuple{oldParser->listData(), oldParser->hint(),
                         oldParser->authenticationInfo()}}) {
            EXPECT_EQ(cards.size(), c.cards);
            EXPECT_EQ(hint, c.hint);
            // auth is dereferenced for every case, so a parser must give a record even when the
            // data is an array.
            EXPECT_EQ(auth->showAuthenticationStatus, c.show);
            EXPECT_EQ(auth->name, c.name_);
            EXPECT_EQ(auth->idCard, c.idCard);
        }
    }
    // The last case left this parser with no cards, so this also shows that it fills again after a
    // bad reply.
    newParser->setDataDictionary(kTwoCards);
    const auto& first = *newParser->listData()[0];
    EXPECT_EQ(first.bankName, "招商银行");
    EXPECT_EQ(first.bindStatus, 2u);
    EXPECT_EQ(first.isNewCard, 2);
    EXPECT_EQ(first.cardNumber, "**** 1");
    EXPECT_EQ(newParser->listData()[1]->hasCanWithDrawCash, 1);
}

TEST_F(QVMyBankCardListRequestsTest, OlderBody) {
    // The login comes first because the body opens with this user's id and token.
    logIn();
    auto builder = QVLoadMyBankCardListBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(1);
    // The user fragment (its sign differs on every call), then the rest in order.
    const std::string body = builder->postData();
    const std::string tail =
        "&dataType=1&" + QVBaseLibCommon::statistics() + "&packageName=" + QVAppInfo::packageName();
    // rfind from position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(body.rfind("userId=10001&token=token-10001&verificationSign=", 0), 0u) << body;
    // Without this guard a short body would wrap the unsigned subtraction below, and substr would
    // throw.
    ASSERT_GE(body.size(), tail.size());
    EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
    EXPECT_NE(builder->requestURL().find("profile/v3/loadMyBankCardList"), std::string::npos);
}

}  // namespace
