// The SMS-up login belongs to whoever started it: a stranger's starts for the owner's number,
// from other devices and addresses, neither replace nor end the owner's attempt and meet
// their own limits; codes checked that are not the checker's own count against the checker
// and against its attempt, so the status check tells a guesser nothing past a few tries.

#include <QVBuildSettings.h>
#include <httplib.h>

#include "server/ErrorCodes.h"
#include "server/routes/LoginSmsRoutes.h"
#include "tests/server/ServerTestFixture.h"

namespace qvserver::fixture {

constexpr char kOwnerAddress[] = "127.0.0.1";
constexpr char kOwnerDevice[] = "owner-phone";
constexpr char kStrangerAddress[] = "127.0.0.2";

class LoginSmsDoorsTest : public ServerTest {
  protected:
    struct Requester {
        std::string address;
        std::string device;
    };
    static std::string statistics(const std::string& device) {
        return "iOS|AppStore|1.0|" + device + "|iPhone|no|no|wifi|5.3.0";
    }
    nlohmann::json call(const Requester& from, const std::string& path, platform::QueryItems form) {
        form.insert(form.end(), {{"statistics", statistics(from.device)},
                                 {"packageName", KQVBundleIdentifier}});
        httplib::Client client("127.0.0.1", core_->port());
        client.set_interface(from.address);
        auto reply = client.Post(("/app/" + path).c_str(), platform::buildFormBody(form),
                                 "application/x-www-form-urlencoded");
        EXPECT_TRUE(reply) << "no reply from " << from.address;
        if (!reply) return nlohmann::json::object();
        auto plain = decodeReply(reply->body, reply->get_header_value("Content-Type"));
        auto json = plain ? platform::Json::parse(*plain) : std::nullopt;
        return json && json->is_object() ? *json : nlohmann::json::object();
    }
    // loadLoginSms; the attempt code, "" when refused.
    std::string start(const Requester& from, const std::string& phone = kPhone) {
        auto reply = call(from, "loadLoginSms", {{"phoneNumber", rsaField(phone)}});
        lastError_ = reply["control"].value("error", 1L);
        lastMessage_ = reply["control"].value("message", "");
        return lastError_ == 0 ? reply["data"].value("smsCode", "") : std::string();
    }
    // v2/checkLoginSmsStatus as the app sends it; the reply's data.
    nlohmann::json check(const Requester& from, const std::string& code,
                         const std::string& phone = kPhone) {
        auto reply =
            call(from, "v2/checkLoginSmsStatus",
                 {{"phoneNumber", rsaField(phone)},
                  {"smsCode", code},
                  {"sign", platform::toHex(platform::md5(phone + code + KQVAppSignSalt), true)},
                  {"deviceSign", rsaField(kDeviceSign)}});
        EXPECT_EQ(reply["control"].value("error", 1L), 0) << reply.dump();
        return reply.value("data", nlohmann::json::object());
    }
    static std::int64_t statusOf(const nlohmann::json& data) {
        return data.value("loginStatus", std::int64_t{0});
    }
    bool textArrives(const std::string& code, const std::string& phone = kPhone) {
        return receiveLoginSms(*core_, phone, kLoginSmsServiceNumber, "DL" + code);
    }
    static std::string otherCode(const std::string& code, int n) {
        std::string guess = std::to_string(100000 + n);
        return guess == code ? std::to_string(200000 + n) : guess;
    }

