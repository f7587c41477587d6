// The head image: an upload becomes the picture the account reply names, served back as sent;
// other users' replies and unknown picture addresses are not touched. An account keeps one
// head picture, and one the disk has no room for is an error that keeps the last.

#include <nlohmann/json.hpp>

#include "server/Store.h"
#include "tests/server/FullDisk.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

class AccountHeadRoutesTest : public ServerTest {
  protected:
    // A multipart upload of the picture as the app sends it.
    HttpResponse upload(const std::string& picture) { return send(headPictureUpload(picture)); }
    std::string headImageUrl() {
        auto info = envelopeOf(send(newRequest(HttpMethod::Get, "v1/account/login/info")));
        return info["data"]["account"].value("headImageUrl", std::string("?"));
    }
    // A fetch as the app's picture loader sends it to its own server: with the session.
    HttpResponse fetch(const std::string& url) {
        HttpRequest request;
        request.url = url;
        request.headers.set("Authorization", authorization(user_.userId, user_.token));
        return send(std::move(request));
    }
};

TEST_F(AccountHeadRoutesTest, AnUploadIsTheNamedPictureServedAsSent) {
    EXPECT_EQ(headImageUrl(), "");

    std::string first = "\xff\xd8\xff\xe0";
    for (int i = 0; i < 3000; ++i) first.push_back(static_cast<char>(i * 7));
    first += "\xff\xd9";
    EXPECT_EQ(envelopeOf(upload(first))["control"]["error"], 0);
    const std::string firstUrl = headImageUrl();
    ASSERT_EQ(firstUrl.rfind(core_->origin() + "/account/head/", 0), 0u) << firstUrl;
    auto served = fetch(firstUrl);
    EXPECT_EQ(served.statusCode, 200);
    EXPECT_EQ(served.bodyText(), first);
    EXPECT_EQ(served.headers.get("Content-Type").value_or(""), "image/jpeg");

    // A later upload replaces the picture, and the earlier one goes.
    const std::string second = "\xff\xd8second\xff\xd9";
    ASSERT_EQ(envelopeOf(upload(second))["control"]["error"], 0);
    const std::string secondUrl = headImageUrl();
    EXPECT_NE(secondUrl, firstUrl);
    EXPECT_EQ(fetch(secondUrl).bodyText(), second);
    EXPECT_EQ(fetch(firstUrl).statusCode, 404);

    // Another user has no picture of this one, and cannot fetch it; nor can a fetch without
    // a session.
    auto other = core_->createUserWithSession("13800009999");
    ASSERT_TRUE(other);
    user_ = *other;
    EXPECT_EQ(headImageUrl(), "");
    EXPECT_EQ(fetch(secondUrl).statusCode, 404);
    HttpRequest anonymous;
    anonymous.url = secondUrl;
    EXPECT_EQ(send(std::move(anonymous)).statusCode, 404);
}

TEST_F(AccountHeadRoutesTest, OnlyUploadedHeadImagesAreServed) {
    ASSERT_EQ(envelopeOf(upload("\xff\xd8x\xff\xd9"))["control"]["error"], 0);
    for (const char* path : {"/account/head/1.jpg", "/account/head/abc.jpg", "/account/head/1.png",
                             "/account/head/-1.jpg", "/account/head/.jpg",
                             "/account/head/0123456789abcdef0123456789abcdef.jpg"})
        EXPECT_EQ(fetch(core_->origin() + path).statusCode, 404) << path;
}

// Forty pictures in a row keep one; a picture far larger than the app sends is refused.
TEST_F(AccountHeadRoutesTest, FortyPicturesKeepTheLastOnly) {
    auto picture = [](std::size_t bytes, char fill) {
        return "\xff\xd8\xff\xe0" + std::string(bytes, fill) + "\xff\xd9";
    };
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(envelopeOf(upload(
                      picture(1u << 20, static_cast<char>('a' + i % 26))))["control"]["error"],
                  0)
            << i;
    const auto [count, bytes] = core_->store().uploadsOf(user_.userId);
    RecordProperty("headPicturesKept", std::to_string(count));
    EXPECT_EQ(count, 1);
    EXPECT_LE(bytes, Store::kUploadBytesPerAccount);
    EXPECT_EQ(fetch(headImageUrl()).bodyText(),
              picture(1u << 20, static_cast<char>('a' + 39 % 26)));

    const auto huge = envelopeOf(upload(picture(7u << 20, 'h')));
    EXPECT_EQ(huge["control"]["error"], KQVErrorCodeBadRequest);
    EXPECT_EQ(core_->store().uploadsOf(user_.userId).first, 1);
}

// With the disk full the upload answers an error that says so, and the picture before it
// is still the account's and still served; with room again it is taken.
TEST_F(AccountHeadRoutesTest, AFullDiskIsAnErrorAndKeepsThePictureBefore) {
    const std::string first =
        "\xff\xd8"
        "first"
        "\xff\xd9";
    ASSERT_EQ(envelopeOf(upload(first))["control"]["error"], 0);
    const std::string firstUrl = headImageUrl();
    ASSERT_TRUE(fixture::leaveRoomForPages(core_->store().database(), 4));
    const std::string larger = "\xff\xd8" + std::string(1u << 20, 'l') + "\xff\xd9";
    const auto refused = envelopeOf(upload(larger));
    EXPECT_NE(refused["control"]["error"], 0);
    EXPECT_EQ(refused["control"].value("message", ""),
              "服务器存储空间不足，图片未保存，请稍后重试");
    EXPECT_EQ(headImageUrl(), firstUrl);
    EXPECT_EQ(fetch(firstUrl).bodyText(), first);

    ASSERT_TRUE(fixture::endFullDisk(core_->store().database()));
    ASSERT_EQ(envelopeOf(upload(larger))["control"]["error"], 0);
    EXPECT_EQ(fetch(headImageUrl()).bodyText(), larger);
}
}  // namespace
