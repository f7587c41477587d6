/*
 * Builds the rows and the footer of a bank card list in code and registers them under nib names,
 * so that they can be loaded as if they came from interface files. Each init makes its subviews,
 * adds them to their parents and then activates the constraints between them. The card row is the
 * one with states: cellHeight and setBankcardInfo both switch on the bind status, one for the row
 * height and one for the look, so a change to a state has to be made in both. Taps on the change
 * and add buttons are passed on through blocks set from outside.
 */
#include "QVBindCards/View/QVMyBankCardsCells.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVString.h"
#include "QVBaseUI/QVImageLoader.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace {

constexpr std::uint32_t kMyCardsGold = 0xFF907D4D;
// Used for the number at first and in the usable state; the other looks give the number the same
// colour as the bank name.
constexpr std::uint32_t kMyCardsGoldNumber = 0xFF837041;
// Also works as a marker: setBankcardInfo compares the colour of a look with it to pick the grey
// card background, so it must stay different from the gold.
constexpr std::uint32_t kMyCardsGrey = 0xFF7C7C7C;

// Registers a cell or view made in code under its interface file's name, once.
template <class T>
void registerMyCardsNib(const char* name) {
    // Makes registration repeatable, which loadFromNib relies on because it registers before every
    // load.
    if (QVBaseUICommon::hasNib(name)) return;
    // The factory captures nothing and makes a new T each time it runs, so no view is shared
    // between loads. The list it returns holds just that one object.
    QVBaseUICommon::registerNib(name, [] {
        std::vector<std::shared_ptr<View>> objects;
        objects.push_back(View::make<T>());
        return objects;
    });
}

}  // namespace

// ---- Card row

QVMyBankCardsYESCell::QVMyBankCardsYESCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVMyBankCardsYESCell::registerNib() { registerMyCardsNib<QVMyBankCardsYESCell>(kNibName); }

