/*
 * Checks how the older protocol's requests are put together: how values are escaped in a form
 * body, when a builder takes its root address and which fields an auth code request carries for
 * each type. The request tests fill a builder with buildPostData, split postData back into fields
 * with the fixture's own parser and compare the raw values, so any escaping stays visible. The
 * phone number is encrypted on the way out and is compared after decrypting it with the private
 * key from the test key directory. Environment settings and builders outlast a single call, so the
 * order of switching, creating and clearing matters.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVJsonProtocol/QVAuthCodeRequestBuilder.h"
#include "QVBaseLib/QVJsonProtocol/QVFormText.h"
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
    // Points the app at an address of the test's choosing. A builder that exists already keeps the
    // root it was created with, so this has to run before the builder is asked for or be followed
    // by clearing the caches.
    static void useCustomEnvironment(const std::string& api) {
        QVBaseLibCommon::setEnvironmentSwitchAvailableOverride(true);
        QVBaseLibCommon::saveStateValue(KQVEnvironmentCustom, KQVEnvironmentKey);
        QVBaseLibCommon::saveStateValue(api, KQVEnvironmentInterfaceKey);
    }
    // Form body as name -> values in order, read as the older protocol writes it: split at
    // "&" and the first "=", nothing decoded.
    static std::multimap<std::string, std::string> fields(const std::string& body) {
        std::multimap<std::string, std::string> out;
        std::size_t start = 0;
        // With <= an empty body, or one ending in "&", gets a last round with an empty pair, which
        // is skipped below; start then becomes size + 1 and the loop ends.
        while (start <= body.size()) {
            std::size_t end = body.find('&', start);
            if (end == std::string::npos) end = body.size();
            const std::string pair = body.substr(start, end - start);
            // Cutting at the first "=" keeps later ones in the value: "token=t+1/=" gives "token"
            // and "t+1/=". A pair without "=" becomes a name with an empty value.
            const std::size_t eq = pair.find('=');
            if (!pair.empty())
                out.emplace(pair.substr(0, eq),
                            eq == std::string::npos ? std::string() : pair.substr(eq + 1));
            start = end + 1;
        }
        return out;
    }
    // A missing key file, a bad key, undecodable Base64 or a failed decryption gives an empty
    // string, so the caller's comparison with the phone number fails instead of the helper
    // crashing.
    static std::string decryptRsa(const std::string& base64) {
        auto pem = platform::FileUtil::readFile(std::string(KQVServerKeysDir) + "/private_key.pem");
        auto key = platform::RsaPrivateKey::fromPem(pem.value_or(""));
        auto cipher = platform::base64DecodeLenient(base64);
        if (!key || !cipher) return {};
        auto plain = key->decrypt(*cipher);
        return plain.ok() ? plain.bytes : std::string();
    }
};

// Values go as they are; free text a person types is escaped only where it would break the
// form; a name for an address is escaped as an address needs, and where it would break the form.
TEST_F(QVJsonBuilderTest, FormValuesGoAsTheyAreAndTypedTextOnlyAsFarAsNeeded) {
    struct Case {
        const char* text;
        const char* value;
        const char* typed;
        const char* name;
    };
    // A form reader takes "+" for a space, "&" and "=" for separators and "%" for the start of an
    // escape, so typed text has these escaped while "/" stays. The name form also escapes spaces,
    // "#", quotes, angle brackets and non-ASCII bytes: 张 is E5 BC A0 in UTF-8, hence "%E5%BC%A0".
    const Case cases[] = {
        {"ab+c/d==\r\n", "ab+c/d==\r\n", "ab%2Bc/d%3D%3D%0D%0A", "ab%2Bc/d%3D%3D%0D%0A"},
        {"张 三", "张 三", "张 三", "%E5%BC%A0%20%E4%B8%89"},
        {"a&b=c%d", "a&b=c%d", "a%26b%3Dc%25d", "a%26b%3Dc%25d"},
        {"Az09-._~!$'()*,:;?@", "Az09-._~!$'()*,:;?@", "Az09-._~!$'()*,:;?@",
         "Az09-._~!$'()*,:;?@"},
        {"x#y\"<>", "x#y\"<>", "x#y\"<>", "x%23y%22%3C%3E"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QVJsonBuilder::formValue(c.text), c.value) << c.text;
        EXPECT_EQ(QVFormText(c.text), c.typed) << c.text;
        EXPECT_EQ(QVFormNameText(c.text), c.name) << c.text;
    }
    EXPECT_EQ(QVJsonBuilder::formPair("name", "a+b"), "name=a+b");
    EXPECT_EQ(QVFormTextPair("name", "a+b"), "name=a%2Bb");
}

TEST_F(QVJsonBuilderTest, RootIsFixedAtCreationUntilTheCachesAreEmptied) {
    useCustomEnvironment("http://one.example/app/");
    auto builder = QVAuthCodeRequestBuilder::jsonBuilderWithSelfClass();
    EXPECT_EQ(builder->requestURL(), "http://one.example/app/v5/sendAuthCode?");
    // The second environment is set while the builder from the first still exists, so asking again
    // gives the old address until clearAllCacheData has run.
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

    // For type 1 the absent captcha answer and the empty openId both go out as empty fields; for
    // type 6 below, an absent answer leaves validateCode out.
    builder->buildPostData(phone, std::nullopt, std::string(), 1, 1);
    auto one = fields(builder->postData());
    // An ASSERT, because find returns end() for an absent name and the next line dereferences it.
    ASSERT_EQ(one.count("phoneNumber"), 1u);
    EXPECT_EQ(decryptRsa(one.find("phoneNumber")->second), phone);  // Base64 as it is
    EXPECT_EQ(builder->postData().find(phone), std::string::npos);  // never in clear
    EXPECT_EQ(one.find("type")->second, "1");
    EXPECT_EQ(one.find("channel")->second, "1");
    EXPECT_EQ(one.find("validateCode")->second, "");
    EXPECT_EQ(one.find("openId")->second, "");
    EXPECT_EQ(one.find("packageName")->second, QVAppInfo::packageName());
    EXPECT_EQ(one.count("statistics"), 1u);
    const std::string time = one.find("time")->second;
    ASSERT_EQ(time.size(), 19u);  // "yyyy-MM-dd HH:mm:ss"
    // substr(5) drops "yyyy-", so for the time "2030-01-02 03:04:05" the signed text is the phone
    // number followed by "01-02 03:04:05". The length is asserted first because substr throws when
    // the start lies past the end.
    EXPECT_EQ(one.find("sign")->second, QVAppSign::md5Hash(phone + time.substr(5)));

    // The same builder is filled again, so this also shows that sign and time of the previous body
    // do not remain.
    builder->buildPostData(phone, std::nullopt, std::nullopt, 6, 1);
    auto six = fields(builder->postData());
    EXPECT_EQ(six.count("sign"), 0u);
    EXPECT_EQ(six.count("time"), 0u);
    EXPECT_EQ(six.count("validateCode"), 0u);

    // Type 3 carries the saved account's id and token. The token holds "+", "/" and "=" to show
    // that it goes unescaped.
    QVUserAccount::sharedUserAccount().saveUserAccount("u1", "t+1/=", "13900000000");
    builder->buildPostData(phone, std::nullopt, std::nullopt, 3, 1);
    auto three = fields(builder->postData());
    // The name is sent twice for this type; fields returns a multimap so that repeated names can
    // be counted.
    EXPECT_EQ(three.count("packageName"), 2u);
    EXPECT_EQ(three.find("userId")->second, "u1");
    EXPECT_EQ(three.find("token")->second, "t+1/=");
}

TEST_F(QVJsonBuilderTest, ATypedCaptchaAnswerCannotBreakTheForm) {
    auto builder = QVAuthCodeRequestBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData("13800138000", std::string("a&b=c"), std::string("id+/="), 1, 1);
    auto body = fields(builder->postData());
    // Unescaped, "a&b=c" would be read as validateCode "a" plus an extra field "b" with the value
    // "c". openId is not typed by a person and goes as it is.
    EXPECT_EQ(body.find("validateCode")->second, "a%26b%3Dc");
    EXPECT_EQ(body.find("openId")->second, "id+/=");
    EXPECT_EQ(body.count("b"), 0u);
}

}  // namespace
