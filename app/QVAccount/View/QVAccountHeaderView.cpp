/*
 * Builds the two account headers in code and fills them from their records. Each is registered as
 * a factory under its class name, and loadFromNib registers it when needed and takes the first
 * view the factory makes. The init methods create the subviews with default texts, so a header can
 * be shown before a record arrives, and the setters then replace just the parts the record has a
 * value for. The setters use views made in init, so init has to run first. Button actions reach
 * the header through weak pointers.
 */
#include "QVAccount/View/QVAccountHeaderView.h"

#include "QVBaseLib/QVCommon/QVAppSharedDataMgr.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace {

constexpr const char* kAccountHeaderBackground = "account_headerViewBg";

// Must be called before the other subviews are added, so that the picture lies beneath them.
// ScaleAspectFill lets the picture overflow its frame, hence the clipping, and the dark colour
// shows wherever there is no picture.
std::shared_ptr<ImageView> accountHeaderBackground(View& header, double height) {
    auto background = View::make<ImageView>(Rect{0, 0, header.bounds().size.width, height});
    background->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    background->setBackgroundColor(QVColor::colorWithValue(0xFF373737));
    background->setContentMode(ContentMode::ScaleAspectFill);
    background->setClipsToBounds(true);
    background->setImage(Image::named(kAccountHeaderBackground));
    header.addSubview(background);
    return background;
}

// The flexible top margin keeps a text at the same distance from the header's bottom edge when the
// height changes, while the background stretches to fill. The label is added to the header here,
// so the order of calls is also the stacking order.
std::shared_ptr<Label> accountHeaderLabel(View& header, const Rect& frame, double size,
                                          std::uint32_t colour, const char* identifier) {
    auto label = View::make<Label>(frame);
    label->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(colour));
    label->setTextAlignment(TextAlignment::Center);
    label->setAccessibilityIdentifier(identifier);
    header.addSubview(label);
    return label;
}

// Treats an absent text and an empty one alike; the setters rely on this to keep the current text
// in both cases.
bool accountHeaderHasText(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

// ---- Signed in

void QVAccountHeaderView::registerNib() {
    // Lets loadFromNib call this on every load without registering twice.
    if (QVBaseUICommon::hasNib(kNibName)) return;
    // The header must stay the first object, since loadFromNib looks at no other. The screen width
    // is read when the factory runs, not when it is registered.
    QVBaseUICommon::registerNib(kNibName, [] {
        std::vector<std::shared_ptr<View>> objects;
        objects.push_back(
            View::make<QVAccountHeaderView>(Rect{0, 0, QVDeviceInfo::screenWidth(), 285}));
        return objects;
    });
}

// Returns null when the factory gives no object or when the first one is of another type, so
// callers have to check the result.
std::shared_ptr<QVAccountHeaderView> QVAccountHeaderView::loadFromNib() {
    registerNib();
    auto objects = QVBaseUICommon::loadNibNamed(kNibName);
    return objects.empty() ? nullptr : std::dynamic_pointer_cast<QVAccountHeaderView>(objects[0]);
}

void QVAccountHeaderView::init() {
    View::init();
    setAccessibilityIdentifier("accountHeaderView");
    setClipsToBounds(true);
    const double headerWidth = bounds().size.width;
    // A header made without a height falls back to 285, the height the fixed positions below are
    // laid out for.
    const double height = bounds().size.height > 0 ? bounds().size.height : 285;
    viewBgImageView = accountHeaderBackground(*this, height);

    // Head image above; tips, certification strip, then the total below it.
    headTipLabel = accountHeaderLabel(*this, Rect{20, 150, headerWidth - 40, 18}, 15, 0xFFC8A556,
                                      "accountHeadTipLabel");
    // The strip and the tip title share the centre line y 159 (146 + 13 and 150 + 9), so they take
    // the same place and the setter shows one of them at a time.
    accountCertificationBgView = View::make<View>(Rect{60, 146, headerWidth - 120, 26});
    accountCertificationBgView->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin |
                                                    FlexibleTopMargin);
    accountCertificationBgView->setBackgroundColor(QVColor::colorWithValue(0x66000000));
    accountCertificationBgView->layer().setCornerRadius(13);
    accountCertificationBgView->setHidden(true);
    addSubview(accountCertificationBgView);
    accountCertificationLabel = View::make<Label>(Rect{0, 0, headerWidth - 120, 26});
    accountCertificationLabel->setAutoresizingMask(FlexibleWidth);
    accountCertificationLabel->setFont(QVFont::fontSize(13));
    accountCertificationLabel->setTextColor(QVColor::colorWithValue(0xFFC8A556));
    accountCertificationLabel->setTextAlignment(TextAlignment::Center);
    accountCertificationLabel->setAccessibilityIdentifier("accountCertificationLabel");
    accountCertificationBgView->addSubview(accountCertificationLabel);
    // Added to the strip after its label, so it lies over the text and is hidden together with the
    // strip.
    auto certificationButton = View::make<Button>(Rect{0, 0, headerWidth - 120, 26});
    certificationButton->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    certificationButton->setAccessibilityIdentifier("accountCertificationButton");
    // The button is owned by the header through the strip, so a strong pointer in its action would
    // keep the header alive for good. shared_from_this requires that a shared_ptr already owns the
    // header.
    std::weak_ptr<QVAccountHeaderView> weak =
        std::static_pointer_cast<QVAccountHeaderView>(shared_from_this());
    certificationButton->addTarget(
        std::weak_ptr<const void>(weak.lock()),
        [weak](Control& sender) {
            if (auto header = weak.lock()) header->handleGoToCertificationEvent(sender);
        },
        ControlEventTouchUpInside);
    accountCertificationBgView->addSubview(certificationButton);

    headDescriptionLabel = accountHeaderLabel(*this, Rect{20, 176, headerWidth - 40, 16}, 12,
                                              0xFF999999, "accountHeadDescriptionLabel");

    auto caption = accountHeaderLabel(*this, Rect{20, 206, headerWidth - 40, 14}, 12, 0xFF999999,
                                      "accountTotalAssetsCaption");
    caption->setText("总资产(元)");
    totalAssetsLabel = accountHeaderLabel(*this, Rect{20, 224, headerWidth - 40, 36}, 30,
                                          0xFFFFFFFF, "accountTotalAssetsLabel");
    // Stands until the setter finds a non-empty shared total.
    totalAssetsLabel->setText("0.00");
    // Spans y 200 to 266 and so covers both the caption (206 to 220) and the figure (224 to 260).
    // It is added last to lie above them, and gets no action here.
    totalAssetsButton = View::make<Button>(Rect{40, 200, headerWidth - 80, 66});
    totalAssetsButton->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    totalAssetsButton->setAccessibilityIdentifier("accountTotalAssetsButton");
    addSubview(totalAssetsButton);
}

