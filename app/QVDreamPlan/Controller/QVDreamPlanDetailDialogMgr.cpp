/*
 * Builds the stop and finished dialogs from plain views and lays them over a host screen as child
 * controllers. The presenter makes a dialog, hands it its item and blocks, and only then attaches
 * it, because viewDidLoad reads the item once to fill and measure the labels. A tap runs from the
 * button's target through the dialog's handler to the stored block, which closes the dialog and,
 * for OK, then runs the caller's block. The file-local helpers hold the look, layout and closing
 * that both dialogs share. Closures stored in a dialog or its buttons refer to it weakly, so that
 * it can be freed once it leaves its host.
 */
#include "QVDreamPlan/Controller/QVDreamPlanDetailDialogMgr.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVDreamPlan/Model/QVDreamPlanDetailItems.h"
#include "platform/ui/AttributedString.h"

using namespace platform::ui;

namespace {

constexpr double kDreamDialogSideMargin = 50;
constexpr double kDreamDialogButtonHeight = 44;
constexpr double kDreamDialogPadding = 20;

// The dimmed backdrop and the white rounded box in its middle.
std::shared_ptr<View> dreamDialogBox(ViewController& dialog, const char* identifier) {
    auto root = dialog.view();
    root->setBackgroundColor(Color{0, 0, 0, 0.5});
    auto box = View::make<View>();
    box->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    box->layer().setCornerRadius(10);
    // Clips the children to the rounded corners; the buttons' row reaches the box's left, right
    // and bottom edges and would otherwise square them off.
    box->layer().setMasksToBounds(true);
    box->setAccessibilityIdentifier(identifier);
    root->addSubview(box);
    return box;
}

std::shared_ptr<Label> dreamDialogLabel(const std::shared_ptr<View>& box, const char* identifier,
                                        double size, std::uint32_t colour) {
    auto label = View::make<Label>();
    label->setFont(Font::systemFont(size));
    label->setTextColor(QVColor::colorWithValue(colour));
    label->setTextAlignment(TextAlignment::Center);
    // Zero lifts the line limit, so a long server text wraps and dreamDialogLayOut can measure its
    // full height.
    label->setNumberOfLines(0);
    label->setAccessibilityIdentifier(identifier);
    box->addSubview(label);
    return label;
}

// Stacks the labels from the box's top, then the buttons' row; centres the box.
void dreamDialogLayOut(ViewController& dialog, const std::shared_ptr<View>& box,
                       const std::vector<std::shared_ptr<Label>>& labels,
                       const std::vector<std::shared_ptr<Button>>& buttons, double buttonHeight) {
    const double s = QVDeviceInfo::uiScaleForWidth();
    const auto bounds = dialog.view()->bounds();
    // The margins are taken off on both sides: with a scale of 1 and a view 375 wide, the box is
    // 375 - 100 = 275 wide and the text 275 - 40 = 235.
    const double boxWidth = bounds.size.width - 2 * kDreamDialogSideMargin * s;
    const double textWidth = boxWidth - 2 * kDreamDialogPadding * s;
    double y = kDreamDialogPadding * s;
    for (const auto& label : labels) {
        // An empty label gets no height and no gap below it, so the texts after it move up; 1000
        // is only the upper bound given for measuring.
        const double height =
            label->text().empty() ? 0 : label->sizeThatFits(Size{textWidth, 1000}).height;
        label->setFrame(Rect{kDreamDialogPadding * s, y, textWidth, height});
        if (height > 0) y += height + 10 * s;
    }
    // Adds to the last label's own gap. With a scale of 1 and labels 24 and 40 high, y runs 20,
    // 54, 104 and then 114, where the buttons start.
    y += 10 * s;
    // The buttons share the full box width without gaps: two of them in a 275 wide box get 137.5
    // each, a single one gets all of it.
    const double buttonWidth = boxWidth / static_cast<double>(buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setFrame(
            Rect{buttonWidth * static_cast<double>(i), y, buttonWidth, buttonHeight});
    // There is no padding under the buttons. Continuing the example, 114 + 44 gives a box 158
    // high, which in a view 667 high is placed at (667 - 158) / 2 = 254.5.
    const double boxHeight = y + buttonHeight;
    box->setFrame(Rect{kDreamDialogSideMargin * s, (bounds.size.height - boxHeight) / 2, boxWidth,
                       boxHeight});
}

// The stop dialog's title and message, as sent; empty without a record.
std::pair<std::string, std::string> dreamStopDialogTexts(
    const std::shared_ptr<QVDreamPlanDetailDialogStopItem>& item) {
    // Without an item both texts are empty, so the layout gives both labels zero height and the
    // dialog shows just its buttons.
    if (!item) return {};
    return {item->stopTitle, item->stopSubTitle};
}

template <class Dialog>
void dreamDialogClose(const std::weak_ptr<Dialog>& weak) {
    // The strong reference keeps the dialog alive through both removals, even if its parent held
    // the last other one. Once the dialog is gone, a further call does nothing.
    auto dialog = weak.lock();
    if (!dialog) return;
    dialog->view()->removeFromSuperview();
    dialog->removeFromParentViewController();
}

}  // namespace

// ---- Stop confirmation

void QVDreamPlanStopDialogViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    const double s = QVDeviceInfo::uiScaleForWidth();
    containView = dreamDialogBox(*this, "dreamStopDialog");
    titleLabel = dreamDialogLabel(containView, "dreamStopDialogTitle", 20 * s, 0xFF333333);
    messageLabel = dreamDialogLabel(containView, "dreamStopDialogMessage", 15 * s, 0xFF666666);
    const auto texts = dreamStopDialogTexts(stopDialogItem_);
    titleLabel->setText(texts.first);
    messageLabel->setText(texts.second);

