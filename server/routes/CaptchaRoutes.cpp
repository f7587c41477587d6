// The graphic captcha's two requests, the captcha check of the SMS-code request and the
// login's agreement pages.

#include "server/routes/CaptchaRoutes.h"

#include <array>
#include <cstdint>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Crypto.h"
#include "server/ErrorCodes.h"
#include "server/Router.h"
#include "server/Store.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {
namespace {

// 5 × 7 digit glyphs, one row per byte, bit 4 the leftmost column.
constexpr std::array<std::array<std::uint8_t, 7>, 10> kDigits = {{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
}};

constexpr int kWidth = 140;
constexpr int kHeight = 60;
constexpr int kCell = 5;  // pixels per glyph dot

// Bytes of 250 and above are dropped: 0 to 249 holds each digit exactly 25 times, while 250 to 255
// would make 0 to 5 more likely. Eight bytes usually fill the four places in one pass; otherwise
// the loop draws again.
std::string randomCaptchaText() {
    std::string text;
    while (text.size() < 4) {
        auto bytes = platform::secureRandomBytes(8);
        if (!bytes) continue;
        for (unsigned char b : *bytes)
            if (b < 250 && text.size() < 4) text.push_back(static_cast<char>('0' + b % 10));
    }
    return text;
}

// Noise from the text itself, so one text always gives one picture.
std::uint32_t nextNoise(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat in short cycles, and callers reduce the result with
    // %, so the lowest eight are shifted out.
    return state >> 8;
}

Reply getOpenId(RequestContext& ctx) {
    return Reply::ok({{"openId", ctx.store->issueCaptchaId()}});
}

// Needs an identifier the store accepts, as getOpenId hands out. The picture is built only after
// the text is stored, so a client never sees digits that could not be checked later.
Reply getCode(RequestContext& ctx) {
    auto openId = ctx.text("openId");
    if (!openId || openId->empty())
        return Reply::fail(KQVErrorCodeCaptchaExpired, kMessageCaptchaExpired);
    const std::string text = randomCaptchaText();
    if (!ctx.store->setCaptchaText(*openId, text))
        return Reply::fail(KQVErrorCodeCaptchaExpired, kMessageCaptchaExpired);
    return Reply::ok({{"imageData", platform::base64Encode(captchaPng(text))}});
}

// Both strings go into the HTML unescaped; body is expected to be markup, and title appears in the
// head and as the heading.
std::string captchaPage(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head><body><h1>" + title + "</h1>" + body + "</body></html>";
}

}  // namespace

CaptchaAnswer captchaAnswer(RequestContext& ctx) {
    const std::string answer = ctx.text("validateCode").value_or("");
    // Returns before the store is asked, so a request without an answer does not use up the
    // captcha.
    if (answer.empty()) return CaptchaAnswer::None;
    return ctx.store->consumeCaptcha(ctx.text("openId").value_or(""), answer)
               ? CaptchaAnswer::Right
               : CaptchaAnswer::Wrong;
}

