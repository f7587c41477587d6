/*
 * Builds seven kinds of home-table row in code and wires their taps to caller-supplied blocks.
 * Registration stores a factory under the cell's reuse identifier; a cell's init then sets the row
 * frame from its static cellHeight, adds views and constraints and, where the cell has one, ends
 * with awakeFromNib to tune them for the screen class. Record setters come later and pass
 * addresses and texts to QVImageLoader and QVBaseUICommon. Because awakeFromNib dereferences views
 * and constraints that init makes, that order must hold. Button and timer callbacks hold the cell
 * weakly, so a cell can be released while they are still registered.
 */
#include "QVHome/View/QVHomeFeedCells.h"

#include <cmath>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVUtils/QVCountTimeTimer.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVImage.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVHome/Model/QVHomeRecords.h"
#include "platform/media/Image.h"

using namespace platform::ui;

namespace {

// Registers a cell made in code under its interface file's name, once.
template <class T>
void registerHomeFeedNib(const char* name) {
    // A repeated call returns here and leaves the first factory in place, so callers may register
    // before each use. The factory makes a new cell on every run and returns it as the only object
    // of the list.
    if (QVBaseUICommon::hasNib(name)) return;
    QVBaseUICommon::registerNib(name,
                                [] { return std::vector<std::shared_ptr<View>>{View::make<T>()}; });
}

// The row's frame before the table sets it: the screen's width and the row's height.
void homeFeedCellFrame(TableViewCell& cell, double height) {
    // Taps are taken by buttons inside the row, so the table's own selection look is turned off.
    cell.setSelectionStyle(TableViewCellSelectionStyle::None);
    // This has to run before subviews are made: the award picture, the tap area and the security
    // tiles take their frames from these bounds.
    cell.setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), height});
    cell.contentView()->setFrame(cell.bounds());
}

// A tap area over the whole row calling the handler of the cell (held weakly).
template <class T>
std::shared_ptr<Button> homeFeedTapArea(const std::shared_ptr<T>& cell, void (T::*handler)(),
                                        const std::string& identifier) {
    auto content = cell->contentView();
    auto button = View::make<Button>(content->bounds());
    // The button starts at the content view's present size; the flexible mask keeps it covering
    // the whole row when the table later resizes the cell.
    button->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    button->setAccessibilityIdentifier(identifier);
    // A later subview lies above earlier ones, so callers make the tap area after their labels and
    // pictures; a view added afterwards would sit on top of it.
    content->addSubview(button);
    // The cell owns its content view, which owns the button, which keeps this action. A strong
    // pointer in the action would close that ring and the cell would never be released.
    std::weak_ptr<T> weak = cell;
    button->addTarget(
        std::weak_ptr<const void>(cell),
        [weak, handler](Control&) {
            // The locked pointer also keeps the cell alive until the handler returns, even if the
            // block it runs drops the row.
            if (auto self = weak.lock()) ((*self).*handler)();
        },
        ControlEventTouchUpInside);
    // Callers may ignore the result, since the content view already keeps the button; only the
    // add-rate cell stores it.
    return button;
}

// A one-point gradient line: lightest at its inner end.
std::shared_ptr<GradientLayer> homeDetailLine(const std::shared_ptr<View>& lineView,
                                              std::uint32_t from, std::uint32_t to) {
    auto layer = std::make_shared<GradientLayer>();
    layer->colors = {QVColor::colorWithValue(from), QVColor::colorWithValue(to)};
    layer->locations = {0, 1};
    // Both points have the same y, so the colours run purely from left to right, with the first at
    // the left end. The layer gets no frame here; the cell's layoutSubviews gives it one.
    layer->startPoint = Point{0, 1};
    layer->endPoint = Point{1, 1};
    lineView->layer().addSublayer(layer);
    return layer;
}

// Left lines pass dark then light and right lines the reverse, so both brighten toward the text
// between them.
constexpr std::uint32_t kHomeDetailDark = 0xFF3D3630;
constexpr std::uint32_t kHomeDetailLight = 0xFF705C3E;

}  // namespace

// ---- New-user award

QVHomeSignInCell::QVHomeSignInCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVHomeSignInCell::registerNib() { registerHomeFeedNib<QVHomeSignInCell>(kReuseIdentifier); }