// Runs once the cell is owned by a shared_ptr, since shared_from_this is called below. The order
// matters: subviews are added first and constraints come last, because a constraint needs both of
// its views in one tree. The texts and colours set here are the starting state, which
// setBankcardInfo then overrides.
void QVMyBankCardsYESCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    contentView()->setBackgroundColor(Color::clear());
    // A starting size only; 200 is the unscaled height of a usable card in cellHeight.
    setFrame(Rect{0, 0, 375, 200});
    auto content = contentView();

    contentBgView = View::make<View>();
    // Turned off for every view placed by constraints below; otherwise constraints derived from
    // its frame would conflict with them.
    contentBgView->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentBgView->setBackgroundColor(QVColor::colorWithValue(0xFFF7F1E3));
    contentBgView->layer().setCornerRadius(5);
    // Clips the background picture, which fills the whole card, to the rounded corners.
    contentBgView->layer().setMasksToBounds(true);
    content->addSubview(contentBgView);
    backgroundImageView = View::make<ImageView>();
    backgroundImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentBgView->addSubview(backgroundImageView);

    topTitleLabel = QVBaseUICommon::addLabel(contentBgView, 13, kMyCardsGold, "cardTopTitleLabel");
    // Hidden until a look brings a title. Its place above the bank name is made by
    // topTitleConstraint at the same time.
    topTitleLabel->setHidden(true);
    bankIconImageView = View::make<ImageView>();
    bankIconImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    bankIconImageView->setAccessibilityIdentifier("bankIconImageView");
    contentBgView->addSubview(bankIconImageView);
    bankNameLabel = QVBaseUICommon::addLabel(contentBgView, 17, kMyCardsGold, "bankNameLabel");
    cardTypeLabel = QVBaseUICommon::addLabel(contentBgView, 12, kMyCardsGold, "cardTypeLabel");
    // A fixed text: setBankcardInfo changes the colour of this label but not its wording.
    cardTypeLabel->setText("储蓄卡");
    statusLabel = QVBaseUICommon::addLabel(contentBgView, 13, kMyCardsGold, "cardStatusLabel");
    cardNumberLabel =
        QVBaseUICommon::addLabel(contentBgView, 18, kMyCardsGoldNumber, "cardNumberLabel");
    reviewNoteLabel = QVBaseUICommon::addLabel(contentBgView, 12, kMyCardsGold, "reviewNoteLabel");
    bottomDescriptionLabel =
        QVBaseUICommon::addLabel(contentBgView, 12, kMyCardsGold, "cardBottomLabel");
    bottomDescriptionLabel->setNumberOfLines(2);
    // The wording is set once here, and setBankcardInfo only shows or hides the label.
    bottomDescriptionLabel->setText("新卡已审核通过，请完成验证后使用新卡买入和提现。");
    bottomDescriptionLabel->setHidden(true);

    changeCardButton = View::make<QVCommonButton>();
    changeCardButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    changeCardButton->setTitle("更换银行卡", ControlStateNormal);
    changeCardButton->setTitleColor(QVColor::colorWithValue(kMyCardsGold), ControlStateNormal);
    changeCardButton->setAccessibilityIdentifier("changeCardButton");
    // Both buttons start hidden, so a cell without card data offers no action. A look shows at
    // most one of them: change for a usable card, verify for an approved change.
    changeCardButton->setHidden(true);
    contentBgView->addSubview(changeCardButton);
    verifyButton = View::make<QVCommonButton>();
    verifyButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    verifyButton->setTitle("去验证", ControlStateNormal);
    verifyButton->setTitleColor(QVColor::colorWithValue(kMyCardsGold), ControlStateNormal);
    verifyButton->setAccessibilityIdentifier("verifyButton");
    verifyButton->setHidden(true);
    contentBgView->addSubview(verifyButton);

    // The cell owns the button and the button keeps the handler, so a strong pointer in the lambda
    // would form a cycle and the cell would not be released. The static cast holds because the
    // object is this class.
    std::weak_ptr<QVMyBankCardsYESCell> weak =
        std::static_pointer_cast<QVMyBankCardsYESCell>(shared_from_this());
    changeCardButton->addTarget(
        std::weak_ptr<const void>(shared_from_this()),
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleChangeCardEvent();
        },
        ControlEventTouchUpInside);

    // Kept in a field so that setBankcardInfo can move the bank name between 22 and 43 from the
    // top. The icon and the status are centred on the name and the lower labels hang from it, so
    // the whole block moves along.
    topTitleConstraint =
        bankNameLabel->topAnchor().constraintEqualToAnchor(contentBgView->topAnchor(), 22);
    // The vertical chain runs from bank name to card type, card number and then either the change
    // button or the description with the verify button under it. These two endings share the space
    // below the number, which works because no look shows both. Trailing and bottom constraints
    // start from the outer view, which keeps their constants positive. The card begins 10 below
    // the top of the row and ends at its bottom, so a row of 200 gives a card of 190 and
    // neighbouring rows stay 10 apart.
    LayoutConstraint::activateConstraints({
        contentBgView->topAnchor().constraintEqualToAnchor(content->topAnchor(), 10),
        contentBgView->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        content->trailingAnchor().constraintEqualToAnchor(contentBgView->trailingAnchor(), 15),
        content->bottomAnchor().constraintEqualToAnchor(contentBgView->bottomAnchor(), 0),
        backgroundImageView->topAnchor().constraintEqualToAnchor(contentBgView->topAnchor()),
        backgroundImageView->leadingAnchor().constraintEqualToAnchor(
            contentBgView->leadingAnchor()),
        backgroundImageView->trailingAnchor().constraintEqualToAnchor(
            contentBgView->trailingAnchor()),
        backgroundImageView->bottomAnchor().constraintEqualToAnchor(contentBgView->bottomAnchor()),
        topTitleLabel->topAnchor().constraintEqualToAnchor(contentBgView->topAnchor(), 14),
        topTitleLabel->leadingAnchor().constraintEqualToAnchor(contentBgView->leadingAnchor(), 20),
        topTitleConstraint,
        bankIconImageView->centerYAnchor().constraintEqualToAnchor(bankNameLabel->centerYAnchor()),
        bankIconImageView->leadingAnchor().constraintEqualToAnchor(contentBgView->leadingAnchor(),
                                                                   20),
        bankIconImageView->widthAnchor().constraintEqualToConstant(30),
        bankIconImageView->heightAnchor().constraintEqualToConstant(30),
        bankNameLabel->leadingAnchor().constraintEqualToAnchor(bankIconImageView->trailingAnchor(),
                                                               10),
        cardTypeLabel->topAnchor().constraintEqualToAnchor(bankNameLabel->bottomAnchor(), 4),
        cardTypeLabel->leadingAnchor().constraintEqualToAnchor(bankNameLabel->leadingAnchor()),
        statusLabel->centerYAnchor().constraintEqualToAnchor(bankNameLabel->centerYAnchor()),
        contentBgView->trailingAnchor().constraintEqualToAnchor(statusLabel->trailingAnchor(), 20),
        reviewNoteLabel->topAnchor().constraintEqualToAnchor(statusLabel->bottomAnchor(), 4),
        reviewNoteLabel->trailingAnchor().constraintEqualToAnchor(statusLabel->trailingAnchor()),
        cardNumberLabel->topAnchor().constraintEqualToAnchor(cardTypeLabel->bottomAnchor(), 8),
        cardNumberLabel->leadingAnchor().constraintEqualToAnchor(bankNameLabel->leadingAnchor()),
        changeCardButton->topAnchor().constraintEqualToAnchor(cardNumberLabel->bottomAnchor(), 8),
        contentBgView->trailingAnchor().constraintEqualToAnchor(changeCardButton->trailingAnchor(),
                                                                20),
        changeCardButton->widthAnchor().constraintEqualToConstant(90),
        changeCardButton->heightAnchor().constraintEqualToConstant(30),
        bottomDescriptionLabel->topAnchor().constraintEqualToAnchor(cardNumberLabel->bottomAnchor(),
                                                                    16),
        bottomDescriptionLabel->leadingAnchor().constraintEqualToAnchor(
            contentBgView->leadingAnchor(), 20),
        contentBgView->trailingAnchor().constraintEqualToAnchor(
            bottomDescriptionLabel->trailingAnchor(), 20),
        verifyButton->topAnchor().constraintEqualToAnchor(bottomDescriptionLabel->bottomAnchor(),
                                                          12),
        verifyButton->centerXAnchor().constraintEqualToAnchor(contentBgView->centerXAnchor()),
        verifyButton->widthAnchor().constraintEqualToConstant(120),
        verifyButton->heightAnchor().constraintEqualToConstant(34),
    });
}

