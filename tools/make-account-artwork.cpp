// Draws, with the platform's own renderer, the account tab's pictures into app/Resources/:
//  - each entry row's icon ("account_<name>", 24 points: a gold disc with a white mark) and
//    its title drawn as text ("account_<name>TextImage", 15-point #333333 on clear);
//  - the header background ("account_headerViewBg", 375 × 285: dark with a gold glow) and the
//    tab bar's title picture ("main_account").
//
// Build and run from the repository root after a build of the platform libraries:
//   tools/make-artwork.sh account build/<folder>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/Image.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "tools/ArtworkSupport.h"

namespace {

using artwork::shape;
using artwork::writePNG;

using platform::media::ImagePtr;
using platform::ui::BezierPath;
using platform::ui::Color;
using platform::ui::Font;
using platform::ui::Label;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::View;

const Color kGold = Color::fromRGB(0xC8A556);
const Color kInk = Color::fromRGB(0x333333);

// The text in one line at its own width.
ImagePtr titleImage(const std::string& text, double size, Color colour) {
    auto label = View::make<Label>(Rect{0, 0, 400, size + 4});
    label->setText(text);
    label->setFont(Font::systemFont(size));
    label->setTextColor(colour);
    label->setBackgroundColor(Color::clear());
    label->sizeToFit();
    auto frame = label->frame();
    label->setFrame(Rect{0, 0, std::ceil(frame.size.width), std::ceil(frame.size.height)});
    return platform::render::renderView(*label, 2);
}

// A gold disc with the first character of the title in white.
ImagePtr iconImage(const std::string& mark) {
    auto icon = View::make<View>(Rect{0, 0, 24, 24});
    icon->setBackgroundColor(Color::clear());
    icon->layer().addSublayer(shape(BezierPath::ovalInRect(Rect{0, 0, 24, 24}), kGold));
    auto label = View::make<Label>(Rect{0, 0, 24, 24});
    label->setText(mark);
    label->setFont(Font::boldSystemFont(13));
    label->setTextColor(Color::white());
    label->setTextAlignment(platform::ui::TextAlignment::Center);
    icon->addSubview(label);
    return platform::render::renderView(*icon, 2);
}

ImagePtr headerBackground() {
    auto view = View::make<View>(Rect{0, 0, 375, 285});
    view->setBackgroundColor(Color::fromRGB(0x373737));
    view->layer().addSublayer(
        shape(BezierPath::ovalInRect(Rect{-60, 150, 495, 260}), Color::fromRGB(0x403A2C)));
    view->layer().addSublayer(
        shape(BezierPath::ovalInRect(Rect{40, 190, 295, 150}), Color::fromRGB(0x4A412B)));
    return platform::render::renderView(*view, 2);
}

}  // namespace

int main() {
    const std::string dir = "app/Resources/";
    struct Entry {
        const char* icon;
        const char* titleImage;
        const char* title;
        const char* mark;
    };
    const Entry entries[] = {
        {"account_tradeRecords", "account_tradeRecordsTextImage", "交易记录", "交"},
        {"account_myBanks", "account_myBanksTextImage", "我的银行卡", "卡"},
        {"account_experienceGold", "account_experienceGoldTextImage", "体验金", "金"},
        {"account_invite", "account_inviteTextImage", "邀请好友", "邀"},
        {"account_help", "account_helpCenterTextImage", "帮助中心", "帮"},
        {"account_vipBelong", "account_vipBelongTextImage", "VIP专属服务", "V"},
        {"account_contact", "account_contactTextImage", "联系客服", "客"},
        {"account_weChat", "account_wechatAttentionTextImage", "关注微信公众号", "微"},
        {"account_financeExamination", "account_financeExaminationTextImage", "理财体检", "检"},
        {"account_about", "account_aboutTextImage", "关于我们", "关"},
    };
    bool ok = true;
    for (const auto& e : entries) {
        ok &= writePNG(dir + e.icon + "@2x.png", iconImage(e.mark));
        ok &= writePNG(dir + e.titleImage + "@2x.png", titleImage(e.title, 15, kInk));
    }
    ok &= writePNG(dir + "account_headerViewBg@2x.png", headerBackground());
    ok &= writePNG(dir + "main_account@2x.png", titleImage("我的账户", 18, kGold));
    if (!ok) std::cerr << "some pictures were not written\n";
    return ok ? 0 : 1;
}
