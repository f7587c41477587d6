/*
 * Lays out the entry rows of the card replacement in code: init() builds the subviews at a first
 * size, setters store state, and in the panels layoutSubviews() fits frames and visibility to the
 * row's current height and state. init() has to run before any setter or handler that touches a
 * subview, because it creates them. The two procedure panels share title, steps and button through
 * QVChangeCardPanelCell and differ in parent view and step list. A tap goes from a button through
 * onTap to a member handler and on to a block, if one is set.
 */
#include "QVChangeCard/View/QVChangeCardCells.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVString.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "QVChangeCard/View/QVChangeCardCellSupport.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using namespace QVChangeCardCellSupport;

namespace {

// Background of the selected tab and of both procedure panels; kTabGrey marks the tab that is not
// selected.
constexpr std::uint32_t kTabLight = 0xFFFCFCFC;
constexpr std::uint32_t kTabGrey = 0xFFF2F2F2;

double scale() { return QVDeviceInfo::uiScaleForWidth(); }

// The common start of the rows' init(). A row that wants another look changes it afterwards: the
// option row turns selection back on, the low-level panel and the tips row replace the white.
// Called later, this would undo those changes.
void plainCell(TableViewCell& cell, double height) {
    cell.setSelectionStyle(TableViewCellSelectionStyle::None);
    cell.setFrame(Rect{0, 0, width(), height});
    cell.contentView()->setBackgroundColor(Color::white());
    // Closed panels are 0 high: nothing of them may show over the next rows.
    cell.setClipsToBounds(true);
    // The content view clips as well, since the rows' views are added to it and not to the cell
    // itself.
    cell.contentView()->setClipsToBounds(true);
}

// Makes the button and adds it to the parent but attaches no action; each caller follows with
// onTap.
std::shared_ptr<QVCommonButton> panelButton(const std::shared_ptr<View>& parent, Rect frame,
                                            const std::string& title,
                                            const std::string& identifier) {
    auto button = View::make<QVCommonButton>(frame);
    button->setTitle(title, ControlStateNormal);
    button->setAccessibilityIdentifier(identifier);
    button->setCommonButtonStyle(0);
    parent->addSubview(button);
    return button;
}

// Numbered steps, one label each, from the top of the view.
void addSteps(const std::shared_ptr<View>& parent, double top,
              std::initializer_list<const char*> steps) {
    int n = 1;
    for (const char* step : steps) {
        // Labels are 20 high at a distance of 24: with top 10 and three steps they start at 10, 34
        // and 58. The width is read from the parent now, so the parent needs its frame before this
        // call.
        auto line = label(parent, Rect{15, top, parent->frame().width() - 30, 20}, 13, kGrey,
                          std::to_string(n++) + ". " + step);
        line->setNumberOfLines(0);
        top += 24;
    }
}

}  // namespace

// ---- Card row

QVChangeCardTopCell::QVChangeCardTopCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVChangeCardTopCell::registerNib() {
    QVRegisterViewNib<QVChangeCardTopCell>(kReuseIdentifier);
}

// Status 1 adds 20 for the tip line, which lies from 48 to 66: 73 leaves it whole, 53 would cut
// it. The height must be asked with the same status that setAssetsStatus gets.
double QVChangeCardTopCell::cellHeightWithAssetsStatus(std::uint64_t assetsStatus) {
    return assetsStatus == 1 ? 73 : 53;
}

// Built at the taller 73 with the tip hidden, so a row that has not been given a status shows no
// tip. The card label starts empty.
void QVChangeCardTopCell::init() {
    TableViewCell::init();
    plainCell(*this, 73);
    auto content = contentView();
    bankcardImageView = View::make<ImageView>(Rect{15, 14, 25, 25});
    content->addSubview(bankcardImageView);
    bankcardLabel =
        label(content, Rect{50, 16, width() - 65, 21}, 15, kDark, "", "changeCardTopCardLabel");
    bottomTipLabel = label(content, Rect{15, 48, width() - 30, 18}, 12, kGrey,
                           "您的账户中还有资产，请选择适合您的换卡方式", "changeCardTopTipLabel");
    bottomTipLabel->setHidden(true);
}

// Only the tip's visibility follows the status here; the row's height does not change with this
// call.
void QVChangeCardTopCell::setAssetsStatus(std::uint64_t status) {
    assetsStatus_ = status;
    bottomTipLabel->setHidden(status != 1);
}

// ---- Option rows

QVChangeCardTypeCell::QVChangeCardTypeCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVChangeCardTypeCell::registerNib() {
    QVRegisterViewNib<QVChangeCardTypeCell>(kReuseIdentifier);
}