// Picks a base height by state and scales it for the screen. An unknown state gets 150. A card in
// review has a base of 170, which gives 170 * 0.85 = 144.5 on the 4S class, and 170 times the
// interface scale elsewhere.
double QVMyBankCardsYESCell::cellHeight(std::uint64_t bindStatus) {
    double base = 150;
    switch (bindStatus) {
        case QVMyBankCardBindStatusUsable:
            base = 200;
            break;
        // Both states show neither the description nor a button, so they need less height than a
        // usable card with its change button.
        case QVMyBankCardBindStatusInReview:
        case QVMyBankCardBindStatusOldCardInChange:
            base = 170;
            break;
        // The tallest state, as the two-line description and the verify button stand below the
        // card number. Less height would squeeze or cut them, because the card is pinned to the
        // row.
        case QVMyBankCardBindStatusChangeApproved:
            base = 270;
            break;
        default:
            break;
    }
    // The fixed factor replaces the interface scale here; the two are not multiplied together.
    if (QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize4S) return base * 0.85;
    return base * QVDeviceInfo::uiScale();
}

// Works in three steps: choose a look from the bind status, apply it to the views, then fill in
// the name, number and icon of the card. It writes straight to the views made in init, so it must
// come after init.
void QVMyBankCardsYESCell::setBankcardInfo(const QVMyBankCardInfo& info) {
    // One look per state: picture, top title, offset, colours, texts, buttons.
    struct Look {
        const char* picture;
        const char* topTitle;  // nullptr: hidden
        // Distance from the card's top to the bank name: 22 without a top title, 43 with one. It
        // has to go with topTitle, since the title starts at 14 and would run into the name at 22.
        double topOffset;
        // Colours the bank name and card type, the status too if setStatusColour is true, and also
        // decides the card background.
        std::uint32_t colour;
        bool setStatusColour;
        const char* status;
        const char* reviewNote;  // nullptr: not set
        // Separate from colour because the usable card shows its number in a shade of its own.
        std::uint32_t numberColour;
        bool bottomShown;
        bool verifyShown;
        bool changeShown;
    };
    // Stays empty for an unknown state. The views then keep their present look, while the name,
    // number and icon are still filled in below.
    std::optional<Look> look;
    switch (info.bindStatus) {
        case QVMyBankCardBindStatusUsable:
            // The only look with the change button, so a card change can start from this row only
            // while the card is usable.
            look = Look{"myBankCards_checked", nullptr, 22,    kMyCardsGold, false, "", nullptr,
                        kMyCardsGoldNumber,    false,   false, true};
            break;
        case QVMyBankCardBindStatusInReview:
            // The two branches differ only in the top title and the offset that makes room for it.
            // The value 2 gives the title for the card that replaces another; any other value
            // gives the plain look of a card in review.
            look = info.isNewCard == 2 ? Look{"myBankCards_checked",
                                              "更换后新卡为",
                                              43,
                                              kMyCardsGold,
                                              true,
                                              "审核中...",
                                              "一个工作日内完成审核",
                                              kMyCardsGold,
                                              false,
                                              false,
                                              false}
                                       : Look{"myBankCards_checked",
                                              nullptr,
                                              22,
                                              kMyCardsGold,
                                              true,
                                              "审核中...",
                                              "一个工作日内完成审核",
                                              kMyCardsGold,
                                              false,
                                              false,
                                              false};
            break;
        case QVMyBankCardBindStatusOldCardInChange:
            // The only grey look: the old card stays listed during the change but is marked as
            // unavailable, with its own picture and no buttons.
            look = Look{"myBankCards_checking",
                        "您原有的银行卡",
                        43,
                        kMyCardsGrey,
                        true,
                        "暂时不可使用",
                        nullptr,
                        kMyCardsGrey,
                        false,
                        false,
                        false};
            break;
        case QVMyBankCardBindStatusChangeApproved:
            // The only look that shows the description and the verify button, which is why
            // cellHeight gives this state 270.
            look = Look{"myBankCards_checked",
                        "更换后新卡为",
                        43,
                        kMyCardsGold,
                        true,
                        "审核通过",
                        nullptr,
                        kMyCardsGold,
                        true,
                        true,
                        false};
            break;
        default:
            break;
    }
    if (look) {
        backgroundImageView->setImage(Image::named(look->picture));
        // The background follows from the text colour instead of having a field of its own: grey
        // text gets the grey card, anything else the cream one that init sets.
        contentBgView->setBackgroundColor(
            QVColor::colorWithValue(look->colour == kMyCardsGrey ? 0xFFE6E6E6 : 0xFFF7F1E3));
        // Visibility is written for every look, but the text only when there is one, so a null
        // pointer does not reach setText.
        topTitleLabel->setHidden(look->topTitle == nullptr);
        if (look->topTitle) topTitleLabel->setText(look->topTitle);
        // Changes the constant of the active constraint. From 22 to 43 the name and everything
        // tied to it move down by 21, and no constraint has to be rebuilt.
        topTitleConstraint->setConstant(look->topOffset);
        const Color colour = QVColor::colorWithValue(look->colour);
        bankNameLabel->setTextColor(colour);
        cardTypeLabel->setTextColor(colour);
        if (look->setStatusColour) statusLabel->setTextColor(colour);
        statusLabel->setText(look->status);
        if (look->reviewNote) reviewNoteLabel->setText(look->reviewNote);
        cardNumberLabel->setTextColor(QVColor::colorWithValue(look->numberColour));
        // All three flags are written for each look, in both directions, so a button or
        // description shown for an earlier state of the same cell does not remain.
        bottomDescriptionLabel->setHidden(!look->bottomShown);
        verifyButton->setHidden(!look->verifyShown);
        changeCardButton->setHidden(!look->changeShown);
    }
    // An empty field leaves the view as it is instead of clearing it. This holds for the name, the
    // number and the icon.
    if (!info.bankName.empty()) bankNameLabel->setText(info.bankName);
    if (!info.cardNumber.empty()) cardNumberLabel->setText(info.cardNumber);
    if (!info.bankIconImageUrl.empty()) loadBankIcon(info.bankIconImageUrl);
}