// Keeps the record and shows it at once. The record is shared, so later changes made to it in
// place appear only when this is called again. A null record is stored but leaves the views as
// they were.
void QVAccountHeaderView::setUpdateAccountInfoItem(std::shared_ptr<QVUpdateAccountInfoItem> item) {
    updateAccountInfoItem_ = std::move(item);
    if (!updateAccountInfoItem_) return;
    const auto& record = *updateAccountInfoItem_;
    // Unlike the texts, the background goes to the loader even when its address is absent, as an
    // empty string together with the bundled picture's name.
    QVImageLoader::setImageWithURL(viewBgImageView, record.headTipBackgroundImageUrl.value_or(""),
                                   kAccountHeaderBackground);
    // Both conditions are needed: a flag of 1 with an empty text still shows the tip title. Each
    // branch sets both hidden states, because the header is refilled and an earlier record may
    // have left the other one visible.
    if (record.showCertification == 1 && accountHeaderHasText(record.certificationInfo)) {
        headTipLabel->setHidden(true);
        accountCertificationBgView->setHidden(false);
        accountCertificationLabel->setText(*record.certificationInfo);
    } else {
        accountCertificationBgView->setHidden(true);
        headTipLabel->setHidden(false);
        if (accountHeaderHasText(record.headTipTitle)) headTipLabel->setText(*record.headTipTitle);
    }
    if (accountHeaderHasText(record.headTipDescription))
        headDescriptionLabel->setText(*record.headTipDescription);
    // The figure comes from the shared manager and not from the record's own totalAssets, so the
    // shared value has to be up to date before this setter is called. Without it the method ends
    // here and the last figure stays.
    const auto& total = QVAppSharedDataMgr::sharedAppSharedDataMgr().totalAssets();
    if (!accountHeaderHasText(total)) return;
    totalAssetsLabel->setText(*total);
    // The plain text set above is enough for a figure without the unit; one with it is replaced by
    // a styled text whose unit is smaller than the label's 30-point digits.
    if (total->find("元") != std::string::npos)
        totalAssetsLabel->setAttributedText(QVBaseUICommon::fillLabel(*total, "元", 20));
}

void QVAccountHeaderView::handleGoToCertificationEvent(Control&) {
    // Recorded before the block is checked, so the tap counts even when no block is set.
    QVBuriedPointTool::mineModuleBuriedPointEvent("mine01015");
    if (goToCertificationBlock) goToCertificationBlock();
}

// ---- Visitor

