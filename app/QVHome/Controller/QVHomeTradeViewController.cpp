/*
 * Builds the strip of trade buttons in code and turns taps into calls of the owner's blocks.
 * loadView creates the views and their constraints with default distances; viewDidLoad then
 * adjusts those distances to the screen class and applies the values that were set before the view
 * existed. A quick-action notification is turned into a touch event on the matching button, so it
 * takes the same path as a tap. The height reported by viewHeight and the distances in the layout
 * table describe the same strip and have to be changed together.
 */
#include "QVHome/Controller/QVHomeTradeViewController.h"

#include <optional>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/media/Image.h"

using namespace platform::ui;

namespace {

// The integer a notification's number object holds, whatever its integer type.
std::optional<long long> homeTradeNumberObject(const platform::Notification& note) {
    // The types are tried one by one. On a given platform std::int64_t is the same type as either
    // long or long long, so the built-in types further down catch a number stored under the other
    // spelling.
    if (auto v = note.objectAs<std::uint64_t>()) return static_cast<long long>(*v);
    if (auto v = note.objectAs<std::int64_t>()) return *v;
    if (auto v = note.objectAs<int>()) return *v;
    if (auto v = note.objectAs<unsigned>()) return *v;
    if (auto v = note.objectAs<long long>()) return *v;
    if (auto v = note.objectAs<unsigned long long>()) return static_cast<long long>(*v);
    // An object that is missing or holds no integer gives no value, and the caller then ignores
    // the notification.
    return std::nullopt;
}

// Layout constants by screen-size class.
struct HomeTradeLayout {
    // Measured from the buy button's top to the picture's top, so a negative number lifts the
    // picture: at -16 the 26-point picture stands 16 points above the button and covers its upper
    // 10.
    double awardOffset;       // experienceGlodImageViewLayoutConstraint
    double imageButtonGap;    // both image-button distances
    double bottomLineMargin;  // bottomDescriptionLabelTopMarginConstraint
    bool smallTitleFont;      // the image button's title at 23 × uiScale
    double buttonHeight;      // the buy and withdraw buttons
    bool awardOnLeftCorner;   // the award tag on the buy button's top-left corner
};

// On 320 × 480 the buttons are 4 points shorter, so the signed-in feed fits the page. The
// award tag there rises 12 points above the panel, into the product's line "活期产品 今日买入
// 明日计息", whose words stand over the buy button's right end: it takes the button's left
// corner, where only the line's rule runs.
HomeTradeLayout homeTradeLayout() {
    // The top margin and the award offset together give the award's place in the panel: 4 - 16 =
    // -12 on class 4S, 8 - 16 = -8 on 5S, 16 - 24 = -8 on 6Plus, 18 - 23 = -5 on X and 13 - 21 =
    // -8 otherwise. A negative result means the picture reaches above the panel's top edge, so
    // changing either number moves it into or out of the row above.
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
            return {-16, 4, 0, true, 40, true};
        case KQVDeviceScreenSize5S:
            return {-16, 8, 6.5, true, 44, false};
        case KQVDeviceScreenSize6Plus:
            return {-24, 16, 13, false, 44, false};
        case KQVDeviceScreenSizeX:
            return {-23, 18, 40, false, 44, false};
        default:
            return {-21, 13, 13, false, 44, false};
    }
}

}  // namespace

QVHomeTradeViewController::~QVHomeTradeViewController() = default;

