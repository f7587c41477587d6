/*
 * Serves the dream plan wizard: it offers the choices, checks a title, creates the plan and
 * afterwards changes its picture. dreamCreate repeats the title check and stores a plan that is
 * still saving, with the category picture as its first image. The picture handlers then work on
 * that plan by its id, after a shared test that it belongs to the user and is still saving, and
 * replace its picture address with a template's or an upload's. Uploaded files stay in the store
 * and are read back through dreamPlanPictureContent, while the fixed pictures and the page are put
 * on the router at registration.
 */
#include "server/routes/DreamCreateRoutes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/Store.h"
#include "server/routes/DreamPlanRoutes.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {
namespace {

// Like the next two, given to the router as a route's connection type and not read by the
// handlers.
constexpr long kDreamSettingConnectionType = 415;
constexpr long kDreamCreateConnectionType = 416;
constexpr long kDreamSensitiveConnectionType = 439;
// The wizard shows this refusal as a failure mark.
constexpr long kDreamCreateRefused = -4001;
// Shared by the separate word check and by dreamCreate, so the client gets the same code and
// message from both.
constexpr long kDreamSensitiveRefused = -4003;
// Compared with >=, so a user who has three saving plans cannot add a fourth.
constexpr std::int64_t kDreamCreateMaxSaving = 3;
// Amounts are held in fen, 100 to the yuan, so the factor 100 turns the yuan figure into the
// stored unit: 500 yuan is 50,000 fen.
constexpr std::int64_t kDreamCreateMinFen = 500 * 100;
constexpr std::int64_t kDreamCreateMaxFen = 200000 * 100;
// Steps of 100 yuan: 600 yuan is 60,000 fen and passes, 550 yuan is 55,000 fen, leaves 5,000 and
// is refused.
constexpr std::int64_t kDreamCreateStepFen = 100 * 100;
// Counted in UTF-16 units, not bytes or characters, so an emoji outside the basic plane takes two
// of the fifteen.
constexpr std::size_t kDreamTitleMaxUnits = 15;
// 1.5 × 1024 × 1024 bytes. The check uses >=, so a file of exactly this size is already refused.
constexpr std::size_t kDreamPictureMaxBytes = 1572864;
// The one type that dreamSettingData offers and dreamCreate accepts; both read it here.
constexpr const char kDreamTypeId[] = "1";
constexpr const char kDreamTypeName[] = "我的梦想";
constexpr const char kDreamSensitiveMessage[] = "梦想名称含有敏感词，请重新输入";
// Used as the route's path, as the path stored with an upload and as the path given to the lookup
// in dreamPlanPictureContent. The last two must agree for a stored picture to be found.
constexpr const char kDreamChangePath[] = "v2/plan/dreamPlan/template/change";
// Starts the address written into the plan and is the prefix given to the lookup, so changing it
// also affects addresses that plans already hold.
constexpr std::string_view kDreamUploadPrefix = "/images/dreamPlan/upload/";
constexpr const char kDreamCategoryPicturePath[] = "/images/dreamPlan/category.png";
constexpr const char kDreamOtherDreamsPage[] = "/h5/otherDreams.html";

// Offered to the client as title suggestions; dreamCreate does not read a tag id, only the
// resulting title.
struct DreamSubTag {
    const char* id;
    const char* name;
};
// The last tag stands for an own title.
constexpr std::array<DreamSubTag, 6> kDreamSubTags = {{{"101", "去旅行"},
                                                       {"102", "买新车"},
                                                       {"103", "学技能"},
                                                       {"104", "换手机"},
                                                       {"105", "办婚礼"},
                                                       {"106", "自定义"}}};

struct DreamTemplate {
    const char* id;
    std::uint8_t r, g, b;
};
// One entry here feeds the list, the update check and the served pictures together. Plans keep the
// whole address, so renaming an id would leave plans that chose it pointing at a path no longer
// registered.
constexpr std::array<DreamTemplate, 4> kDreamTemplates = {
    {{"t1", 40, 90, 160}, {"t2", 200, 120, 60}, {"t3", 60, 150, 90}, {"t4", 150, 70, 150}}};

// Words a plan's title may not hold.
constexpr std::array<const char*, 4> kDreamSensitiveWords = {"赌博", "毒品", "诈骗", "传销"};

// A w × h picture fading from the colour to a lighter tone, as PNG.
std::string dreamCreatePicture(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g,
                               std::uint8_t b) {
    // Collects the rows as PNG expects them before compression: a filter byte, then three colour
    // bytes for each pixel, so a row takes 1 + 3 × w bytes.
    std::string raw;
    for (std::uint32_t y = 0; y < h; ++y) {
        // Filter type 0 means the row's bytes are stored as they are. Without this byte a decoder
        // would take the first colour byte as the filter.
        raw.push_back(0);
        // Runs from 0 in the top row to 1 in the bottom one. The test on h keeps a picture of one
        // row from dividing zero by zero.
        const double t = static_cast<double>(y) / (h > 1 ? h - 1 : 1);
        for (std::uint32_t x = 0; x < w; ++x) {
            // The factor 0.5 stops the fade halfway to white: a red of 40 ends at 40 + 215 × 0.5 =
            // 147.5 before pixelByte makes it a byte.
            raw.push_back(pixelByte(r + (255 - r) * t * 0.5));
            raw.push_back(pixelByte(g + (255 - g) * t * 0.5));
            raw.push_back(pixelByte(b + (255 - b) * t * 0.5));
        }
    }
    // Colour type 2 is RGB without alpha and has to match the three bytes written per pixel.
    return pngFile(w, h, 2, raw);
}

// Used both for the addresses sent out and for registering the content, which keeps them equal:
// "t1" gives t1_thumb.png or t1.png under the template directory.
std::string dreamTemplatePath(const DreamTemplate& t, bool thumb) {
    return std::string("/images/dreamPlan/template/") + t.id + (thumb ? "_thumb.png" : ".png");
}

// UTF-16 units of a UTF-8 text; nullopt when it is no valid UTF-8.
std::optional<std::size_t> dreamUtf16Units(const std::string& text) {
    // Walks the text one sequence at a time; four Chinese characters take 12 bytes but count as 4
    // units.
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        // The high bits of the first byte tell the length of the sequence. A continuation byte in
        // this place, such as 0x80, fits no case and ends the count.
        if (lead < 0x80)
            length = 1;
        else if ((lead >> 5) == 0x6)
            length = 2;
        else if ((lead >> 4) == 0xE)
            length = 3;
        else if ((lead >> 3) == 0x1E)
            length = 4;
        else
            return std::nullopt;
        // Must come before the continuation bytes are read, or a sequence cut off at the end would
        // be read past the text.
        if (i + length > text.size()) return std::nullopt;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return std::nullopt;
        // UTF-16 writes a four-byte sequence as a surrogate pair, shorter ones as a single unit.
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}

// Finds a word anywhere inside the text by comparing bytes, so a word broken up by a space or
// other character does not match.
bool dreamHasSensitiveWord(const std::string& text) {
    return std::any_of(kDreamSensitiveWords.begin(), kDreamSensitiveWords.end(),
                       [&text](const char* word) { return text.find(word) != std::string::npos; });
}

// "yyyy-MM-dd" months later, the day kept within the month.
std::string dreamDateMonthsLater(const std::string& date, int months) {
    int y = 0, m = 0, d = 0;
    // A text that does not hold three numbers is returned unchanged.
    if (std::sscanf(date.c_str(), "%d-%d-%d", &y, &m, &d) != 3) return date;
    // Counts months from year 0 so that the year carries over by itself: 2026-11-30 plus 3 gives
    // 24325, which is year 2027 and month 2, and the day is then cut to 28.
    int total = y * 12 + (m - 1) + months;
    y = total / 12;
    m = total % 12 + 1;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int last = kDays[m - 1];
    // Gregorian leap rule: 2028 has a 29th of February, 2100 does not.
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) last = 29;
    d = std::min(d, last);
    char buffer[40];  // room for any three ints
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", y, m, d);
    return buffer;
}

