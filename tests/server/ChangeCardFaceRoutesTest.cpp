// The last steps of a card replacement as the app calls them: the face order of the pending
// new card, the face result that replaces the card or asks for a photo, and the photo that
// puts the change under review; every step refuses what does not belong to the pending card.

#include <nlohmann/json.hpp>

#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Store.h"
#include "server/routes/BindCardRoutes.h"
#include "server/routes/ChangeCardFaceRoutes.h"
#include "server/routes/ChangeCardLedger.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

// The old card is the bound one and the new card is the pending one. Several refusals below pass
// the old number, a real card of the same account, to show that only the pending number is
// accepted.
constexpr char kOldCard[] = "6222020200112233445";
constexpr char kNewCard[] = "6217000011112222";

// Returns exactly size bytes for any size from 6 up: a 4-byte JPEG start, filler, and the 2-byte
// end marker, so jpegOf(2000) is 2000 bytes long. Below 6 the six marker bytes remain. The limit
// cases rely on this exact length.
std::string jpegOf(std::size_t size) {
    // Filler bytes follow their position times 7, cut to one byte, so neighbours differ by 7.
    // Neither "\r\n" nor "--" can therefore appear in the filler, and the photo cannot be mistaken
    // for a multipart delimiter.
    std::string bytes = "\xff\xd8\xff\xe0";
    while (bytes.size() + 2 < size) bytes.push_back(static_cast<char>(bytes.size() * 7));
    return bytes + "\xff\xd9";
}

// Each test starts where a verified SMS code with a face check leaves the account: the old card
// bound, the new one pending. The helpers then follow the app's order: order() gives a sealed
// trade number, opened() reads it, auth() reports the face result for it, and upload() sends the
// photo if level 1 asked for one.
class ChangeCardFaceRoutesTest : public ServerTest {
  protected:
    void SetUp() override {
        ServerTest::SetUp();
        core_->store().updateUserState(
            user_.userId, {{"userName", "张三"}, {"identityCard", "110101199003077777"}});
        CardRecord old;
        old.userId = user_.userId;
        old.bankCode = "ICBC";
        old.bankName = "工商银行";
        old.cardNo = kOldCard;
        old.status = 0;
        // The id is kept because the tests follow this record through its statuses: 0 while it is
        // bound, 3 once it has been replaced.
        oldCardId_ = core_->ledger().addCard(old);
        PendingCardChange card;
        card.bankCode = "CCB";
        card.bankName = "建设银行";
        card.cardNo = kNewCard;
        card.phone = "13900007777";
        // The pending change lives in the Store, not among the Ledger's cards, so the account
        // holds one card until the change goes through or enters review.
        setPendingCardChange(core_->store(), user_.userId, card);
    }
    void setState(const nlohmann::json& members) {
        core_->store().updateUserState(user_.userId, members);
    }
    nlohmann::json order(const std::string& cardNo = kNewCard) {
        return envelopeOf(send(
            newRequest(HttpMethod::Post, "v1/bankCard/change/face/tradeNo", {{"cardNo", cardNo}})));
    }
    nlohmann::json auth(const std::string& tradeNo) {
        return envelopeOf(send(
            newRequest(HttpMethod::Post, "v1/bankCard/change/face/auth", {{"tradeNo", tradeNo}})));
    }
    // The order's number as the app reads it: the Base64 of the body cipher.
    static std::string opened(const nlohmann::json& sealedText) {
        // A text that fails to decode or decrypt becomes "?", which no expected name, ID or trade
        // number equals.
        auto cipher = platform::base64Decode(sealedText.get<std::string>());
        auto plain = cipher ? bodyDecrypt(*cipher) : std::nullopt;
        return plain.value_or("?");
    }
    // Every successful call uses up one of the account's face tries, so the test of the limit
    // counts these calls.
    std::string orderedTradeNo() {
        auto reply = order();
        EXPECT_EQ(error(reply), 0) << reply.dump();
        return opened(reply["data"]["tradeInfo"]["tradeNo"]);
    }
    // The app's card line: RSA in pieces of 80 characters at most, each piece in Base64.
    static std::string cardLine(const std::string& cardNo) {
        // The cut at byte 12 falls right after the bank name, whose four characters take 3 bytes
        // each in UTF-8, so no character is split. The server gets two encrypted pieces, "建设银行"
        // and "|6217000011112222|CCB||", and has to join them again.
        const std::string line = "建设银行|" + cardNo + "|CCB||";
        return rsaField(line.substr(0, 12)) + rsaField(line.substr(12));
    }
    // An argument left as nullopt drops its whole part from the form, which differs from sending
    // an empty value. The refusal cases use this for a missing photo and a missing card line.
    nlohmann::json upload(const std::optional<std::string>& userInfo,
                          const std::optional<std::string>& photo) {
        const std::string boundary = "Boundary+0F1E2D3C4B5A6978";
        std::string body;
        if (userInfo)
            body += "--" + boundary +
                    "\r\nContent-Disposition: form-data; name=\"userInfo\"\r\n\r\n" + *userInfo +
                    "\r\n";
        if (photo)
            body += "--" + boundary +
                    "\r\nContent-Disposition: form-data; name=\"file\"; "
                    "filename=\"filename.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n" +
                    *photo + "\r\n";
        // Each part ends with its own line break, so the closing delimiter can follow directly,
        // also when both parts are left out.
        body += "--" + boundary + "--";
        auto request = newRequest(HttpMethod::Post, "v1/bankCard/change/image/upload");
        request.headers.set("Content-Type", "multipart/form-data; boundary=" + boundary);
        request.body = bytesOf(body);
        return envelopeOf(send(std::move(request)));
    }
    // An envelope without an error number reads as 1, so a malformed reply never counts as
    // success.
    static long error(const nlohmann::json& envelope) {
        return envelope["control"].value("error", 1L);
    }
    std::optional<CardRecord> cardNumbered(const std::string& cardNo) {
        for (const auto& card : core_->ledger().cards(user_.userId))
            if (card.cardNo == cardNo) return card;
        return std::nullopt;
    }
    bool pending() { return pendingCardChange(core_->store(), user_.userId).has_value(); }

