/*
 * Runs the detail page of one dream plan: a header with a progress ring over a blurred picture,
 * and table rows chosen by the plan's status. Showing the page fetches the plan; the reply refills
 * two parallel lists, items and row kinds, that the table callbacks read by row number, and drives
 * the header's texts, ring and counting percentage. The header's views are made in loadView, their
 * sizes are set in viewDidLoad, and layoutHeaderViews places them again on layout, scroll and new
 * data. Back navigation, swipe included, goes through one handler that looks for a plan list in
 * the stack.
 */
#include "QVDreamPlan/Controller/QVDreamPlanDetailViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseLib/QVWebView/QVWKWebViewController.h"
#include "QVBaseUI/QVActionSheetView/QVActionSheetViewMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVDreamPlan/Controller/QVAutoTurnInController/QVAutoTurnInViewController.h"
#include "QVDreamPlan/Controller/QVAutoTurnInController/QVManageAutoTurnInViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanAssetsViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanListViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanSettingViewController.h"
#include "QVDreamPlan/Model/QVDreamPlanDetailRequests.h"
#include "QVDreamPlan/View/QVDreamPlanBlurImageCache.h"
#include "QVDreamPlan/View/QVDreamPlanDetailCells.h"
#include "QVDreamPlan/View/QVDreamPlanPictureView.h"
#include "QVDreamPlan/View/QVDreamPlanProgressViews.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardAvoidance.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace {

using platform::ui::Color;
using platform::ui::Rect;
using platform::ui::Size;
using platform::ui::View;
using platform::ui::ViewController;

// The browser page is made through QVAppRoutes by this name, so its class need not be included
// here.
constexpr const char kDreamDetailPhotosBrowserName[] = "QVPhotosBrowserViewController";

// True for T and for classes derived from it; a null page gives false, so callers can pass stack
// entries unchecked.
template <class T>
bool dreamDetailIs(const std::shared_ptr<ViewController>& vc) {
    return std::dynamic_pointer_cast<T>(vc) != nullptr;
}

// Used for the running count, where the value is already a whole number: 42 gives "42%". The
// doubled sign in the format prints one percent sign.
std::string dreamDetailPercent(long value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%ld%%", value);
    return buffer;
}

// Used for the final figure, where the value may have a fraction: 33.6 gives "34%". snprintf cuts
// a longer text to the buffer instead of writing past it.
std::string dreamDetailPercentRounded(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f%%", value);
    return buffer;
}

std::shared_ptr<platform::ui::Label> dreamDetailLabel(double fontSize, const Color& color) {
    auto label = View::make<platform::ui::Label>();
    label->setFont(QVFont::fontSize(fontSize));
    label->setTextColor(color);
    label->setTextAlignment(platform::ui::TextAlignment::Center);
    return label;
}

}  // namespace

// The request layer is given the raw page pointer, so the page takes itself out before its memory
// goes. The repeating timer is stopped here as well, since its block holds the page weakly and
// would otherwise go on firing for nothing, and the ring's dot animation is ended.
QVDreamPlanDetailViewController::~QVDreamPlanDetailViewController() {
    QVNetInterface::sharedNetInterface().removeConnectionItem(this);
    if (timer_) timer_->invalidate();
    if (progressView_) {
        progressView_->setIsDotScaling(false);
        progressView_->setIsCloseAnimation(true);
    }
}

// Blocks kept by requests, timers and cells capture this pointer, so that they neither keep the
// page alive nor touch it once it is gone. It needs a page already owned by a shared_ptr, which
// rules out calls from the constructor and the destructor.
std::weak_ptr<QVDreamPlanDetailViewController> QVDreamPlanDetailViewController::weakSelf() {
    return std::static_pointer_cast<QVDreamPlanDetailViewController>(shared_from_this());
}

// The base class goes first because buildHeaderViews puts the picture into view().
void QVDreamPlanDetailViewController::loadView() {
    QVTableViewController::loadView();
    buildHeaderViews();
}

// Creates the header's views with fonts, colours and starting texts but no frames;
// layoutHeaderViews sets those once viewDidLoad has filled in the measures. The picture belongs to
// the page's own view, while the texts and the ring go into progressContainView_.
void QVDreamPlanDetailViewController::buildHeaderViews() {
    const double s = QVDeviceInfo::uiScaleForWidth();
    // Its scrim keeps the white figures over it readable on any picture.
    backgroundImageView_ = View::make<QVDreamPlanPictureView>();
    backgroundImageView_->setContentMode(platform::ui::ContentMode::ScaleAspectFill);
    backgroundImageView_->setClipsToBounds(true);
    backgroundImageView_->setImage(
        platform::media::Image::named(QVDreamPlanBlurImageCache::kPlaceholderName));
    backgroundImageView_->setBackgroundColor(QVColor::colorWithValue(0xFF3B3A45));
    // Index 0 places the picture behind the page's other subviews, so it shows through the clear
    // table and the clear header.
    view()->insertSubview(backgroundImageView_, 0);

    // The header's texts ride in the table's header view (placed in viewDidLoad), so they
    // scroll with the rows and are cut at the bar's edge as the rows are.
    progressContainView_ = View::make<View>();
    progressContainView_->setBackgroundColor(Color::clear());

    const Color white = Color::white();
    titleLabel_ = dreamDetailLabel(12 * s, white.withAlpha(0.7));
    // A long goal date shrinks to as little as 70% of its size before it is cut, for example from
    // 12 to 8.4 points at scale 1.
    titleLabel_->setAdjustsFontSizeToFitWidth(true);
    titleLabel_->setMinimumScaleFactor(0.7);
    subTitleLabel_ = dreamDetailLabel(14 * s, white);
    // The layout's text until a reply names the plan.
    subTitleLabel_->setText(kTitle);
    progresssTitleLabel_ = dreamDetailLabel(14 * s, white.withAlpha(0.8));
    progresssTitleLabel_->setText("已完成");
    // Shown with the plan's figures: before a reply the page knows no progress to caption.
    progresssTitleLabel_->setHidden(true);
    progressLabel_ = dreamDetailLabel(46 * s, white);
    progressLabel_->setFont(QVFont::aileronThinFontSize(46 * s));
    tipsLabel_ = dreamDetailLabel(12 * s, white);
    tipsImageView_ = View::make<platform::ui::ImageView>();
    tipsImageView_->setContentMode(platform::ui::ContentMode::ScaleAspectFit);
    surplusMoneyLabel_ = dreamDetailLabel(12 * s, white.withAlpha(0.8));
    keepingDaysLabel_ = dreamDetailLabel(12 * s, white.withAlpha(0.8));
    keepingDaysLabel_->setHidden(true);
    finishedStopTitleLabel_ = dreamDetailLabel(12 * s, white);
    finishedStopTitleLabel_->setHidden(true);

    progressView_ = View::make<QVDreamPlanProgressView>();
    // The same 178 * s as progressViewWidthConstraint_ in viewDidLoad, which sets the ring's
    // frame. Change both together, or the drawn ring and its frame no longer match.
    progressView_->setSquareWidth(178 * s);
    progressView_->setTrackColor(white.withAlpha(0.2));
    progressView_->setProgressWidth(3);

    // Subviews draw in the order they are added: the ring comes before the caption, the percentage
    // and the stop title, so these stay visible on top of it.
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{
             titleLabel_, subTitleLabel_, progressView_, progresssTitleLabel_, progressLabel_,
             tipsImageView_, tipsLabel_, surplusMoneyLabel_, keepingDaysLabel_,
             finishedStopTitleLabel_})
        progressContainView_->addSubview(v);
}

