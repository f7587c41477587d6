/*
 * Helper functions that route handlers call to read a signed-in user and loosely typed JSON state,
 * convert amounts and China dates, build common replies and produce pictures. The PNG part is
 * layered: pngFile assembles chunks through putChunk, which uses putU32 and crc32, while
 * zlibStored wraps the pixel rows. Time helpers shift by kChinaOffsetMs and then do plain UTC
 * arithmetic, so the host's time zone plays no part. Bad input mostly comes back as nullopt, zeros
 * or a caller's fallback, which callers have to handle. The functions keep no state between calls
 * except the constant CRC table.
 */
#include "server/routes/RouteSupport.h"

#include <QVSourcePaths.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/foundation/Crypto.h"
#include "platform/foundation/FileUtil.h"
#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Protocol.h"
#include "server/Router.h"
#include "server/Store.h"

namespace qvserver {

std::optional<UserRecord> sessionUser(RequestContext& ctx) {
    return ctx.userId ? ctx.store->userById(*ctx.userId) : std::nullopt;
}

bool isPhoneNumber(const std::string& text) {
    return text.size() == 11 && text[0] == '1' &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// NaN needs its own test because std::clamp would hand it back unchanged. The fraction is dropped,
// so 254.9 becomes 254.
char pixelByte(double value) {
    // A double outside the target's range cast to an integer is undefined; clamp first.
    const double held = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 255.0);
    return static_cast<char>(static_cast<std::uint8_t>(held));
}

std::uint32_t crc32(const std::string& bytes) {
    // Built once, on the first call; C++ makes initialisation of a function's static thread-safe,
    // and the table is only read afterwards.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            // Bits are taken lowest first, so the polynomial is in its reflected form and the
            // shifts go right. The update in the loop over the bytes must keep the same direction.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void putU32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// type must point to at least four characters, as exactly four are read. The length counts the
// data alone, while the CRC covers type and data.
void putChunk(std::string& out, const char* type, const std::string& data) {
    putU32(out, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    putU32(out, crc32(body));
}

std::string zlibStored(const std::string& raw) {
    std::string out = "\x78\x01";
    std::size_t pos = 0;
    // The body runs at least once, so empty input still yields the final block a deflate stream
    // must have. A stored block's length field has 16 bits, hence the 65535 limit: 70000 bytes
    // become a block of 65535 with flag 0 and one of 4465 with flag 1.
    do {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        out.push_back(last ? 1 : 0);
        // The length goes low byte first, followed by its ones' complement in the same order;
        // decoders reject a block where the two disagree.
        out.push_back(static_cast<char>(n & 0xFF));
        out.push_back(static_cast<char>(n >> 8));
        out.push_back(static_cast<char>(~n & 0xFF));
        out.push_back(static_cast<char>((~n >> 8) & 0xFF));
        out.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    // Adler-32 starts with a at 1 and reduces both sums at each byte, so neither can overflow. For
    // the single byte "a" (97) both end at 98, giving 0x00620062, written big-endian unlike the
    // block lengths.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    putU32(out, (b << 16) | a);
    return out;
}

std::string pngFile(std::uint32_t width, std::uint32_t height, std::uint8_t colourType,
                    const std::string& raw) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    putU32(header, width);
    putU32(header, height);
    header.push_back(8);  // bits per channel
    header.push_back(static_cast<char>(colourType));
    // The explicit length is needed because a plain literal would end at its first zero byte and
    // leave IHDR short.
    header += std::string("\x00\x00\x00", 3);  // deflate, no filtering variants, no interlace
    putChunk(png, "IHDR", header);
    // raw has to match the header: a 2 by 1 RGB picture needs 7 bytes, one filter byte and two
    // pixels of three.
    putChunk(png, "IDAT", zlibStored(raw));
    putChunk(png, "IEND", "");
    return png;
}

std::int64_t stateInt(const nlohmann::json& state, const char* key, std::int64_t fallback) {
    auto it = state.find(key);
    if (it == state.end()) return fallback;
    if (it->is_number()) return it->get<std::int64_t>();
    if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
    return fallback;
}

ExperienceGold experienceGoldOf(const nlohmann::json& coupon) {
    std::string money = stateText(coupon, "experienceGoldMoney");
    // Without the unit, find gives npos and substr keeps the whole text.
    money = money.substr(0, money.find("元"));
    std::int64_t days = stateInt(coupon, "experienceGoldAccrualDay", 0);
    // stateInt yields 0 for a text, so a day count stored as text is read here. At most five
    // digits are accepted, which keeps stoll from throwing; "88.00元" with "7" gives 8800 fen and 7
    // days.
    if (const std::string text = stateText(coupon, "experienceGoldAccrualDay");
        !text.empty() &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        text.size() < 6)
        days = std::stoll(text);
    const std::int64_t fen = fenFromText(money).value_or(0);
    if (fen <= 0 || days <= 0) return {};
    return {fen, days};
}

std::string stateText(const nlohmann::json& state, const char* key, std::string fallback) {
    auto it = state.find(key);
    return it != state.end() && it->is_string() ? it->get<std::string>() : fallback;
}

std::string maskPhone(const std::string& phone) {
    // Seven characters stay visible, so a text of seven or fewer would have nothing to hide.
    if (phone.size() < 8) return phone;
    return phone.substr(0, 3) + "****" + phone.substr(phone.size() - 4);
}

std::string upperCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The expanded format must fit in 63 characters plus the terminator, since the result of strftime
// is not checked.
std::string chinaTimeText(std::int64_t ms, const char* format) {
    std::time_t seconds = static_cast<std::time_t>((ms + kChinaOffsetMs) / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, format, &tm);
    return buffer;
}

std::int64_t chinaDayStartMs(std::int64_t nowMs) {
    const std::int64_t local = nowMs + kChinaOffsetMs;
    // Division rounds toward zero, so negative times need the adjustment to round down: local -1
    // gives day -1, not 0. For nowMs 0, local is 28800000, the day is 0 and the result is
    // -28800000, midnight in China.
    const std::int64_t day = local >= 0 ? local / kDayMs : (local - kDayMs + 1) / kDayMs;
    return day * kDayMs - kChinaOffsetMs;
}

std::string chinaDate(std::int64_t nowMs, int daysBack) {
    return chinaTimeText(nowMs - daysBack * kDayMs, "%Y-%m-%d");
}

std::optional<std::int64_t> chinaDayStartOfDate(const std::string& day) {
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') return std::nullopt;
    // Checking the digits first means the stoi calls below cannot throw.
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (!std::isdigit(static_cast<unsigned char>(day[i]))) return std::nullopt;
    std::tm tm{};
    tm.tm_year = std::stoi(day.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(day.substr(5, 2)) - 1;
    tm.tm_mday = std::stoi(day.substr(8, 2));
    // timegm reads the fields as UTC, and China's midnight comes eight hours earlier: "1970-01-02"
    // gives 86400000 - 28800000 = 57600000.
    return static_cast<std::int64_t>(timegm(&tm)) * 1000 - kChinaOffsetMs;
}

std::optional<std::int64_t> fenFromPrintedAmount(const std::string& text) {
    std::string t = text;
    const auto point = t.find('.');
    if (point != std::string::npos && t.size() > point + 3) {
        // Extra decimals are never rounded: "1000.000000" is cut to "1000.00", while "1.005" is
        // refused.
        if (t.find_first_not_of('0', point + 3) != std::string::npos) return std::nullopt;
        t.resize(point + 3);
    }
    return fenFromText(t);
}

std::string randomHex(std::size_t bytes) {
    // Keeps asking until the secure source delivers, so it blocks while that fails instead of
    // returning weaker or empty bytes.
    auto random = platform::secureRandomBytes(bytes);
    while (!random) random = platform::secureRandomBytes(bytes);
    return platform::toHex(*random);
}

nlohmann::json resultStepRows(const std::string& doneTitle, const std::string& doneSubTitle,
                              const std::string& nextTitle, const std::string& nextSubTitle,
                              const std::string& lastTitle, const std::string& lastSubTitle) {
    auto row = [](int icon, int titleColor, const std::string& title, const std::string& sub) {
        return nlohmann::json{{"iconType", icon},
                              {"titleColorType", titleColor},
                              {"subTitleColorType", 0},
                              {"title", title},
                              {"subTitle", sub}};
    };
    return nlohmann::json::array({row(1, 1, doneTitle, doneSubTitle),
                                  row(2, 0, nextTitle, nextSubTitle),
                                  row(3, 0, lastTitle, lastSubTitle)});
}

std::optional<std::string> buyRefusedMessage(const UserRecord& user) {
    // Only the value 1 refuses; an account without the key falls back to 0 and may buy.
    if (stateInt(user.state, "buyStatus", 0) != 1) return std::nullopt;
    std::string message = stateText(user.state, "buyMessage");
    return message.empty() ? std::string("您的账户暂不支持购买，请联系客服") : message;
}

// A request without a store, session or user record also gives nullopt, so that result does not
// show that anyone is signed in.
std::optional<std::string> buyRefusedMessage(RequestContext& ctx) {
    auto user = ctx.store && ctx.userId ? ctx.store->userById(*ctx.userId) : std::nullopt;
    return user ? buyRefusedMessage(*user) : std::nullopt;
}

std::optional<Content> ownUploadContent(Store& store, std::string_view path,
                                        std::string_view prefix, const std::string& uploadPath,
                                        const std::string& authorization) {
    if (!path.starts_with(prefix) || !path.ends_with(".jpg")) return std::nullopt;
    std::string_view key = path.substr(prefix.size());
    key.remove_suffix(4);
    // The key must be 32 lower-case hex digits, the shape randomHex(16) produces; other paths end
    // here before the store is asked.
    if (key.size() != 32 || !std::all_of(key.begin(), key.end(), [](unsigned char c) {
            return std::isdigit(c) || (c >= 'a' && c <= 'f');
        }))
        return std::nullopt;
    auto credentials = parseAuthorization(authorization);
    if (!credentials) return std::nullopt;
    // The second credential finds the session and the first must name that session's user. The
    // upload's owner is then compared too, and each mismatch gives the same nullopt, so a caller
    // cannot tell a foreign picture from a missing one.
    auto session = store.session(credentials->second);
    if (!session || session->status != SessionStatus::Active ||
        session->userId != credentials->first)
        return std::nullopt;
    auto upload = store.uploadByServedKey(uploadPath, std::string(key));
    if (!upload || upload->userId != session->userId) return std::nullopt;
    return Content{upload->fileContentType.empty() ? "image/jpeg" : upload->fileContentType,
                   upload->fileBytes};
}

Reply uploadNotKept(UploadKept kept) {
    switch (kept) {
        case UploadKept::StorageFull:
            return Reply::fail(KQVErrorCodeServerBusy,
                               "服务器存储空间不足，图片未保存，请稍后重试");
        case UploadKept::AccountFull:
            return Reply::fail(KQVErrorCodeBadRequest, "您保存的图片已达上限，本张图片未保存");
        // Every other value lands here as a failure, so call this only once the upload is known
        // not to be kept.
        default:
            return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
    }
}

std::string servedPicture(const std::string& path, std::string fallback) {
    const auto file = platform::FileUtil::join(KQVServerPicturesDir, path);
    if (!platform::FileUtil::exists(file)) return fallback;
    auto bytes = platform::FileUtil::readFile(file);
    // An unreadable or empty file counts as missing and yields the fallback.
    return bytes && !bytes->empty() ? std::move(*bytes) : fallback;
}

}  // namespace qvserver
