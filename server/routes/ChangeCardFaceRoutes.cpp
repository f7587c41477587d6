// Endpoints of a card replacement's face check and photo review.

#include "server/routes/ChangeCardFaceRoutes.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/foundation/Base64.h"
#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Protocol.h"
#include "server/Router.h"
#include "server/ServerCore.h"
#include "server/Store.h"
#include "server/routes/BindCardRoutes.h"
#include "server/routes/ChangeCardLedger.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {
namespace {
// Its own namespace: in a unity build the binding's route file shares this one's unit.
namespace cardchange {

// Holds four members: "cardNo" the state belongs to, "tries" ordered so far, "tradeNo" of the open
// order, and "review", which is 1 while a photo may follow.
constexpr char kFaceKey[] = "changeCardFace";
constexpr char kFaceAppId[] = "QVFACE003";
constexpr char kMessageNoPending[] = "换卡信息已失效，请重新提交新卡信息";
constexpr char kMessageFaceFailed[] = "人脸识别未通过，请重试";
constexpr char kMessageFaceOverrun[] = "人脸识别次数已用完，请联系客服";
constexpr char kMessageNoReview[] = "当前换卡无需提交照片";
constexpr char kMessageNotJpeg[] = "请上传JPG格式的照片";
constexpr char kMessageTooLarge[] = "照片过大，请重新拍摄";
constexpr char kMessageCardLine[] = "换卡信息校验失败，请重新提交新卡信息";

// Order, result and upload read and write the change's face state in turn.
std::mutex& changeCardFaceMutex() {
    // Each handler keeps this lock across its read, change and write. The face state is written
    // back whole, so without it two orders at once could both read 1 try and both store 2.
    static std::mutex mutex;
    return mutex;
}

Reply noSession() { return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded); }
// Answers both a missing pending card and an order for a card other than the pending one; either
// way the user has to submit the new card again.
Reply noPending() { return Reply::fail(KQVErrorCodeBadRequest, kMessageNoPending); }

// The face state of the pending card; a state kept for another card starts anew.
nlohmann::json faceStateFor(const UserRecord& user, const std::string& cardNo) {
    // The tries belong to the card number. Verifying the same card by SMS again does not touch
    // this member, so its count goes on, while a different number starts at 0. The fresh state is
    // stored only when a handler writes it back.
    auto it = user.state.find(kFaceKey);
    if (it != user.state.end() && it->is_object() && it->value("cardNo", "") == cardNo) return *it;
    return {{"cardNo", cardNo}, {"tries", 0}, {"tradeNo", ""}, {"review", 0}};
}

// A change under way: the user as stored now, the pending new card and its face state.
struct OpenChange {
    // All three are copies. A change to face takes effect only when the handler passes it to
    // updateUserState.
    UserRecord user;
    PendingCardChange pending;
    nlohmann::json face;
};

// Called with the mutex held; the refusal when the session or the pending card is missing.
std::optional<Reply> openChange(RequestContext& ctx, OpenChange& change) {
    auto user = sessionUser(ctx);
    if (!user) return noSession();
    auto pending = pendingCardChange(*ctx.store, user->userId);
    if (!pending) return noPending();
    // Replaces the session's copy with the record as stored now, so the face state includes what
    // the previous holder of the mutex wrote.
    user = ctx.store->userById(user->userId);
    if (!user) return noSession();
    // Has to come before the two moves below, since it reads both the user and the pending card.
    change.face = faceStateFor(*user, pending->cardNo);
    change.user = std::move(*user);
    change.pending = std::move(*pending);
    return std::nullopt;
}

// The cipher is binary, so it is Base64-coded to fit into JSON. A failed encryption gives an empty
// string and does not fail the whole reply.
std::string sealed(const std::string& plain) {
    auto cipher = bodyEncrypt(plain);
    return cipher ? platform::base64Encode(*cipher) : std::string();
}

// "张三" -> "*三": the holder's name as the face-check screen shows it.
std::string shownName(const std::string& name) {
    // For "张三" (6 bytes) the loop steps over two continuation bytes from 6 to 4, and the extra
    // step below lands on 3, where the last character starts. An empty or one-character name ends
    // at 0 and is shown whole.
    std::size_t last = name.size();
    while (last > 0 && (static_cast<unsigned char>(name[last - 1]) & 0xC0) == 0x80) --last;
    if (last > 0) --last;
    if (last == 0) return name;
    return "*" + name.substr(last);
}

// Opens a face order for the pending card and stores its number, which faceAuth later expects
// back. The name and ID number in the reply come from the account's state, not from the request.
Reply faceOrder(RequestContext& ctx) {
    std::lock_guard lock(changeCardFaceMutex());
    OpenChange change;
    if (auto refused = openChange(ctx, change)) return *refused;
    if (ctx.text("cardNo").value_or("") != change.pending.cardNo) return noPending();
    const UserRecord* user = &change.user;
    auto& face = change.face;
    const int tries = face.value("tries", 0);
    // Tested before counting: with a limit of 3, orders pass at 0, 1 and 2 tries, and the fourth
    // is refused.
    if (tries >= kChangeCardFaceTries)
        return Reply::fail(KQVErrorCodeFaceVerifyOverrun, kMessageFaceOverrun);
    const std::string tradeNo = "CHFACE" + randomHex(8);
    // The order itself costs a try, whatever its result and even if no result ever comes.
    face["tries"] = tries + 1;
    // Only the newest order is kept, so a result for an earlier one is refused.
    face["tradeNo"] = tradeNo;
    // A new order takes back the permission for a photo that an earlier result gave; the face
    // check has to ask for it again.
    face["review"] = 0;
    ctx.store->updateUserState(user->userId, {{kFaceKey, face}});
    const std::string name = stateText(user->state, "userName");
    return Reply::ok({{"tradeInfo",
                       {{"name", sealed(name)},
                        {"identity", sealed(stateText(user->state, "identityCard"))},
                        {"tradeNo", sealed(tradeNo)},
                        {"appId", sealed(kFaceAppId)}}},
                      {"encodedName", shownName(name)},
                      {"apiUserId", user->userId},
                      {"apiNonce", randomHex(8)},
                      {"apiSign", randomHex(16)}});
}

// Takes the result of the open order. A refusal changes nothing, so the same order can be answered
// again without spending another try.
Reply faceAuth(RequestContext& ctx) {
    std::lock_guard lock(changeCardFaceMutex());
    OpenChange change;
    if (auto refused = openChange(ctx, change)) return *refused;
    const UserRecord* user = &change.user;
    const PendingCardChange* pending = &change.pending;
    auto& face = change.face;
    const std::string tradeNo = ctx.text("tradeNo").value_or("");
    const std::string ordered = face.value("tradeNo", "");
    // An empty stored number means no order is open: none was made for this card, or a result that
    // asked for a photo used it up.
    if (tradeNo.empty() || ordered.empty() || tradeNo != ordered ||
        stateInt(user->state, "changeCardFaceFail", 0) == 1)
        return Reply::fail(KQVErrorCodeFaceVerifyFailed, kMessageFaceFailed);
    const std::int64_t level = stateInt(user->state, "changeCardSecurityLevel", 0);
    if (level == 1) {
        // The order is used up; the photo of this card may follow.
        face["tradeNo"] = "";
        // This is the mark imageUpload requires. The pending card stays stored, because the upload
        // still needs it.
        face["review"] = 1;
        ctx.store->updateUserState(user->userId, {{kFaceKey, face}});
        return Reply::ok({{"securityLevel", 1}});
    }
    // On failure the pending card and the open order both remain, so the same result can be sent
    // again.
    if (replaceBoundCard(*ctx.ledger, user->userId, *pending) == 0)
        return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
    clearPendingCardChange(*ctx.store, user->userId);
    // Removes the count of tries too, so a later change to the same card number starts from 0.
    ctx.store->updateUserState(user->userId, {{kFaceKey, nullptr}});
    // Level 1 has returned above. A negative level is reported as 0 and others pass as they are:
    // -1 gives 0, 2 gives 2.
    return Reply::ok({{"securityLevel", level < 0 ? 0 : level}});
}

// The RSA card line as the app sends it: one Base64 block per encrypted piece, each ending
// in its padding, joined (line breaks allowed).
std::optional<std::string> openCardLine(const ServerCore& core, const std::string& text) {
    // Spaces and line breaks go first, so that the positions below count Base64 characters only.
    std::string compact;
    for (char c : text)
        if (c != '\r' && c != '\n' && c != ' ') compact += c;
    if (compact.empty()) return std::nullopt;
    std::string plain;
    std::size_t start = 0;
    // Each round takes one piece up to and including its run of "=". In "AAA=BB==" the first piece
    // is 0 to 4 ("AAA=") and the second 4 to 8 ("BB=="). Text without "=" is taken as one last
    // piece. The end always moves past the start, so the loop finishes.
    while (start < compact.size()) {
        std::size_t end = compact.find('=', start);
        if (end == std::string::npos) end = compact.size();
        while (end < compact.size() && compact[end] == '=') ++end;
        auto piece = core.rsaDecrypt(std::string_view(compact).substr(start, end - start));
        // One piece that cannot be decrypted voids the whole line; a partial line is never
        // returned.
        if (!piece) return std::nullopt;
        plain += *piece;
        start = end;
    }
    return plain;
}

// Keeps empty fields, so the number of parts is the number of bars plus one: "a||b" gives three
// parts and an empty line gives one empty part. A card line with no province therefore still has
// its five parts.
std::vector<std::string> splitBars(const std::string& line) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = line.find('|', start);
        parts.push_back(
            line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) return parts;
        start = bar + 1;
    }
}

