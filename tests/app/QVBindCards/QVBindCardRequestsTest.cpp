// The binding's reply parsers read each reply alone (nothing of an earlier one survives),
// and the check-power body carries the holder's data escaped and the phone and token sealed.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBindCards/Model/QVBindCardRequests.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"

namespace {

// Feeds hand-written JSON to the reply parsers and literal fields to the check-power builder, then
// compares what their getters return; the tests send no request themselves. Whole replies go
// through setSourceData, which reads the type from the control part, while setDataDictionary takes
// the data part alone. Missing or wrongly typed members come out as empty strings, zeros or unset
// values. The builder gets no token as an argument: it comes from the shared user account, which
// therefore has to be saved before the body is built.
class QVBindCardRequestsTest : public QVCoreTest {};

// Wraps data the way setSourceData reads it, with the connection type under control; a parser may
// refuse data that comes under another type.
nlohmann::json envelope(long type, nlohmann::json data) {
    return {{"control", {{"type", type}, {"error", 0}}}, {"data", std::move(data)}};
}

TEST_F(QVBindCardRequestsTest, HolderDataRepliesAreReadOneByOne) {
    auto parser = QVLoadBindCardInfoParser::jsonParserWithSelfClass();
    parser->setSourceData(envelope(
        222,
        {{"cardHolderDesc", "第一句##第二句"},
         {"phoneNumDesc", 7},
         {"showCertification", "1"},
         {"realName", "张三"},
         {"newUserRewardInfo", {{"showStatus", 1}, {"newUserRewardContent", "<b>送10元</b>"}}}}));
    EXPECT_EQ(parser->type(), 222);
    auto info = parser->bindCardInfoItem();
    EXPECT_EQ(info->cardHolderDesc, "第一句\r\n第二句");
    EXPECT_EQ(info->phoneNumDesc, "");  // not a string
    // The flag arrives as the string 1 and is still read as a number.
    EXPECT_EQ(info->showCertification, 1);
    EXPECT_EQ(info->realName.value_or(""), "张三");
    EXPECT_FALSE(info->identityCard);
    EXPECT_EQ(parser->bindCardNewUserRewardItem()->showStatus, 1);
    EXPECT_EQ(parser->bindCardNewUserRewardItem()->rewardImageUrl, "");

    // A later reply without these members reads as empty.
    parser = QVLoadBindCardInfoParser::jsonParserWithSelfClass();
    parser->setSourceData(envelope(222, nlohmann::json::object()));
    EXPECT_EQ(parser->bindCardInfoItem()->cardHolderDesc, "");
    EXPECT_FALSE(parser->bindCardInfoItem()->realName);
    EXPECT_EQ(parser->bindCardInfoItem()->showCertification, 0);
    EXPECT_EQ(parser->bindCardNewUserRewardItem()->showStatus, 0);
}

TEST_F(QVBindCardRequestsTest, BankRepliesAreReadOneByOne) {
    struct Case {
        const char* what;
        nlohmann::json data;
        const char* name;
        const char* tips;
        std::int64_t status;
    };
    // In the first case the status 9 and the tips inside bankInfo must be passed over: the name
    // comes from bankInfo, but status and tips from the level around it.
    const Case cases[] = {
        {"a usable bank",
         {{"bankInfo", {{"bankName", "工商银行"}, {"bankInfoStatus", 9}, {"tips", "x"}}},
          {"bankInfoStatus", 1}},
         "工商银行",
         "",
         1},
        {"tips without a bank",
         {{"tips", "暂不支持信用卡"}, {"bankInfoStatus", 3}},
         "",
         "暂不支持信用卡",
         3},
        {"nothing", nlohmann::json::object(), "", "", 0},
        {"not an object", nlohmann::json::array(), "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto parser = QVLoadBankInfoParser::jsonParserWithSelfClass();
        parser->setDataDictionary(c.data);
        EXPECT_EQ(parser->bankInfo()->bankName, c.name);
        EXPECT_EQ(parser->bankInfo()->tips, c.tips);
        EXPECT_EQ(parser->bankInfo()->bankInfoStatus, c.status);
    }

    auto list = QVBankListParser::jsonParserWithSelfClass();
    list->setDataDictionary(nlohmann::json{
        {"bankList", {{{"bankName", "建设银行"}, {"showBankAccountArea", "1"}}, 5}}});
    ASSERT_TRUE(list->bankListItem()->bankList);
    // The bare 5 is not a bank, yet it keeps its place as an entry with empty fields, so the list
    // has two.
    ASSERT_EQ(list->bankListItem()->bankList->size(), 2u);
    EXPECT_EQ((*list->bankListItem()->bankList)[0]->showBankAccountArea, 1);
    EXPECT_EQ((*list->bankListItem()->bankList)[1]->bankName, "");
    list->setDataDictionary(nlohmann::json::object());
    // The same parser read two banks just before; a reply without bankList must unset the list.
    EXPECT_FALSE(list->bankListItem()->bankList);

    auto empty = QVLoadBankInfoRequest::initWithbankCardPreNum(std::nullopt);
    // The - would come back if the key were missing, so this shows that an absent number is sent
    // as an empty string.
    EXPECT_EQ(empty->requestParameters()->value("bankCardPreNum", "-"), "");
}

TEST_F(QVBindCardRequestsTest, CheckPowerBodyEscapesTheHolderAndSealsThePhone) {
    QVUserAccount::sharedUserAccount().saveUserAccount("u1", "token-1", "13800001234");
    auto builder = CmbcBindcardBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData("张 三", "11010119900307777X", "6222020200112233445", "", "", "工商银行",
                           "ICBC", "13900007777");
    const std::string body = builder->postData();
    EXPECT_NE(builder->requestURL().find("cmbc/v5/bankCardCheckPower?"), std::string::npos);
    // 张 is E5 BC A0 in UTF-8, and the blank becomes %20, not a plus sign.
    EXPECT_NE(body.find("realName=%E5%BC%A0%20%E4%B8%89"), std::string::npos) << body;
    EXPECT_NE(body.find("idNo=11010119900307777X"), std::string::npos);
    EXPECT_NE(body.find("cardNo=6222020200112233445"), std::string::npos);
    EXPECT_NE(body.find("bankProvince=&bankCity=&"), std::string::npos);
    EXPECT_EQ(body.find("13900007777"), std::string::npos);  // sealed
    EXPECT_EQ(body.find("sign=token-1"), std::string::npos);
    EXPECT_NE(body.find("&sign="), std::string::npos);
    // Only the name is escaped: the bank's name, the codes and the sealed Base64 go as they
    // are, in this order.
    EXPECT_NE(body.find("&idNo=11010119900307777X&cardNo=6222020200112233445&bankProvince="
                        "&bankCity=&bankName=工商银行&bankSimpleCode=ICBC&phoneNumber="),
              std::string::npos)
        << body;
    // 13 is the length of &phoneNumber=, so the value starts right after it and runs to the next
    // &, which cannot occur in Base64.
    const auto phoneAt = body.find("&phoneNumber=") + 13;
    const std::string phone = body.substr(phoneAt, body.find('&', phoneAt) - phoneAt);
    // Plain Base64 of 11 digits would take 16 characters, so a length above 100 tells that the
    // phone was not merely encoded.
    EXPECT_GT(phone.size(), 100u);
    EXPECT_EQ(phone.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=\r\n"),
              std::string::npos)
        << phone;
    builder->buildPostData("A&B", "", "", "", "", "", "", "");
    EXPECT_NE(builder->postData().find("&realName=A%26B&idNo="), std::string::npos)
        << "a typed name cannot add fields";
    builder->clearData();
    EXPECT_EQ(builder->postData(), "");

    // A reply of another connection type is not the check-power answer.
    auto parser = CmbcBindcardParser::jsonParserWithSelfClass();
    parser->setSourceData(envelope(222, {{"checkPowerId", 42}}));
    EXPECT_NE(parser->type(), QVConnectionTypeCmbcBindcard);
    parser->setSourceData(envelope(209, {{"checkPowerId", 42}}));
    // The id comes as a number and is handed on as text.
    EXPECT_EQ(parser->checkPowerId().value_or(""), "42");
    parser->setSourceData(envelope(209, nlohmann::json::object()));
    EXPECT_FALSE(parser->checkPowerId());
}

}  // namespace