// The interface file: the award picture over the whole row, the login button centred
// near its bottom.
void QVHomeSignInCell::init() {
    TableViewCell::init();
    homeFeedCellFrame(*this, cellHeight());
    setBackgroundColor(QVColor::colorWithValue(0xFF2B2B2B));
    auto content = contentView();
    rookieUserAwardImageView = View::make<ImageView>(content->bounds());
    rookieUserAwardImageView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    rookieUserAwardImageView->setContentMode(ContentMode::ScaleAspectFill);
    rookieUserAwardImageView->setAccessibilityIdentifier("homeNewUserAwardImageView");
    content->addSubview(rookieUserAwardImageView);
    loginButton = View::make<QVCommonButton>();
    // Constraints alone place the button. Left on, the mask would add constraints of its own that
    // conflict with them.
    loginButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    loginButton->setTitle("立即领取", ControlStateNormal);
    loginButton->setAccessibilityIdentifier("homeSignInButton");
    content->addSubview(loginButton);
    // Written from the button's bottom to the content's bottom, so the constant is the gap beneath
    // the button and stays positive. With the anchors swapped, the 11 and 28 set in awakeFromNib
    // would push the button below the row.
    signInButtonBottomConstraint =
        content->bottomAnchor().constraintEqualToAnchor(loginButton->bottomAnchor(), 20);
    LayoutConstraint::activateConstraints({
        signInButtonBottomConstraint,
        loginButton->centerXAnchor().constraintEqualToAnchor(content->centerXAnchor()),
        loginButton->widthAnchor().constraintEqualToConstant(160),
        loginButton->heightAnchor().constraintEqualToConstant(36),
    });
    // shared_from_this works only once a shared_ptr owns the cell, so this set-up belongs in init
    // and cannot move into the constructor.
    std::weak_ptr<QVHomeSignInCell> weak =
        std::static_pointer_cast<QVHomeSignInCell>(shared_from_this());
    loginButton->addTarget(
        std::weak_ptr<const void>(weak.lock()),
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleSignInButtonEvent();
        },
        ControlEventTouchUpInside);
    // Comes last because it changes the bottom constraint and the button made above.
    awakeFromNib();
}

// Being static, the height can be asked before any cell exists, and init uses the same value for
// the first frame. Rounding up keeps whole points: a scale of 1.1 gives 181.5, so 182.
double QVHomeSignInCell::cellHeight() {
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
        case KQVDeviceScreenSize5S:
            return 135;
        case KQVDeviceScreenSizeX:
            return 175;
        default:
            return std::ceil(165 * QVDeviceInfo::uiScale());
    }
}

void QVHomeSignInCell::awakeFromNib() {
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    // Other classes keep the gap of 20 set in init.
    if (type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S)
        signInButtonBottomConstraint->setConstant(11);
    else if (type == KQVDeviceScreenSizeX)
        signInButtonBottomConstraint->setConstant(28);
    loginButton->setCommonButtonStyle(8);
    // Style 8 is a white plate with a grey rim and leaves the title as it is: the title
    // takes the app's gold, as the plate's pressed rim does.
    loginButton->setTitleColor(QVColor::colorWithValue(0xFFC8A556), ControlStateNormal);
}

void QVHomeSignInCell::setHomeNewUserAwardItem(
    const std::shared_ptr<QVHomeNewUserAwardItem>& item) {
    // With a null record the picture already shown stays.
    if (!item) return;
    QVImageLoader::setImageWithURL(rookieUserAwardImageView, item->rookieUserAwardImageUrl);
}

void QVHomeSignInCell::handleSignInButtonEvent() {
    if (signInButtonEventBlock) signInButtonEventBlock();
}

// ---- Add-rate entry

QVHomeAddRateCell::QVHomeAddRateCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVHomeAddRateCell::registerNib() { registerHomeFeedNib<QVHomeAddRateCell>(kReuseIdentifier); }