void QVChangeCardTypeCell::init() {
    TableViewCell::init();
    plainCell(*this, cellHeight());
    // Has to come after plainCell, which sets None. This row has no button, so selecting it is how
    // it answers a tap.
    setSelectionStyle(TableViewCellSelectionStyle::Default);
    auto content = contentView();
    bankcardLabel = label(content, Rect{15, 15, width() - 60, 20}, 15, kDark, "");
    upOrDownImageView = View::make<ImageView>(Rect{width() - 30, 20, 14, 8});
    content->addSubview(upOrDownImageView);
    // Fills the last half point of the row, 49.5 to 50, indented 15 on the left and running to the
    // right edge.
    lineView = View::make<View>(Rect{15, cellHeight() - 0.5, width() - 15, 0.5});
    lineView->setBackgroundColor(QVColor::colorWithValue(0xFFE5E5E5));
    content->addSubview(lineView);
}

void QVChangeCardTypeCell::setArrowImageName(const std::string& name) {
    arrowImageName_ = name;
    upOrDownImageView->setImage(platform::media::Image::named(name));
    upOrDownImageView->setAccessibilityIdentifier(name);
}

// ---- Procedure panels

void QVChangeCardPanelCell::setCellType(std::uint64_t type) {
    // Only the title's text is set in this method. layoutSubviews() reads cellType_ later for the
    // title's height, the steps' position and the button's identifier.
    cellType_ = type;
    if (type == QVChangeCardCellTypeAvailable) {
        contentTitleLabel->setText(kAvailableTitle);
        return;
    }
    contentTitleLabel->setText(kLostTitle);
    if (type == QVChangeCardCellTypeLost)
        contentTitleLabel->setAttributedText(
            QVMutableString::getAttributedStringWithTitle(kLostTitle, 4));
}

// The test is needed because calling an empty std::function throws std::bad_function_call; the
// other handlers test their blocks for the same reason.
void QVChangeCardPanelCell::handleChangeCardEvent() {
    if (changeCardEventBlock) changeCardEventBlock();
}

// Meant for a subclass's init(), with a parent that already has its frame, since the widths are
// taken from it.
void QVChangeCardPanelCell::buildPanel(const std::shared_ptr<View>& parent, bool withFace,
                                       bool withPhoto) {
    const double w = parent->frame().width();
    contentTitleLabel =
        label(parent, Rect{15, 15, w - 30, 60}, 14, kDark, "", "changeCardPanelTitle");
    contentTitleLabel->setNumberOfLines(0);
    stepsView_ = View::make<View>(Rect{0, 85, w, 120});
    parent->addSubview(stepsView_);
    // withPhoto wins over withFace: (true, true) gives four steps, the last label ending at 92 in
    // the 120 high view, and (true, false) gives two. With neither flag stepsView_ stays empty but
    // still exists, as layoutSubviews() uses it without a test.
    if (withPhoto) {
        addSteps(stepsView_, 0,
                 {"填写新银行卡信息并验证银行预留手机号", "刷脸验证本人身份",
                  "上传手持新银行卡和身份证的照片", "等待人工审核（1-3个工作日）"});
    } else if (withFace) {
        addSteps(stepsView_, 0, {"填写新银行卡信息并验证银行预留手机号", "刷脸验证本人身份"});
    }
    // The y of 0 is provisional; layoutSubviews() moves the button once the panel's height is
    // known.
    changeCardButton = panelButton(parent, Rect{15, 0, w - 30, kButtonHeight}, "申请换卡",
                                   "changeCardPanelButton");
    onTap<QVChangeCardPanelCell>(changeCardButton, *this,
                                 &QVChangeCardPanelCell::handleChangeCardEvent);
}

// The panel is found through the button's superview because it differs by subclass: contentBgView
// in the high-level panel, the content view itself in the low-level one.
void QVChangeCardPanelCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // The button sits at the panel's bottom, whatever its height on this screen.
    auto parent = changeCardButton->superview();
    if (parent) {
        const double h = parent->frame().height();
        // In a panel 295 high the button ends at 280, which leaves 15 below it.
        changeCardButton->setFrame(
            Rect{15, h - kButtonHeight - 15, parent->frame().width() - 30, kButtonHeight});
        // The lost-card title is a line longer: the steps follow it.
        const bool lost = cellType_ == QVChangeCardCellTypeLost;
        // The title's height and the steps' top belong together: 15 + 60 = 75 with the steps at
        // 85, or 15 + 84 = 99 with the steps at 105. Change one of a pair and the other has to
        // follow, or the texts overlap.
        contentTitleLabel->setFrame(Rect{15, 15, parent->frame().width() - 30, lost ? 84.0 : 60.0});
        stepsView_->setFrame(
            Rect{0, lost ? 105.0 : 85.0, parent->frame().width(), stepsView_->frame().height()});
    }
    changeCardButton->setCommonButtonStyle(0);
    // Replaces the identifier from buildPanel with one that ends in the type, for example
    // changeCardPanelButton2 for a lost card, so that panels of different types can be told apart.
    changeCardButton->setAccessibilityIdentifier("changeCardPanelButton" +
                                                 std::to_string(cellType_));
}