// Computes each header frame from the stored measures and the current scroll position, so it can
// be called as often as needed. It runs on layout passes, on every scroll step and after the tip
// text changes.
void QVDreamPlanDetailViewController::layoutHeaderViews() {
    // A layout or scroll callback may come before loadView has built the header; there is nothing
    // to place then.
    if (!progressContainView_) return;
    const double s = QVDeviceInfo::uiScaleForWidth();
    const double width = QVDeviceInfo::screenWidth();
    const double bar = QVNavigationBar::navigationBarHeight();
    const double top = progressContainViewTopConstraint_;

    // The picture lies outside the table, so its height has to follow the scroll by hand. With the
    // rows scrolled up by 100, top is -100 and the picture is 100 points shorter; pulled down by
    // 40, it is 40 points taller and no gap opens. The max stops the height from going negative
    // once the header has scrolled away.
    backgroundImageView_->setFrame(
        Rect{0, 0, width, std::max(0.0, bar + progressViewHeight_ + top)});
    // No scroll offset here: this view sits inside the table's header view and already moves with
    // it.
    progressContainView_->setFrame(Rect{0, 0, width, progressViewHeight_});

    // The goal date keeps clear of the change-background button at the top right.
    titleLabel_->setFrame(Rect{85, 8 * s, width - 170, 18 * s});
    subTitleLabel_->setFrame(Rect{15, 8 * s + 20 * s, width - 30, 22 * s});
    const double ring = progressViewWidthConstraint_;
    // The ring sits half its margin into the top block, so the tip and the remaining amount
    // stay inside the header on every screen class.
    const double ringTop = topContainViewHeightConstraint_ + progressViewTopMarginConstraint_ / 2;
    progressView_->setFrame(Rect{(width - ring) / 2, ringTop, ring, ring});
    // The ring's inner texts are placed around its centre. At scale 1 the ring starts at 64.5 and
    // mid is 153.5, so the caption takes 105.5 to 125.5, the percentage 127.5 to 179.5 and the
    // stop title 185.5 to 203.5, with no overlap.
    const double mid = ringTop + ring / 2;
    progresssTitleLabel_->setFrame(Rect{(width - ring) / 2, mid - 48 * s, ring, 20 * s});
    progressLabel_->setFrame(Rect{(width - ring) / 2, mid - 26 * s, ring, 52 * s});
    finishedStopTitleLabel_->setFrame(Rect{(width - ring) / 2, mid + 32 * s, ring, 18 * s});
    // At scale 1 with the wide margin this is 64.5 + 178 + 15 = 257.5. The amount line below it
    // then ends at 291.5, just inside the default header height of 295, so there is little room to
    // enlarge anything above.
    const double tipsTop = ringTop + ring + tipsViewTopMarginConstraint_;
    // The icon and the tip stay centred as a pair; a tip longer than the 140-point slot
    // widens it (up to the screen's margins) instead of being cut short.
    const double tipsWidth =
        std::min(width - 30 - 20 * s,
                 std::max(140 * s, std::ceil(tipsLabel_->sizeThatFits(Size{width, 16 * s}).width)));
    // Centres the 16-point icon, a 4-point gap and the text as one block. On a 375-point screen at
    // scale 1, a tip narrower than 140 gives (375 - 20 - 140) / 2 = 107.5 for the icon and 127.5
    // for the text.
    const double tipsLeft = (width - 20 * s - tipsWidth) / 2;
    tipsImageView_->setFrame(Rect{tipsLeft, tipsTop, 16 * s, 16 * s});
    tipsLabel_->setFrame(Rect{tipsLeft + 20 * s, tipsTop, tipsWidth, 16 * s});
    // The labels are created centred; left alignment keeps a short tip next to its icon instead of
    // floating in the middle of the slot.
    tipsLabel_->setTextAlignment(platform::ui::TextAlignment::Left);
    surplusMoneyLabel_->setFrame(Rect{15, tipsTop + 18 * s, width - 30, 16 * s});
    // Shares its frame with surplusMoneyLabel_. addProgressViewData shows one and hides the other
    // by plan status, and the two must not be visible together.
    keepingDaysLabel_->setFrame(Rect{15, tipsTop + 18 * s, width - 30, 16 * s});
}