// Looks only at the first three bytes, the JPEG start marker and the 0xFF that opens the next one.
// The size test comes first and keeps the indexing in range.
bool isJpeg(const std::string& bytes) {
    return bytes.size() > 4 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 &&
           static_cast<unsigned char>(bytes[2]) == 0xFF;
}

// The file is checked before the lock is taken, so an unusable upload does not hold up other
// users. After that the order is state, card line, photo, ledger, and the pending card is cleared
// last.
Reply imageUpload(RequestContext& ctx, const ServerCore& core) {
    const MultipartPart* file = ctx.upload ? ctx.upload->part("file") : nullptr;
    if (!file || file->data.empty()) return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    if (!isJpeg(file->data)) return Reply::fail(KQVErrorCodeBadRequest, kMessageNotJpeg);
    // The limit itself is already too large: 1572863 bytes pass, 1572864 do not.
    if (file->data.size() >= kChangeCardPhotoMaxBytes)
        return Reply::fail(KQVErrorCodeBadRequest, kMessageTooLarge);
    std::lock_guard lock(changeCardFaceMutex());
    OpenChange change;
    if (auto refused = openChange(ctx, change)) return *refused;
    const UserRecord* user = &change.user;
    const PendingCardChange* pending = &change.pending;
    if (change.face.value("review", 0) != 1)
        return Reply::fail(KQVErrorCodeBadRequest, kMessageNoReview);
    // The card line must name the pending card: bank name, number, bank code, area.
    auto line = openCardLine(core, ctx.text("userInfo").value_or(""));
    // A line that could not be decrypted becomes an empty list and fails the count below. Of the
    // five parts only the number is compared; the card written to the ledger takes its bank and
    // area from the pending card.
    const auto parts = line ? splitBars(*line) : std::vector<std::string>{};
    if (parts.size() != 5 || parts[1] != pending->cardNo)
        return Reply::fail(KQVErrorCodeBadRequest, kMessageCardLine);
    UploadRecord record;
    record.userId = user->userId;
    record.path = ctx.path;
    record.fields = ctx.params;
    record.fileField = file->name;
    record.filename = file->filename.value_or("");
    record.fileContentType = file->contentType;
    record.fileBytes = file->data;
    // The photo is stored before the ledger is touched, so no change goes under review without
    // one. If the ledger write then fails, the pending card and the review mark remain and the
    // upload can be repeated.
    const UploadOutcome kept = ctx.store->addUpload(record);
    if (kept.kept != UploadKept::Kept) return uploadNotKept(kept.kept);
    if (putCardChangeInReview(*ctx.ledger, user->userId, *pending) == 0)
        return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
    clearPendingCardChange(*ctx.store, user->userId);
    ctx.store->updateUserState(user->userId, {{kFaceKey, nullptr}});
    return Reply::ok();
}

}  // namespace cardchange
}  // namespace

void registerChangeCardFaceRoutes(Router& router, const ServerCore& core) {
    // The upload handler keeps this pointer for as long as the router holds it, so the core must
    // outlive the router.
    const ServerCore* server = &core;
    router.add({.method = "POST",
                .path = "v1/bankCard/change/face/tradeNo",
                .auth = Auth::Required,
                .handler = cardchange::faceOrder});
    router.add({.method = "POST",
                .path = "v1/bankCard/change/face/auth",
                .auth = Auth::Required,
                .handler = cardchange::faceAuth});
    router.add({.method = "POST",
                .path = "v1/bankCard/change/image/upload",
                .auth = Auth::Required,
                .upload = true,
                .handler = [server](RequestContext& ctx) {
                    return cardchange::imageUpload(ctx, *server);
                }});
}

}  // namespace qvserver