// The interface file: the buy and withdraw buttons side by side in the content view, the
// award picture leaning over the buy button's top corner, the image button with its
// description picture under them (not shown by this layout) and the bottom line last.
void QVHomeTradeViewController::loadView() {
    const double width = QVDeviceInfo::screenWidth();
    // The starting height is the one the static viewHeight reports, so the panel and a footer
    // sized by that method agree.
    auto root = View::make<View>(Rect{0, 0, width, viewHeight()});
    root->setBackgroundColor(Color::clear());
    root->setAccessibilityIdentifier("homeTradePanel");
    setView(root);

    containerView = View::make<View>();
    // Switched off on each view placed by constraints; otherwise its frame would yield constraints
    // of its own that compete with the ones activated below.
    containerView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(containerView);

    buyButton = View::make<QVCommonButton>();
    buyButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    buyButton->setTitle("买入", ControlStateNormal);
    buyButton->setAccessibilityIdentifier("homeTradeBuyButton");
    containerView->addSubview(buyButton);
    withdrawButton = View::make<QVCommonButton>();
    withdrawButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    withdrawButton->setTitle("提现", ControlStateNormal);
    withdrawButton->setAccessibilityIdentifier("homeTradeWithdrawButton");
    containerView->addSubview(withdrawButton);

    immediatelyBuyButton = View::make<Button>();
    immediatelyBuyButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    immediatelyBuyButton->setTitle("立即买入", ControlStateNormal);
    immediatelyBuyButton->setAccessibilityIdentifier("homeTradeImmediatelyBuyButton");
    // The button and the picture under it start hidden and nothing in this class shows them, yet
    // they are fully laid out and wired.
    immediatelyBuyButton->setHidden(true);
    root->addSubview(immediatelyBuyButton);
    descriptionImageView = View::make<ImageView>();
    descriptionImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    descriptionImageView->setHidden(true);
    root->addSubview(descriptionImageView);

    experienceGlodImageView = View::make<ImageView>();
    experienceGlodImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    experienceGlodImageView->setAccessibilityIdentifier("homeTradeAwardImageView");
    experienceGlodImageView->setHidden(true);
    // Added after the two buttons, so the picture is drawn over the buy button's corner. It stays
    // hidden until setAwardImageUrl receives a non-empty address.
    containerView->addSubview(experienceGlodImageView);

    bottomDescriptionLabel = View::make<Label>();
    bottomDescriptionLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    bottomDescriptionLabel->setFont(QVFont::fontSize(11));
    bottomDescriptionLabel->setTextColor(QVColor::colorWithValue(0xFF999999));
    bottomDescriptionLabel->setTextAlignment(TextAlignment::Center);
    bottomDescriptionLabel->setAccessibilityIdentifier("homeTradeBottomDescriptionLabel");
    root->addSubview(bottomDescriptionLabel);

    // The constants given here are those of the default screen class. The constraints whose
    // distance varies are kept in members, so viewDidLoad can change the number without building
    // them again.
    topContainerViewLayoutConstraint =
        containerView->topAnchor().constraintEqualToAnchor(root->topAnchor(), 13);
    yDistBetweenImmediatelyBuyButtonAndDescriptionImageView =
        descriptionImageView->topAnchor().constraintEqualToAnchor(
            immediatelyBuyButton->bottomAnchor(), 13);
    experienceGlodImageViewLayoutConstraint =
        experienceGlodImageView->topAnchor().constraintEqualToAnchor(buyButton->topAnchor(), -21);
    // The tag leans 6 points out past the corner it sits on.
    awardRightCorner_ = experienceGlodImageView->trailingAnchor().constraintEqualToAnchor(
        buyButton->trailingAnchor(), 6);
    // Created but left out of the activation below. With both corners active the picture would
    // have to be 12 points wider than the button, against its fixed width of 52.
    awardLeftCorner_ = experienceGlodImageView->leadingAnchor().constraintEqualToAnchor(
        buyButton->leadingAnchor(), -6);
    bottomDescriptionLabelTopMarginConstraint =
        bottomDescriptionLabel->topAnchor().constraintEqualToAnchor(containerView->bottomAnchor(),
                                                                    13);
    containerHeight_ = containerView->heightAnchor().constraintEqualToConstant(44);
    // The two buttons share the container's width equally with 15 points between them. On a
    // 320-point screen the container is 320 - 30 = 290 wide and each button (290 - 15) / 2 =
    // 137.5. Their height comes from the container alone. Trailing edges are pinned from the outer
    // view to the inner one, which keeps the insets positive.
    LayoutConstraint::activateConstraints({
        topContainerViewLayoutConstraint,
        containerView->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 15),
        root->trailingAnchor().constraintEqualToAnchor(containerView->trailingAnchor(), 15),
        containerHeight_,
        buyButton->topAnchor().constraintEqualToAnchor(containerView->topAnchor()),
        buyButton->bottomAnchor().constraintEqualToAnchor(containerView->bottomAnchor()),
        buyButton->leadingAnchor().constraintEqualToAnchor(containerView->leadingAnchor()),
        withdrawButton->topAnchor().constraintEqualToAnchor(containerView->topAnchor()),
        withdrawButton->bottomAnchor().constraintEqualToAnchor(containerView->bottomAnchor()),
        withdrawButton->leadingAnchor().constraintEqualToAnchor(buyButton->trailingAnchor(), 15),
        withdrawButton->trailingAnchor().constraintEqualToAnchor(containerView->trailingAnchor()),
        withdrawButton->widthAnchor().constraintEqualToAnchor(buyButton->widthAnchor()),
        experienceGlodImageViewLayoutConstraint,
        awardRightCorner_,
        experienceGlodImageView->widthAnchor().constraintEqualToConstant(52),
        experienceGlodImageView->heightAnchor().constraintEqualToConstant(26),
        immediatelyBuyButton->topAnchor().constraintEqualToAnchor(root->topAnchor()),
        immediatelyBuyButton->centerXAnchor().constraintEqualToAnchor(root->centerXAnchor()),
        immediatelyBuyButton->widthAnchor().constraintEqualToConstant(200),
        immediatelyBuyButton->heightAnchor().constraintEqualToConstant(44),
        yDistBetweenImmediatelyBuyButtonAndDescriptionImageView,
        descriptionImageView->centerXAnchor().constraintEqualToAnchor(root->centerXAnchor()),
        bottomDescriptionLabelTopMarginConstraint,
        bottomDescriptionLabel->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 15),
        root->trailingAnchor().constraintEqualToAnchor(bottomDescriptionLabel->trailingAnchor(),
                                                       15),
    });

    // shared_from_this needs the controller to be owned by a shared_ptr already, so the view must
    // not be loaded from its constructor.
    std::weak_ptr<QVHomeTradeViewController> weak =
        std::static_pointer_cast<QVHomeTradeViewController>(shared_from_this());
    // Both the target and the closure are weak. The controller owns the buttons, so a strong
    // pointer stored in one of them would be a cycle and neither would be freed.
    auto wire = [&](const std::shared_ptr<Button>& button,
                    void (QVHomeTradeViewController::*handler)()) {
        button->addTarget(
            std::weak_ptr<const void>(weak.lock()),
            [weak, handler](Control&) {
                if (auto self = weak.lock()) ((*self).*handler)();
            },
            ControlEventTouchUpInside);
    };
    wire(buyButton, &QVHomeTradeViewController::handleBuyEvent);
    wire(immediatelyBuyButton, &QVHomeTradeViewController::handleImmediatelyBuyEvent);
    wire(withdrawButton, &QVHomeTradeViewController::handleWithdrawalEvent);
}

void QVHomeTradeViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    buyButton->setCommonButtonStyle(1);
    // Style 1 is a white plate with a gold rim and leaves the title as it is: gold, as the rim.
    buyButton->setTitleColor(QVColor::colorWithValue(0xFFC8A556), ControlStateNormal);
    withdrawButton->setCommonButtonStyle(2);

    std::weak_ptr<QVHomeTradeViewController> weak =
        std::static_pointer_cast<QVHomeTradeViewController>(shared_from_this());
    // The block is weak because the notification centre holds it; a strong pointer would keep the
    // controller alive, and with it the token that stands for the observation.
    quickActionObserver_ = platform::NotificationCenter::defaultCenter().addObserverForName(
        KQVHomeTradeQuickActionNotification, [weak](const platform::Notification& note) {
            if (auto self = weak.lock()) self->handleRecieve3dTouch(note);
        });

    immediatelyBuyButton->setBackgroundImage(
        platform::media::Image::named("currentBaby_buyDefault"), ControlStateNormal);
    immediatelyBuyButton->setBackgroundImage(
        platform::media::Image::named("currentBaby_buySelected"), ControlStateHighlighted);
    // The image button's title shadow: #F1DEAD, offset (0, -0.5).
    auto& titleLayer = immediatelyBuyButton->titleLabel()->layer();
    // With a radius of 0 and full opacity the shadow is a sharp copy of the letters, moved by half
    // a point, instead of a blur.
    titleLayer.setShadowColor(QVColor::colorWithValue(0xFFF1DEAD));
    titleLayer.setShadowOffset(Size{0, -0.5});
    titleLayer.setShadowOpacity(1);
    titleLayer.setShadowRadius(0);
    auto& lineLayer = bottomDescriptionLabel->layer();
    lineLayer.setShadowColor(QVColor::colorWithValue(0xFF555555));
    lineLayer.setShadowOffset(Size{0.3, 0.3});
    lineLayer.setShadowOpacity(1);
    lineLayer.setShadowRadius(0);

    const auto layout = homeTradeLayout();
    experienceGlodImageViewLayoutConstraint->setConstant(layout.awardOffset);
    yDistBetweenImmediatelyBuyButtonAndDescriptionImageView->setConstant(layout.imageButtonGap);
    // The panel's top margin takes the same number as the gap under the image button, so editing
    // that column of the layout table moves both.
    topContainerViewLayoutConstraint->setConstant(layout.imageButtonGap);
    bottomDescriptionLabelTopMarginConstraint->setConstant(layout.bottomLineMargin);
    containerHeight_->setConstant(layout.buttonHeight);
    // The right corner is released before the left one is activated, so the two conflicting
    // constraints are at no moment active together.
    if (layout.awardOnLeftCorner) {
        awardRightCorner_->setActive(false);
        awardLeftCorner_->setActive(true);
    }
    if (layout.smallTitleFont)
        immediatelyBuyButton->titleLabel()->setFont(
            QVFont::fzzhengRegularFontSize(23 * QVDeviceInfo::uiScale()));
    // Values handed in before the view was loaded.
    setAwardImageUrl(awardImageUrl_);
    // Both setters store their value first and touch views only once these exist, so calling them
    // again with the stored values is enough to fill the new views.
    setDemandBottomDescription(demandBottomDescription_);
}