Reply dreamSettingData(RequestContext& ctx) {
    nlohmann::json tags = nlohmann::json::array();
    for (const auto& tag : kDreamSubTags)
        tags.push_back({{"subTagName", tag.name}, {"subTagId", tag.id}});
    return Reply::ok({{"dreamPlanIntroduceUrl", ctx.origin + "/h5/dreamPlanIntroduce.html"},
                      {"dreamOfCategoryList",
                       {{{"dreamTypeId", kDreamTypeId},
                         {"dreamTypeName", kDreamTypeName},
                         {"dreamTypeImageUrl", ctx.origin + kDreamCategoryPicturePath},
                         {"otherDreamsUrl", ctx.origin + kDreamOtherDreamsPage},
                         {"subTagList", tags}}}},
                      {"bottomDescription", "攒下的钱随时可取回余额"}});
}

// An empty text gets the same refusal as a forbidden word.
Reply dreamCheckSensitiveWords(RequestContext& ctx) {
    const std::string text = ctx.text("checkingString").value_or("");
    if (text.empty() || dreamHasSensitiveWord(text))
        return Reply::fail(kDreamSensitiveRefused, kDreamSensitiveMessage);
    return Reply::ok();
}

// Everything typed is checked before the store is asked for the number of plans, and nothing is
// written until all checks pass.
Reply dreamCreate(RequestContext& ctx) {
    if (!ctx.store || !ctx.userId)
        return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const std::string title = ctx.text("dreamDescription").value_or("");
    const auto units = dreamUtf16Units(title);
    // The empty title needs its own test because it counts as 0 units, which is within the limit.
    // The units are dereferenced only after the nullopt case is ruled out.
    if (title.empty() || !units || *units > kDreamTitleMaxUnits)
        return Reply::fail(KQVErrorCodeBadRequest, "请填写15个字以内的梦想名称");
    // Repeated here because a client can create a plan without calling checkSensitiveWords first.
    if (dreamHasSensitiveWord(title))
        return Reply::fail(kDreamSensitiveRefused, kDreamSensitiveMessage);
    if (ctx.text("dreamTypeId").value_or("") != kDreamTypeId)
        return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    const auto goal = fenFromText(ctx.text("goalMoney").value_or(""));
    if (!goal || *goal < kDreamCreateMinFen || *goal > kDreamCreateMaxFen ||
        *goal % kDreamCreateStepFen != 0)
        return Reply::fail(KQVErrorCodeBadRequest, "梦想金额须为500至200,000元之间100的整数倍");
    const std::string period = ctx.text("goalDate").value_or("");
    int months = 0;
    // from_chars stops at the first character that is no digit, so comparing the end pointer
    // refuses "12a"; an empty text or one with a leading space reports an error.
    const auto [end, error] = std::from_chars(period.data(), period.data() + period.size(), months);
    if (error != std::errc() || end != period.data() + period.size() || months < 1 || months > 24)
        return Reply::fail(KQVErrorCodeBadRequest, "梦想期限须为1至24个月");
    if (DreamPlanStore::savingCount(*ctx.store, *ctx.userId) >= kDreamCreateMaxSaving)
        return Reply::fail(kDreamCreateRefused, "最多可同时进行3个梦想计划");

    DreamPlanRecord plan;
    plan.title = title;
    plan.goalFen = *goal;
    plan.createDate = chinaDate(ctx.nowMs);
    // Derived from the stored creation date, so both dates rest on the same clock reading.
    plan.goalDate = dreamDateMonthsLater(plan.createDate, months);
    // The value that dreamPictureRefusal asks for before a picture may be changed.
    plan.status = 1;
    plan.pictureUrl = ctx.origin + kDreamCategoryPicturePath;
    const std::string id = DreamPlanStore::add(*ctx.store, *ctx.userId, plan);
    return Reply::ok({{"dreamPlanId", id}, {"successDescription", "梦想创建成功"}});
}