QVChangeCardDetailsCell::QVChangeCardDetailsCell(TableViewCellStyle style,
                                                 std::string reuseIdentifier)
    : QVChangeCardPanelCell(style, std::move(reuseIdentifier)) {}

void QVChangeCardDetailsCell::registerNib() {
    QVRegisterViewNib<QVChangeCardDetailsCell>(kReuseIdentifier);
}

// At scale 1 this gives 252 + 59 = 311 for a lost card and 236 + 59 = 295 for any other type.
double QVChangeCardDetailsCell::cellHeightWithCellType(std::uint64_t cellType) {
    return (cellType == QVChangeCardCellTypeLost ? 252 : 236) + 59 * scale();
}

void QVChangeCardDetailsCell::init() {
    TableViewCell::init();
    plainCell(*this, cellHeightWithCellType(QVChangeCardCellTypeAvailable));
    contentBgView = View::make<View>(Rect{0, 0, width(), frame().height()});
    contentBgView->setBackgroundColor(QVColor::colorWithValue(kTabLight));
    contentView()->addSubview(contentBgView);
    // Comes last because it measures contentBgView and adds the title, steps and button to it.
    buildPanel(contentBgView, true, true);
}

// The background is resized before the base call, which reads its height to place the button. In
// the other order the button would be placed by the height of the previous pass.
void QVChangeCardDetailsCell::layoutSubviews() {
    contentBgView->setFrame(Rect{0, 0, width(), contentView()->frame().height()});
    QVChangeCardPanelCell::layoutSubviews();
    // At height 0 the button's y is -kButtonHeight - 15, outside the background, so the background
    // has to cut off what lies beyond it.
    contentBgView->layer().setMasksToBounds(true);
}

QVChangeCardDetailsLowSecurityLevelCell::QVChangeCardDetailsLowSecurityLevelCell(
    TableViewCellStyle style, std::string reuseIdentifier)
    : QVChangeCardPanelCell(style, std::move(reuseIdentifier)) {}

void QVChangeCardDetailsLowSecurityLevelCell::registerNib() {
    QVRegisterViewNib<QVChangeCardDetailsLowSecurityLevelCell>(kReuseIdentifier);
}

// Both values are 72 lower than the high-level panel's, whose list has two more steps: at scale 1,
// 239 for a lost card and 223 otherwise.
double QVChangeCardDetailsLowSecurityLevelCell::cellHeightWithCellType(std::uint64_t cellType) {
    return (cellType == QVChangeCardCellTypeLost ? 180 : 164) + 59 * scale();
}

void QVChangeCardDetailsLowSecurityLevelCell::init() {
    TableViewCell::init();
    plainCell(*this, cellHeightWithCellType(QVChangeCardCellTypeAvailable));
    // There is no separate background view here: the content view takes the colour and is itself
    // the parent of the panel, so the inherited layoutSubviews() is enough.
    contentView()->setBackgroundColor(QVColor::colorWithValue(kTabLight));
    buildPanel(contentView(), true, false);
}

// ---- Transfer-all panel