// Sets up what stays the same for the life of the page: the bar, the header measures, the table
// header, the cell classes and the payment delegate. Plan data is not requested here but in
// viewWillAppear.
void QVDreamPlanDetailViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    auto self = std::static_pointer_cast<QVDreamPlanDetailViewController>(shared_from_this());
    setTitle(KQVDreamPlan);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    // The item list and rowKinds_ are cleared as a pair, since a row number indexes both.
    itemList().clear();
    rowKinds_.clear();
    flickerNumber_ = 0;

    navigationBar()->setBarTitle(KQVDreamPlan);
    navigationBar()->setLeftBarItemTarget(self, &QVDreamPlanDetailViewController::handleBackEvent);
    navigationBar()->setRightBarItemText(
        std::nullopt, std::string("dreamPlan_detail_more"), std::string("dreamPlan_detail_more"),
        QVTargetAction::make(self, &QVDreamPlanDetailViewController::handlePlanMoreEvent));
    if (auto more = navigationBar()->rightBarItem())
        more->setAccessibilityIdentifier("dreamPlanDetailMore");
    // The menu stops the plan: it waits for the reply that says the plan is saving.
    navigationBar()->setIsRightBarItemShow(false);

    const double s = QVDeviceInfo::uiScaleForWidth();
    const auto sizeType = QVDeviceInfo::deviceScreenSizeType();
    const bool narrow = sizeType == KQVDeviceScreenSize4S || sizeType == KQVDeviceScreenSize5S;
    // These four measures and progressViewHeight_ below must be set before the header view is
    // created and before layoutHeaderViews runs, as both read them.
    topContainViewHeightConstraint_ = 56 * s;
    progressViewWidthConstraint_ = 178 * s;
    progressViewTopMarginConstraint_ = 17 * s;
    tipsViewTopMarginConstraint_ = (narrow ? 9 : 15) * s;
    // Header heights are fixed points for each screen class, not scaled by s. The tip margin above
    // is smaller on the two smallest classes, whose header is also the lowest at 255.
    switch (sizeType) {
        case KQVDeviceScreenSize4S:
        case KQVDeviceScreenSize5S:
            progressViewHeight_ = 255;
            break;
        case KQVDeviceScreenSize6Plus:
            progressViewHeight_ = 325;
            break;
        default:
            progressViewHeight_ = 295;
    }
    auto table = tableView();
    table->setBackgroundColor(Color::clear());
    table->setAccessibilityIdentifier("dreamPlanDetailTable");
    auto header = View::make<View>(Rect{0, 0, QVDeviceInfo::screenWidth(), progressViewHeight_});
    header->setBackgroundColor(Color::clear());
    header->addSubview(progressContainView_);
    // The button exists only when the page was opened for a saving plan. For other list types
    // changeBGButton_ stays null, so code that uses it must check it first.
    if (dreamPlanAssetsDetailListType_ == QVDreamPlanAssetsDetailListTypeSaving) {
        changeBGButton_ = platform::ui::Button::buttonWithType(platform::ui::ButtonType::System);
        // The left edge is at width - 81, while the goal date ends at width - 85, which leaves 4
        // points between them.
        changeBGButton_->setFrame(Rect{QVDeviceInfo::screenWidth() - 81, 11, 66, 21});
        changeBGButton_->setTitle(KQVDreamPlanChangeBackgroundTitle,
                                  platform::ui::ControlStateNormal);
        changeBGButton_->setTitleColor(Color::white(), platform::ui::ControlStateNormal);
        changeBGButton_->setTitleColor(Color::white(1.0, 0.7),
                                       platform::ui::ControlStateHighlighted);
        changeBGButton_->setTitleColor(Color::white(1.0, 0.7), platform::ui::ControlStateSelected);
        changeBGButton_->titleLabel()->setFont(QVFont::fontSize(12));
        changeBGButton_->layer().setBorderColor(Color::white());
        changeBGButton_->layer().setBorderWidth(1);
        changeBGButton_->layer().setCornerRadius(10);
        changeBGButton_->setClipsToBounds(true);
        changeBGButton_->setAlpha(0.7);
        changeBGButton_->setAccessibilityIdentifier("dreamPlanChangeBackground");
        // The button belongs to the page's view tree, so a strong pointer in its block would form
        // a cycle and the page would not be released.
        std::weak_ptr<QVDreamPlanDetailViewController> weak = self;
        changeBGButton_->addTarget(
            std::weak_ptr<const void>(self),
            [weak](platform::ui::Control& sender) {
                if (auto page = weak.lock())
                    page->handleShowPhotosBrowserVCEvent(sender.shared_from_this());
            },
            platform::ui::ControlEventTouchUpInside);
        // Added after progressContainView_, which covers the whole header, so that the button lies
        // on top and receives the touches.
        header->addSubview(changeBGButton_);
    }
    table->setTableHeaderView(header);
    // The row cells are dequeued by these identifiers. A new row kind needs its class registered
    // here, a case in both the cell and the height switch, and an append in
    // handleDreamPlanDetailDataEvent.
    table->registerClass<QVDreamPlanDetailOperationCell>(
        QVDreamPlanDetailOperationCell::kIdentifier);
    table->registerClass<QVDreamPlanDetailSavingMoneyCell>(
        QVDreamPlanDetailSavingMoneyCell::kIdentifier);
    table->registerClass<QVDreamPlanDetailSavingMoneyTipsCell>(
        QVDreamPlanDetailSavingMoneyTipsCell::kIdentifier);
    table->registerClass<QVDreamPlanDetailAccelerateCell>(
        QVDreamPlanDetailAccelerateCell::kIdentifier);
    table->registerClass<QVDreamPlanDetailFinishedCell>(QVDreamPlanDetailFinishedCell::kIdentifier);
    table->registerClass<QVDreamPlanDetailStopCell>(QVDreamPlanDetailStopCell::kIdentifier);

    paymentMgr_ = std::make_shared<QVPaymentMgr>();
    // The page owns the payment manager, so the manager gets only a weak pointer back; a strong
    // one would keep both alive.
    paymentMgr_->setDelegate(
        std::weak_ptr<QVPaymentManagerDelegate>(std::shared_ptr<QVPaymentManagerDelegate>(self)));
    layoutHeaderViews();
}

void QVDreamPlanDetailViewController::viewDidLayoutSubviews() {
    QVTableViewController::viewDidLayoutSubviews();
    layoutHeaderViews();
}

// Asks for the plan on each appearance, so changes made on a page pushed from here show up on
// return.
void QVDreamPlanDetailViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    loadDreamPlanDetailDataNetRequest();
    // Observed after the keyboard avoidance (which listens from launch), so the lift it made
    // is known here.
    auto& center = platform::NotificationCenter::defaultCenter();
    // Clears the page's earlier registrations first, so a second appearance without a
    // disappearance in between does not make each keyboard notice run twice.
    center.removeObserver(this);
    auto self = std::static_pointer_cast<QVDreamPlanDetailViewController>(shared_from_this());
    center.addObserver<QVDreamPlanDetailViewController>(
        self, platform::ui::KeyboardWillShowNotification,
        [](QVDreamPlanDetailViewController& page, const platform::Notification&) {
            page.keyboardWillShow();
        });
    center.addObserver<QVDreamPlanDetailViewController>(
        self, platform::ui::KeyboardWillHideNotification,
        [](QVDreamPlanDetailViewController& page, const platform::Notification&) {
            page.keyboardWillHidden();
        });
}

