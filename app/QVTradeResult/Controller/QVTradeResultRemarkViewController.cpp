/*
 * Runs the sheet that asks for a short remark on a withdrawal, made of a chosen tag, typed text or
 * both. viewDidLoad builds the fixed controls, and reloadSubView fills in the title, tags and
 * button text from remarkItem_. Tag taps and typing both decide whether the commit button is
 * enabled; a commit joins them in composedRemark and sends the result. Success shows a toast and
 * closes the sheet through closeBlock_ after a delay, while a failure leaves it open. A stored
 * flag for each user remembers whether the prompt was switched off.
 */
#include "QVTradeResult/Controller/QVTradeResultRemarkViewController.h"

#include <cstdio>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVTagView/QVSimpleTagListView.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVTradeResult/Model/QVTradeResultRequests.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextUtil.h"
#include "platform/foundation/UserDefaults.h"

using namespace platform::ui;

namespace {

// Used for the text toasts of this sheet; the waiting indicator of a submit is given 30 instead.
constexpr double kRemarkToastDelay = 1.5;

// Routes a control's event to a method of the sheet. The sheet is held weakly because it keeps
// controls as members, and a strong capture would form a cycle. Touch-up is the default event; the
// text field passes the editing event instead.
void connectRemarkControl(const std::shared_ptr<Control>& control,
                          const std::shared_ptr<QVTradeResultRemarkViewController>& owner,
                          void (QVTradeResultRemarkViewController::*action)(QVSender),
                          unsigned events = ControlEventTouchUpInside) {
    std::weak_ptr<QVTradeResultRemarkViewController> weak = owner;
    control->addTarget(
        std::weak_ptr<const void>(owner),
        [weak, action](Control& sender) {
            if (auto self = weak.lock()) ((*self).*action)(sender.shared_from_this());
        },
        events);
}

}  // namespace

QVTradeResultRemarkViewController::QVTradeResultRemarkViewController() = default;

// A reply or a delayed close may still be pending when the sheet goes away. Both are called off
// here; a closeTaskId_ of 0 means that no close is waiting.
QVTradeResultRemarkViewController::~QVTradeResultRemarkViewController() {
    if (request_) request_->invalidateCompletionBlock();
    if (closeTaskId_) platform::RunLoop::main().cancel(closeTaskId_);
}

// The user id is part of the key, so accounts on the same device keep separate choices.
std::string QVTradeResultRemarkViewController::showRemarkKey() {
    return QVUserAccount::sharedUserAccount().userId() + KQVShowRemarkKey;
}

// Reads opposite to its name: true means the user has switched the prompt off, as the parameter of
// setIsShowRemark says.
bool QVTradeResultRemarkViewController::isShowRemark() {
    return platform::UserDefaults::standardUserDefaults().boolForKey(showRemarkKey());
}

void QVTradeResultRemarkViewController::setIsShowRemark(bool switchedOff) {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setBool(switchedOff, showRemarkKey());
    defaults.synchronize();
}

void QVTradeResultRemarkViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    view()->setBackgroundColor(Color::clear());
    auto self = std::static_pointer_cast<QVTradeResultRemarkViewController>(shared_from_this());
    const auto bounds = view()->bounds();
    // Bounds may still be empty at load time, and the screen size then stands in, so that the
    // panel does not get a negative top or width.
    const double width = bounds.size.width > 0 ? bounds.size.width : QVDeviceInfo::screenWidth();
    const double height =
        bounds.size.height > 0 ? bounds.size.height : QVDeviceInfo::screenHeight();
    constexpr double kContentHeight = 400;

    // Fills the area above the 400 high panel: on a 667 high view it is 267 high and the panel
    // starts at 267. A tap there lowers the keyboard and does not close the sheet.
    auto background = View::make<Button>(Rect{0, 0, width, height - kContentHeight});
    background->setAutoresizingMask(FlexibleWidth);
    connectRemarkControl(background, self,
                         &QVTradeResultRemarkViewController::handleHiddingKeyboard);
    view()->addSubview(background);

    contentBgView_ = View::make<View>(Rect{0, height - kContentHeight, width, kContentHeight});
    contentBgView_->setBackgroundColor(Color::white());
    // The flexible top margin keeps the panel at the bottom edge when the view changes height.
    contentBgView_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    view()->addSubview(contentBgView_);

    titleLabel_ = View::make<Label>(Rect{40, 20, width - 80, 30});
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setFont(QVFont::fontSize(17));
    titleLabel_->setAccessibilityIdentifier("remarkTitleLabel");
    contentBgView_->addSubview(titleLabel_);

    auto closeButton = View::make<Button>(Rect{width - 44, 16, 36, 36});
    closeButton->setTitle("✕", ControlStateNormal);
    closeButton->setTitleColor(QVColor::colorWithValue(0xFF999999), ControlStateNormal);
    closeButton->setAccessibilityIdentifier("remarkCloseButton");
    connectRemarkControl(closeButton, self, &QVTradeResultRemarkViewController::handleCloseEvent);
    contentBgView_->addSubview(closeButton);

    inputTextField_ = View::make<TextField>(Rect{20, 230, width - 100, 40});
    inputTextField_->setPlaceholder(kPlaceholder);
    inputTextField_->setFont(Font::systemFont(14));
    inputTextField_->setAccessibilityIdentifier("remarkTextField");
    connectRemarkControl(inputTextField_, self,
                         &QVTradeResultRemarkViewController::textFieldDidChange,
                         ControlEventEditingChanged);
    contentBgView_->addSubview(inputTextField_);

    lengthLabel_ = View::make<Label>(Rect{width - 75, 230, 55, 40});
    lengthLabel_->setText("0/10");
    lengthLabel_->setFont(Font::systemFont(12));
    lengthLabel_->setTextColor(QVColor::colorWithValue(0xFF999999));
    contentBgView_->addSubview(lengthLabel_);

    commitButton_ = View::make<QVCommonButton>(Rect{20, 290, width - 40, 45});
    commitButton_->setCommonButtonStyle(0);
    commitButton_->setTitle("提交", ControlStateNormal);
    // Nothing is chosen or typed yet, so there is nothing to send.
    commitButton_->setEnabled(false);
    commitButton_->setAccessibilityIdentifier("remarkCommitButton");
    connectRemarkControl(commitButton_, self,
                         &QVTradeResultRemarkViewController::handleCommitEvent);
    contentBgView_->addSubview(commitButton_);

    selectImageView_ = View::make<ImageView>(Rect{20, 352, 16, 16});
    selectImageView_->setImage(platform::media::Image::named("remark_unselected"));
    selectImageView_->setHighlightedImage(platform::media::Image::named("remark_selected"));
    contentBgView_->addSubview(selectImageView_);
    // Added after the icon and laid over it (x 16 to 216, y 345 to 375, around the icon's 20 to 36
    // and 352 to 368), so a tap on the icon reaches this button too.
    auto switchButton = View::make<Button>(Rect{16, 345, 200, 30});
    switchButton->setTitle("   下次不再提示", ControlStateNormal);
    switchButton->setTitleColor(QVColor::colorWithValue(0xFF999999), ControlStateNormal);
    switchButton->titleLabel()->setFont(Font::systemFont(12));
    switchButton->setAccessibilityIdentifier("remarkSwitchButton");
    connectRemarkControl(switchButton, self, &QVTradeResultRemarkViewController::handleTapEvent);
    contentBgView_->addSubview(switchButton);
}