// The interface file: the operation picture at the left, the description and the link
// text beside it, an arrow at the right, the add button over the whole row.
void QVHomeAddRateCell::init() {
    TableViewCell::init();
    homeFeedCellFrame(*this, cellHeight());
    setBackgroundColor(QVColor::colorWithValue(0xFF2B2B2B));
    auto content = contentView();
    titleImageView = View::make<ImageView>();
    titleImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    titleImageView->setContentMode(ContentMode::ScaleAspectFit);
    titleImageView->setAccessibilityIdentifier("homeAddRateImageView");
    content->addSubview(titleImageView);
    descritpionLabel =
        QVBaseUICommon::addLabel(content, 12, 0xFFC8A556, "homeAddRateDescriptionLabel");
    addDescritpionLabel = QVBaseUICommon::addLabel(content, 12, 0xFFC8A556, "homeAddRateLinkLabel");
    auto arrow = View::make<ImageView>();
    arrow->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The arrow is not kept as a field, as the content view owns it; only its height constraint is
    // stored, because awakeFromNib changes it.
    arrow->setImage(platform::media::Image::named("home_arrow_right"));
    content->addSubview(arrow);
    // Made after the pictures and labels so that it covers them and a tap anywhere on the row
    // reaches addButtonClicked.
    addButton = homeFeedTapArea(std::static_pointer_cast<QVHomeAddRateCell>(shared_from_this()),
                                &QVHomeAddRateCell::addButtonClicked, "homeAddRateButton");

    // The four constraints kept as fields are those awakeFromNib tightens on the two smallest
    // classes; the rest are fixed on every screen.
    imageLeftMarginConstraint =
        titleImageView->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15);
    imageRightMarginConstraint = descritpionLabel->leadingAnchor().constraintEqualToAnchor(
        titleImageView->trailingAnchor(), 8);
    // The width is tied to three times this height, so changing this one constant scales the
    // picture as a whole: 20 gives 60 × 20, and the 16 of small screens gives 48 × 16.
    imageHeightConstraint = titleImageView->heightAnchor().constraintEqualToConstant(20);
    arrowImageViewHeight = arrow->heightAnchor().constraintEqualToConstant(13);
    // The right side is laid out from the edge inward: the arrow ends 15 points before it and is 8
    // wide, so it starts at 23, and after a gap of 4 the link text ends 27 points from the edge.
    // The description is placed from the left, after the picture.
    LayoutConstraint::activateConstraints({
        imageLeftMarginConstraint,
        imageRightMarginConstraint,
        imageHeightConstraint,
        titleImageView->widthAnchor().constraintEqualToAnchor(titleImageView->heightAnchor(), 3, 0),
        titleImageView->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        descritpionLabel->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        addDescritpionLabel->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        arrow->leadingAnchor().constraintEqualToAnchor(addDescritpionLabel->trailingAnchor(), 4),
        content->trailingAnchor().constraintEqualToAnchor(arrow->trailingAnchor(), 15),
        arrow->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        arrowImageViewHeight,
        arrow->widthAnchor().constraintEqualToConstant(8),
    });
    awakeFromNib();
}

// Class 5S has no case of its own here and takes the scaled height, although awakeFromNib gives it
// the same tight margins as 4S. Rounding is upward: a scale of 0.85 gives 42.5, so 43.
double QVHomeAddRateCell::cellHeight() {
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
            return 34;
        case KQVDeviceScreenSizeX:
            return 62;
        default:
            return std::ceil(50 * QVDeviceInfo::uiScale());
    }
}

void QVHomeAddRateCell::awakeFromNib() {
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    // Larger screens keep the constants from init.
    if (type != KQVDeviceScreenSize4S && type != KQVDeviceScreenSize5S) return;
    imageLeftMarginConstraint->setConstant(10);
    imageRightMarginConstraint->setConstant(5);
    arrowImageViewHeight->setConstant(11);
    imageHeightConstraint->setConstant(16);
}

namespace {
// An HTML line of the add-rate entry; an empty one reads a single space, keeping its height
// (read as HTML a lone space would collapse to nothing).
void addRateHTMLLine(const std::shared_ptr<Label>& label, const std::string& html,
                     const Font& font) {
    // The plain space skips the HTML path, so the font and alignment passed in are applied only to
    // lines that have content.
    if (html.empty()) {
        label->setText(" ");
        return;
    }
    QVBaseUICommon::fillGCDLable(label, html, TextAlignment::Left, font);
}
}  // namespace