// The keyboard avoidance may lift the table so far that the title above the amount field leaves
// the top of the screen. This scrolls back just enough to show the title again, and remembers the
// offset from before the lift so that keyboardWillHidden can restore it.
void QVDreamPlanDetailViewController::keyboardWillShow() {
    auto cell = savingMoneyCell();
    auto table = tableView();
    if (!cell || !table || !cell->slider()) return;
    auto slider = cell->slider();
    // Another field being edited, or a lift made on some other scroll view, is not this page's
    // concern, and the offset is left alone.
    if (!slider->textField()->isFirstResponder()) return;
    const auto& avoidance = platform::ui::KeyboardAvoidance::sharedManager();
    if (avoidance.scrolledView() != table) return;
    auto title = slider->titleLabel();
    const double titleTop = title->convertRectToView(title->bounds(), table.get()).minY();
    const double offset = table->contentOffset().y;
    // The title is still at or below the visible top edge, so the lift needs no correction and
    // nothing is stored for later.
    if (titleTop >= offset) return;
    // Subtracting the lift gives the offset the user had. With an offset of 200 after a lift of
    // 150 and the title at 120, 50 is stored and the table goes back to 120.
    offsetBeforeKeyboard_ = offset - avoidance.scrolledDistance();
    // Rounding down keeps a title at a fractional position whole; rounding up would cut its first
    // pixels.
    table->setContentOffset(platform::ui::Point{0, std::floor(titleTop)});
}

void QVDreamPlanDetailViewController::keyboardWillHidden() {
    // Empty when keyboardWillShow changed nothing; the table then stays where it is.
    if (!offsetBeforeKeyboard_) return;
    const double before = *offsetBeforeKeyboard_;
    offsetBeforeKeyboard_.reset();
    auto table = tableView();
    if (!table) return;
    // The rows may have been reloaded while the keyboard was up, so the remembered offset is kept
    // within the range the table can scroll to now.
    table->setContentOffset(platform::ui::Point{
        0, std::clamp(before, table->minContentOffset().y, table->maxContentOffset().y)});
}

// Takes over the back swipe while the page is showing; viewWillDisappear gives it back, and the
// two calls have to stay paired. The stack is tidied here, once the push has finished, rather than
// during the transition.
void QVDreamPlanDetailViewController::viewDidAppear(bool animated) {
    QVTableViewController::viewDidAppear(animated);
    popGesture_.take(*this,
                     std::static_pointer_cast<QVDreamPlanDetailViewController>(shared_from_this()));
    handleRemoveSettingAndWebPages();
}

void QVDreamPlanDetailViewController::viewWillDisappear(bool animated) {
    QVTableViewController::viewWillDisappear(animated);
    // Keyboard notices caused by the next page must not scroll this table. viewWillAppear
    // registers the page again.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    popGesture_.giveBack(*this, this);
}

// Turns the back swipe into a press of the back button. Returning false stops the system's own
// pop, which would go to the page directly below instead of the nearest plan list. Other gestures
// begin as usual.
bool QVDreamPlanDetailViewController::gestureRecognizerShouldBegin(
    platform::ui::GestureRecognizer& g) {
    if (QVPopGestureTakeover::isPopGesture(*this, g)) {
        handleBackButtonEvent(nullptr);
        return false;
    }
    return true;
}

// ---- Loading

void QVDreamPlanDetailViewController::loadDreamPlanDetailDataNetRequest() {
    // Without a signed-in user no request is sent and the page keeps what it shows.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    showRequestToastView();
    auto request = QVLoadDreamPlanDetailRequest::initWithWithDreamPlanId(dreamPlanId_);
    auto weak = weakSelf();
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto self = weak.lock();
        if (!self) return;
        // Comes before the result is examined, so the loading animation ends on every outcome,
        // including the silent return after a log-out.
        self->hiddenLoadingAnimation();
        if (!failed && response) {
            auto parser = QVDreamPlanDetailParser::jsonParserWithSelfClass();
            parser->setDataDictionary(response->data());
            self->handleDreamPlanDetailDataEvent(parser);
            return;
        }
        // The session ended elsewhere: the log-out says so.
        const QVRequestError err = error.value_or(QVRequestError());
        if (!err.isNetError() && QVPortMgr::isKickedOffline(err.code())) return;
        // A plan shown stays under a toast; with none read yet the page claims no state and
        // the network view's reload asks again.
        self->showLoadFailure(self->detailItem_ != nullptr, err, [weak] {
            if (auto page = weak.lock()) page->loadDreamPlanDetailDataNetRequest();
        });
    });
}

void QVDreamPlanDetailViewController::showRequestToastView() { showLoadingAnimation(); }

void QVDreamPlanDetailViewController::showParserNotNetErrorToastView(const std::string& message) {
    showTextToastView(message);
}

// The view's reload button asks for the plan detail, whichever request brought the view up.
void QVDreamPlanDetailViewController::showNetworkBadView() {
    auto weak = weakSelf();
    QVBaseViewController::showNetworkBadView([weak](bool) {
        if (auto self = weak.lock()) self->loadDreamPlanDetailDataNetRequest();
    });
}