    const Requester owner_{kOwnerAddress, kOwnerDevice};
    long lastError_ = 0;
    std::string lastMessage_;
};

TEST_F(LoginSmsDoorsTest, AStrangersStartsLeaveTheOwnersAttemptToLogIn) {
    const std::string code = start(owner_);
    ASSERT_EQ(code.size(), 6u) << lastMessage_;

    // A stranger asks again and again for the owner's number, from one device and from
    // fresh ones: each gets an attempt of its own until its limits refuse it.
    int sameDevice = 0, freshDevices = 0;
    for (int i = 0; i < 40; ++i)
        if (!start({kStrangerAddress, "stranger"}).empty()) ++sameDevice;
    EXPECT_EQ(lastError_, KQVErrorCodeSendCodeRefused);
    EXPECT_NE(lastMessage_.find(kMessageLoginSmsStartsTooMany), std::string::npos);
    EXPECT_NE(lastMessage_.find("分钟后再试"), std::string::npos) << lastMessage_;
    for (int i = 0; i < 40; ++i)
        if (!start({kStrangerAddress, "stranger-" + std::to_string(i)}).empty()) ++freshDevices;
    EXPECT_EQ(sameDevice, kLoginSmsStartsPerDevice);
    EXPECT_EQ(sameDevice + freshDevices, kLoginSmsStartsPerAddress);

    // The owner sends the text and is signed in.
    EXPECT_EQ(statusOf(check(owner_, code)), 1);
    ASSERT_TRUE(textArrives(code));
    auto login = check(owner_, code);
    EXPECT_EQ(statusOf(login), 2) << login.dump();
    EXPECT_FALSE(login["tokenInfo"].value("token", "").empty()) << login.dump();

    // Another owner starting after the stranger's loop, from another address, is served too;
    // an hour later the stranger's own limits are open again.
    const Requester second{"127.0.0.3", "second-phone"};
    const std::string secondCode = start(second, "13900001111");
    ASSERT_FALSE(secondCode.empty()) << lastMessage_;
    ASSERT_TRUE(textArrives(secondCode, "13900001111"));
    EXPECT_EQ(statusOf(check(second, secondCode, "13900001111")), 2);
    core_->clock().setFixedMs(kNow + kLoginSmsLimitWindowMs);
    EXPECT_FALSE(start({kStrangerAddress, "stranger"}).empty()) << lastMessage_;
}

TEST_F(LoginSmsDoorsTest, AnAttemptAnswersOnlyItsStarterAndEndsAfterItsWrongCodes) {
    // The right code from another device is not its attempt.
    const std::string code = start(owner_);
    ASSERT_FALSE(code.empty());
    ASSERT_TRUE(textArrives(code));
    EXPECT_EQ(statusOf(check({kStrangerAddress, "stranger"}, code)), 3);

    // The starter's own wrong codes end it at the last allowed.
    for (int i = 0; i < kLoginSmsWrongTries; ++i) {
        auto wrong = check(owner_, otherCode(code, i));
        EXPECT_EQ(statusOf(wrong), 3);
        EXPECT_EQ(wrong.value("checkMessage", ""), kMessageLoginSmsInvalid);
    }
    auto ended = check(owner_, code);
    EXPECT_EQ(statusOf(ended), 3) << "the attempt outlived its wrong codes";
    EXPECT_EQ(ended.value("checkMessage", ""), kMessageLoginSmsInvalid);

    // A new start is a new attempt with tries of its own.
    const std::string again = start(owner_);
    ASSERT_FALSE(again.empty());
    ASSERT_TRUE(textArrives(again));
    EXPECT_EQ(statusOf(check(owner_, again)), 2);
}

// A guesser, changing its device id on every try and naming the numbers of three owners
// whose texts have arrived, the right codes among its guesses: no guess signs it in, it is
// refused past its bound, and every owner still signs in.
TEST_F(LoginSmsDoorsTest, AGuesserAcrossAttemptsIsRefusedPastItsBound) {
    const std::vector<std::string> phones = {kPhone, "13900002222", "13900003333"};
    std::vector<Requester> owners;
    std::vector<std::string> codes;
    for (std::size_t i = 0; i < phones.size(); ++i) {
        owners.push_back({kOwnerAddress, "owner-" + std::to_string(i)});
        codes.push_back(start(owners[i], phones[i]));
        ASSERT_FALSE(codes.back().empty());
        ASSERT_TRUE(textArrives(codes.back(), phones[i]));
    }
    int accepted = 0, refused = 0;
    for (int i = 0; i < 120; ++i) {
        const std::size_t who = static_cast<std::size_t>(i) % phones.size();
        // The right code comes late, past the bound, and once forged with its owner's device.
        const bool right = i >= 90;
        const std::string device = right && who == 0 ? owners[0].device : "g" + std::to_string(i);
        auto answer = check({kStrangerAddress, device},
                            right ? codes[who] : otherCode(codes[who], i), phones[who]);
        if (statusOf(answer) != 3) ++accepted;
        if (answer.value("checkMessage", "").find(kMessageLoginSmsTriesTooMany) !=
            std::string::npos)
            ++refused;
    }
    EXPECT_EQ(accepted, 0) << "a guess was answered as a live attempt";
    EXPECT_EQ(refused, 120 - kLoginSmsWrongChecksPerAddress);
    for (std::size_t i = 0; i < phones.size(); ++i)
        EXPECT_EQ(statusOf(check(owners[i], codes[i], phones[i])), 2) << phones[i];
}

}  // namespace qvserver::fixture