double QVHomeTradeViewController::viewHeight() {
    // Each height has to hold the top margin, the buttons, the margin under them and the bottom
    // line. On class 5S 8 + 44 + 6.5 = 58.5 leaves 21.5 of 80 for the line; on X 18 + 44 + 40 =
    // 102 leaves 38 of 140; in the default class at scale 1, 13 + 44 + 13 = 70 leaves 30 of 100.
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
            // The panel's 4 + 40 + the 16-point line, and the 8 points the page reaches
            // under the tab bar: with the rows above it the feed ends at the page's foot, so
            // the panel never has to stick over the product's rows.
            return 68;
        case KQVDeviceScreenSize5S:
            return 80;
        case KQVDeviceScreenSizeX:
            return 140;
        default:
            return 100 * QVDeviceInfo::uiScale();
    }
}

void QVHomeTradeViewController::setAwardImageUrl(const std::string& url) {
    // Stored before the loaded check, so an address that arrives early is kept for viewDidLoad to
    // apply.
    awardImageUrl_ = url;
    if (!isViewLoaded()) return;
    if (url.empty()) {
        experienceGlodImageView->setHidden(true);
        return;
    }
    // Shown before the download starts, so the placeholder is visible while the picture is on its
    // way.
    experienceGlodImageView->setHidden(false);
    QVImageLoader::setImageWithURL(experienceGlodImageView, url, kAwardPlaceholderImageName);
}

void QVHomeTradeViewController::setDemandBottomDescription(const std::string& text) {
    demandBottomDescription_ = text;
    // The label pointer is null until loadView has run, which makes it the loaded test here. After
    // an empty text the getter returns "" while the label goes on showing the previous line.
    if (!text.empty() && bottomDescriptionLabel) bottomDescriptionLabel->setText(text);
}

void QVHomeTradeViewController::handleBuyEvent() {
    // Both buy buttons share one block and differ only in the flag: false here, true for the
    // immediate button. The test is needed because calling an empty std::function throws.
    if (homeBuyBlock) homeBuyBlock(false);
}

void QVHomeTradeViewController::handleImmediatelyBuyEvent() {
    if (homeBuyBlock) homeBuyBlock(true);
}

void QVHomeTradeViewController::handleWithdrawalEvent() {
    if (homeWithdrawBlock) homeWithdrawBlock();
}

void QVHomeTradeViewController::handleRecieve3dTouch(const platform::Notification& notification) {
    const auto type = homeTradeNumberObject(notification);
    // A notification without a number is dropped here; numbers other than 1 and 2 pass but match
    // neither line below.
    if (!type) return;
    // The event is sent through the control, so the target wired in loadView answers it. The
    // pointer test covers a call made before the view was loaded.
    if (*type == 1 && buyButton) buyButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    if (*type == 2 && withdrawButton)
        withdrawButton->sendActionsForControlEvents(ControlEventTouchUpInside);
}
