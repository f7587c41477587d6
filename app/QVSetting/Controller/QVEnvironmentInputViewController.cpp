/*
 * Builds a small form for two server roots, checks them and stores them as the custom environment.
 * The fields, the message label and the buttons are made when the view loads, and the buttons call
 * back into the page through weak pointers. Confirming runs both texts through one checking
 * function; the first problem found goes to the message label and ends the attempt. When both
 * pass, the values are stored before the click block runs, because the block's receiver reads the
 * stored environment, and the page is dismissed last.
 */
#include "QVSetting/Controller/QVEnvironmentInputViewController.h"

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBuildSettings.h"

using namespace platform::ui;

namespace {
constexpr double kEnvironmentInputMargin = 20;
constexpr double kEnvironmentInputRowHeight = 44;

// The field is inset by the margin on both sides: a page width of 375 gives a field 335 wide.
std::shared_ptr<TextField> makeEnvironmentField(const std::string& placeholder,
                                                const std::string& identifier, double y,
                                                double width) {
    auto field =
        View::make<TextField>(Rect{kEnvironmentInputMargin, y, width - 2 * kEnvironmentInputMargin,
                                   kEnvironmentInputRowHeight});
    field->setPlaceholder(placeholder);
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    field->setFont(QVFont::fontSize(14));
    field->setKeyboardType(KeyboardType::URL);
    field->setAccessibilityIdentifier(identifier);
    field->setAutoresizingMask(FlexibleWidth);
    return field;
}

std::shared_ptr<Button> makeEnvironmentInputButton(const std::string& title,
                                                   const std::string& identifier, Rect frame) {
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame(frame);
    button->setTitle(title, ControlStateNormal);
    button->setTitleColor(Color::white(), ControlStateNormal);
    button->setBackgroundColor(QVColor::colorWithValue(0xffC8A556));
    button->layer().setCornerRadius(4);
    button->setAccessibilityIdentifier(identifier);
    return button;
}

// The default custom roots (build settings): the API root of test 2 and its web root.
std::string defaultCustomRoot(bool api) { return api ? KQVRootURLTest2 : KQVRootH5URLTest2; }
}  // namespace

std::optional<std::string> QVEnvironmentRootProblem(const std::string& root) {
    if (root.empty()) return std::string("请填写服务器地址");
    const bool http = root.rfind("http://", 0) == 0 && root.size() > 7;
    const bool https = root.rfind("https://", 0) == 0 && root.size() > 8;
    if (!http && !https) return std::string("服务器地址须以http://或https://开头");
    if (root.find_first_of(" \t\r\n") != std::string::npos)
        return std::string("服务器地址不能包含空格");
    return std::nullopt;
}

void QVEnvironmentInputViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    view()->setBackgroundColor(Color::white());
    const double width = view()->bounds().width();
    // y runs down the page as each row is placed: title at 80, fields at 124 and 184, message at
    // 238, buttons at 274.
    double y = 80;
    auto title = View::make<Label>(Rect{0, y, width, 24});
    title->setText("自定义环境");
    title->setFont(QVFont::fontSize(17));
    title->setTextAlignment(TextAlignment::Center);
    title->setAutoresizingMask(FlexibleWidth);
    view()->addSubview(title);
    y += 44;
    interfaceTextfield_ =
        makeEnvironmentField("接口地址", "environmentInterfaceTextfield", y, width);
    y += kEnvironmentInputRowHeight + 16;
    h5Textfield_ = makeEnvironmentField("H5地址", "environmentH5Textfield", y, width);
    y += kEnvironmentInputRowHeight + 10;
    auto shared = std::static_pointer_cast<QVEnvironmentInputViewController>(shared_from_this());
    // The delegate is what brings textFieldDidBeginEditing() here, so both fields must exist
    // before this loop.
    for (const auto& field : {interfaceTextfield_, h5Textfield_}) {
        field->setAutocorrectionType(TextAutocorrectionType::No);
        field->setDelegate(shared);
        view()->addSubview(field);
    }
    tipsLabel_ = View::make<Label>(
        Rect{kEnvironmentInputMargin, y, width - 2 * kEnvironmentInputMargin, 20});
    tipsLabel_->setFont(QVFont::fontSize(13));
    tipsLabel_->setTextColor(QVColor::colorWithValue(0xffF25A5A));
    tipsLabel_->setAccessibilityIdentifier("environmentTipsLabel");
    // Hidden until a root is refused; its space stays reserved, so the buttons do not move when it
    // appears.
    tipsLabel_->setHidden(true);
    view()->addSubview(tipsLabel_);
    y += 36;

    // The page owns the buttons and they own these blocks, so a strong capture would form a cycle.
    std::weak_ptr<QVEnvironmentInputViewController> weak = shared;
    // Two equal buttons share the width left by three margins. At 375 each is 157.5 wide, the
    // first starting at 20 and the second at 197.5, which ends at 355.
    const double half = (width - 3 * kEnvironmentInputMargin) / 2;
    cancelButton_ = makeEnvironmentInputButton(
        "取消", "environmentInputCancelButton",
        Rect{kEnvironmentInputMargin, y, half, kEnvironmentInputRowHeight});
    cancelButton_->setBackgroundColor(QVColor::colorWithValue(0xffCCCCCC));
    cancelButton_->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleCancelEvent();
        },
        ControlEventTouchUpInside);
    view()->addSubview(cancelButton_);
    okButton_ = makeEnvironmentInputButton(
        "确定", "environmentInputOKButton",
        Rect{2 * kEnvironmentInputMargin + half, y, half, kEnvironmentInputRowHeight});
    okButton_->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleOKEvent();
        },
        ControlEventTouchUpInside);
    view()->addSubview(okButton_);
}

void QVEnvironmentInputViewController::showInViewController(
    const std::shared_ptr<ViewController>& host) {
    // Without a host, or while the page is already presented, the call does nothing.
    if (!host || presentingViewController()) return;
    // view() is asked for before the label is touched, because the label is made only when the
    // view loads.
    view()->setFrame(host->view()->frame());
    // The same page can be shown again, so a message from an earlier attempt is cleared.
    tipsLabel_->setHidden(true);
    host->presentViewController(shared_from_this(), true);
}

void QVEnvironmentInputViewController::textFieldDidBeginEditing(TextField& textField) {
    // Any field other than the API one is treated as the web root.
    const bool api = &textField == interfaceTextfield_.get();
    auto stored =
        QVBaseLibCommon::stateObjectForKey(api ? KQVEnvironmentInterfaceKey : KQVEnvironmentH5Key);
    // A stored value that is missing, empty or not a string gives way to the default root. The
    // text is replaced each time editing begins, including what was typed earlier.
    if (stored && stored->is_string() && !stored->get<std::string>().empty())
        textField.setText(stored->get<std::string>());
    else
        textField.setText(defaultCustomRoot(api));
}

void QVEnvironmentInputViewController::handleOKEvent() {
    const auto& api = interfaceTextfield_->text();
    const auto& h5 = h5Textfield_->text();
    // A root that cannot be a server address would leave the app with no way to reach one.
    auto problem = QVEnvironmentRootProblem(api);
    // The web root is checked only if the API root passed, so with two bad roots the API root's
    // message shows first.
    if (!problem) problem = QVEnvironmentRootProblem(h5);
    if (problem) {
        tipsLabel_->setText(*problem);
        tipsLabel_->setHidden(false);
        return;
    }
    tipsLabel_->setHidden(true);
    endEditing(*view(), true);
    // The environment name and both roots are written together and only after both checks, so a
    // refused root never leaves a half-stored environment.
    QVBaseLibCommon::saveStateValue(KQVEnvironmentCustom, KQVEnvironmentKey);
    QVBaseLibCommon::saveStateValue(api, KQVEnvironmentInterfaceKey);
    QVBaseLibCommon::saveStateValue(h5, KQVEnvironmentH5Key);
    // Must follow the three writes above, since the switch it starts reads the address from the
    // stored settings.
    if (environmentInputClickBlock_) environmentInputClickBlock_();
    dismissViewControllerAnimated(true);
}

// The click block is not called and the stored values stay as they were.
void QVEnvironmentInputViewController::handleCancelEvent() {
    endEditing(*view(), true);
    tipsLabel_->setHidden(true);
    dismissViewControllerAnimated(true);
}