void QVHomeAddRateCell::setAddRateItem(const std::shared_ptr<QVHomeAddRateItem>& item) {
    // Stored before the null check, so addRateItem() returns null after a null record, while the
    // labels keep the texts they had.
    addRateItem_ = item;
    if (!item) return;
    addRateHTMLLine(addDescritpionLabel, item->linkDescription,
                    Font::systemFont(12, FontWeight::Bold));
    addRateHTMLLine(descritpionLabel, item->operationDescription, Font::systemFont(12));
}

void QVHomeAddRateCell::setAddRateImageUrl(const std::string& url) {
    // Both parts are needed. An address that failed or is still loading is asked for again, and
    // after A, then B, a return to A loads anew because only the last address is remembered.
    if (url == addRateImageUrl_ && isLoadImageSuccess_) return;
    // The address and the cleared flag must be set before the load starts. The callback compares
    // against this address, and a reply arriving during the call itself would otherwise be dropped
    // or have its success overwritten.
    addRateImageUrl_ = url;
    // A load on its way has not succeeded yet: asked again meanwhile, it is asked anew.
    isLoadImageSuccess_ = false;
    std::weak_ptr<QVHomeAddRateCell> weak =
        std::static_pointer_cast<QVHomeAddRateCell>(shared_from_this());
    QVImageLoader::setImageWithURL(titleImageView, url, kPlaceholderImageName,
                                   [weak, url](bool success) {
                                       auto self = weak.lock();
                                       // Drops the answer to an outdated request: if A is asked
                                       // for and then B, A's late reply finds B stored here and
                                       // must not mark B as arrived.
                                       if (!self || self->addRateImageUrl_ != url) return;
                                       // An empty address never counts as arrived, so setting it
                                       // again goes through the loader again.
                                       self->isLoadImageSuccess_ = success && !url.empty();
                                   });
}

void QVHomeAddRateCell::addButtonClicked() {
    // Code 3: the add-rate entry.
    if (homeEarningsEventBlock) homeEarningsEventBlock(3);
}

// ---- Notice row

QVHomeNoticeCell::QVHomeNoticeCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVHomeNoticeCell::registerNib() { registerHomeFeedNib<QVHomeNoticeCell>(kReuseIdentifier); }

void QVHomeNoticeCell::init() {
    TableViewCell::init();
    homeFeedCellFrame(*this, cellHeight());
    auto content = contentView();
    // Fixed frames suit a row 20 points high: 4 above, 12 of icon and 4 below centre it. The icon
    // ends at 27, which leaves 5 points before the text that starts at 32.
    homeNoticeIconImageView = View::make<ImageView>(Rect{15, 4, 12, 12});
    homeNoticeIconImageView->setImage(platform::media::Image::named("homenoticeplus"));
    content->addSubview(homeNoticeIconImageView);
    homeNoticeLabel = QVBaseUICommon::addLabel(content, 11, 0xFFC8A556, "homeNoticeLabel");
    homeNoticeImageView = View::make<ImageView>(Rect{0, 0, 20, 20});
    content->addSubview(homeNoticeImageView);
    // The text takes no width until this constant is raised, so whoever sets the label's text must
    // also set its width here.
    homeNoticeLabelWidthLayoutConstraint =
        homeNoticeLabel->widthAnchor().constraintEqualToConstant(0);
    LayoutConstraint::activateConstraints({
        homeNoticeLabel->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 32),
        homeNoticeLabel->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        homeNoticeLabelWidthLayoutConstraint,
    });
    homeFeedTapArea(std::static_pointer_cast<QVHomeNoticeCell>(shared_from_this()),
                    &QVHomeNoticeCell::handleNoticeButtonEvent, "homeNoticeButton");
}

double QVHomeNoticeCell::cellHeight() {
    // A height of 0 lets the row stay in the table on the smallest class without taking any room.
    return QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize4S ? 0 : 20;
}

void QVHomeNoticeCell::handleNoticeButtonEvent() {
    if (homeNoticeEventBlock) homeNoticeEventBlock();
}

// ---- Detail line, logged in

QVHomeDetailCell::QVHomeDetailCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVHomeDetailCell::registerNib() { registerHomeFeedNib<QVHomeDetailCell>(kReuseIdentifier); }

