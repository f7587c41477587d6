/*
 * Builds the shake result card in code, asks the server for the result at each appearance and
 * fills the card from the answer. viewDidLoad creates the views with default texts, and
 * setupSubviews then fits them to the screen. viewWillAppear starts netShakeJsonRequest, whose
 * success goes to handleshakeJsonParserSuccess and whose errors become a toast on the layer. Empty
 * answer fields leave the existing texts in place, so the card is readable before and without an
 * answer.
 */
#include "QVShake/ViewControllers/QVShakeresultViewController.h"

#include <algorithm>
#include <cmath>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBaseUI/QVToastView.h"
#include "QVShake/Model/QVAudioPlayerMgr.h"
#include "platform/media/Image.h"

using namespace platform::ui;

namespace {

constexpr double kShakeToastDelay = 1.5;
// 98/375 of the screen width, as single precision holds it.
constexpr float kShakeCoinScale = 0.26133335f;

// Sets what the card's labels share: centred, any number of lines, and a width that follows the
// parent. The last point matters because setupSubviews may widen the card after the labels are
// placed.
std::shared_ptr<Label> shakeLabel(const std::shared_ptr<View>& parent, const Rect& frame,
                                  double size, std::uint32_t colour, const std::string& text,
                                  const std::string& identifier) {
    auto label = View::make<Label>(frame);
    label->setAutoresizingMask(FlexibleWidth);
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(colour));
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setText(text);
    label->setAccessibilityIdentifier(identifier);
    parent->addSubview(label);
    return label;
}

}  // namespace

void QVShakeresultViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto root = view();
    const double W = QVDeviceInfo::screenWidth();
    const double H = QVDeviceInfo::screenHeight();
    root->setFrame(Rect{0, 0, W, H});
    root->setAccessibilityIdentifier("shakeResultLayer");
    const double margin = 30;
    const double bgWidth = W - 2 * margin;
    backGroundView = View::make<View>(Rect{margin, 90, bgWidth, 400});
    backGroundView->setBackgroundColor(Color::white());
    backGroundView->layer().setCornerRadius(6);
    root->addSubview(backGroundView);
    topTitleLabel = shakeLabel(backGroundView, Rect{0, 24, bgWidth, 20}, 15, 0xFF666666, "昨日收益",
                               "shakeTopTitle");
    topValueLabel =
        shakeLabel(backGroundView, Rect{0, 50, bgWidth, 90}, 40, 0xFFC8A556, "--", "shakeTopValue");
    topTipLabel = shakeLabel(backGroundView, Rect{0, 140, bgWidth, 18}, 12, 0xFF999999,
                             "收益每日更新", "shakeTopTip");
    // Computed in single precision to match the constant: a 375-point screen gives about 98
    // points, a 320-point one about 83.6. The texts below are placed from this size.
    const double coin = static_cast<double>(kShakeCoinScale * static_cast<float>(W));
    eventImageView = View::make<ImageView>(Rect{(bgWidth - coin) / 2, 170, coin, coin});
    // Flexible side margins keep the coin centred at its own size when the card changes width.
    eventImageView->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin);
    eventImageView->setImage(platform::media::Image::named("shakeCoin"));
    backGroundView->addSubview(eventImageView);
    eventTitleLabel = shakeLabel(backGroundView, Rect{16, 180 + coin, bgWidth - 32, 22}, 16,
                                 0xFF333333, "", "shakeEventTitle");
    eventDescriptionLabel = shakeLabel(backGroundView, Rect{16, 204 + coin, bgWidth - 32, 36}, 13,
                                       0xFF999999, "", "shakeEventDescription");
    lookDetailButton = View::make<Button>(Rect{24, 400 - 64, bgWidth - 48, 44});
    // Follows the card when narrow screens bring it closer to the edges.
    lookDetailButton->setAutoresizingMask(FlexibleWidth);
    lookDetailButton->setTitle("我知道了", ControlStateNormal);
    lookDetailButton->setTitleColor(Color::white(), ControlStateNormal);
    lookDetailButton->setBackgroundColor(QVColor::colorWithValue(0xFFC8A556));
    lookDetailButton->setAccessibilityIdentifier("shakeLookDetailButton");
    backGroundView->addSubview(lookDetailButton);
    // A starting position only; setupSubviews places the button once the card has its final frame.
    cancelButton = View::make<Button>(Rect{(W - 40) / 2, 510, 40, 40});
    cancelButton->setTitle("×", ControlStateNormal);
    cancelButton->setTitleColor(Color::white(), ControlStateNormal);
    cancelButton->setAccessibilityIdentifier("shakeCancelButton");
    root->addSubview(cancelButton);
    // Has to come last, since it uses the card, the coin and both buttons.
    setupSubviews();
}