// The icon through the image cache; the view keeps its picture until the icon arrives, and
// an icon of an earlier card that arrives late is not shown.
void QVMyBankCardsYESCell::loadBankIcon(const std::string& url) {
    QVImageLoader::replaceImageWithURL(bankIconImageView, url);
}

void QVMyBankCardsYESCell::handleChangeCardEvent() {
    // The block is optional; without one a tap does nothing.
    if (changeCardActionBlock) changeCardActionBlock();
}

// ---- Certification row

QVMyBankAuthenticationCell::QVMyBankAuthenticationCell(TableViewCellStyle style,
                                                       std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVMyBankAuthenticationCell::registerNib() {
    registerMyCardsNib<QVMyBankAuthenticationCell>(kReuseIdentifier);
}

// The headings are locals, kept alive by the view tree, while nameLabel and idCardLabel are fields
// because their texts are not set here and have to be filled in from outside.
void QVMyBankAuthenticationCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    // Takes its height from cellHeight, so the starting frame follows if that value changes.
    setFrame(Rect{0, 0, 375, cellHeight()});
    contentView()->setBackgroundColor(Color::white());
    auto content = contentView();
    auto title = QVBaseUICommon::addLabel(content, 15, 0xFF333333, "");
    title->setText("实名认证信息");
    auto nameTitle = QVBaseUICommon::addLabel(content, 14, 0xFF999999, "");
    nameTitle->setText("姓名");
    auto idTitle = QVBaseUICommon::addLabel(content, 14, 0xFF999999, "");
    idTitle->setText("身份证号");
    nameLabel = QVBaseUICommon::addLabel(content, 14, 0xFF333333, "authNameLabel");
    idCardLabel = QVBaseUICommon::addLabel(content, 14, 0xFF333333, "authIdCardLabel");
    // Both values start 100 from the row's leading edge, not after their captions, so they line up
    // although one caption has two characters and the other four. Each value is centred on its
    // caption, so moving a caption moves its value too.
    LayoutConstraint::activateConstraints({
        title->topAnchor().constraintEqualToAnchor(content->topAnchor(), 20),
        title->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        nameTitle->topAnchor().constraintEqualToAnchor(title->bottomAnchor(), 22),
        nameTitle->leadingAnchor().constraintEqualToAnchor(title->leadingAnchor()),
        idTitle->topAnchor().constraintEqualToAnchor(nameTitle->bottomAnchor(), 18),
        idTitle->leadingAnchor().constraintEqualToAnchor(title->leadingAnchor()),
        nameLabel->centerYAnchor().constraintEqualToAnchor(nameTitle->centerYAnchor()),
        nameLabel->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 100),
        idCardLabel->centerYAnchor().constraintEqualToAnchor(idTitle->centerYAnchor()),
        idCardLabel->leadingAnchor().constraintEqualToAnchor(nameLabel->leadingAnchor()),
    });
}

