#include <gtest/gtest.h>

#include <map>
#include <string>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVJsonProtocol/QVAuthCodeRequestBuilder.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVNetTestEnvironment.h"
#include "QVSourcePaths.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/URL.h"

namespace {
class QVJsonBuilderTest : public QVNetTest {
  protected:
    static void useCustomEnvironment(const std::string& api) {
        QVBaseLibCommon::saveStateValue(KQVEnvironmentCustom, KQVEnvironmentKey);
        QVBaseLibCommon::saveStateValue(api, KQVEnvironmentInterfaceKey);
    }
    // Form body as name -> values in order.
    static std::multimap<std::string, std::string> fields(const std::string& body) {
        std::multimap<std::string, std::string> out;
        for (auto& [name, value] : platform::parseFormBody(body)) out.emplace(name, value);
        return out;
    }
    static std::string decryptRsa(const std::string& base64) {
        auto pem = platform::FileUtil::readFile(std::string(KQVServerKeysDir) + "/private_key.pem");
        auto key = platform::RsaPrivateKey::fromPem(pem.value_or(""));
        auto cipher = platform::base64DecodeLenient(base64);
        if (!key || !cipher) return {};
        auto plain = key->decrypt(*cipher);
        return plain.ok() ? plain.bytes : std::string();
    }
};
}  // namespace

TEST_F(QVJsonBuilderTest, FormValuesAreEscaped) {
    EXPECT_EQ(QVJsonBuilder::formValue("a&b=c+d/e f"), "a%26b%3Dc%2Bd%2Fe%20f");
    EXPECT_EQ(QVJsonBuilder::formPair("name", "张三"), "name=%E5%BC%A0%E4%B8%89");
    EXPECT_EQ(QVJsonBuilder::formValue("Az09-._~"), "Az09-._~");
}

TEST_F(QVJsonBuilderTest, RootIsFixedAtCreationUntilTheCachesAreEmptied) {
    useCustomEnvironment("http://one.example/app/");
    auto builder = QVAuthCodeRequestBuilder::jsonBuilderWithSelfClass();
    EXPECT_EQ(builder->requestURL(), "http://one.example/app/v5/sendAuthCode?");
    useCustomEnvironment("http://two.example/app/");
    EXPECT_EQ(QVAuthCodeRequestBuilder::jsonBuilderWithSelfClass()->requestURL(),
              "http://one.example/app/v5/sendAuthCode?");
    QVCacheMgr::sharedCacheMgr().clearAllCacheData();
    EXPECT_EQ(QVAuthCodeRequestBuilder::jsonBuilderWithSelfClass()->requestURL(),
              "http://two.example/app/v5/sendAuthCode?");
}

TEST_F(QVJsonBuilderTest, AuthCodeBodyByRequestType) {
    const std::string phone = "13800138000";
    auto builder = QVAuthCodeRequestBuilder::jsonBuilderWithSelfClass();

    builder->buildPostData(phone, std::nullopt, std::string(), 1, 1);
    auto one = fields(builder->postData());
    ASSERT_EQ(one.count("phoneNumber"), 1u);
    EXPECT_EQ(decryptRsa(one.find("phoneNumber")->second), phone);  // escaped Base64 intact
    EXPECT_EQ(builder->postData().find(phone), std::string::npos);  // never in clear
    EXPECT_EQ(one.find("type")->second, "1");
    EXPECT_EQ(one.find("channel")->second, "1");
    EXPECT_EQ(one.find("validateCode")->second, "");
    EXPECT_EQ(one.find("openId")->second, "");
    EXPECT_EQ(one.find("packageName")->second, QVAppInfo::packageName());
    EXPECT_EQ(one.count("statistics"), 1u);
    const std::string time = one.find("time")->second;
    ASSERT_EQ(time.size(), 19u);  // "yyyy-MM-dd HH:mm:ss"
    EXPECT_EQ(one.find("sign")->second, QVAppSign::md5Hash(phone + time.substr(5)));

    builder->buildPostData(phone, std::nullopt, std::nullopt, 6, 1);
    auto six = fields(builder->postData());
    EXPECT_EQ(six.count("sign"), 0u);
    EXPECT_EQ(six.count("time"), 0u);
    EXPECT_EQ(six.count("validateCode"), 0u);

    QVUserAccount::sharedUserAccount().saveUserAccount("u1", "t&1", "13900000000");
    builder->buildPostData(phone, std::nullopt, std::nullopt, 3, 1);
    auto three = fields(builder->postData());
    EXPECT_EQ(three.count("packageName"), 2u);
    EXPECT_EQ(three.find("userId")->second, "u1");
    EXPECT_EQ(three.find("token")->second, "t&1");
}

TEST_F(QVJsonBuilderTest, CaptchaAnswersAreEscaped) {
    auto builder = QVAuthCodeRequestBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData("13800138000", std::string("a&b=c"), std::string("id+/="), 1, 1);
    auto body = fields(builder->postData());
    EXPECT_EQ(body.find("validateCode")->second, "a&b=c");
    EXPECT_EQ(body.find("openId")->second, "id+/=");
}