void QVShakeresultViewController::setupSubviews() {
    view()->setBackgroundColor(Color{0, 0, 0, 0.8});
    lookDetailButton->setBackgroundImage(platform::media::Image::named("shake_lookDetailBg"),
                                         ControlStateHighlighted);
    const double coin =
        static_cast<double>(kShakeCoinScale * static_cast<float>(QVDeviceInfo::screenWidth()));
    // Eight points less than a full circle: a 98-point coin gets a radius of 41, not 49. Clipping
    // is needed for the radius to cut the image.
    eventImageView->layer().setCornerRadius(coin / 2 - 8);
    eventImageView->setClipsToBounds(true);
    const double W = QVDeviceInfo::screenWidth();
    const double H = QVDeviceInfo::screenHeight();
    // A 320 x 480 screen gets a card 280 wide at 20 from the top, a 320 x 568 screen one 296 wide
    // at 50. The 30-point margin would leave only 260. The height stays 400, so the vertical
    // positions inside remain valid.
    if (W <= 320) {
        // Narrow screens: the card comes closer to the edges and the top.
        double side = H <= 480 ? 20 : 12;
        double top = H <= 480 ? 20 : 50;
        auto frame = backGroundView->frame();
        backGroundView->setFrame(Rect{side, top, W - 2 * side, frame.height()});
    }
    // The × sits under the card. On the 480-point phone there is no room below it that the
    // page under the layer (the lock's own icons) leaves free: the × goes into the card's
    // top corner, in grey on the white.
    const Rect card = backGroundView->frame();
    if (H <= 480) {
        cancelButton->setFrame(Rect{card.maxX() - 44, card.minY() + 4, 40, 40});
        cancelButton->setTitleColor(QVColor::colorWithValue(0xFF999999), ControlStateNormal);
    } else {
        // Twenty points under the card, but its top is never lower than 44 from the screen's
        // bottom. At height 667 the card ends at 490 and the button sits at 510; at 568 the card
        // ends at 450 and the button sits at 470.
        cancelButton->setFrame(Rect{(W - 40) / 2, std::min(card.maxY() + 20, H - 44), 40, 40});
    }
}

// QVShakeMgr calls this by hand when it puts the view on the window, so returning the layer to the
// window fetches a new result.
void QVShakeresultViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    netShakeJsonRequest();
}

void QVShakeresultViewController::netShakeJsonRequest() {
    ++requestCount_;
    request_ = std::make_shared<QVShakeJsonRequest>();
    // The user can close the layer while the request runs; a weak pointer lets it go, and the late
    // answer is then dropped.
    std::weak_ptr<QVShakeresultViewController> weak =
        std::static_pointer_cast<QVShakeresultViewController>(shared_from_this());
    request_->startRequestWithCompletionBlock([weak](bool failed,
                                                     std::shared_ptr<QVBaseResponse> response,
                                                     std::optional<QVRequestError> error) {
        auto layer = weak.lock();
        if (!layer) return;
        if (!failed) {
            const auto& data = response ? response->data() : std::nullopt;
            // Success without data is handled as an empty object, so the record has its defaults:
            // no event and sound type 0, which still plays shake0.mp3.
            layer->handleshakeJsonParserSuccess(data ? *data : nlohmann::json::object());
            return;
        }
        // A failure without an error object, or one that means the user was kicked offline, shows
        // no toast.
        if (!error) return;
        if (QVPortMgr::isKickedOffline(error->code())) return;
        QVToastView::sharedToastViewWithText(error->messageForError())
            ->showInView(layer->view(), kShakeToastDelay);
    });
}