    std::int64_t oldCardId_ = 0;
};

TEST_F(ChangeCardFaceRoutesTest, PassedCheckReplacesTheCard) {
    auto reply = order();
    ASSERT_EQ(error(reply), 0) << reply.dump();
    const auto& data = reply["data"];
    EXPECT_EQ(opened(data["tradeInfo"]["name"]), "张三");
    EXPECT_EQ(opened(data["tradeInfo"]["identity"]), "110101199003077777");
    EXPECT_FALSE(opened(data["tradeInfo"]["appId"]).empty());
    EXPECT_EQ(data.value("encodedName", ""), "*三");
    EXPECT_EQ(data.value("apiUserId", ""), user_.userId);
    EXPECT_FALSE(data.value("apiSign", "").empty());

    // The trade number goes back in clear, although the order delivered it sealed.
    auto result = auth(opened(data["tradeInfo"]["tradeNo"]));
    ASSERT_EQ(error(result), 0) << result.dump();
    // The default of -1 makes a missing level fail, since 0 is the value that means the card was
    // replaced at once.
    EXPECT_EQ(result["data"].value("securityLevel", -1L), 0);
    EXPECT_EQ(core_->ledger().card(oldCardId_)->status, 3);
    auto fresh = cardNumbered(kNewCard);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->status, 0);
    EXPECT_FALSE(pending());
    // The change is over: its order cannot be used again.
    EXPECT_EQ(error(order()), KQVErrorCodeBadRequest);
}

// Orders and results that do not belong to the pending card, and the limit on orders.
TEST_F(ChangeCardFaceRoutesTest, RefusedOrdersAndResults) {
    // This is the number of the account's own bound card; holding a card is not enough, it must be
    // the pending one.
    EXPECT_EQ(error(order("6222020200112233445")), KQVErrorCodeBadRequest) << "another card";
    EXPECT_EQ(error(order("")), KQVErrorCodeBadRequest);
    const std::string tradeNo = orderedTradeNo();
    EXPECT_EQ(error(auth("CHFACE0000")), KQVErrorCodeFaceVerifyFailed);
    EXPECT_EQ(error(auth("")), KQVErrorCodeFaceVerifyFailed);
    // From here the face check itself fails, so even the right trade number is refused. The change
    // stays pending and the person can order again.
    setState({{"changeCardFaceFail", 1}});
    EXPECT_EQ(error(auth(tradeNo)), KQVErrorCodeFaceVerifyFailed);
    EXPECT_EQ(core_->ledger().card(oldCardId_)->status, 0) << "nothing replaced";
    EXPECT_TRUE(pending());
    // A new order replaces the old one; the tries run out at the limit.
    for (int i = 1; i < kChangeCardFaceTries; ++i) orderedTradeNo();
    // One order was made above and the loop made kChangeCardFaceTries - 1 more, so this one is the
    // first over the limit. The two refused orders at the start did not count; otherwise the loop
    // would have run out early.
    EXPECT_EQ(error(order()), KQVErrorCodeFaceVerifyOverrun);
    EXPECT_EQ(error(auth(tradeNo)), KQVErrorCodeFaceVerifyFailed) << "an earlier order's number";
}

