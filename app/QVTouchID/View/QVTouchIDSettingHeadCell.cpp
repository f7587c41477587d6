/*
 * Builds the head row of the biometric settings in code and registers it under a nib name, so that
 * loading that name yields a finished cell, as an interface file would. init creates the views and
 * their constraints; awakeFromNib then adapts them to a small screen and to the device's biometric
 * word, so it depends on init having run. A tap on the agreement button is logged before the
 * agreement page is opened.
 */
#include "QVTouchID/View/QVTouchIDSettingHeadCell.h"

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVTouchID/QVTouchID.h"
#include "platform/media/Image.h"
#include "platform/ui/Font.h"

using namespace platform::ui;

namespace {

constexpr const char kTouchIDHeadTitleFormat[] = "%@密码仅对本机有效";

// Replaces the two bytes of the placeholder with the word: "指纹" gives "指纹密码仅对本机有效". The result of
// find is used directly, so the format has to keep its %@; without it replace would throw
// std::out_of_range.
std::string touchIDHeadTitle(const std::string& word) {
    std::string text = kTouchIDHeadTitleFormat;
    text.replace(text.find("%@"), 2, word);
    return text;
}

// The comma operator drops the void result and yields true, which lets a constant's initialiser
// carry out the registration during static initialisation.
const bool kTouchIDSettingHeadCellRegistered = (QVRegisterTouchIDSettingHeadCellNib(), true);

}  // namespace

void QVRegisterTouchIDSettingHeadCellNib() {
    // Makes repeated calls harmless: the static initialiser and a direct caller may both come
    // here, and the factory is registered once.
    if (QVBaseUICommon::hasNib(QVTouchIDSettingHeadCell::kReuseIdentifier)) return;
    QVBaseUICommon::registerNib(QVTouchIDSettingHeadCell::kReuseIdentifier, [] {
        auto cell = View::make<QVTouchIDSettingHeadCell>();
        // Has to follow the creation, because it dereferences the labels, the button and the
        // constraint that init sets.
        cell->awakeFromNib();
        return std::vector<std::shared_ptr<View>>{cell};
    });
}

QVTouchIDSettingHeadCell::QVTouchIDSettingHeadCell(TableViewCellStyle style,
                                                   std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVTouchIDSettingHeadCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), cellHeight()});
    auto content = contentView();
    content->setBackgroundColor(QVColor::colorWithValue(0xfff5f5f5));

    iconImageView = View::make<ImageView>(platform::media::Image::named("defaultHeadPicture"));
    iconImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(iconImageView);

    titleLabel = View::make<Label>();
    titleLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    // This default already contains the fingerprint word; awakeFromNib rewrites it only if the
    // device's word is not in it.
    titleLabel->setText("指纹密码仅对本机有效");
    titleLabel->setFont(Font::systemFont(16));
    titleLabel->setTextColor(QVColor::colorWithValue(0xff333333));
    titleLabel->setTextAlignment(TextAlignment::Center);
    content->addSubview(titleLabel);

    subTitleLabel = View::make<Label>();
    subTitleLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    subTitleLabel->setText("橙木舟不会保存您的任何生物特征信息，验证只在本机系统内完成");
    // Zero lines means no limit, so the sentence wraps between its 30 pt side margins and pushes
    // the button below it down.
    subTitleLabel->setNumberOfLines(0);
    subTitleLabel->setFont(Font::systemFont(13));
    subTitleLabel->setTextColor(QVColor::colorWithValue(0xff999999));
    subTitleLabel->setTextAlignment(TextAlignment::Center);
    content->addSubview(subTitleLabel);

    policyButton = View::make<Button>(ButtonType::Custom);
    policyButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    policyButton->setTitle("《橙木舟指纹服务协议》", ControlStateNormal);
    policyButton->setTitleColor(QVColor::mainColor(), ControlStateNormal);
    policyButton->titleLabel()->setFont(Font::systemFont(13));
    policyButton->setAccessibilityIdentifier("policyButton");
    // The cell holds the button and the button holds its target, so a strong capture would form a
    // cycle and the cell would not be freed.
    std::weak_ptr<QVTouchIDSettingHeadCell> weak =
        std::static_pointer_cast<QVTouchIDSettingHeadCell>(View::shared_from_this());
    policyButton->addTarget(
        [weak](Control& control) {
            if (auto self = weak.lock())
                self->handlePolicyButtonClickEvent(
                    std::static_pointer_cast<View>(control.shared_from_this()));
        },
        ControlEventTouchUpInside);
    content->addSubview(policyButton);

    // Kept in a member because awakeFromNib changes its constant: 0 centres the button, -86 moves
    // it 86 pt to the left.
    policyButtonCenterXConstraint =
        pinConstraint(policyButton, LayoutAttribute::CenterX, content, LayoutAttribute::CenterX, 0);
    // The views hang from the top in a chain: the icon spans 40 to 110 pt, the title starts at
    // 130, and the rest follows from the text heights. Nothing is tied to the bottom, so the
    // content does not set the row height; the fixed 250 of cellHeight has to leave room for it.
    content->addConstraints({
        pinConstraint(iconImageView, LayoutAttribute::CenterX, content, LayoutAttribute::CenterX,
                      0),
        pinConstraint(iconImageView, LayoutAttribute::Top, content, LayoutAttribute::Top, 40),
        fixedConstraint(iconImageView, LayoutAttribute::Width, 70),
        fixedConstraint(iconImageView, LayoutAttribute::Height, 70),
        pinConstraint(titleLabel, LayoutAttribute::Top, iconImageView, LayoutAttribute::Bottom, 20),
        pinConstraint(titleLabel, LayoutAttribute::Leading, content, LayoutAttribute::Leading, 15),
        pinConstraint(titleLabel, LayoutAttribute::Trailing, content, LayoutAttribute::Trailing,
                      -15),
        pinConstraint(subTitleLabel, LayoutAttribute::Top, titleLabel, LayoutAttribute::Bottom, 12),
        pinConstraint(subTitleLabel, LayoutAttribute::Leading, content, LayoutAttribute::Leading,
                      30),
        pinConstraint(subTitleLabel, LayoutAttribute::Trailing, content, LayoutAttribute::Trailing,
                      -30),
        pinConstraint(policyButton, LayoutAttribute::Top, subTitleLabel, LayoutAttribute::Bottom,
                      8),
        policyButtonCenterXConstraint,
    });
}

void QVTouchIDSettingHeadCell::awakeFromNib() {
    if (QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize5S) {
        titleLabel->setFont(Font::systemFont(12));
        policyButton->titleLabel()->setFont(Font::systemFont(12));
        subTitleLabel->setFont(Font::systemFont(12));
        policyButtonCenterXConstraint->setConstant(-86);
    }
    const std::string word = QVTouchID::titleWord();
    // With "指纹" the default stays; a word such as "面容" is not found, so the title becomes
    // "面容密码仅对本机有效".
    if (titleLabel->text().find(word) == std::string::npos)
        titleLabel->setText(touchIDHeadTitle(word));
}

void QVTouchIDSettingHeadCell::handlePolicyButtonClickEvent(QVSender) {
    QVBuriedPointTool::fingerprintModuleBuriedPointEvent("fingerprint01003");
    QVBaseUICommon::showWebViewControllerWithUrl(QVBaseLibCommon::baseH5URL() +
                                                 "app/fingerprintProtocol.html");
}