std::string captchaPng(const std::string& text) {
    std::uint32_t state = 2166136261u;
    // An FNV-1a style hash of the text seeds the noise. Speckles, digit heights and lines then
    // draw from this one state in turn, so adding, removing or reordering a draw changes
    // everything painted after it.
    for (unsigned char c : text) state = (state ^ c) * 16777619u;
    std::string rgb(static_cast<std::size_t>(kWidth * kHeight * 3), '\0');
    auto put = [&](int x, int y, std::uint32_t colour) {
        // Clips to the picture, so drawing code may overshoot the edges without writing outside
        // the buffer.
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
        // Rows lie one after another, three bytes a pixel: x 2, y 1 starts at (140 + 2) * 3 = 426.
        auto* p = &rgb[static_cast<std::size_t>((y * kWidth + x) * 3)];
        p[0] = static_cast<char>((colour >> 16) & 0xFF);
        p[1] = static_cast<char>((colour >> 8) & 0xFF);
        p[2] = static_cast<char>(colour & 0xFF);
    };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) put(x, y, 0xEEF2F7);
    // Speckles under the digits.
    for (int i = 0; i < 400; ++i) {
        // x and y are drawn in separate statements to keep their order fixed; as arguments of one
        // call their order would be unspecified.
        const int x = static_cast<int>(nextNoise(state) % kWidth);
        const int y = static_cast<int>(nextNoise(state) % kHeight);
        put(x, y, 0x9AA5B5);
    }
    const int glyphWidth = 5 * kCell;
    // Four digits of 25 pixels leave 40, shared by five gaps of 8, so the digits start at x 8, 41,
    // 74 and 107.
    const int gap = (kWidth - 4 * glyphWidth) / 5;
    for (std::size_t i = 0; i < text.size() && i < 4; ++i) {
        const char c = text[i];
        // Another character leaves its place blank and takes no noise; characters after the fourth
        // are ignored.
        if (c < '0' || c > '9') continue;
        const auto& glyph = kDigits[static_cast<std::size_t>(c - '0')];
        const int left = gap + static_cast<int>(i) * (glyphWidth + gap);
        // The top falls between 8 and 17, so a digit 35 pixels high ends above row 52 and stays
        // inside the 60 rows.
        const int top = 8 + static_cast<int>(nextNoise(state) % 10);
        const std::uint32_t colour = (i % 2) ? 0x2B4C7E : 0x7A2E3B;
        // Each set bit becomes a 5 by 5 block. For row byte 0x04 only col 2 matches (0x10 >> 2),
        // which with left 8 fills x 18 to 22.
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (glyph[static_cast<std::size_t>(row)] & (0x10 >> col))
                    for (int dy = 0; dy < kCell; ++dy)
                        for (int dx = 0; dx < kCell; ++dx)
                            put(left + col * kCell + dx, top + row * kCell + dy, colour);
    }
    // Two lines across.
    for (int line = 0; line < 2; ++line) {
        const int y0 = static_cast<int>(nextNoise(state) % kHeight);
        const int y1 = static_cast<int>(nextNoise(state) % kHeight);
        // Multiplies before dividing, since x / kWidth alone would be 0 throughout. From y0 10 to
        // y1 50, x 70 gives 10 + 40 * 70 / 140 = 30.
        for (int x = 0; x < kWidth; ++x) put(x, y0 + (y1 - y0) * x / kWidth, 0x5A6B80);
    }
    std::string raw;
    raw.reserve(static_cast<std::size_t>(kHeight * (kWidth * 3 + 1)));
    for (int y = 0; y < kHeight; ++y) {
        // PNG puts a filter byte before each row; 0 means the row's bytes are stored unfiltered.
        // That makes 421 bytes a row, the + 1 in the reserve above.
        raw.push_back('\0');
        raw.append(rgb, static_cast<std::size_t>(y * kWidth * 3),
                   static_cast<std::size_t>(kWidth * 3));
    }
    // In PNG, colour type 2 is RGB without alpha, matching the three bytes per pixel written by
    // put.
    return pngFile(kWidth, kHeight, 2, raw);
}

void registerCaptchaRoutes(Router& router) {
    router.add({.protocol = Protocol::Old,
                .method = "ANY",
                .path = "v3/captcha/getOpenId",
                .auth = Auth::Optional,
                .connectionType = 197,
                .handler = getOpenId});
    router.add({.protocol = Protocol::Old,
                .method = "ANY",
                .path = "v4/captcha/getCode",
                .auth = Auth::Optional,
                .connectionType = 198,
                .handler = getCode});
    router.addContent(
        "/app/agreement_service.html",
        {"text/html; charset=utf-8",
         captchaPage("服务协议", "<p>欢迎使用橙木舟。注册即表示您同意本服务协议。</p>")});
    router.addContent(
        "/app/agreement_privacy.html",
        {"text/html; charset=utf-8",
         captchaPage("隐私政策", "<p>我们仅为提供服务收集必要的信息，并妥善保护。</p>")});
}

}  // namespace qvserver