// Can be called again: the tag list is created once, and its labels are added only while it has no
// buttons, so a repeat does not double them. Without remarkItem_ the title and button keep their
// earlier texts.
void QVTradeResultRemarkViewController::reloadSubView() {
    view();  // the views exist from here on
    commitButton_->setCommonButtonStyle(0);
    const double scale = QVDeviceInfo::uiScaleForWidth();
    if (!tagListView_) {
        tagListView_ = View::make<QVSimpleTagListView>(Rect{0, 85, QVDeviceInfo::screenWidth(), 0});
        tagListView_->setLimitRows(4);
        tagListView_->setAccessibilityIdentifier("remarkTagList");
    }
    tagListView_->setButtonWidth(125 * scale);
    tagListView_->setTagPaddingHorizontal(45 * scale);
    tagListView_->setTagMarginHorizontal(35 * scale);
    if (tagListView_->tagButtons().empty() && remarkItem_) {
        tagListView_->addTags(remarkItem_->labelList);
        contentBgView_->addSubview(tagListView_);
    }
    std::weak_ptr<QVTradeResultRemarkViewController> weak =
        std::static_pointer_cast<QVTradeResultRemarkViewController>(shared_from_this());
    // The list belongs to the sheet and stores this block, hence the weak capture. The title is
    // optional, and an absent one clears the selection, so the commit button then depends on the
    // typed text.
    tagListView_->setClickTagEventBlock([weak](const std::optional<std::string>& title) {
        auto self = weak.lock();
        if (!self) return;
        self->selectTagContent_ = title;
        self->updateCommitEnabled();
    });
    selectImageView_->setHighlighted(!isShowRemark());
    if (remarkItem_) {
        titleLabel_->setText(remarkItem_->remarkTitle);
        commitButton_->setTitle(remarkItem_->buttonText, ControlStateNormal);
    }
}

// Either a tag or text is enough, and an empty string counts as neither.
void QVTradeResultRemarkViewController::updateCommitEnabled() {
    const bool hasTag = selectTagContent_ && !selectTagContent_->empty();
    const bool hasText = inputTextField_ && !inputTextField_->text().empty();
    commitButton_->setEnabled(hasTag || hasText);
}

void QVTradeResultRemarkViewController::selectTagAtIndex(std::size_t index) {
    if (!tagListView_ || index >= tagListView_->tagButtons().size()) return;
    // Sends the button a touch event instead of setting selectTagContent_ directly, so the choice
    // takes the same path as a tap by the user.
    tagListView_->tagButtons()[index]->sendActionsForControlEvents(ControlEventTouchUpInside);
}

void QVTradeResultRemarkViewController::textFieldDidChange(QVSender) {
    const std::string text = inputTextField_->text();
    // Marked text is input still being composed, such as pinyin before a character is picked.
    // Cutting it would break the composition, so the limit waits until the text is settled.
    // Lengths are in UTF-16 units, so many emoji count as two.
    if (!inputTextField_->markedTextRange() && platform::utf16Length(text) > kMaxLength) {
        // A character of two units is never split: one that starts inside the limit stays.
        inputTextField_->setText(
            platform::utf16Prefix(text, kMaxLength, platform::Utf16Boundary::KeepWhole));
    }
    const auto length = platform::utf16Length(inputTextField_->text());
    // While a composition runs over the limit the counter keeps its last value.
    if (length <= kMaxLength) lengthLabel_->setText(std::to_string(length) + "/10");
    if (!inputTextField_->text().empty()) {
        commitButton_->setEnabled(true);
    } else if (!selectTagContent_ || selectTagContent_->empty()) {
        // Reached with no text and no tag. With empty text but a chosen tag neither branch runs,
        // and the button stays as the tag left it.
        commitButton_->setEnabled(false);
    }
}

// Flips the stored flag. It is read once at the top, and the event, the toast, the icon and the
// saved value all follow from that reading.
void QVTradeResultRemarkViewController::handleTapEvent(QVSender) {
    if (!isShowRemark()) {
        QVBuriedPointTool::redeemModuleBuriedPointEvent("redeem015");
        QVToastView::sharedToastViewWithText(kSwitchedOffToast)
            ->showInView(view(), kRemarkToastDelay);
        selectImageView_->setHighlighted(false);
        setIsShowRemark(true);
    } else {
        QVBuriedPointTool::redeemModuleBuriedPointEvent("redeem016");
        QVToastView::sharedToastViewWithText(kSwitchedOnToast)
            ->showInView(view(), kRemarkToastDelay);
        selectImageView_->setHighlighted(true);
        setIsShowRemark(false);
    }
}

void QVTradeResultRemarkViewController::handleHiddingKeyboard(QVSender) {
    if (inputTextField_ && inputTextField_->isFirstResponder())
        inputTextField_->resignFirstResponder();
}