// Replaces the page's whole state with one reply. The order matters: both lists are emptied and
// refilled before the table reloads, and detailItem_ is stored before addProgressViewData, which
// reads the status from it.
void QVDreamPlanDetailViewController::handleDreamPlanDetailDataEvent(
    const std::shared_ptr<QVDreamPlanDetailParser>& parser) {
    hiddenLoadingAnimation();
    hideLoadFailure();
    itemList().clear();
    rowKinds_.clear();
    const auto detail = parser->detailItem();
    // A reload resets the chosen amount: "0" when the reply's surplusMoney is below 100, else
    // "100".
    savingMoney_ = detail->surplusMoney < QVMoney::fromFen(10000) ? "0" : "100";

    detailItem_ = detail;
    stopDialogItem_ = parser->stopDialogItem();
    autoTurnInItem_ = parser->dreamPlanAutoTurnInItem();
    accelerateItem_ = parser->accelerateItem();
    addProgressViewData(parser->progressItem());

    // The single place that adds rows. It pushes to both lists at once, because a row present in
    // only one of them would make the table cast an item to the wrong type.
    auto append = [this](std::shared_ptr<void> item, QVDreamPlanDetailRowKind kind) {
        itemList().push_back(std::move(item));
        rowKinds_.push_back(kind);
    };
    // The banner is independent of the plan's status and, being appended first, takes row 0 and
    // moves the others down by one. Code must therefore look at the row kind, not at a fixed row
    // number.
    if (detail->showOperationStatus == 1)
        append(parser->opreationItem(), QVDreamPlanDetailRowKind::Operation);
    bool menuShown = true;
    switch (detail->dreamStatus) {
        case QVDreamPlanStatusSaving:
            append(parser->savingMoneyItem(), QVDreamPlanDetailRowKind::SavingMoney);
            append(parser->tipsItem(), QVDreamPlanDetailRowKind::SavingMoneyTips);
            append(parser->dreamPlanAutoTurnInItem(), QVDreamPlanDetailRowKind::Accelerate);
            break;
        case QVDreamPlanStatusFinished:
            append(parser->finishedItem(), QVDreamPlanDetailRowKind::Finished);
            menuShown = false;
            break;
        case QVDreamPlanStatusStopped:
        case QVDreamPlanStatusExpired:
            append(parser->stopItem(), QVDreamPlanDetailRowKind::Stop);
            menuShown = false;
            break;
        default:
            break;
    }
    navigationBar()->setIsRightBarItemShow(menuShown);
    tableView()->reloadData();
    // savingMoney_ has just been reset, so the value passed on is either 0 or 100.
    handleAccelerateDreamPlanEvent(std::atof(savingMoney_.c_str()));
    if (detail->dreamPlanSavingCount == 0) handleDreamPlanSavingCountEvent();
    // The page may have been opened as saving while the reply says the plan has since ended; the
    // picture can then no longer be changed from here.
    if (changeBGButton_ && detail->dreamStatus != QVDreamPlanStatusSaving)
        changeBGButton_->setHidden(true);
}

// Fills the header from the progress record and then picks labels, colours and the ring's dot by
// plan status. A missing record leaves the header as it was.
void QVDreamPlanDetailViewController::addProgressViewData(
    const std::shared_ptr<QVDreamPlanDetailProgerssItem>& item) {
    if (!item) return;
    backgroundImageView_->setContentMode(platform::ui::ContentMode::ScaleAspectFill);
    backgroundImageView_->setClipsToBounds(true);
    loadBackgroundImageView(backgroundImageView_, item->backgroundImageUrl,
                            QVDreamPlanBlurImageCache::kPlaceholderName);
    titleLabel_->setText(item->goalDate);
    subTitleLabel_->setText(item->dreamPlanTitle);
    progresssTitleLabel_->setHidden(false);

    endProgress_ = item->progressFloat;
    // Has to come after endProgress_ is set, since the count stops at that field, and before
    // oldProgress_ is overwritten. A plan shown at 0.25 whose next reply says 0.5 counts from 25%
    // to 50%; an unchanged plan settles on its first tick.
    handlePercentAnimationBeginAnimation(oldProgress_, item->progressFloat);
    oldProgress_ = item->progressFloat;
    progressView_->setProgress(item->progressFloat);

    tipsLabel_->setText(item->dreamPlanTips);
    surplusMoneyLabel_->setText(item->surplusMoney);
    tipsImageView_->setImage(platform::media::Image::named(item->dreamPlanTipsImageName));
    // The tip's slot is measured from its text, so the header is laid out again after the text is
    // set.
    layoutHeaderViews();

    const auto status = detailItem_ ? detailItem_->dreamStatus : 0;
    const Color gold = QVColor::colorWithValue(0xFFC8A556);
    // A ring with no progress shows no dot and no pulsing.
    const bool atZero = item->progressFloat == 0;
    if (status == QVDreamPlanStatusSaving) {
        finishedStopTitleLabel_->setHidden(true);
        keepingDaysLabel_->setHidden(true);
        surplusMoneyLabel_->setHidden(false);
        progressView_->setDotImageName(KQVDreamPlanLightGoldImageName);
        progressView_->setProgressColor(gold);
        progressView_->setIsShowDotImage(!atZero);
        progressView_->setIsDotScaling(!atZero);
    } else if (status == QVDreamPlanStatusFinished) {
        finishedStopTitleLabel_->setHidden(false);
        finishedStopTitleLabel_->setText(KQVDreamPlanFinishedTitle);
        keepingDaysLabel_->setHidden(false);
        keepingDaysLabel_->setText(item->dreamPlanPeriod);
        surplusMoneyLabel_->setHidden(true);
        progressView_->setProgressColor(gold);
        progressView_->setIsShowDotImage(true);
    } else if (status == QVDreamPlanStatusStopped || status == QVDreamPlanStatusExpired) {
        finishedStopTitleLabel_->setHidden(false);
        finishedStopTitleLabel_->setText(KQVDreamPlanStoppedTitle);
        keepingDaysLabel_->setHidden(false);
        keepingDaysLabel_->setText(item->dreamPlanPeriod);
        surplusMoneyLabel_->setHidden(true);
        progressView_->setDotImageName(KQVDreamPlanGrayGoldImageName);
        progressView_->setProgressColor(Color::gray());
        progressView_->setIsShowDotImage(!atZero);
        progressView_->setIsDotScaling(false);
    }
}

// Can be called when no timer runs. Clearing the pointer as well as invalidating the timer lets
// the next count start from a clean state.
void QVDreamPlanDetailViewController::stopCountUpTimer() {
    if (!timer_) return;
    timer_->invalidate();
    timer_.reset();
}

void QVDreamPlanDetailViewController::handlePercentAnimationBeginAnimation(double begin,
                                                                           double endPercent) {
    (void)endPercent;  // the end is endProgress, set before the count starts
    // A reply that arrives during a count must end the old timer first, or two timers would
    // advance the same number.
    stopCountUpTimer();
    // Turns the fraction into whole percent and drops the rest, so 0.25 becomes 25; a negative
    // start counts from 0.
    flickerNumber_ = static_cast<long>(std::max(begin, 0.0) * 100);
    auto weak = weakSelf();
    timer_ = platform::Timer::scheduledTimer(kCountUpInterval, true, [weak](platform::Timer&) {
        if (auto self = weak.lock()) self->handlePercentLabelAnimation();
    });
}