QVChangeCardCanTransferAllCell::QVChangeCardCanTransferAllCell(TableViewCellStyle style,
                                                               std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVChangeCardCanTransferAllCell::registerNib() {
    QVRegisterViewNib<QVChangeCardCanTransferAllCell>(kReuseIdentifier);
}

// At scale 1 level 1 gets 378 + 51 = 429 and any other level 307 + 51 = 358, because level 1 lists
// five steps under method two and the others three. The chosen tab plays no part, so switching
// tabs does not call for a new height.
double QVChangeCardCanTransferAllCell::cellHeightWithSecurityLevel(std::uint64_t securityLevel) {
    return (securityLevel == 1 ? 378 : 307) + 51 * scale();
}

void QVChangeCardCanTransferAllCell::init() {
    TableViewCell::init();
    plainCell(*this, cellHeightWithSecurityLevel(1));
    const double w = width() - 30;
    contentBgView = View::make<View>(Rect{15, 10, w, frame().height() - 20});
    contentView()->addSubview(contentBgView);

    // Builds one half-width tab, stores its label in the member passed as tabLabel and binds the
    // tap to the given member function.
    auto tab = [&](double x, const char* title, const char* identifier,
                   std::shared_ptr<Label>& tabLabel,
                   void (QVChangeCardCanTransferAllCell::*action)()) {
        auto view = View::make<View>(Rect{x, 0, w / 2, 44});
        contentBgView->addSubview(view);
        tabLabel = label(view, Rect{0, 12, w / 2, 20}, 15, kDark, title);
        tabLabel->setTextAlignment(TextAlignment::Center);
        // The whole tab is the tap area.
        auto button = View::make<Button>(Rect{0, 0, w / 2, 44});
        button->setAccessibilityIdentifier(identifier);
        view->addSubview(button);
        onTap<QVChangeCardCanTransferAllCell>(button, *this, action);
        return view;
    };
    typeOneView = tab(0, "方式一：先转出资产", "changeCardMethodOneTab", typeOneLabel,
                      &QVChangeCardCanTransferAllCell::handleSwitchToMethodOne);
    typeTwoView = tab(w / 2, "方式二：直接换卡", "changeCardMethodTwoTab", typeTwoLabel,
                      &QVChangeCardCanTransferAllCell::handleSwitchToMethodTwo);

    // With three steps the height is 60 + 72 + kButtonHeight: the steps start at 10, the button at
    // 122, and 10 stay free below it. The three views share one origin, 10 below the 44 high tabs,
    // so they overlap and applyTransferType has to keep two of them hidden.
    auto methodView = [&](std::initializer_list<const char*> steps, const char* title,
                          const char* identifier, std::shared_ptr<QVCommonButton>& button) {
        const double height = 60 + 24.0 * steps.size() + kButtonHeight;
        auto view = View::make<View>(Rect{0, 54, w, height});
        contentBgView->addSubview(view);
        addSteps(view, 10, steps);
        button = panelButton(view, Rect{15, height - kButtonHeight - 10, w - 30, kButtonHeight},
                             title, identifier);
        // The three buttons run one handler; the block tells the methods apart by the type it
        // receives.
        onTap<QVChangeCardCanTransferAllCell>(
            button, *this, &QVChangeCardCanTransferAllCell::handleChangeCardEvent);
        return view;
    };
    methodOneView =
        methodView({"将账户中的全部资产转出到原银行卡", "资产到账后，原银行卡即可解绑",
                    "绑定新的银行卡，无需人工审核"},
                   "查看资产并转出", "changeCardTransferButton", changeCardTransferButton);
    methodTwoWithHighLevelView =
        methodView({"填写新银行卡信息并验证银行预留手机号", "刷脸验证本人身份",
                    "上传手持新银行卡和身份证的照片", "等待人工审核（1-3个工作日）",
                    "审核期间资产安全，审核通过后资金将回到新银行卡"},
                   "直接换卡", "changeCardNotTransferAndHighLevelButton",
                   changeCardNotTransferAndHighLevelButton);
    methodTwoWithLowLevelView = methodView(
        {"填写新银行卡信息并验证银行预留手机号", "刷脸验证本人身份", "验证通过即可完成换卡"},
        "直接换卡", "changeCardNotTransferAndLowLevelButton",
        changeCardNotTransferAndLowLevelButton);
    // Stands at the end because it touches both tabs and all three method views.
    applyTransferType(transferType_);
}

void QVChangeCardCanTransferAllCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    contentBgView->setFrame(Rect{15, 10, width() - 30, contentView()->frame().height() - 20});
    contentBgView->layer().setBorderWidth(1);
    contentBgView->layer().setBorderColor(Color::white(0.8, 0.1));
    contentBgView->layer().setCornerRadius(5);
    for (const auto& button : {changeCardTransferButton, changeCardNotTransferAndHighLevelButton,
                               changeCardNotTransferAndLowLevelButton})
        button->setCommonButtonStyle(0);
    // setSecurityLevel and setTransferType only store their values; the views take them over here,
    // in the next layout pass.
    applyTransferType(transferType_);
}