// The interface file: two short gradient lines framing two texts side by side.
void QVHomeDetailCell::init() {
    TableViewCell::init();
    homeFeedCellFrame(*this, cellHeight());
    setBackgroundColor(QVColor::colorWithValue(0xFF2B2B2B));
    auto content = contentView();
    leftLineView = View::make<View>();
    leftLineView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(leftLineView);
    rightLineView = View::make<View>();
    rightLineView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(rightLineView);
    detailLeftLabel = QVBaseUICommon::addLabel(content, 12, 0xFF9B8A6C, "homeDetailLeftLabel");
    detailRightLabel = QVBaseUICommon::addLabel(content, 12, 0xFF9B8A6C, "homeDetailRightLabel");

    // The right text and both lines are centred on the left text, so this single constant sets the
    // vertical position of all four.
    detailLabelTopLayoutConstraint =
        detailLeftLabel->topAnchor().constraintEqualToAnchor(content->topAnchor(), 10);
    leftDetailLabelLeftLayoutConstraint =
        detailLeftLabel->leadingAnchor().constraintEqualToAnchor(leftLineView->trailingAnchor(), 8);
    rightDetailLabelRightLayoutConstranit = rightLineView->leadingAnchor().constraintEqualToAnchor(
        detailRightLabel->trailingAnchor(), 8);
    // This gap starts at 20; awakeFromNib widens it to 40 except on the two smallest classes.
    detailRightLabelLeadingLayoutConstranit =
        detailRightLabel->leadingAnchor().constraintEqualToAnchor(detailLeftLabel->trailingAnchor(),
                                                                  20);
    // The chain runs from edge to edge, and the equal-width rule splits what the texts leave
    // between the two lines. On a row 375 wide, with two texts of 100 and a gap of 40, the margins
    // take 46, so 89 remain and each line is 44.5. Without that rule the split would be
    // undetermined.
    LayoutConstraint::activateConstraints({
        detailLabelTopLayoutConstraint,
        detailRightLabel->centerYAnchor().constraintEqualToAnchor(detailLeftLabel->centerYAnchor()),
        leftLineView->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        leftLineView->heightAnchor().constraintEqualToConstant(1),
        leftLineView->centerYAnchor().constraintEqualToAnchor(detailLeftLabel->centerYAnchor()),
        leftDetailLabelLeftLayoutConstraint,
        detailRightLabelLeadingLayoutConstranit,
        rightDetailLabelRightLayoutConstranit,
        content->trailingAnchor().constraintEqualToAnchor(rightLineView->trailingAnchor(), 15),
        rightLineView->heightAnchor().constraintEqualToConstant(1),
        rightLineView->centerYAnchor().constraintEqualToAnchor(detailLeftLabel->centerYAnchor()),
        rightLineView->widthAnchor().constraintEqualToAnchor(leftLineView->widthAnchor()),
    });
    homeFeedTapArea(std::static_pointer_cast<QVHomeDetailCell>(shared_from_this()),
                    &QVHomeDetailCell::handleHomeDetailButtonEvent, "homeDetailButton");
    // Must follow the views and the gap constraint, which it uses without checking them.
    awakeFromNib();
}

double QVHomeDetailCell::cellHeight() {
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
            // Only the line at the row's top: on 320 × 480 the trade panel under this row
            // needs the rest of the page above the tab bar.
            return 15;
        case KQVDeviceScreenSizeX:
            return 70;
        default:
            return std::ceil(48 * QVDeviceInfo::uiScale());
    }
}

// Meant to run once per cell: each call adds another gradient layer to both line views, and the
// fields would then point only to the newest pair.
void QVHomeDetailCell::awakeFromNib() {
    leftLineLayer = homeDetailLine(leftLineView, kHomeDetailDark, kHomeDetailLight);
    rightLineLayer = homeDetailLine(rightLineView, kHomeDetailLight, kHomeDetailDark);
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
        case KQVDeviceScreenSize5S:
            detailLeftLabel->setFont(QVFont::fzzhengRegularFontSize(9));
            detailRightLabel->setFont(QVFont::fzzhengRegularFontSize(9));
            break;
        // This class gets both a font of its own and the wide gap. The default case changes only
        // the gap and keeps the font given by addLabel.
        case KQVDeviceScreenSize6Plus:
            detailLeftLabel->setFont(QVFont::fzzhengRegularFontSize(11));
            detailRightLabel->setFont(QVFont::fzzhengRegularFontSize(11));
            detailRightLabelLeadingLayoutConstranit->setConstant(40);
            break;
        default:
            detailRightLabelLeadingLayoutConstranit->setConstant(40);
            break;
    }
}