// One tick: shows the current number, advances it, and checks for the end. The last tick writes
// the exact end value over the number just shown, so the label finishes right even if the step
// jumps past it or the new progress is lower than the old one.
void QVDreamPlanDetailViewController::handlePercentLabelAnimation() {
    progressLabel_->setText(dreamDetailPercent(flickerNumber_));
    flickerNumber_ += kCountUpStep;
    if (static_cast<double>(flickerNumber_) >= endProgress_ * 100) {
        stopCountUpTimer();
        progressLabel_->setText(dreamDetailPercentRounded(endProgress_ * 100));
    }
}

// Keeps the chosen amount on the page and passes it to the accelerate row if that cell exists.
// Cells made later read it from savingMoney_.
void QVDreamPlanDetailViewController::setSavingMoney(std::string amount) {
    savingMoney_ = std::move(amount);
    if (auto cell = detailAccelerateCell()) cell->setSavingMoney(savingMoney_);
}

// ---- Table

long QVDreamPlanDetailViewController::tableView_numberOfRowsInSection(platform::ui::TableView&,
                                                                      long) {
    return static_cast<long>(rowKinds_.size());
}

// Picks the cell by the row's kind and binds the item stored under the same row number. Blocks
// given to cells hold the page weakly, since the page's table owns the cells.
std::shared_ptr<platform::ui::TableViewCell>
QVDreamPlanDetailViewController::tableView_cellForRowAtIndexPath(
    platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A negative row turns into a huge number in the cast above, so this one check covers both
    // ends of the range.
    if (row >= rowKinds_.size()) return cellForSpace(tableView);
    auto weak = weakSelf();
    switch (rowKinds_[row]) {
        case QVDreamPlanDetailRowKind::Operation: {
            auto cell = std::static_pointer_cast<QVDreamPlanDetailOperationCell>(
                tableView.dequeueReusableCellWithIdentifier(
                    QVDreamPlanDetailOperationCell::kIdentifier, indexPath));
            auto item = itemAt<QVDreamPlanDetailOpreationItem>(row);
            cell->setOperationItem(item);
            // The banner keeps only its record.
            cell->setOperationBlock([item] {
                QVBuriedPointTool::dream02ModuleBuriedPointEvent("dream02024");
                if (item && !item->operationLinkUrl.empty())
                    QVBaseUICommon::showWebViewControllerWithUrl(item->operationLinkUrl);
            });
            return cell;
        }
        case QVDreamPlanDetailRowKind::SavingMoney: {
            auto cell = std::static_pointer_cast<QVDreamPlanDetailSavingMoneyCell>(
                tableView.dequeueReusableCellWithIdentifier(
                    QVDreamPlanDetailSavingMoneyCell::kIdentifier, indexPath));
            cell->setAccelerateBlock([weak](double amount) {
                if (auto self = weak.lock()) self->handleAccelerateDreamPlanEvent(amount);
            });
            // Remembered so that keyboardWillShow can find the slider and its title without
            // searching the table.
            savingMoneyCell_ = cell;
            // A cell made or reused after scrolling gets the amount chosen so far, not its
            // default.
            cell->setSavingMoneyAmount(savingMoney_);
            return cell;
        }
        case QVDreamPlanDetailRowKind::SavingMoneyTips: {
            auto cell = std::static_pointer_cast<QVDreamPlanDetailSavingMoneyTipsCell>(
                tableView.dequeueReusableCellWithIdentifier(
                    QVDreamPlanDetailSavingMoneyTipsCell::kIdentifier, indexPath));
            auto item = itemAt<QVDreamPlanDeatilSavingMoneyTipsItem>(row);
            savingMoneyTipsItem_ = item;
            // When the last deal has type 1, its own text replaces the usual tip. The text is
            // written into the record before setItem hands that record to the cell.
            if (autoTurnInItem_ && autoTurnInItem_->lastDealingType == 1) {
                cell->setDreamPlanDetailTipShowType(QVDreamPlanDetailTipShowTypeDescription);
                if (item) item->tipsDescription = autoTurnInItem_->lastDealingTips;
            }
            cell->setItem(item);
            cell->setBuyEventBlock([weak] {
                auto self = weak.lock();
                if (!self) return;
                // Closes the keyboard before leaving, so the amount field is not still being
                // edited when the next page is pushed.
                platform::ui::endEditing(*self->view(), true);
                QVBuriedPointTool::dream02ModuleBuriedPointEvent("dream02012");
                auto page = QVAppRoutes::makeScreen(KQVCurrentBabyViewControllerName, {});
                // When the route gives no page, or there is no navigation controller, the user
                // gets a short notice instead of a tap without effect.
                if (page && self->navigationController())
                    self->navigationController()->pushViewController(page, true);
                else
                    self->showTextToastView(KQVDreamPlanComingSoon);
            });
            savingMoneyTipCell_ = cell;
            return cell;
        }
        case QVDreamPlanDetailRowKind::Accelerate:
            return handleAccelerateCell(tableView, itemAt<QVDreamPlanAutoTurnInItem>(row));
        case QVDreamPlanDetailRowKind::Finished: {
            auto cell = std::static_pointer_cast<QVDreamPlanDetailFinishedCell>(
                tableView.dequeueReusableCellWithIdentifier(
                    QVDreamPlanDetailFinishedCell::kIdentifier, indexPath));
            cell->setFinishedItem(itemAt<QVDreamPlanDetailFinishedItem>(row));
            return cell;
        }
        case QVDreamPlanDetailRowKind::Stop: {
            auto cell = std::static_pointer_cast<QVDreamPlanDetailStopCell>(
                tableView.dequeueReusableCellWithIdentifier(QVDreamPlanDetailStopCell::kIdentifier,
                                                            indexPath));
            cell->setStopItem(itemAt<QVDreamPlanDetailStopItem>(row));
            return cell;
        }
    }
    return cellForSpace(tableView);
}

// Uses the same row kinds as the cell callback, so both must know every kind; a row out of range
// takes no height.
double QVDreamPlanDetailViewController::tableView_heightForRowAtIndexPath(
    platform::ui::TableView&, const platform::ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= rowKinds_.size()) return 0;
    switch (rowKinds_[row]) {
        case QVDreamPlanDetailRowKind::Operation:
            return QVDreamPlanDetailOperationCell::cellHeight();
        case QVDreamPlanDetailRowKind::SavingMoney:
            return QVDreamPlanDetailSavingMoneyCell::cellHeight();
        case QVDreamPlanDetailRowKind::SavingMoneyTips:
            return QVDreamPlanDetailSavingMoneyTipsCell::cellHeight();
        case QVDreamPlanDetailRowKind::Accelerate:
            return QVDreamPlanDetailAccelerateCell::cellHeight();
        case QVDreamPlanDetailRowKind::Finished:
            return QVDreamPlanDetailFinishedCell::cellHeight();
        case QVDreamPlanDetailRowKind::Stop:
            return QVDreamPlanDetailStopCell::cellHeight();
    }
    return 0;
}