Reply dreamTemplateList(RequestContext& ctx) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& t : kDreamTemplates)
        list.push_back({{"thumbImageUrl", ctx.origin + dreamTemplatePath(t, true)},
                        {"imageUrl", ctx.origin + dreamTemplatePath(t, false)},
                        {"templatePicId", t.id}});
    return Reply::ok({{"templateImageList", list}});
}

// The plan when it is the user's and still saving; else the refusal to send.
std::optional<Reply> dreamPictureRefusal(RequestContext& ctx, const std::string& planId) {
    // An empty result means the handler may go on. It also means that the store and the user id
    // are set, which both callers rely on when they dereference them afterwards.
    if (!ctx.store || !ctx.userId)
        return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    // Looked up under the user's own id, so another user's plan gets the same answer as one that
    // does not exist.
    auto plan = DreamPlanStore::plan(*ctx.store, *ctx.userId, planId);
    if (!plan) return Reply::fail(KQVErrorCodeBadRequest, "梦想计划不存在");
    if (plan->status != 1) return Reply::fail(KQVErrorCodeBadRequest, "该梦想计划已结束");
    return std::nullopt;
}

Reply dreamTemplateUpdate(RequestContext& ctx) {
    const std::string planId = ctx.text("dreamPlanId").value_or("");
    if (auto refusal = dreamPictureRefusal(ctx, planId)) return *refusal;
    const std::string templateId = ctx.text("templatePicId").value_or("");
    // Accepting only ids from the table means that no client text gets into the stored address.
    const auto found = std::find_if(kDreamTemplates.begin(), kDreamTemplates.end(),
                                    [&](const DreamTemplate& t) { return templateId == t.id; });
    if (found == kDreamTemplates.end()) return Reply::fail(KQVErrorCodeBadRequest, "图片不存在");
    const std::string url = ctx.origin + dreamTemplatePath(*found, false);
    DreamPlanStore::update(*ctx.store, *ctx.userId, planId,
                           [&url](DreamPlanRecord& plan) { plan.pictureUrl = url; });
    return Reply::ok({{"imageUrl", url}});
}