void QVHomeDetailCell::layoutSubviews() {
    // Layers take no part in constraint layout, so after the base pass each gradient is given its
    // line view's present width. Without this the gradients would keep no size, or an old one once
    // the texts change the line widths.
    TableViewCell::layoutSubviews();
    // The checks cover a layout pass that comes before awakeFromNib has made the layers.
    if (leftLineLayer) leftLineLayer->setFrame(Rect{0, 0, leftLineView->bounds().size.width, 1});
    if (rightLineLayer) rightLineLayer->setFrame(Rect{0, 0, rightLineView->bounds().size.width, 1});
}

void QVHomeDetailCell::handleHomeDetailButtonEvent() {
    if (homeDetailBlock) homeDetailBlock();
}

// ---- Detail line, visitor

QVHomeDetailUnLoginCell::QVHomeDetailUnLoginCell(TableViewCellStyle style,
                                                 std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVHomeDetailUnLoginCell::registerNib() {
    registerHomeFeedNib<QVHomeDetailUnLoginCell>(kReuseIdentifier);
}

void QVHomeDetailUnLoginCell::init() {
    TableViewCell::init();
    homeFeedCellFrame(*this, cellHeight());
    setBackgroundColor(QVColor::colorWithValue(0xFF373737));
    auto content = contentView();
    leftLineView = View::make<View>();
    leftLineView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(leftLineView);
    rightLineView = View::make<View>();
    rightLineView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(rightLineView);
    descriptionLabel =
        QVBaseUICommon::addLabel(content, 12, 0xFF9B8A6C, "homeDetailDescriptionLabel");
    LayoutConstraint::activateConstraints({
        descriptionLabel->centerXAnchor().constraintEqualToAnchor(content->centerXAnchor()),
        descriptionLabel->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        leftLineView->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        descriptionLabel->leadingAnchor().constraintEqualToAnchor(leftLineView->trailingAnchor(),
                                                                  8),
        leftLineView->heightAnchor().constraintEqualToConstant(1),
        leftLineView->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        rightLineView->leadingAnchor().constraintEqualToAnchor(descriptionLabel->trailingAnchor(),
                                                               8),
        content->trailingAnchor().constraintEqualToAnchor(rightLineView->trailingAnchor(), 15),
        rightLineView->heightAnchor().constraintEqualToConstant(1),
        rightLineView->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
    });
    homeFeedTapArea(std::static_pointer_cast<QVHomeDetailUnLoginCell>(shared_from_this()),
                    &QVHomeDetailUnLoginCell::handleHomeDetailButtonEvent, "homeDetailButton");
    awakeFromNib();
}

double QVHomeDetailUnLoginCell::cellHeight() { return 30; }

// As in the logged-in row, one call per cell, since every call adds layers. There are no
// screen-class cases because the height, font and gaps are the same everywhere.
void QVHomeDetailUnLoginCell::awakeFromNib() {
    leftLineLayer = homeDetailLine(leftLineView, kHomeDetailDark, kHomeDetailLight);
    rightLineLayer = homeDetailLine(rightLineView, kHomeDetailLight, kHomeDetailDark);
}

void QVHomeDetailUnLoginCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // The line widths follow the text, so a new description changes them and the gradients must be
    // resized to match.
    if (leftLineLayer) leftLineLayer->setFrame(Rect{0, 0, leftLineView->bounds().size.width, 1});
    if (rightLineLayer) rightLineLayer->setFrame(Rect{0, 0, rightLineView->bounds().size.width, 1});
}

void QVHomeDetailUnLoginCell::handleHomeDetailButtonEvent() {
    if (homeDetailUnloginBlock) homeDetailUnloginBlock();
}

// ---- Scroll hint

QVHomeScrollTipCell::QVHomeScrollTipCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

QVHomeScrollTipCell::~QVHomeScrollTipCell() {
    // Closes the timer before its owner is destroyed. The pointer is tested directly because
    // imageAnimationTimer() would create a timer just to close it.
    if (imageAnimationTimer_) imageAnimationTimer_->setIsOpen(false);
}

void QVHomeScrollTipCell::registerNib() {
    registerHomeFeedNib<QVHomeScrollTipCell>(kReuseIdentifier);
}