void QVDreamPlanDetailViewController::scrollViewDidScroll(platform::ui::ScrollView& scrollView) {
    // The sign is turned so that the value can be added to the picture's height: scrolling up by
    // 100 stores -100.
    progressContainViewTopConstraint_ = -scrollView.contentOffset().y;
    layoutHeaderViews();
}

// ---- Navigation

void QVDreamPlanDetailViewController::handleBackEvent(QVSender sender) {
    handleBackButtonEvent(sender);
}

void QVDreamPlanDetailViewController::handleBackButtonEvent(QVSender) {
    auto nav = navigationController();
    if (!nav) return;
    // Every list page below reloads when it shows again; back goes to the nearest one.
    std::shared_ptr<ViewController> lastList;
    // The stack runs from the root to the top, so the last list found is the nearest one. The loop
    // does not stop at the first hit, because every list on the way has to be told to repeat its
    // animation.
    for (const auto& vc : nav->viewControllers()) {
        if (auto list = std::dynamic_pointer_cast<QVDreamPlanListViewController>(vc)) {
            list->setIsAnimationRepeat(true);
            lastList = vc;
        }
    }
    if (lastList) {
        nav->popToViewController(lastList, true);
    } else {
        // Reached when no list is in the stack, for instance after handleDreamPlanSavingCountEvent
        // has taken it out.
        nav->popToRootViewControllerAnimated(true);
    }
}

// Takes the plan set-up and web pages out from under this page, so back does not lead into a
// finished form. A stack of root, list, set-up, web, detail becomes root, list, detail.
void QVDreamPlanDetailViewController::handleRemoveSettingAndWebPages() {
    auto nav = navigationController();
    if (!nav) return;
    std::vector<std::shared_ptr<ViewController>> kept;
    bool removed = false;
    for (const auto& vc : nav->viewControllers()) {
        const bool wizard = dreamDetailIs<QVDreamPlanSettingViewController>(vc);
        // Besides the type, the reported class name is compared, which also catches a page that
        // carries this name without being of that C++ type.
        const bool web = dreamDetailIs<QVWKWebViewController>(vc) ||
                         (vc && vc->className() == "QVWKWebViewController");
        if ((wizard || web) && vc.get() != this) {
            removed = true;
            continue;
        }
        kept.push_back(vc);
    }
    // The stack is replaced without animation, and only if something was removed, so an ordinary
    // appearance leaves navigation untouched.
    if (removed) nav->setViewControllers(std::move(kept), false);
}

// Called when the reply counts no saving plans. It drops the plan list, together with the history
// page if there is one, so that back skips them: root, list, history, detail becomes root, detail.
// If a kind occurs more than once, the one nearest the top is dropped.
void QVDreamPlanDetailViewController::handleDreamPlanSavingCountEvent() {
    auto nav = navigationController();
    if (!nav) return;
    std::shared_ptr<ViewController> list, history;
    for (const auto& vc : nav->viewControllers()) {
        if (dreamDetailIs<QVDreamPlanListViewController>(vc)) list = vc;
        if (dreamDetailIs<QVDreamPlanAssetsViewController>(vc)) history = vc;
    }
    std::vector<std::shared_ptr<ViewController>> drop;
    if (list) {
        drop.push_back(list);
        if (history) drop.push_back(history);
    } else if (history && dreamPlanAssetsDetailListType_ == QVDreamPlanAssetsDetailListTypeSaving) {
        drop.push_back(history);
    }
    if (drop.empty()) return;
    std::vector<std::shared_ptr<ViewController>> kept;
    for (const auto& vc : nav->viewControllers()) {
        if (std::find(drop.begin(), drop.end(), vc) == drop.end()) kept.push_back(vc);
    }
    nav->setViewControllers(std::move(kept), false);
}

// The same test chooses both the recorded event and the page, so the two agree. A missing item
// counts as no turn-in and opens the set-up form.
void QVDreamPlanDetailViewController::handleAutoTurnInEvent() {
    const bool viewing = autoTurnInItem_ && autoTurnInItem_->autoTurnInType == 1;
    QVBuriedPointTool::dream01ModuleBuriedPointEvent(viewing ? "dream01024" : "dream01023");
    // A plan with a turn-in goes to its management page, else to the set-up form.
    std::shared_ptr<ViewController> page;
    if (viewing) {
        auto manage = ViewController::make<QVManageAutoTurnInViewController>();
        manage->setDreamPlanId(dreamPlanId_);
        page = manage;
    } else {
        auto form = ViewController::make<QVAutoTurnInViewController>();
        form->setDreamPlanId(dreamPlanId_);
        form->setAutoTurnInViewControllerType(QVAutoTurnInViewControllerTypeAdd);
        page = form;
    }
    // The push goes to the main page's navigation controller when a main page exists, and to this
    // page's own otherwise. With neither there is nowhere to push, and the new page is dropped.
    auto main = QVAppRoutes::shared().mainViewController();
    auto nav = main ? main->navigationController() : navigationController();
    if (!nav) return;
    nav->pushViewController(page, true);
}

// ---- More-menu

void QVDreamPlanDetailViewController::handlePlanMoreEvent(QVSender) {
    QVBuriedPointTool::dream02ModuleBuriedPointEvent("dream02014");
    platform::ui::endEditing(*view(), true);
    auto weak = weakSelf();
    QVActionSheetViewMgr::showActionSheetViewInViewController(
        shared_from_this(),
        QVActionSheetViewMgr::configActionSheetItemArray(
            {KQVDreamPlanStopMenuTitle, KQVDreamPlanIntroduceMenuTitle, "取消"}),
        [weak](long index) {
            // The sheet is dismissed before the choice is handled, as the choice may bring up a
            // dialog or another page.
            QVActionSheetViewMgr::hiddenActionSheetViewControllerCompletion(nullptr);
            if (auto self = weak.lock()) self->handleActionSheetClickEvent(index);
        });
}