    // Captures by reference, which holds only because it is called inside viewDidLoad; containView
    // must already exist, since each button is added to it.
    auto makeButton = [&](const char* title, const char* identifier, std::uint32_t colour) {
        auto button = View::make<Button>();
        button->setTitle(title, ControlStateNormal);
        button->setTitleColor(QVColor::colorWithValue(colour), ControlStateNormal);
        button->titleLabel()->setFont(Font::systemFont(18 * s));
        button->setAccessibilityIdentifier(identifier);
        containView->addSubview(button);
        return button;
    };
    cancelButton = makeButton("再想想", "dreamStopDialogCancel", 0xFF999999);
    okButton = makeButton("确定终止", "dreamStopDialogOK", 0xFFC8A556);
    // Runs after the texts and fonts are set, because the label heights are measured from them; a
    // text changed later would need a new layout.
    dreamDialogLayOut(*this, containView, {titleLabel, messageLabel}, {cancelButton, okButton},
                      kDreamDialogButtonHeight * s);

    // The dialog owns its buttons and they own these closures, so a shared pointer captured here
    // would form a cycle and the dialog would never be freed.
    std::weak_ptr<QVDreamPlanStopDialogViewController> weak =
        std::static_pointer_cast<QVDreamPlanStopDialogViewController>(shared_from_this());
    okButton->addTarget(
        [weak](Control&) {
            if (auto dialog = weak.lock()) dialog->handleOKEvent(dialog->okButton);
        },
        ControlEventTouchUpInside);
    cancelButton->addTarget(
        [weak](Control&) {
            if (auto dialog = weak.lock()) dialog->handleCancelEvent(dialog->cancelButton);
        },
        ControlEventTouchUpInside);
}

// Only forwards the tap: the handler does not close the dialog, the block set by the presenter
// does. Without a block the tap has no effect.
void QVDreamPlanStopDialogViewController::handleOKEvent(const std::shared_ptr<Button>& sender) {
    if (okButtonBlock_) okButtonBlock_(sender);
}

void QVDreamPlanStopDialogViewController::handleCancelEvent(const std::shared_ptr<Button>& sender) {
    if (cancelButtonBlock_) cancelButtonBlock_(sender);
}

// ---- Dream finished

void QVDreamPlanFinishedDialogViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    const double s = QVDeviceInfo::uiScaleForWidth();
    // The two branches are an lvalue and a temporary of the same type, so the result is a copy,
    // kept alive by the reference until the method ends. A missing item gives a default one
    // instead of a null dereference.
    const auto& item =
        finishDialogItem_ ? *finishDialogItem_ : QVDreamPlanDetailDialogFinishedItem{};
    containView = dreamDialogBox(*this, "dreamFinishedDialog");
    titleLabel = dreamDialogLabel(containView, "dreamFinishedDialogTitle", 18 * s, 0xFF333333);
    subTitleLabel =
        dreamDialogLabel(containView, "dreamFinishedDialogSubTitle", 12 * s, 0xFF666666);
    operationLabel =
        dreamDialogLabel(containView, "dreamFinishedDialogOperation", 14 * s, 0xFF373737);
    titleLabel->setText(item.title);
    subTitleLabel->setText(item.subTitle);
    // The operation line shows only when the server asks for it and has a text.
    if (item.showOperationStatus != 1) {
        // An empty text makes the layout skip this line together with its gap.
        operationLabel->setText("");
    } else if (!item.operationContent.empty()) {
        ParagraphStyle paragraph;
        paragraph.lineSpacing = 5;
        paragraph.alignment = TextAlignment::Center;
        TextAttributes attributes;
        // Takes the font the label was made with, so the size is stated in one place and stays
        // scaled.
        attributes.font = operationLabel->font();
        attributes.foregroundColor = QVColor::colorWithValue(0xFF373737);
        attributes.paragraphStyle = paragraph;
        operationLabel->setAttributedText(AttributedString(item.operationContent, attributes));
    }

    okButton = View::make<QVCommonButton>();
    okButton->setCommonButtonStyle(2);
    // Style 2 is a gold plate that leaves the title as it is: white, as on the home 提现.
    okButton->setTitleColor(Color::white(), ControlStateNormal);
    okButton->setTitle("我知道了", ControlStateNormal);
    okButton->titleLabel()->setFont(Font::systemFont(20));
    okButton->setAccessibilityIdentifier("dreamFinishedDialogOK");
    containView->addSubview(okButton);
    const auto screen = QVDeviceInfo::deviceScreenSizeType();
    // The height follows the width scale only on screen types 1 and 2; with a scale of 0.85 they
    // get 37.4, while other types keep 44.
    const double buttonHeight =
        (screen == 1 || screen == 2) ? kDreamDialogButtonHeight * s : kDreamDialogButtonHeight;
    dreamDialogLayOut(*this, containView, {titleLabel, subTitleLabel, operationLabel}, {okButton},
                      buttonHeight);

    std::weak_ptr<QVDreamPlanFinishedDialogViewController> weak =
        std::static_pointer_cast<QVDreamPlanFinishedDialogViewController>(shared_from_this());
    okButton->addTarget(
        [weak](Control&) {
            if (auto dialog = weak.lock()) dialog->handleOKEvent(dialog->okButton);
        },
        ControlEventTouchUpInside);
}