void QVHomeScrollTipCell::init() {
    TableViewCell::init();
    homeFeedCellFrame(*this, cellHeight());
    setBackgroundColor(QVColor::colorWithValue(0xFF373737));
    auto content = contentView();
    upArrowImageView = View::make<ImageView>();
    upArrowImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    upArrowImageView->setAccessibilityIdentifier("homeScrollTipArrow");
    content->addSubview(upArrowImageView);
    // Kept as a field so that awakeFromNib can shift the arrow off the centre of the tallest row.
    upArrowImageViewCenterYConstraint =
        upArrowImageView->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor(), 0);
    LayoutConstraint::activateConstraints({
        upArrowImageView->centerXAnchor().constraintEqualToAnchor(content->centerXAnchor()),
        upArrowImageViewCenterYConstraint,
        upArrowImageView->widthAnchor().constraintEqualToConstant(20),
        upArrowImageView->heightAnchor().constraintEqualToConstant(12),
    });
    awakeFromNib();
}

// Fixed points for each class, without uiScale. The values do not rise steadily with screen size:
// 4S gets 30 but 5S only 25.
double QVHomeScrollTipCell::cellHeight() {
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
            return 30;
        case KQVDeviceScreenSize5S:
            return 25;
        case KQVDeviceScreenSize6Plus:
            return 60;
        case KQVDeviceScreenSizeX:
            return 80;
        default:
            return 45;
    }
}

void QVHomeScrollTipCell::awakeFromNib() {
    // Both pictures are looked up once and copied into the callback, so a tick only swaps
    // pointers.
    std::vector<platform::media::ImagePtr> frames;
    for (const char* name : {"home_up_arrow01", "home_up_arrow02"})
        frames.push_back(platform::media::Image::named(name));
    // The cell owns the timer and the timer keeps the callback. A strong pointer here would keep
    // the cell alive for good, and the destructor that closes the timer would never run.
    std::weak_ptr<QVHomeScrollTipCell> weak =
        std::static_pointer_cast<QVHomeScrollTipCell>(shared_from_this());
    auto& timer = imageAnimationTimer();
    // The count sits behind a shared_ptr because a lambda's captures are read-only in its body,
    // and copies of the callback then share one count.
    timer.setCountTimeCallBackBlock(
        [weak, frames, tick = std::make_shared<long>(0)](QVCountTimeTimer&, double) {
            auto self = weak.lock();
            if (!self) return;
            ++*tick;
            // The count is raised first, so the first tick shows the second picture (1 % 2 = 1),
            // the next one the first, and so on. The divisor must equal the number of frames.
            self->upArrowImageView->setImage(frames[static_cast<std::size_t>(*tick % 2)]);
        });
    timer.setTimeInterval(kFrameInterval);
    // Opened last, once the callback and the interval are in place.
    timer.setIsOpen(true);
    if (QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSizeX)
        upArrowImageViewCenterYConstraint->setConstant(10);
}

QVCountTimeTimer& QVHomeScrollTipCell::imageAnimationTimer() {
    if (!imageAnimationTimer_) imageAnimationTimer_ = std::make_unique<QVCountTimeTimer>();
    return *imageAnimationTimer_;
}

// ---- Security tiles

QVHomeSecurityCell::QVHomeSecurityCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVHomeSecurityCell::registerNib() {
    registerHomeFeedNib<QVHomeSecurityCell>(kReuseIdentifier);
}