void QVDreamPlanDetailViewController::handleActionSheetClickEvent(long index) {
    if (index == 0) {
        // Stopping is refused while a turn-in deal is processed.
        if (autoTurnInItem() && autoTurnInItem()->dealingType == 1) {
            showDialogViewWithTitle("提示", "您有正在转入处理中的交易，暂时不能终止梦想计划",
                                    platform::ui::TextAlignment::Left, "我知道了");
            return;
        }
        handleShowStopDialogEvent();
    } else if (index == 1) {
        QVBuriedPointTool::dream02ModuleBuriedPointEvent("dream02015");
        if (detailItem() && !detailItem()->dreamPlanIntroduceUrl.empty())
            QVBaseUICommon::showWebViewControllerWithUrl(detailItem()->dreamPlanIntroduceUrl);
    } else if (index == 2) {
        QVBuriedPointTool::dream02ModuleBuriedPointEvent("dream02017");
    }
}

// ---- Background picture

void QVDreamPlanDetailViewController::loadBackgroundImageView(
    const std::shared_ptr<platform::ui::ImageView>& imageView, const std::string& urlStr,
    const std::string& placeholderName) {
    QVDreamPlanBlurImageCache::loadBackgroundImageView(imageView, urlStr, placeholderName);
}

void QVDreamPlanDetailViewController::downLoadBackgroundImageViewFromUrlStr(
    const std::shared_ptr<platform::ui::ImageView>& imageView, const std::string& urlStr,
    const std::string& placeholderName) {
    QVDreamPlanBlurImageCache::downLoadBackgroundImageViewFromUrlStr(imageView, urlStr,
                                                                     placeholderName);
}

// Opens the picture browser for this plan, handing over the plan's id. If the route gives no page,
// a notice is shown instead.
void QVDreamPlanDetailViewController::handleShowPhotosBrowserVCEvent(QVSender) {
    QVBuriedPointTool::dream02ModuleBuriedPointEvent("dream02025");
    auto page = QVAppRoutes::makeScreen(kDreamDetailPhotosBrowserName, dreamPlanId_);
    if (!page || !navigationController()) {
        showTextToastView(KQVDreamPlanComingSoon);
        return;
    }
    navigationController()->pushViewController(page, true);
}

// Uploads a new background picture and shows the outcome. Success goes on to
// handleSettingBgViewEvent; a failure shows the network view, nothing at all when the session was
// ended elsewhere, or the error's message.
void QVDreamPlanDetailViewController::netDreamPlanUpdateBgImageRequest(
    const std::string& imageData) {
    // Checked before the loading animation starts, which would otherwise have no reply to end it.
    if (imageData.empty()) return;
    showLoadingAnimation();
    auto request = QVDreamPlanBgImageUploadRequest::initWithDreamPlanId(dreamPlanId_, "");
    auto weak = weakSelf();
    request->startUploadImageDataRequest(
        imageData, [weak](bool failed, std::shared_ptr<QVBaseResponse> response,
                          std::optional<QVRequestError> error) {
            // Views are touched on the main loop only.
            platform::DispatchQueue::mainQueue()->async([weak, failed, response, error] {
                auto self = weak.lock();
                if (!self) return;
                self->hiddenLoadingAnimation();
                if (!failed && response) {
                    self->handleSettingBgViewEvent(response->data().value_or(nlohmann::json()));
                    return;
                }
                if (error && error->isNetError()) {
                    self->showNetworkBadView();
                    return;
                }
                // A failure without an error is tested as code 0, and the toast below then takes
                // its text from a default error.
                if (QVPortMgr::isKickedOffline(error ? error->code() : 0)) return;
                self->showTextToastView(error ? error->messageForError()
                                              : QVRequestError().messageForError());
            });
        });
}

// Tells the user the picture has changed and loads the new one into the first detail page found
// from the bottom of the stack. The page is searched for because the one that receives the reply
// need not be the one to update. A reply without a body reaches the parser as a JSON null.
void QVDreamPlanDetailViewController::handleSettingBgViewEvent(const nlohmann::json& data) {
    auto parser = QVDreamPlanUpdateBgImageParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    showTextToastView("更换成功");
    auto nav = navigationController();
    if (!nav) return;
    for (const auto& vc : nav->viewControllers()) {
        if (auto page = std::dynamic_pointer_cast<QVDreamPlanDetailViewController>(vc)) {
            auto imageView = page->backgroundImageView();
            if (!imageView) return;
            imageView->setContentMode(platform::ui::ContentMode::ScaleAspectFill);
            imageView->setClipsToBounds(true);
            page->loadBackgroundImageView(imageView, parser->itemInfo()->imageUrl,
                                          QVDreamPlanBlurImageCache::kPlaceholderName);
            // Stops after one detail page; any others higher in the stack keep their picture.
            return;
        }
    }
}

// ---- Dialogs

void QVDreamPlanDetailViewController::showDialogViewWithTitle(
    OptString title, OptString message, platform::ui::TextAlignment textAlignment,
    OptString okTitle) {
    showDialogViewWithController(shared_from_this(), std::move(title), std::move(message),
                                 textAlignment, std::move(okTitle), std::nullopt, nullptr, nullptr);
}

// The two-button form, where okClickBlock runs on confirmation and cancelling has no action of its
// own.
void QVDreamPlanDetailViewController::showDialogViewWithTitle(
    OptString title, OptString message, platform::ui::TextAlignment textAlignment,
    OptString okTitle, OptString cancelTitle, VoidBlock okClickBlock) {
    showDialogViewWithController(shared_from_this(), std::move(title), std::move(message),
                                 textAlignment, std::move(okTitle), std::move(cancelTitle),
                                 std::move(okClickBlock), nullptr);
}

// Both short forms end up here, so this is the place to change behaviour for the page's dialogs.
// It wraps the confirm block to record the tap first, then hands over to the base class, named
// explicitly because an unqualified call would come back to this method.
void QVDreamPlanDetailViewController::showDialogViewWithController(
    const std::shared_ptr<platform::ui::ViewController>& controller, OptString title,
    OptString message, platform::ui::TextAlignment textAlignment, OptString okTitle,
    OptString cancelTitle, VoidBlock okClickBlock, VoidBlock cancelClickBlock) {
    QVTableViewController::showDialogViewWithController(
        controller, std::move(title), std::move(message), textAlignment, std::move(okTitle),
        std::move(cancelTitle),
        [ok = std::move(okClickBlock)] {
            QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01047");
            // The one-button form passes no block, and calling an empty std::function would throw.
            if (ok) ok();
        },
        std::move(cancelClickBlock));
}