void QVDreamPlanFinishedDialogViewController::handleOKEvent(const std::shared_ptr<Button>& sender) {
    if (okButtonBlock_) okButtonBlock_(sender);
}

// ---- Presenter

std::shared_ptr<QVDreamPlanStopDialogViewController>
QVDreamPlanDetailDialogMgr::showStopDialogInViewController(
    const std::shared_ptr<ViewController>& host,
    std::shared_ptr<QVDreamPlanDetailDialogStopItem> item, CompleteBlock okCompleteBlock) {
    if (!host) return nullptr;
    auto dialog = ViewController::make<QVDreamPlanStopDialogViewController>();
    dialog->setStopDialogItem(std::move(item));
    // The block below is stored inside the dialog itself, so it must not own the dialog.
    std::weak_ptr<QVDreamPlanStopDialogViewController> weak = dialog;
    dialog->setOkButtonBlock([weak, okCompleteBlock](const std::shared_ptr<Button>&) {
        // Recorded before the expiry test, so the event counts the tap even when nothing else
        // follows.
        QVBuriedPointTool::dream02ModuleBuriedPointEvent("dream02018");
        if (weak.expired()) return;
        // Closes first, so the caller's block can put its own view on the host. The button's
        // closure still holds the dialog at this point, which keeps this running block and its
        // captured okCompleteBlock alive.
        dreamDialogClose(weak);
        if (okCompleteBlock) okCompleteBlock();
    });
    dialog->setCancelButtonBlock([weak](const std::shared_ptr<Button>&) {
        QVBuriedPointTool::dream02ModuleBuriedPointEvent("dream02019");
        dreamDialogClose(weak);
    });
    // Comes last: attaching asks for the dialog's view, and the item must be in place before
    // viewDidLoad reads it.
    addSubViewController(dialog, host);
    return dialog;
}

std::shared_ptr<QVDreamPlanFinishedDialogViewController>
QVDreamPlanDetailDialogMgr::showFinishedDialogInViewController(
    const std::shared_ptr<ViewController>& host,
    std::shared_ptr<QVDreamPlanDetailDialogFinishedItem> item, CompleteBlock okCompleteBlock) {
    if (!host) return nullptr;
    auto dialog = ViewController::make<QVDreamPlanFinishedDialogViewController>();
    dialog->setFinishDialogItem(std::move(item));
    std::weak_ptr<QVDreamPlanFinishedDialogViewController> weak = dialog;
    dialog->setOkButtonBlock([weak, okCompleteBlock](const std::shared_ptr<Button>&) {
        if (weak.expired()) return;
        dreamDialogClose(weak);
        if (okCompleteBlock) okCompleteBlock();
    });
    addSubViewController(dialog, host);
    return dialog;
}

// Follows the usual containment order: the child is registered with the host, its view is sized
// and added, and then it is told that the move is done. dreamDialogClose undoes both the view and
// the controller link.
void QVDreamPlanDetailDialogMgr::addSubViewController(const std::shared_ptr<ViewController>& dialog,
                                                      const std::shared_ptr<ViewController>& host) {
    if (!dialog || !host) return;
    host->addChildViewController(dialog);
    // Over everything the host shows, its bar included.
    dialog->view()->setFrame(host->view()->frame());
    host->view()->addSubview(dialog->view());
    dialog->didMoveToParentViewController(host.get());
}