void QVAccountHeaderWithOutLoginView::registerNib() {
    if (QVBaseUICommon::hasNib(kNibName)) return;
    QVBaseUICommon::registerNib(kNibName, [] {
        std::vector<std::shared_ptr<View>> objects;
        // 40 points lower in height than the signed-in header, which has the total to show; init
        // uses the same 245 as its fallback.
        objects.push_back(View::make<QVAccountHeaderWithOutLoginView>(
            Rect{0, 0, QVDeviceInfo::screenWidth(), 245}));
        return objects;
    });
}

std::shared_ptr<QVAccountHeaderWithOutLoginView> QVAccountHeaderWithOutLoginView::loadFromNib() {
    registerNib();
    auto objects = QVBaseUICommon::loadNibNamed(kNibName);
    return objects.empty() ? nullptr
                           : std::dynamic_pointer_cast<QVAccountHeaderWithOutLoginView>(objects[0]);
}

void QVAccountHeaderWithOutLoginView::init() {
    View::init();
    setAccessibilityIdentifier("accountHeaderWithOutLoginView");
    setClipsToBounds(true);
    const double headerWidth = bounds().size.width;
    const double height = bounds().size.height > 0 ? bounds().size.height : 245;
    viewBgImageView = accountHeaderBackground(*this, height);

    // Centred by its frame, at x 112.5 on a 375-point header, and kept centred by the two flexible
    // side margins.
    eventButton = View::make<Button>(Rect{(headerWidth - 150) / 2, 150, 150, 36});
    eventButton->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin);
    eventButton->layer().setCornerRadius(18);
    eventButton->layer().setBorderWidth(1);
    eventButton->layer().setBorderColor(QVColor::colorWithValue(0xFFC8A556));
    eventButton->setAccessibilityIdentifier("accountLoginButton");
    addSubview(eventButton);
    // The caption is a separate label filling the button, so its colour has to be changed by hand
    // on press and release. Interaction is off so that touches reach the button beneath.
    headTipLabel = View::make<Label>(eventButton->bounds());
    headTipLabel->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    headTipLabel->setText("登录/注册");
    headTipLabel->setFont(QVFont::fontSize(15));
    headTipLabel->setTextColor(Color::white());
    headTipLabel->setTextAlignment(TextAlignment::Center);
    headTipLabel->setUserInteractionEnabled(false);
    eventButton->addSubview(headTipLabel);
    std::weak_ptr<QVAccountHeaderWithOutLoginView> weak =
        std::static_pointer_cast<QVAccountHeaderWithOutLoginView>(shared_from_this());
    // These two targets change only the caption's colour and start no login. Dragging a finger out
    // restores the white and dragging it back in dims it again; the cancel event is included so
    // that an interrupted touch does not leave the caption dimmed.
    eventButton->addTarget(
        std::weak_ptr<const void>(weak.lock()),
        [weak](Control& sender) {
            if (auto header = weak.lock()) header->handleButtonHighlitedEvent(sender);
        },
        ControlEventTouchDown | ControlEventTouchDragEnter);
    eventButton->addTarget(
        std::weak_ptr<const void>(weak.lock()),
        [weak](Control& sender) {
            if (auto header = weak.lock()) header->handleButtonNormalEvent(sender);
        },
        ControlEventTouchUpInside | ControlEventTouchUpOutside | ControlEventTouchDragExit |
            ControlEventTouchCancel);

    headDescriptionLabel = accountHeaderLabel(*this, Rect{20, 196, headerWidth - 40, 16}, 12,
                                              0xFF999999, "accountHeadDescriptionLabel");
    headDescriptionLabel->setText("登录后查看您的资产");
}

// A null record is stored and changes nothing on screen. The button caption is not taken from the
// record.
void QVAccountHeaderWithOutLoginView::setUpdateAccountWithOutLoginInfo(
    std::shared_ptr<QVUpdateAccountWithOutLoginInfo> info) {
    updateAccountWithOutLoginInfo_ = std::move(info);
    if (!updateAccountWithOutLoginInfo_) return;
    const auto& record = *updateAccountWithOutLoginInfo_;
    if (accountHeaderHasText(record.headTipDescription))
        headDescriptionLabel->setText(*record.headTipDescription);
    // The loader is called only for a non-empty address, so a reply without one keeps the picture
    // already shown, whereas the signed-in header calls it every time.
    if (accountHeaderHasText(record.headTipBackgroundImageUrl))
        QVImageLoader::setImageWithURL(viewBgImageView, *record.headTipBackgroundImageUrl,
                                       kAccountHeaderBackground);
}

void QVAccountHeaderWithOutLoginView::handleButtonHighlitedEvent(Control&) {
    headTipLabel->setTextColor(Color::white(2.0 / 3, 0.6));
}

void QVAccountHeaderWithOutLoginView::handleButtonNormalEvent(Control&) {
    headTipLabel->setTextColor(Color::white());
}