void QVTradeResultRemarkViewController::handleCloseEvent(QVSender sender) {
    QVBuriedPointTool::redeemModuleBuriedPointEvent("redeem014");
    handleHiddingKeyboard(sender);
    // Passes 1 when the prompt is switched off and 2 otherwise; the flag is read at this moment,
    // so a change made while the sheet was open counts.
    if (closeBlock_) closeBlock_(isShowRemark() ? 1 : 2);
}

// Tag "A" with text "b" gives "A-b"; either one alone is returned as it is, with no dash. With
// neither the result is nullopt, which stops the submit.
std::optional<std::string> QVTradeResultRemarkViewController::composedRemark() const {
    const bool hasTag = selectTagContent_ && !selectTagContent_->empty();
    const std::string text = inputTextField_ ? inputTextField_->text() : std::string();
    if (hasTag) return text.empty() ? *selectTagContent_ : *selectTagContent_ + "-" + text;
    if (!text.empty()) return text;
    return std::nullopt;
}

void QVTradeResultRemarkViewController::handleCommitEvent(QVSender) {
    QVBuriedPointTool::redeemModuleBuriedPointEvent("redeem013");
    hanldeSubmmitRequest();
}

// Returns false, with no toast and no request, when there is nothing to send. True means only that
// the request was started; its outcome comes in the completion block.
bool QVTradeResultRemarkViewController::hanldeSubmmitRequest() {
    // Only what the user chose now is sent; an earlier remark is never sent again.
    labelContent_ = composedRemark();
    if (!labelContent_) return false;
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(), 30);
    auto request = QVWithDrawRemarksRequest::initWithTradeRecordId(
        resultItem_ ? std::optional(resultItem_->withdrawResultId) : std::nullopt, labelContent_);
    // Kept as a member so that the destructor can detach the completion block.
    request_ = request;
    std::weak_ptr<QVTradeResultRemarkViewController> weak =
        std::static_pointer_cast<QVTradeResultRemarkViewController>(shared_from_this());
    request->startRequestWithCompletionBlock(
        [weak](bool failed, std::shared_ptr<QVBaseResponse>, std::optional<QVRequestError> error) {
            auto self = weak.lock();
            if (!self) return;
            QVToastView::sharedToastView()->hide();
            if (failed) {
                // A failure may arrive without an error, so one with code -1 stands in and the
                // lines below have something to show.
                const auto err = error.value_or(QVRequestError::errorWithCode(-1, std::nullopt));
                // Being signed out from elsewhere gets no toast here, and the typed text is left
                // alone.
                if (!QVPortMgr::isKickedOffline(err.code())) {
                    QVToastView::sharedToastViewWithText(err.messageForError())
                        ->showInView(self->view(), kRemarkToastDelay);
                    self->inputTextField_->setText("");
                    // Called by hand after the field is emptied, so the counter returns to 0/10. A
                    // chosen tag is not cleared, so the button stays enabled and a retry sends the
                    // tag alone.
                    self->textFieldDidChange(nullptr);
                }
                return;
            }
            self->handleConnectionSuccess();
        });
    return true;
}

void QVTradeResultRemarkViewController::handleConnectionSuccess() {
    QVToastView::sharedToastViewWithText(kSuccessToast)->showInView(view(), kRemarkToastDelay);
    std::weak_ptr<QVTradeResultRemarkViewController> weak =
        std::static_pointer_cast<QVTradeResultRemarkViewController>(shared_from_this());
    // The success toast sits in this sheet's own view, so closing at once would take it away too;
    // the close is posted for later and its id kept for the destructor.
    closeTaskId_ = platform::RunLoop::main().postDelayed(kCloseAfterSuccessDelay, [weak] {
        auto self = weak.lock();
        if (!self) return;
        // The task has started, so its id is cleared first and the destructor will not cancel a
        // spent one. The local strong reference keeps the sheet alive even if closeBlock_ releases
        // it.
        self->closeTaskId_ = 0;
        self->handleHiddingKeyboard(nullptr);
        // After a sent remark the value is 2 whatever the stored flag says, unlike in
        // handleCloseEvent.
        if (self->closeBlock_) self->closeBlock_(2);
    });
}