// The interface file: six tiles in two columns, each a button with its picture.
void QVHomeSecurityCell::init() {
    TableViewCell::init();
    homeFeedCellFrame(*this, cellHeight());
    setBackgroundColor(QVColor::colorWithValue(0xFF2B2B2B));
    auto content = contentView();
    const double gap = 1;
    // Two columns share the width less one gap, and three rows the height less two. A row of 375 ×
    // 548 gives tiles of 187 × 182, with columns at 0 and 188 and rows at 0, 183 and 366. The
    // frames are worked out once, from the size cellHeight gives.
    const double width = (bounds().size.width - gap) / 2;
    const double height = (bounds().size.height - 2 * gap) / 3;
    std::weak_ptr<QVHomeSecurityCell> weak =
        std::static_pointer_cast<QVHomeSecurityCell>(shared_from_this());
    for (int i = 0; i < 6; ++i) {
        // The remainder picks the column and the integer division the row, so tile 3 is the right
        // one in the middle row.
        const Rect frame{(i % 2) * (width + gap), (i / 2) * (height + gap), width, height};
        auto button = View::make<Button>(frame);
        // The tag is the tile's index in both view lists and in buriedPointArray, and it is the
        // number given to the block. Reordering one means reordering all.
        button->setTag(i);
        button->setAccessibilityIdentifier("homeSecurityTile" + std::to_string(i));
        content->addSubview(button);
        // The button keeps this action, so a strong pointer to itself would stop it from ever
        // being released.
        std::weak_ptr<Button> weakButton = button;
        button->addTarget(
            std::weak_ptr<const void>(weak.lock()),
            [weak, weakButton](Control&) {
                auto self = weak.lock();
                auto sender = weakButton.lock();
                if (self && sender) self->handleSecurityButtonEvent(sender);
            },
            ControlEventTouchUpInside);
        securityButtonList.push_back(button);
        // The picture is a sibling lying above the button in the same frame, not a child of it.
        // Its interaction is therefore turned off, so that touches fall through to the button
        // below.
        auto picture = View::make<ImageView>(frame);
        picture->setContentMode(ContentMode::ScaleAspectFit);
        picture->setUserInteractionEnabled(false);
        content->addSubview(picture);
        securityImageViewList.push_back(picture);
    }
    awakeFromNib();
}

// For a screen 667 high the default case gives 667 - 64 - 55 = 548; for class X at 812 it gives
// 812 - 88 - 55 = 669. The smallest class uses a fixed height whatever its screen measures.
double QVHomeSecurityCell::cellHeight() {
    const double screen = QVDeviceInfo::screenHeight();
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
            return 460;
        case KQVDeviceScreenSizeX:
            return screen - 88 - 55;
        default:
            return screen - 64 - 55;
    }
}

void QVHomeSecurityCell::awakeFromNib() {
    // Needs the finished button list, so init calls this after its loop. The two plain colours are
    // what show a press, as the picture on top does not change.
    for (const auto& button : securityButtonList) {
        button->setBackgroundImage(QVImage::imageWithColor(QVColor::colorWithValue(0xFF373737)),
                                   ControlStateNormal);
        button->setBackgroundImage(QVImage::imageWithColor(QVColor::colorWithValue(0xFF2A2A2A)),
                                   ControlStateHighlighted);
    }
    // The order follows the tile tags: tile 0 reports the first name and tile 5 the last.
    buriedPointArray = {"homepage02008", "homepage02009", "homepage02010",
                        "homepage02011", "homepage02012", "homepage02013"};
}

void QVHomeSecurityCell::setSecurityItem(const std::shared_ptr<QVHomeSecurityItem>& item) {
    // A null record leaves the tiles as they were.
    if (!item) return;
    const auto& list = item->securityInfoList;
    for (std::size_t i = 0; i < securityImageViewList.size(); ++i) {
        // A tile the reply has no entry for would be a blank plate a tap does nothing on.
        const bool entry = i < list.size() && list[i];
        // The flag is set both ways on every call, so a tile hidden by an earlier record comes
        // back when the new one has an entry for it. Picture and button are separate siblings and
        // must be hidden together.
        securityImageViewList[i]->setHidden(!entry);
        if (i < securityButtonList.size()) securityButtonList[i]->setHidden(!entry);
        if (!entry) continue;
        QVImageLoader::setImageWithURL(securityImageViewList[i], list[i]->imageUrl,
                                       kPlaceholderImageName);
    }
}

void QVHomeSecurityCell::handleSecurityButtonEvent(const std::shared_ptr<Button>& sender) {
    // Without a block nothing is reported either: the analytics event is sent only for taps that
    // were delivered.
    if (!securityButtonEventBlock || !sender) return;
    const long tag = sender->tag();
    securityButtonEventBlock(tag);
    // The sign is tested before the cast, since a negative tag would turn into a huge unsigned
    // index. Tag 3, for example, sends "homepage02011".
    if (tag >= 0 && static_cast<std::size_t>(tag) < buriedPointArray.size())
        QVBuriedPointTool::homepage02ModuleBuriedPointEvent(
            buriedPointArray[static_cast<std::size_t>(tag)]);
}