// ---- Header row

QVMybankHeaderCell::QVMybankHeaderCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVMybankHeaderCell::registerNib() { registerMyCardsNib<QVMybankHeaderCell>(kReuseIdentifier); }

// Builds a transparent row with one fixed caption; there is no state to set afterwards.
void QVMybankHeaderCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setFrame(Rect{0, 0, 375, cellHeight()});
    setBackgroundColor(Color::clear());
    contentView()->setBackgroundColor(Color::clear());
    titleLabel = QVBaseUICommon::addLabel(contentView(), 13, 0xFF999999, "myCardsHeaderLabel");
    titleLabel->setText("已绑定的银行卡");
    // The caption sits 4 below the middle of the row, a little nearer to what follows it.
    LayoutConstraint::activateConstraints({
        titleLabel->centerYAnchor().constraintEqualToAnchor(contentView()->centerYAnchor(), 4),
        titleLabel->leadingAnchor().constraintEqualToAnchor(contentView()->leadingAnchor(), 15),
    });
}

// ---- No-card row

QVMyBankCardsNoCell::QVMyBankCardsNoCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVMyBankCardsNoCell::registerNib() {
    registerMyCardsNib<QVMyBankCardsNoCell>(kReuseIdentifier);
}

// Builds the row with the button for adding a card. As with the card row, the cell must already be
// owned by a shared_ptr, because the tap handler is made from shared_from_this.
void QVMyBankCardsNoCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setFrame(Rect{0, 0, 375, cellHeight()});
    setBackgroundColor(Color::clear());
    contentView()->setBackgroundColor(Color::clear());
    auto content = contentView();
    topTipLabel = QVBaseUICommon::addLabel(content, 12, 0xFF999999, "noCardTopTipLabel");
    topTipLabel->setText("请绑定本人名下的储蓄卡");
    safeView = View::make<View>();
    safeView->setTranslatesAutoresizingMaskIntoConstraints(false);
    safeView->setAccessibilityIdentifier("noCardSafeView");
    content->addSubview(safeView);
    auto safeLabel = QVBaseUICommon::addLabel(safeView, 12, 0xFF999999, "");
    safeLabel->setText("银行级安全保障，资金只能回到本人银行卡");
    addBankCardButton = View::make<QVCommonButton>();
    addBankCardButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    addBankCardButton->setCommonButtonStyle(0);
    addBankCardButton->setTitle("+ 添加银行卡", ControlStateNormal);
    addBankCardButton->setAccessibilityIdentifier("addBankCardButton");
    content->addSubview(addBankCardButton);
    // Weak for the same reason as in the card row: the cell owns the button that holds this
    // handler.
    std::weak_ptr<QVMyBankCardsNoCell> weak =
        std::static_pointer_cast<QVMyBankCardsNoCell>(shared_from_this());
    addBankCardButton->addTarget(
        std::weak_ptr<const void>(shared_from_this()),
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleAddBankCardButtonEvent();
        },
        ControlEventTouchUpInside);
    // The button is measured from the top of the row and not from the tips above it. It therefore
    // spans 36 to 84 whether or not those are shown, and the row must be at least 84 high to hold
    // it.
    LayoutConstraint::activateConstraints({
        topTipLabel->topAnchor().constraintEqualToAnchor(content->topAnchor(), 10),
        topTipLabel->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        safeView->topAnchor().constraintEqualToAnchor(content->topAnchor(), 6),
        safeView->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        content->trailingAnchor().constraintEqualToAnchor(safeView->trailingAnchor(), 15),
        safeView->heightAnchor().constraintEqualToConstant(20),
        safeLabel->centerYAnchor().constraintEqualToAnchor(safeView->centerYAnchor()),
        safeLabel->leadingAnchor().constraintEqualToAnchor(safeView->leadingAnchor()),
        addBankCardButton->topAnchor().constraintEqualToAnchor(content->topAnchor(), 36),
        addBankCardButton->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        content->trailingAnchor().constraintEqualToAnchor(addBankCardButton->trailingAnchor(), 15),
        addBankCardButton->heightAnchor().constraintEqualToConstant(48),
    });
}