// Draws from its argument and securityLevel_ and leaves transferType_ alone. Exactly one method
// view ends up visible: None counts as method one; under method two, level 1 shows the five-step
// view and any other level, the initial 0 included, the three-step view.
void QVChangeCardCanTransferAllCell::applyTransferType(std::uint64_t type) {
    const bool two = type == QVChangeCardTransferTypeMethodTwo;
    const bool high = securityLevel_ == 1;
    typeOneView->setBackgroundColor(QVColor::colorWithValue(two ? kTabGrey : kTabLight));
    typeOneLabel->setTextColor(QVColor::colorWithValue(two ? kGrey : kDark));
    typeTwoView->setBackgroundColor(QVColor::colorWithValue(two ? kTabLight : kTabGrey));
    typeTwoLabel->setTextColor(QVColor::colorWithValue(two ? kDark : kGrey));
    methodOneView->setHidden(two);
    methodTwoWithHighLevelView->setHidden(!(two && high));
    methodTwoWithLowLevelView->setHidden(!(two && !high));
}

// The type is stored and drawn before the block runs, so a block that reads transferType() finds
// the new value. A tap on the tab already chosen reports again.
void QVChangeCardCanTransferAllCell::handleSwitchToMethodOne() {
    transferType_ = QVChangeCardTransferTypeMethodOne;
    applyTransferType(transferType_);
    if (changeTapEventBlock) changeTapEventBlock(transferType_);
}

void QVChangeCardCanTransferAllCell::handleSwitchToMethodTwo() {
    transferType_ = QVChangeCardTransferTypeMethodTwo;
    applyTransferType(transferType_);
    if (changeTapEventBlock) changeTapEventBlock(transferType_);
}

// Passes the stored type as it stands: None until a tab tap or setTransferType changes it. None is
// drawn as method one, so the block has to expect it.
void QVChangeCardCanTransferAllCell::handleChangeCardEvent() {
    if (changeCardEventBlock) changeCardEventBlock(transferType_);
}

// ---- No-assets panel

QVChangeCardNoAssetsCell::QVChangeCardNoAssetsCell(TableViewCellStyle style,
                                                   std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVChangeCardNoAssetsCell::registerNib() {
    QVRegisterViewNib<QVChangeCardNoAssetsCell>(kReuseIdentifier);
}

double QVChangeCardNoAssetsCell::cellHeight() { return 163 + 48 * scale(); }

void QVChangeCardNoAssetsCell::init() {
    TableViewCell::init();
    plainCell(*this, cellHeight());
    auto content = contentView();
    const double w = width();
    label(content, Rect{15, 20, w - 30, 22}, 15, kDark, "您的账户当前没有资产",
          "changeCardNoAssetsTitle");
    auto tip = label(content, Rect{15, 50, w - 30, 60}, 13, kGrey,
                     "可以直接更换银行卡：填写新银行卡信息，验证银行预留手机号后即可完成更换。");
    tip->setNumberOfLines(0);
    // No layoutSubviews() is defined for this row, so the button's place is fixed here from the
    // same cellHeight() that sizes the row: at scale 1 it ends at 211 - 30 = 181.
    changeCardButton =
        panelButton(content, Rect{15, cellHeight() - kButtonHeight - 30, w - 30, kButtonHeight},
                    "立即更换", "changeCardNoAssetsButton");
    onTap<QVChangeCardNoAssetsCell>(changeCardButton, *this,
                                    &QVChangeCardNoAssetsCell::handleChangeCardEvent);
}

void QVChangeCardNoAssetsCell::handleChangeCardEvent() {
    if (changeCardEventBlock) changeCardEventBlock();
}

// ---- Safety-tips row

QVChangeCardBottomCell::QVChangeCardBottomCell(TableViewCellStyle style,
                                               std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVChangeCardBottomCell::registerNib() {
    QVRegisterViewNib<QVChangeCardBottomCell>(kReuseIdentifier);
}

void QVChangeCardBottomCell::init() {
    TableViewCell::init();
    plainCell(*this, cellHeight());
    // Replaces the white from plainCell, hence the order, and clears the cell behind it too, so
    // that what lies under the row shows through.
    contentView()->setBackgroundColor(Color::clear());
    setBackgroundColor(Color::clear());
    // The button is as large as the row, so the full 40 of its height takes the tap.
    tipsButton = View::make<Button>(Rect{0, 0, width(), cellHeight()});
    tipsButton->setTitle("换卡安全须知", ControlStateNormal);
    tipsButton->setTitleColor(QVColor::colorWithValue(kGold), ControlStateNormal);
    tipsButton->setAccessibilityIdentifier("changeCardSafetyTipsButton");
    contentView()->addSubview(tipsButton);
    onTap<QVChangeCardBottomCell>(tipsButton, *this,
                                  &QVChangeCardBottomCell::handleLostBankCardButtonEvent);
}

void QVChangeCardBottomCell::handleLostBankCardButtonEvent() {
    if (changeCardBottomCellEventBlock) changeCardBottomCellEventBlock();
}