// Stores the record first, because QVShakeMgr reads the event link from it when the layer closes.
// The texts, sound and image are then applied from that same record.
void QVShakeresultViewController::handleshakeJsonParserSuccess(const nlohmann::json& data) {
    shakeJsonParser_ = QVShakeJasonParser::parserWithDictionary(data);
    const auto& r = *shakeJsonParser_;
    static const char* const sounds[] = {"shake0.mp3", "shake1.mp3", "shake2.mp3"};
    // The range check guards the array index; another type is silent and the rest of the card is
    // still filled. Whether the sound starts is ignored, as the card does not depend on it.
    if (r.soundType >= 0 && r.soundType < 3)
        (void)QVAudioPlayerMgr::sharedInstance().playMusic(sounds[r.soundType], false);
    if (!r.yesterdayIncomeTitle.empty()) topTitleLabel->setText(r.yesterdayIncomeTitle);
    if (!r.yesterdayEarnings.empty()) {
        topValueLabel->setText(r.yesterdayEarnings);
        // Splits the text at the unit so that the figure is large and the unit small: "1,234.50元"
        // becomes "1,234.50" at 80 points and "元" at 30, or 70 and 24 on narrow screens. Text
        // without the unit stays in the plain style.
        const auto unit = r.yesterdayEarnings.find("元");
        if (unit != std::string::npos) {
            const bool narrow = QVDeviceInfo::screenWidth() <= 320;
            const double big = narrow ? 70 : 80;
            const double small = narrow ? 24 : 30;
            topValueLabel->setFont(QVFont::aileronUltraLightFontSize(big));
            TextAttributes bigAttributes;
            bigAttributes.font = QVFont::aileronUltraLightFontSize(big);
            TextAttributes smallAttributes;
            smallAttributes.font = QVFont::aileronUltraLightFontSize(small);
            AttributedString text(r.yesterdayEarnings.substr(0, unit), bigAttributes);
            text.append("元", smallAttributes);
            // The unit takes several bytes in the string, so its byte length is used to skip it.
            // Whatever follows it is shown large again.
            text.append(r.yesterdayEarnings.substr(unit + std::string("元").size()), bigAttributes);
            topValueLabel->setAttributedText(text);
        }
        // The figure's line may be taller than its box: the tip waits under the figure.
        const auto box = topValueLabel->frame();
        // Measured after the fonts are set, with a height limit generous enough not to cut the
        // figure.
        const double textHeight =
            topValueLabel->sizeThatFits(platform::ui::Size{box.width(), 1000}).height;
        // The text is taken as centred vertically in its box, so it overflows equally above and
        // below. A box from 50 to 140 with text 100 high gives 50 + (90 + 100) / 2 = 145.
        const double figureBottom = box.minY() + (box.height() + textHeight) / 2;
        auto tip = topTipLabel->frame();
        // Moves the tip down only: a figure ending at 145 pushes it from 140 to 145, while one
        // ending at 135 leaves it at 140. Rounding up keeps it on a whole point.
        tip.origin.y = std::max(tip.minY(), std::ceil(figureBottom));
        topTipLabel->setFrame(tip);
    }
    // Without an event the button title, event texts and coin image stay as they are.
    if (r.eventStatus == 1) {
        lookDetailButton->setTitle(KQVShakeLookDetailTitle, ControlStateNormal);
        if (!r.eventTitle.empty()) eventTitleLabel->setText(r.eventTitle);
        if (!r.eventDescription.empty()) eventDescriptionLabel->setText(r.eventDescription);
        if (!r.eventImgUrl.empty())
            QVImageLoader::setImageWithURL(eventImageView, r.eventImgUrl, "shakeCoin");
    }
}