void QVMyBankCardsNoCell::handleAddBankCardButtonEvent() {
    // Without a block set, the tap is ignored.
    if (myBankAddBankCardButtonBlock) myBankAddBankCardButtonBlock();
}

// ---- Footer

void QVMyBankCardsFooterView::registerNib() {
    registerMyCardsNib<QVMyBankCardsFooterView>(kNibName);
}

// Registers first, so a caller needs no setup of its own. An empty result, or a last object of
// another class, leads to a footer made directly, and the caller gets a usable view in either
// case.
std::shared_ptr<QVMyBankCardsFooterView> QVMyBankCardsFooterView::loadFromNib() {
    registerNib();
    auto objects = QVBaseUICommon::loadNibNamed(kNibName);
    // The empty check has to come first, since back() on an empty vector is undefined.
    auto footer = objects.empty()
                      ? nullptr
                      : std::dynamic_pointer_cast<QVMyBankCardsFooterView>(objects.back());
    return footer ? footer : View::make<QVMyBankCardsFooterView>();
}

// Builds the default content: a heading row with an icon at each end and the numbered rules below.
// It passes shared_from_this to addLabel, so the view must already have a shared owner.
void QVMyBankCardsFooterView::init() {
    View::init();
    setFrame(Rect{0, 0, 375, 150});
    setAccessibilityIdentifier("myCardsFooterView");
    topTipImageView = View::make<ImageView>(Image::named("red_tip"));
    topTipImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(topTipImageView);
    topTipLabel = QVBaseUICommon::addLabel(shared_from_this(), 13, 0xFF666666, "footerTopTipLabel");
    topTipLabel->setText("温馨提示");
    centerTipImageView = View::make<ImageView>(Image::named("red_tip"));
    centerTipImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(centerTipImageView);
    descriptionLabel =
        QVBaseUICommon::addLabel(shared_from_this(), 12, 0xFF999999, "footerDescriptionLabel");
    descriptionLabel->setNumberOfLines(0);
    descriptionLabel->setText(
        "1. 为保障资金安全，您只能绑定一张本人名下的储蓄卡；\n2. 买入和提现均使用此卡，"
        "提现资金只能回到此卡。");
    // The laid-out description with its line spacing.
    if (auto spaced = QVMutableString::getAttributedStringWithTitle(descriptionLabel->text(), 8))
        descriptionLabel->setAttributedText(*spaced);
    // Kept in a field for setHint. The 46 leaves room for the heading row, whose icons span 20 to
    // 32.
    descriptionTopConstraint =
        descriptionLabel->topAnchor().constraintEqualToAnchor(topAnchor(), 46);
    LayoutConstraint::activateConstraints({
        topTipImageView->topAnchor().constraintEqualToAnchor(topAnchor(), 20),
        topTipImageView->leadingAnchor().constraintEqualToAnchor(leadingAnchor(), 15),
        topTipImageView->widthAnchor().constraintEqualToConstant(12),
        topTipImageView->heightAnchor().constraintEqualToConstant(12),
        topTipLabel->centerYAnchor().constraintEqualToAnchor(topTipImageView->centerYAnchor()),
        topTipLabel->leadingAnchor().constraintEqualToAnchor(topTipImageView->trailingAnchor(), 6),
        centerTipImageView->centerYAnchor().constraintEqualToAnchor(
            topTipImageView->centerYAnchor()),
        trailingAnchor().constraintEqualToAnchor(centerTipImageView->trailingAnchor(), 15),
        centerTipImageView->widthAnchor().constraintEqualToConstant(12),
        centerTipImageView->heightAnchor().constraintEqualToConstant(12),
        descriptionTopConstraint,
        descriptionLabel->leadingAnchor().constraintEqualToAnchor(leadingAnchor(), 15),
        trailingAnchor().constraintEqualToAnchor(descriptionLabel->trailingAnchor(), 15),
    });
}

// Replaces the default content with one text. The heading and both icons are hidden, and the
// description moves up from 46 to 16 into the space they leave. An empty hint returns before any
// change, so the footer stays as it is.
void QVMyBankCardsFooterView::setHint(const std::string& hint) {
    if (hint.empty()) return;
    topTipImageView->setHidden(true);
    topTipLabel->setHidden(true);
    centerTipImageView->setHidden(true);
    descriptionTopConstraint->setConstant(16);
    descriptionLabel->setText(hint);
}