Reply dreamPictureChange(RequestContext& ctx) {
    const std::string planId = ctx.text("dreamPlanId").value_or("");
    if (auto refusal = dreamPictureRefusal(ctx, planId)) return *refusal;
    // Null both when the request carries no upload and when the upload has no part named "file";
    // the next check refuses either.
    const MultipartPart* file = ctx.upload ? ctx.upload->part("file") : nullptr;
    // Only a JPEG of bounded size is kept and handed out again.
    if (!file || file->data.size() < 3 || file->data.size() >= kDreamPictureMaxBytes ||
        static_cast<unsigned char>(file->data[0]) != 0xFF ||
        static_cast<unsigned char>(file->data[1]) != 0xD8 ||
        static_cast<unsigned char>(file->data[2]) != 0xFF)
        return Reply::fail(KQVErrorCodeBadRequest, "请上传小于1.5M的JPEG图片");
    // Filled completely before the store takes it; the served key must be among its fields because
    // the address is built from that same key.
    UploadRecord record;
    record.userId = *ctx.userId;
    record.path = kDreamChangePath;
    // Served back at a random address, and only to its owner (ownUploadContent).
    const std::string servedKey = randomHex(16);
    record.fields = {{"dreamPlanId", planId}, {"servedKey", servedKey}};
    record.fileField = "file";
    record.filename = file->filename.value_or("");
    // Set from the signature checked above, not from the type the client declared for the part.
    record.fileContentType = "image/jpeg";
    record.fileBytes = file->data;
    // It replaces the plan's last uploaded picture.
    const UploadOutcome kept = ctx.store->addUpload(record, "dreamPlanId");
    // Leaves before the plan is touched, so a refused upload keeps the plan's present picture
    // address.
    if (kept.kept != UploadKept::Kept) return uploadNotKept(kept.kept);
    // The key is new for each upload, so a replaced picture also gets a new address and a cached
    // older one is not shown in its place.
    const std::string url = ctx.origin + std::string(kDreamUploadPrefix) + servedKey + ".jpg";
    DreamPlanStore::update(*ctx.store, *ctx.userId, planId,
                           [&url](DreamPlanRecord& plan) { plan.pictureUrl = url; });
    return Reply::ok({{"imageUrl", url}});
}

