/*
 * Lets the user name a dream, either by tapping a preset tag or by typing a title. A tap on a tag
 * comes in through the tag list's block: a preset name goes straight out through nextEventBlock_,
 * while the last tag opens or closes the text field below the list. Typed text is cut to length on
 * each edit and leaves through the same block when Next is tapped, marked as an own title.
 * heightOfBottomArea_ doubles as the open or closed state, and layoutPage places the views from it
 * and from the tag list's height.
 */
#include "QVDreamPlan/Controller/QVDreamPlanSettingTitleViewController.h"

#include <cmath>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVTagView/QVTagListView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVDreamPlan/Controller/QVDreamPlanSettingKeyboard.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Keyboard.h"

using namespace platform::ui;

namespace {

constexpr double kDreamTitleSide = 10;
constexpr double kDreamTitleButtonHeight = 44;

// The length of one UTF-8 sequence from its lead byte (a stray byte counts as one).
std::size_t dreamTitleSequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

}  // namespace

QVDreamPlanSettingTitleViewController::~QVDreamPlanSettingTitleViewController() {
    keyboardTokens_.clear();
}

std::shared_ptr<QVDreamPlanSettingTitleViewController>
QVDreamPlanSettingTitleViewController::self() {
    return std::static_pointer_cast<QVDreamPlanSettingTitleViewController>(shared_from_this());
}

// Walks the text one character at a time and stops before the one that would pass the limit. With
// 14 Latin letters and then an emoji, the emoji needs 2 units, 14 + 2 is over 15, and the 14
// letters are returned. A last sequence cut short can carry `pos` past the end, so the test is
// `>=` and the text comes back whole.
std::string QVDreamPlanSettingTitleViewController::limitedTitle(const std::string& text) {
    std::size_t units = 0, pos = 0;
    while (pos < text.size()) {
        const std::size_t length = dreamTitleSequenceLength(static_cast<unsigned char>(text[pos]));
        // Characters beyond the basic plane take two UTF-16 units.
        const std::size_t width = length == 4 ? 2 : 1;
        if (units + width > kMaxTitleUnits) break;
        units += width;
        pos += length;
    }
    return pos >= text.size() ? text : text.substr(0, pos);
}

void QVDreamPlanSettingTitleViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));

    // Height 0 for now: the real height comes with the tag list in setTagListView.
    contentBgView_ = View::make<View>(Rect{0, 20, view()->bounds().size.width, 0});
    contentBgView_->setAccessibilityIdentifier("dreamSettingTags");
    view()->addSubview(contentBgView_);

    bottomAreaView_ = View::make<View>();
    view()->addSubview(bottomAreaView_);

    otherDreamButton_ = View::make<Button>();
    otherDreamButton_->setTitle("看看别人的梦想", ControlStateNormal);
    otherDreamButton_->setTitleColor(QVColor::colorWithValue(0xFF4A90E2), ControlStateNormal);
    otherDreamButton_->titleLabel()->setFont(QVFont::fontSize(13));
    otherDreamButton_->setAccessibilityIdentifier("dreamSettingOtherDreams");
    // The page owns these controls and they own their handlers, so a strong pointer in a handler
    // would keep the page alive for good.
    std::weak_ptr<QVDreamPlanSettingTitleViewController> weak = self();
    otherDreamButton_->addTarget(
        [weak](Control& sender) {
            if (auto page = weak.lock()) page->handleOtherDreamEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    bottomAreaView_->addSubview(otherDreamButton_);

    textFieldContainView_ = View::make<View>();
    textFieldContainView_->setHidden(true);
    bottomAreaView_->addSubview(textFieldContainView_);

    titleTextField_ = View::make<TextField>();
    titleTextField_->setFont(QVFont::fontSize(15));
    titleTextField_->setTextColor(QVColor::colorWithValue(0xFF333333));
    titleTextField_->setBorderStyle(TextBorderStyle::RoundedRect);
    TextAttributes placeholderAttributes;
    placeholderAttributes.foregroundColor = QVColor::colorWithValue(0xFFCCCCCC);
    titleTextField_->setAttributedPlaceholder(
        AttributedString("写下你的梦想", placeholderAttributes));
    titleTextField_->setAccessibilityIdentifier("dreamSettingTitleField");
    titleTextField_->addTarget(
        [weak](Control& sender) {
            auto page = weak.lock();
            if (auto field = std::dynamic_pointer_cast<TextField>(sender.shared_from_this());
                page && field)
                page->textFieldDidChange(*field);
        },
        ControlEventEditingChanged);
    textFieldContainView_->addSubview(titleTextField_);

    nextButton_ = View::make<QVCommonButton>();
    nextButton_->setCommonButtonStyle(0);
    nextButton_->setTitle("下一步", ControlStateNormal);
    // Disabled until textFieldDidChange sees some text, so an empty title cannot be sent from
    // here.
    nextButton_->setEnabled(false);
    nextButton_->setAccessibilityIdentifier("dreamSettingTitleNext");
    nextButton_->addTarget(
        [weak](Control& sender) {
            if (auto page = weak.lock()) page->handleNextEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    textFieldContainView_->addSubview(nextButton_);
    // Comes last because it runs layoutPage, which uses all the views made above without checking
    // them for null.
    setBottomAreaHeight(KQVHeightOfOtherBgView);
}

void QVDreamPlanSettingTitleViewController::layoutPage() {
    const double width = view()->bounds().size.width;
    contentBgView_->setFrame(Rect{0, 20, width, heightConstantOfContentBgView_});
    // With a tag list 120 high the content ends at 140 and the bottom area starts at 150. When
    // open, that area is 134 high: 20 for the other-dreams button and 114 for the field and the
    // Next button.
    const double top = 20 + heightConstantOfContentBgView_ + 10;
    bottomAreaView_->setFrame(Rect{0, top, width, heightOfBottomArea_});
    otherDreamButton_->setFrame(Rect{width - 130, 0, 120, KQVHeightOfOtherBgView});
    textFieldContainView_->setFrame(Rect{0, KQVHeightOfOtherBgView, width,
                                         KQVHeightOfTextFieldBgView - KQVHeightOfOtherBgView});
    titleTextField_->setFrame(Rect{kDreamTitleSide * 2, 10, width - kDreamTitleSide * 4, 40});
    nextButton_->setFrame(
        Rect{kDreamTitleSide * 2, 60, width - kDreamTitleSide * 4, kDreamTitleButtonHeight});
}

void QVDreamPlanSettingTitleViewController::setBottomAreaHeight(double height) {
    heightOfBottomArea_ = height;
    layoutPage();
}

// Asks for the view first, because contentBgView_ does not exist before viewDidLoad. The list
// should hold its tags already, since its height is read once in this call; after its tags change,
// passing the same list again brings the layout up to date. A null list takes the old one off the
// page and leaves the height as it was.
void QVDreamPlanSettingTitleViewController::setTagListView(
    const std::shared_ptr<QVTagListView>& tagListView) {
    (void)view();
    if (tagListView_ && tagListView_ != tagListView) tagListView_->removeFromSuperview();
    tagListView_ = tagListView;
    if (!tagListView_) return;
    contentBgView_->addSubview(tagListView_);
    heightConstantOfContentBgView_ = tagListView_->tagListHeight();
    layoutPage();
    std::weak_ptr<QVDreamPlanSettingTitleViewController> weak = self();
    tagListView_->setClickTagExtendEventBlock(
        [weak](const std::optional<std::string>& title, bool isLast) {
            if (auto page = weak.lock()) page->handleClickTagExtendEvent(title, isLast);
        });
}

// The last tag works as a switch for the own-title part and never moves the wizard on. Any other
// tag closes that part if it is open and then reports its name.
void QVDreamPlanSettingTitleViewController::handleClickTagExtendEvent(
    const std::optional<std::string>& title, bool isLast) {
    if (isLast) {
        if (titleTextField_->isFirstResponder()) titleTextField_->resignFirstResponder();
        // Comparing doubles with == works here because heightOfBottomArea_ is only ever given one
        // of the two height constants.
        if (heightOfBottomArea_ == KQVHeightOfOtherBgView) {
            QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01003");
            setBottomAreaHeight(KQVHeightOfTextFieldBgView);
            textFieldContainView_->setHidden(false);
            // The wizard writes a chosen preset tag's name into this same field, so it is emptied
            // when the user turns to a title of their own.
            titleTextField_->setText("");
            nextButton_->setEnabled(false);
            std::weak_ptr<TextField> field = titleTextField_;
            // Focus comes after kFocusDelay, once the field has been shown and laid out. The weak
            // pointer lets the page go away in the meantime.
            platform::RunLoop::main().postDelayed(kFocusDelay, [field] {
                if (auto f = field.lock()) f->becomeFirstResponder();
            });
        } else {
            setBottomAreaHeight(KQVHeightOfOtherBgView);
            textFieldContainView_->setHidden(true);
        }
        return;
    }
    if (heightOfBottomArea_ == KQVHeightOfTextFieldBgView) {
        setBottomAreaHeight(KQVHeightOfOtherBgView);
        textFieldContainView_->setHidden(true);
    }
    if (title && nextEventBlock_) nextEventBlock_(*title, false);
}

void QVDreamPlanSettingTitleViewController::textFieldDidChange(TextField& field) {
    // Text still being composed by an input method is left whole.
    if (!field.markedTextRange()) {
        const std::string limited = limitedTitle(field.text());
        // Writes back only a text that was really cut, so ordinary typing leaves the field alone.
        if (limited != field.text()) field.setText(limited);
    }
    // Runs during composition too, so Next follows what the field shows at that moment.
    nextButton_->setEnabled(!field.text().empty());
}

void QVDreamPlanSettingTitleViewController::handleNextEvent(QVSender) {
    QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01016");
    if (nextEventBlock_) nextEventBlock_(titleTextField_->text(), true);
}

void QVDreamPlanSettingTitleViewController::handleOtherDreamEvent(QVSender) {
    QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01015");
    if (otherDreamEventBlock_) otherDreamEventBlock_();
}

// ---- Keyboard

void QVDreamPlanSettingTitleViewController::addTextNSNotification() {
    // The wizard asks for this both when it builds its cell and when it returns to step 0; a
    // second set of observers would handle each notification twice.
    if (!keyboardTokens_.empty()) return;
    std::weak_ptr<QVDreamPlanSettingTitleViewController> weak = self();
    keyboardTokens_ = dreamStepObserveKeyboard(
        [weak](const platform::Notification& note) {
            if (auto page = weak.lock()) page->keyboardWillShow(note);
        },
        [weak](const platform::Notification& note) {
            if (auto page = weak.lock()) page->keyboardWillHidden(note);
        });
}

void QVDreamPlanSettingTitleViewController::removeTextNSNotification() { keyboardTokens_.clear(); }

void QVDreamPlanSettingTitleViewController::keyboardWillShow(const platform::Notification& note) {
    // With lift and margin 0 the Next button's bottom edge comes to rest on the keyboard's top, if
    // the table can scroll that far. keyboardRoom_ carries the added inset over to the hide.
    dreamStepKeyboardWillShow(tableView_, *nextButton_, note, 0, 0, keyboardRoom_);
}

void QVDreamPlanSettingTitleViewController::keyboardWillHidden(const platform::Notification&) {
    dreamStepKeyboardWillHide(tableView_, keyboardRoom_);
}