TEST_F(ChangeCardFaceRoutesTest, NothingWithoutAPendingCard) {
    clearPendingCardChange(core_->store(), user_.userId);
    EXPECT_EQ(error(order()), KQVErrorCodeBadRequest);
    // The same made-up number gives a face failure while a card is pending. Without one, the
    // missing change is reported first.
    EXPECT_EQ(error(auth("CHFACE0000")), KQVErrorCodeBadRequest);
    EXPECT_EQ(error(upload(cardLine(kNewCard), jpegOf(2000))), KQVErrorCodeBadRequest);
    EXPECT_EQ(core_->ledger().cards(user_.userId).size(), 1u);
}

// Level 1 keeps the change open for a photo; only a JPEG under the limit with the pending
// card's line puts it under review.
TEST_F(ChangeCardFaceRoutesTest, PhotoReviewAfterLevelOne) {
    EXPECT_EQ(error(upload(cardLine(kNewCard), jpegOf(2000))), KQVErrorCodeBadRequest)
        << "no photo before the face check asked for one";
    // The level must be in the account state before auth() runs, because the face result is
    // decided there.
    setState({{"changeCardSecurityLevel", 1}});
    auto result = auth(orderedTradeNo());
    ASSERT_EQ(error(result), 0) << result.dump();
    EXPECT_EQ(result["data"].value("securityLevel", -1L), 1);
    EXPECT_EQ(core_->ledger().card(oldCardId_)->status, 0);
    EXPECT_TRUE(pending());

    struct Case {
        const char* name;
        std::optional<std::string> userInfo;
        std::optional<std::string> photo;
    };
    // Each case breaks one thing and keeps the rest valid, so the refusal has a single cause. A
    // photo of exactly kChangeCardPhotoMaxBytes is already too large; the accepted one below is a
    // single byte shorter.
    const Case refused[] = {
        {"no photo", cardLine(kNewCard), std::nullopt},
        {"not a JPEG", cardLine(kNewCard), std::string("\x89PNG\r\n\x1a\n0000000000")},
        {"at the limit", cardLine(kNewCard), jpegOf(kChangeCardPhotoMaxBytes)},
        {"no card line", std::nullopt, jpegOf(2000)},
        {"line in clear", std::string("建设银行|") + kNewCard + "|CCB||", jpegOf(2000)},
        {"another card's line", cardLine(kOldCard), jpegOf(2000)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(error(upload(c.userInfo, c.photo)), 0);
        // Checked after every case: a refusal neither ends the change nor stores the file, which
        // is why the valid upload after the loop still works.
        EXPECT_TRUE(pending());
        EXPECT_FALSE(core_->store().lastUpload());
    }

    const std::string photo = jpegOf(kChangeCardPhotoMaxBytes - 1);
    auto sent = upload(cardLine(kNewCard), photo);
    ASSERT_EQ(error(sent), 0) << sent.dump();
    // During the review both cards are in the Ledger. The old one keeps status 0, so it stays
    // bound, and is only marked with bindStatus 3; the new one waits at status 1.
    auto old = core_->ledger().card(oldCardId_);
    EXPECT_EQ(old->status, 0);
    EXPECT_EQ(old->extra.value("bindStatus", 0), 3);
    auto fresh = cardNumbered(kNewCard);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->status, 1);
    EXPECT_EQ(fresh->extra.value("isNewCard", 0), 2);
    EXPECT_FALSE(pending());
    auto stored = core_->store().lastUpload();
    ASSERT_TRUE(stored);
    // Compares every byte, including the zero bytes in the filler, so a photo cut short at a zero
    // would fail here.
    EXPECT_EQ(stored->fileBytes, photo);
    EXPECT_EQ(stored->filename, "filename.jpg");
    EXPECT_EQ(error(upload(cardLine(kNewCard), jpegOf(2000))), KQVErrorCodeBadRequest)
        << "one photo per change";
}

}  // namespace