constexpr const char kDreamOtherDreamsHtml[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>别人的梦想</title></head><body>"
    "<h3>别人的梦想</h3><p>去冰岛看极光、给爸妈换一台新电视、学会弹吉他……"
    "每一个梦想都从第一笔攒钱开始。</p></body></html>";

}  // namespace

std::optional<Content> dreamPlanPictureContent(Store& store, std::string_view path,
                                               const std::string& authorization) {
    // Passes the same prefix and path that dreamPictureChange wrote with, along with the caller's
    // authorization for the owner check.
    return ownUploadContent(store, path, kDreamUploadPrefix, kDreamChangePath, authorization);
}

// Handlers are added as routes, while the pictures and the page are built once here and served as
// fixed content.
void registerDreamCreateRoutes(Router& router) {
    router.add({.protocol = Protocol::Old,
                .method = "POST",
                .path = "plan/v2/loadDreamPlanSettingData",
                .auth = Auth::Optional,
                .connectionType = kDreamSettingConnectionType,
                .handler = dreamSettingData});
    router.add({.protocol = Protocol::Old,
                .method = "POST",
                .path = "checkSensitiveWords",
                .auth = Auth::Optional,
                .connectionType = kDreamSensitiveConnectionType,
                .handler = dreamCheckSensitiveWords});
    router.add({.protocol = Protocol::Old,
                .method = "POST",
                .path = "plan/v2/createDreamPlan",
                .auth = Auth::Required,
                .connectionType = kDreamCreateConnectionType,
                .handler = dreamCreate});
    router.add({.path = "v1/plan/dreamPlan/template/list",
                .auth = Auth::Required,
                .handler = dreamTemplateList});
    router.add({.method = "POST",
                .path = "v1/plan/dreamPlan/template/update",
                .auth = Auth::Required,
                .handler = dreamTemplateUpdate});
    // Marked as an upload because its handler takes the picture from ctx.upload.
    router.add({.method = "POST",
                .path = kDreamChangePath,
                .auth = Auth::Required,
                .upload = true,
                .handler = dreamPictureChange});
    // The router's path begins with a slash and the name given to servedPicture does not, hence
    // the + 1 here and the substr(1) below.
    router.addContent(kDreamCategoryPicturePath,
                      {"image/png", servedPicture(kDreamCategoryPicturePath + 1,
                                                  dreamCreatePicture(64, 48, 230, 150, 60))});
    // The build draws each background with its own picture; a plain fade stands in without it.
    for (const auto& t : kDreamTemplates) {
        // Registers two sizes for each template, 33 × 27 for the thumbnail and 75 × 63 for the
        // full picture, eight pictures in all.
        for (const bool thumb : {true, false}) {
            const std::string path = dreamTemplatePath(t, thumb);
            router.addContent(
                path,
                {"image/png",
                 servedPicture(path.substr(1), thumb ? dreamCreatePicture(33, 27, t.r, t.g, t.b)
                                                     : dreamCreatePicture(75, 63, t.r, t.g, t.b))});
        }
    }
    router.addContent(kDreamOtherDreamsPage, {"text/html; charset=utf-8", kDreamOtherDreamsHtml});
}

}  // namespace qvserver
