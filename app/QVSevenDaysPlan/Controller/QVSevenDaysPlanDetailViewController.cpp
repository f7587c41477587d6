/*
 * Loads the plan's detail and shows it as a circle header, a short table and a footer, rebuilt
 * from each successful reply in handleUpdateSevenDaysPlanSuccess. productSaleStatus_ picks the
 * header's look: 1 shows the percentage sold, 2 reads sold out, 3 shows when the next sale starts.
 * Two timers write to the same progress label, one for the percentage and one for the clock, so
 * both are closed before a new reply is applied. When the clock reaches zero the page asks for the
 * detail again, a limited number of times. itemList() and rowKinds_ describe the same rows and
 * must be filled together.
 */
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanDetailViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDate.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysDetail/QVSevenDayPlanDetailTipViewController.h"
#include "QVSevenDaysPlan/Model/ProtocolModel/Info/QVSevenDaysPlanDetailRequests.h"
#include "QVSevenDaysPlan/View/DetailBuyView/QVDetailCenterContentCell.h"
#include "QVSevenDaysPlan/View/DetailBuyView/QVSevenDayDetailCircleView.h"
#include "QVSevenDaysPlan/View/DetailBuyView/QVSevenDaysDetailFooterView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Image.h"

using namespace platform::ui;

namespace {

constexpr double kDetailHeaderHeight = 330;
constexpr double kDetailCircleSide = 220;
// Above this the header shows the sale's date, at or below it a ticking clock.
constexpr double kCountDownWindow = 43200;  // 12 hours, in seconds
const std::uint32_t kDetailLightBackground = 0xFFF4F2ED;
const std::uint32_t kDetailDarkBackground = 0xFF373737;

std::shared_ptr<Label> sevenDaysHeaderLabel(View& parent, double size, std::uint32_t colour) {
    auto label = View::make<Label>();
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(colour));
    label->setTextAlignment(TextAlignment::Center);
    parent.addSubview(label);
    return label;
}

// "%ld%%" with the figure in the thin number font of 45 and the sign in the system font of 21.
void sevenDaysFillPercent(Label& label, std::int64_t percent) {
    const std::string text = std::to_string(percent) + "%";
    // fillLabel may give nothing; the plain text then still shows the figure.
    if (auto styled = QVBaseUICommon::fillLabel(text, QVFont::aileronThinFontSize(45), 21))
        label.setAttributedText(*styled);
    else
        label.setText(text);
}

void sevenDaysFillAmount(Label& label, const std::string& text, double numberSize,
                         double yuanSize) {
    if (auto styled = QVBaseUICommon::fillLabel(text, QVFont::aileronThinFontSize(numberSize),
                                                QVFont::fontSize(yuanSize)))
        label.setAttributedText(*styled);
    else
        label.setText(text);
}

// With radius 0 the shadow is not blurred: it is a pale copy of the text one point lower, which
// reads as an engraved edge.
void sevenDaysShadeLabel(Label& label) {
    label.layer().setShadowColor(Color::white());
    label.layer().setShadowOpacity(0.44);
    label.layer().setShadowOffset({0, 1});
    label.layer().setShadowRadius(0);
}

}  // namespace

// Closes both timers. The close methods test the members directly; countTimer() would not do here,
// as it calls shared_from_this when the timer is missing, and that throws once the last owner has
// gone.
QVSevenDaysPlanDetailViewController::~QVSevenDaysPlanDetailViewController() {
    handleCloseCountTimeTimerEvent();
}

// ---- Setting up

void QVSevenDaysPlanDetailViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    setTitle(kTitle);
    setupSubViews();
}

// The table and the dark strips start hidden; handleUpdateSevenDaysPlanSuccess reveals them when
// there is something to show.
void QVSevenDaysPlanDetailViewController::setupSubViews() {
    view()->setBackgroundColor(QVColor::colorWithValue(kDetailLightBackground));
    auto bar = navigationBar();
    bar->setBarTitle(kTitle);
    bar->setBackgroundColor(QVColor::colorWithValue(kDetailLightBackground));
    bar->setTitleColor(QVColor::colorWithValue(0xFF4F401F));
    // The plan's own back arrow where the resources have it; the bar's usual one otherwise.
    if (platform::media::Image::named("navigationbar_back_normal_sevendayplan")) {
        bar->setLeftNormalImageName(std::string("navigationbar_back_normal_sevendayplan"));
        bar->setLeftHighLightImageName(std::string("navigationbar_back_highlight_sevendayplan"));
    }

    QVDetailCenterContentCell::registerNib();
    QVSevenDaysPlanProductDetailCell::registerNib();

    auto table = tableView();
    table->setBackgroundColor(Color::clear());
    table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    table->setAccessibilityIdentifier("sevenDaysDetailTable");
    // The pull-to-refresh header (installed at the first appearance) calls refreshControl.
    setShowPullToRefresh(true);
    if (isIPhoneX()) tableViewTopConstraint_ = 88;

    bottomBlackView_ = View::make<View>();
    bottomBlackView_->setBackgroundColor(QVColor::colorWithValue(kDetailDarkBackground));
    bottomBlackView_->setHidden(true);
    view()->insertSubview(bottomBlackView_, 0);
    bottomHomeIndicatorView_ = View::make<View>();
    bottomHomeIndicatorView_->setBackgroundColor(QVColor::colorWithValue(kDetailDarkBackground));
    bottomHomeIndicatorView_->setHidden(true);
    view()->addSubview(bottomHomeIndicatorView_);

    buildHeader();
    // The table shows once the first reply has come.
    table->setHidden(true);
    // An empty list means nothing is on show yet, which the failure branch of the request relies
    // on.
    itemList().clear();
}

void QVSevenDaysPlanDetailViewController::buildHeader() {
    const double width = QVDeviceInfo::screenWidth();
    circleView_ = View::make<View>(Rect{0, 0, width, kDetailHeaderHeight});
    circleView_->setBackgroundColor(QVColor::colorWithValue(kDetailLightBackground));
    circleView_->setAccessibilityIdentifier("sevenDaysDetailHeader");
    circle_ = View::make<QVSevenDayDetailCircleView>(
        Rect{(width - kDetailCircleSide) / 2, 20, kDetailCircleSide, kDetailCircleSide});
    circleView_->addSubview(circle_);
    // The labels join circleView_ after the circle, so they are drawn over it rather than under
    // it.
    progressDescriptionLabel_ = sevenDaysHeaderLabel(*circleView_, 13, 0xFF9B8A64);
    progressLabel_ = sevenDaysHeaderLabel(*circleView_, 27, 0xFF4F401F);
    progressLabel_->setAccessibilityIdentifier("sevenDaysProgressLabel");
    todayHaveSoldAmountLabel_ = sevenDaysHeaderLabel(*circleView_, 21, 0xFF4F401F);
    todayHaveSoldAmountDescriptionLabel_ = sevenDaysHeaderLabel(*circleView_, 12, 0xFF9B8A64);
    todayHaveSoldAmountDescriptionLabel_->setText("今日已售金额");
    todaySurplusAmountLabel_ = sevenDaysHeaderLabel(*circleView_, 21, 0xFF4F401F);
    todaySurplusAmountDescriptionLabel_ = sevenDaysHeaderLabel(*circleView_, 12, 0xFF9B8A64);
    todaySurplusAmountDescriptionLabel_->setText("今日剩余金额");
    nextSaleAmountLabel_ = sevenDaysHeaderLabel(*circleView_, 29, 0xFF4F401F);
    nextSaleAmountDescriptionLabel_ = sevenDaysHeaderLabel(*circleView_, 12, 0xFF9B8A64);
    nextSaleAmountDescriptionLabel_->setText("下期发售金额");
    for (auto* label : {&todayHaveSoldAmountLabel_, &todayHaveSoldAmountDescriptionLabel_,
                        &todaySurplusAmountLabel_, &todaySurplusAmountDescriptionLabel_,
                        &nextSaleAmountLabel_, &nextSaleAmountDescriptionLabel_})
        (*label)->setHidden(true);
    layoutHeader();
}

// Places the header's labels from the current offsets. A status change only sets offsets and
// leaves the moving to this method.
void QVSevenDaysPlanDetailViewController::layoutHeader() {
    const double width = circleView_->bounds().size.width;
    const double circleTop = circle_->frame().origin.y;
    progressDescriptionLabel_->setFrame(
        {{0, circleTop + 40 + progressDescriptionTopLayoutConstraint_}, {width, 18}});
    progressLabel_->setFrame({{0, circleTop + progressLabelTopLayoutConstraint_}, {width, 50}});
    // 20 + 220 - 40 = 200, so the amounts start from the circle's lowest 40 points. On sale, with
    // an offset of 20, a figure spans 220 to 248 and its caption starts at 250.
    const double amountsTop = circleTop + kDetailCircleSide - 40;
    const double half = width / 2;
    todayHaveSoldAmountLabel_->setFrame(
        {{0, amountsTop + todayHaveSoleAmountTopLayoutConstraint_}, {half, 28}});
    todayHaveSoldAmountDescriptionLabel_->setFrame(
        {{0, amountsTop + todayHaveSoleAmountTopLayoutConstraint_ + 30}, {half, 16}});
    todaySurplusAmountLabel_->setFrame(
        {{half, amountsTop + todaySurplusAmountTopLayoutConstraint_}, {half, 28}});
    todaySurplusAmountDescriptionLabel_->setFrame(
        {{half, amountsTop + todaySurplusAmountTopLayoutConstraint_ + 30}, {half, 16}});
    nextSaleAmountLabel_->setFrame({{0, amountsTop + 20}, {width, 34}});
    nextSaleAmountDescriptionLabel_->setFrame({{0, amountsTop + 56}, {width, 16}});
}

void QVSevenDaysPlanDetailViewController::viewDidLayoutSubviews() {
    QVTableViewController::viewDidLayoutSubviews();
    const Rect bounds = view()->bounds();
    auto table = tableView();
    const double top = std::max(tableViewTopConstraint_, navigationBar()->frame().origin.y +
                                                             navigationBar()->frame().size.height);
    table->setFrame({{0, top}, {bounds.size.width, bounds.size.height - top}});
    bottomBlackView_->setFrame(
        {{0, bounds.size.height / 2}, {bounds.size.width, bounds.size.height / 2}});
    bottomHomeIndicatorView_->setFrame(
        {{0, bounds.size.height - 34}, {bounds.size.width, isIPhoneX() ? 34.0 : 0.0}});
}

// ---- Appearing

void QVSevenDaysPlanDetailViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    QVBaseUICommon::updateStatusBarStyle(StatusBarStyle::Default);
    // Gives the sale-open reloads in notifyCountTimeCallBack a fresh allowance for this showing.
    saleOpenReloads_ = 0;
    sendSevenDaysDetailNetRequestFromPullDown(false);
}

void QVSevenDaysPlanDetailViewController::viewWillDisappear(bool animated) {
    QVTableViewController::viewWillDisappear(animated);
    QVBaseUICommon::updateStatusBarStyle(StatusBarStyle::LightContent);
}

void QVSevenDaysPlanDetailViewController::handleBackEvent(QVSender) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void QVSevenDaysPlanDetailViewController::pullToRefreshAction() { refreshControl(); }

// A pull renews the allowance of sale-open reloads too. Passing true leaves out the loading toast,
// since the pull header already shows the wait.
void QVSevenDaysPlanDetailViewController::refreshControl() {
    saleOpenReloads_ = 0;
    sendSevenDaysDetailNetRequestFromPullDown(true);
}

// ---- Loading

void QVSevenDaysPlanDetailViewController::showRequestToastView() { showLoadingAnimation(); }

void QVSevenDaysPlanDetailViewController::showParserNotNetErrorToastView(
    const QVRequestError& error) {
    showTextToastView(error.messageForError(), 1.5);
}

void QVSevenDaysPlanDetailViewController::handleShowNetworkBadEvent() {
    std::weak_ptr<QVSevenDaysPlanDetailViewController> weak =
        std::static_pointer_cast<QVSevenDaysPlanDetailViewController>(shared_from_this());
    showNetworkBadView([weak](bool) {
        if (auto page = weak.lock()) page->sendSevenDaysDetailNetRequestFromPullDown(false);
    });
}

void QVSevenDaysPlanDetailViewController::sendSevenDaysDetailNetRequestFromPullDown(bool pullDown) {
    if (!pullDown) showRequestToastView();
    auto page = std::static_pointer_cast<QVSevenDaysPlanDetailViewController>(shared_from_this());
    auto request = std::make_shared<QVSevenDaysPlanDetailRequest>();
    // The completion owns the page, so a page popped while waiting lives until the completion is
    // released, and its members can be used here without a check.
    request->startRequestWithCompletionBlock([page](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        // Both waiting signs end before the outcome is looked at, so neither the toast nor the
        // pull header is left running after a failure.
        page->hiddenLoadingAnimation();
        if (page->isRefreshViewAnimating()) page->stopRefreshAction();
        if (!failed) {
            page->handleUpdateSevenDaysPlanSuccess(response);
            return;
        }
        const QVRequestError err = error.value_or(QVRequestError());
        // No answer at all (no network, the server down or unreadable): the page says so and
        // offers a retry instead of staying blank.
        // A refusal tells over the page it has; with nothing on show the page says the
        // server's words in itself.
        if (err.domain() != KQVRequestErrorServerDomain) {
            page->handleShowNetworkBadEvent();
        } else if (!QVPortMgr::isKickedOffline(err.code())) {
            // Codes that isKickedOffline knows do not get here, and the page adds no message for
            // them. Otherwise a non-empty list means a page is on show, since every successful
            // reply adds at least the blank row.
            if (!page->itemList().empty()) {
                page->showParserNotNetErrorToastView(err);
                return;
            }
            std::weak_ptr<QVSevenDaysPlanDetailViewController> weak = page;
            page->showLoadFailure(false, err, [weak] {
                if (auto again = weak.lock())
                    again->sendSevenDaysDetailNetRequestFromPullDown(false);
            });
        }
    });
}

// Replaces the whole state from one reply. The order matters: timers stop, fields are copied, rows
// are rebuilt, the header takes its state, and only then is the table shown and reloaded.
void QVSevenDaysPlanDetailViewController::handleUpdateSevenDaysPlanSuccess(
    const std::shared_ptr<QVBaseResponse>& response) {
    auto parser = QVSevenDaysPlanDetailParser::jsonParserWithSelfClass();
    parser->setDataDictionary(response ? response->data() : std::nullopt);
    itemList().clear();
    // A tick of the old clock or count-up must not write into the header once the new figures are
    // in. When the state leaves 3, nothing further down would close the clock.
    handleCloseCountTimeTimerEvent();

    serverTime_ = response ? response->hostServerTime() : 0;
    buyButtonStatus_ = parser->buyButtonStatus();
    productSaleStatus_ = parser->productSaleStatus();
    sevenDayPlanStatus_ = parser->sevenDayPlanStatus();
    todaySalesStatusItem_ = parser->todaySalesStatusItem();
    nextTermSalesStatusItem_ = parser->nextTermSalesStatusItem();

    if (productSaleStatus_ == 1) {
        const std::int64_t rate = todaySalesStatusItem_.todayHaveSoldRate;
        // The count-up runs only when the rate differs from the last one it was started for. An
        // equal rate is written at once, which also completes a count-up that the close above cut
        // short: stopped at 20 on the way to 45, it jumps to 45.
        if (todayHaveSoldRate_ == rate) {
            setPercentText(rate);
        } else {
            handlePercentAnimationBeginAnimation(0, rate);
            todayHaveSoldRate_ = rate;
        }
    }

    // The rows keep copies: the parser's records are overwritten by the next reply.
    if (auto content = parser->detailCenterContentItem())
        itemList().push_back(std::make_shared<QVDetailCenterContentItem>(*content));
    for (const auto& introduce : parser->productIntroduceList())
        itemList().push_back(std::make_shared<QVProductIntroduceItem>(*introduce));
    itemList().push_back(std::make_shared<QVSevenDayPlanDetailBlankItem>());
    // Parallel to itemList(), in the same order. A centre record and three introductions give
    // CenterContent, Introduce, Introduce, Introduce, Blank. The table methods choose the item's
    // type by this kind, so a slip in the order would read a record as the wrong type.
    rowKinds_.clear();
    if (parser->detailCenterContentItem()) rowKinds_.push_back(RowKind::CenterContent);
    rowKinds_.insert(rowKinds_.end(), parser->productIntroduceList().size(), RowKind::Introduce);
    rowKinds_.push_back(RowKind::Blank);

    // In state 3 the caption set here may still follow the previous isShowCountDown_; the tick
    // started below updates the flag and calls this method again.
    handleAdjustTopViewShowStatusEvent();
    if (productSaleStatus_ == 3) {
        // The circle drawn below takes its fraction from this field, so a product still waiting
        // for its sale gets 0.
        todaySalesStatusItem_.todayHaveSoldRate = 0;
        handleAdjustCurrentTimeEvent();
    }

    // The second argument is the sold share as a fraction: 45 percent goes in as 0.45. It is read
    // after the waiting state has set the rate to 0.
    circle_->createCircle(static_cast<float>(2.96706),
                          static_cast<float>(todaySalesStatusItem_.todayHaveSoldRate) / 100.0f);
    std::weak_ptr<QVSevenDaysPlanDetailViewController> weak =
        std::static_pointer_cast<QVSevenDaysPlanDetailViewController>(shared_from_this());
    // The page owns the circle, so a block that owned the page could keep both alive for good. The
    // flag is passed on to the swipe-back gesture, both on the root controller and through the
    // class-wide setter.
    circle_->setGestureRecognizerEventBlock([weak](bool enabled) {
        auto page = weak.lock();
        if (!page) return;
        if (auto nav = std::dynamic_pointer_cast<QVNavigationController>(
                QVAppRoutes::shared().rootNavigationCotroller()))
            nav->setInteractivePopGestureRecognizerEnable(enabled);
        QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(enabled);
    });

    auto table = tableView();
    table->setTableHeaderView(circleView_);
    circleView_->setHidden(false);
    table->setHidden(false);
    bottomBlackView_->setHidden(false);
    bottomHomeIndicatorView_->setHidden(!isIPhoneX());
    table->reloadData();

    // Comes last, since it measures the footer's button in a table that must already be visible
    // and hold its rows.
    showSevenDayPlanDetailTipView(sevenDayPlanStatus_);
}

// ---- Header

void QVSevenDaysPlanDetailViewController::setPercentText(std::int64_t percent) {
    sevenDaysFillPercent(*progressLabel_, percent);
}

// Chooses texts, visibility and offsets for productSaleStatus_. The progress label's own text is
// set here only when sold out; on sale it comes from setPercentText and while waiting from the
// clock, so this can run on every tick without disturbing it.
void QVSevenDaysPlanDetailViewController::handleAdjustTopViewShowStatusEvent() {
    sevenDaysShadeLabel(*progressLabel_);
    sevenDaysShadeLabel(*nextSaleAmountLabel_);
    const auto screen = QVDeviceInfo::deviceScreenSizeType();
    auto showToday = [this](bool shown) {
        for (auto* label : {&todayHaveSoldAmountLabel_, &todayHaveSoldAmountDescriptionLabel_,
                            &todaySurplusAmountLabel_, &todaySurplusAmountDescriptionLabel_})
            (*label)->setHidden(!shown);
    };
    auto showNext = [this](bool shown) {
        nextSaleAmountLabel_->setHidden(!shown);
        nextSaleAmountDescriptionLabel_->setHidden(!shown);
    };
    switch (productSaleStatus_) {
        case 1: {
            progressDescriptionLabel_->setHidden(false);
            progressDescriptionLabel_->setText("今日已售");
            progressLabel_->setHidden(false);
            progressLabelTopLayoutConstraint_ = 62;
            const double number = screen == KQVDeviceScreenSize5S      ? 21
                                  : screen == KQVDeviceScreenSize6Plus ? 23
                                                                       : 22;
            const double yuan = screen == KQVDeviceScreenSize5S      ? 12
                                : screen == KQVDeviceScreenSize6Plus ? 14
                                                                     : 13;
            sevenDaysFillAmount(*todayHaveSoldAmountLabel_,
                                todaySalesStatusItem_.todayHaveSoldAmount, number, yuan);
            sevenDaysFillAmount(*todaySurplusAmountLabel_, todaySalesStatusItem_.todaySurplusAmount,
                                number, yuan);
            todaySurplusAmountTopLayoutConstraint_ = todayHaveSoleAmountTopLayoutConstraint_ = 20;
            showToday(true);
            showNext(false);
            break;
        }
        case 2:
            progressDescriptionLabel_->setHidden(true);
            progressLabel_->setHidden(false);
            // Removes the styling a percentage may have left, before the plain text and font take
            // over.
            progressLabel_->setAttributedText(std::nullopt);
            progressLabel_->setFont(QVFont::fontSize(25));
            progressLabel_->setText("售罄");
            progressLabelTopLayoutConstraint_ = 69;
            sevenDaysFillAmount(*todayHaveSoldAmountLabel_,
                                todaySalesStatusItem_.todayHaveSoldAmount, 21, 12);
            sevenDaysFillAmount(*todaySurplusAmountLabel_, todaySalesStatusItem_.todaySurplusAmount,
                                21, 12);
            todaySurplusAmountTopLayoutConstraint_ = todayHaveSoleAmountTopLayoutConstraint_ = 30;
            showToday(true);
            showNext(false);
            break;
        case 3:
            progressDescriptionLabel_->setHidden(false);
            // notifyCountTimeCallBack sets isShowCountDown_ just before it calls this method, so
            // the caption matches the clock or date beside it.
            progressDescriptionLabel_->setText(isShowCountDown_ ? "距离发售时间" : "预期发售时间");
            progressDescriptionTopLayoutConstraint_ = 5;
            progressLabel_->setHidden(false);
            progressLabelTopLayoutConstraint_ = 69;
            showToday(false);
            sevenDaysFillAmount(*nextSaleAmountLabel_, nextTermSalesStatusItem_.nextSaleAmount, 29,
                                12);
            showNext(true);
            break;
        // An unknown state leaves the texts, visibility and layout as they were, which is why this
        // returns instead of breaking.
        default:
            return;
    }
    layoutHeader();
}

// ---- The waiting clock

void QVSevenDaysPlanDetailViewController::handleAdjustCurrentTimeEvent() {
    // Seconds by which the server's clock is ahead of the device's. If the server says 1000 and
    // the device 940, jetLag_ is 60; when the device reaches 950 the clock reckons with 1010, so a
    // wrong device time does not shift the countdown.
    jetLag_ = QVDate::dateWithTimeIntervalInMillisecondSince1970(serverTime_) -
              QVDate::currentSystemTimeInterval();
    // Runs one tick by hand so that the date or clock is there at once instead of a second later.
    // That tick may itself find the sale open, close the timer and set reloadPending_, hence the
    // test after it.
    notifyCountTimeCallBack(*countTimer(), 0);
    if (productSaleStatus_ != 3 || reloadPending_) return;
    const double remaining = nextTermSalesStatusItem_.nextSaleTime / 1000 -
                             (QVDate::currentSystemTimeInterval() + jetLag_);
    if (remaining < kCountDownWindow) countTimer()->setIsOpen(true);
}

// Makes the timer on first use and again after a close has dropped it. Code that only wants to
// know whether a timer exists must test the member, as calling this creates one.
QVCountTimeTimer* QVSevenDaysPlanDetailViewController::countTimer() {
    if (!countTimeTimer_) {
        countTimeTimer_ = std::make_unique<QVCountTimeTimer>();
        countTimeTimer_->setTimeInterval(1);
        countTimeTimer_->setIsTimerLoopRepeate(true);
        countTimeTimer_->setDelegate(
            std::static_pointer_cast<QVSevenDaysPlanDetailViewController>(shared_from_this()));
    }
    return countTimeTimer_.get();
}

// One tick, called by the timer and once by hand from handleAdjustCurrentTimeEvent. The time left
// is worked out anew from the clocks, not counted down, so late ticks add no error. The timer
// argument must not be used after the close below, which destroys the timer.
void QVSevenDaysPlanDetailViewController::notifyCountTimeCallBack(QVCountTimeTimer&, double) {
    const double saleSeconds = nextTermSalesStatusItem_.nextSaleTime / 1000;
    const double remaining = saleSeconds - (QVDate::currentSystemTimeInterval() + jetLag_);
    progressLabel_->setAttributedText(std::nullopt);
    if (remaining > kCountDownWindow) {
        isShowCountDown_ = false;
        progressLabel_->setFont(QVFont::aileronThinFontSize(21));
        progressLabel_->setText(QVDate::currentYearWithTime(saleSeconds) + "/" +
                                QVDate::currentMonthWithTime(saleSeconds) + "/" +
                                QVDate::currentDayWithTime(saleSeconds));
    } else {
        isShowCountDown_ = true;
        // 3725.6 seconds left is cut to 3725 and reads 01:02:05: 3725 / 3600 = 1, 125 / 60 = 2,
        // rest 5. The window caps the hours at 12, and a time already past is held at 00:00:00.
        const auto s = static_cast<long>(std::max(0.0, std::trunc(remaining)));
        char text[32];
        std::snprintf(text, sizeof text, "%.2ld:%.2ld:%.2ld", s / 3600, (s % 3600) / 60, s % 60);
        progressLabel_->setFont(QVFont::aileronThinFontSize(27));
        progressLabel_->setText(text);
        if (remaining <= 0 && !reloadPending_) {
            // The sale has opened: its reply replaces the waiting state. A server still
            // answering "waiting" is asked again a few times per showing of the page, spaced
            // out, then left to the pull-down.
            handleCloseCountTimeTimerEvent();
            if (saleOpenReloads_ < kSaleOpenReloadLimit) {
                reloadPending_ = true;
                // The first reload goes without delay; later ones wait, since the server has been
                // asked already and still answers "waiting".
                const double delay = saleOpenReloads_ == 0 ? 0 : kSaleOpenReloadDelay;
                ++saleOpenReloads_;
                std::weak_ptr<QVSevenDaysPlanDetailViewController> weak =
                    std::static_pointer_cast<QVSevenDaysPlanDetailViewController>(
                        shared_from_this());
                // Posted rather than called, because this code can be running inside the handling
                // of a reply, and a new request there would start in the middle of the update.
                platform::RunLoop::main().postDelayed(delay, [weak] {
                    auto page = weak.lock();
                    if (!page) return;
                    // Cleared first, so that the reply to this request can open the clock or plan
                    // the next reload.
                    page->reloadPending_ = false;
                    page->sendSevenDaysDetailNetRequestFromPullDown(false);
                });
            }
        }
    }
    handleAdjustTopViewShowStatusEvent();
}

// Stops the clock and, through the call at the end, the percentage count-up as well. A timer
// already gone is skipped, so it can be called repeatedly.
void QVSevenDaysPlanDetailViewController::handleCloseCountTimeTimerEvent() {
    if (countTimeTimer_) {
        countTimeTimer_->setIsOpen(false);
        countTimeTimer_.reset();
    }
    handleCloseAnimationTimer();
}

void QVSevenDaysPlanDetailViewController::handleCloseAnimationTimer() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

// ---- Percentage animation

void QVSevenDaysPlanDetailViewController::handlePercentAnimationBeginAnimation(
    std::int64_t beginPercent, std::int64_t endPercent) {
    (void)endPercent;
    // Ends a count-up still running, so that two timers do not advance flickerNumber_ together.
    handleCloseAnimationTimer();
    flickerNumber_ = beginPercent;
    std::weak_ptr<QVSevenDaysPlanDetailViewController> weak =
        std::static_pointer_cast<QVSevenDaysPlanDetailViewController>(shared_from_this());
    // The page owns the timer, so the block holds the page weakly to avoid a cycle.
    timer_ = platform::Timer::scheduledTimer(0.04, true, [weak](platform::Timer&) {
        if (auto page = weak.lock()) page->handlePercentLabelAnimation();
    });
}

// Shows the current figure, then moves on by 2 and ends on the exact rate. For 45 it draws 0, 2
// and so on up to 42; the 23rd tick steps from 44 to 46, stops the timer and writes 45, after
// about 0.9 seconds. A rate of 0 ends on the first tick.
void QVSevenDaysPlanDetailViewController::handlePercentLabelAnimation() {
    setPercentText(flickerNumber_);
    flickerNumber_ += 2;
    const std::int64_t rate = todaySalesStatusItem_.todayHaveSoldRate;
    if (flickerNumber_ >= rate) {
        handleCloseAnimationTimer();
        setPercentText(rate);
    }
}

// ---- First-visit tip

void QVSevenDaysPlanDetailViewController::showSevenDayPlanDetailTipView(
    std::uint64_t sevenDayPlanStatus) {
    // No tip comes when the stored state already has its key, when nobody is logged in, or when
    // this page has made one before. The last test matters because every successful reply calls
    // this method, not just the first.
    if (QVBaseLibCommon::stateObjectForKey(KQVSevenDayDetailStatusKey)) return;
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    if (tipViewController_) return;
    view()->layoutIfNeeded();
    tableView()->layoutIfNeeded();
    auto footer = sevenDaysDetailFooterView();
    auto button = footer->turnOutButton();
    Rect frame = button->convertRectToView(button->bounds(), nullptr);
    if (!footer->window()) {
        // The footer is below the visible rows and not placed yet: where the table will put
        // it, in window coordinates.
        auto table = tableView();
        footer->layoutIfNeeded();
        const Rect slot = table->rectForFooterInSection(0);
        // Adds up the nested origins: a slot at y 700, a container 10 down and a button 20 down in
        // it give 730. This holds while the button lies directly in the container and the
        // container directly in the footer.
        const Rect inTable{
            {slot.origin.x + button->frame().origin.x + footer->containerView()->frame().origin.x,
             slot.origin.y + button->frame().origin.y + footer->containerView()->frame().origin.y},
            button->bounds().size};
        frame = table->convertRectToView(inTable, nullptr);
    }
    tipViewController_ = ViewController::make<QVSevenDayPlanDetailTipViewController>();
    tipViewController_->setSevenDayPlanStatus(sevenDayPlanStatus);
    tipViewController_->setButtonFrame(frame);
    tipViewController_->showInViewController(shared_from_this());
}

// ---- Table

std::shared_ptr<QVSevenDaysDetailFooterView>
QVSevenDaysPlanDetailViewController::sevenDaysDetailFooterView() {
    // One footer is kept for the page's life, so the tip measures the same button that the table
    // shows.
    if (!footer_) footer_ = View::make<QVSevenDaysDetailFooterView>();
    return footer_;
}

long QVSevenDaysPlanDetailViewController::tableView_numberOfRowsInSection(TableView&, long) {
    return static_cast<long>(itemList().size());
}

double QVSevenDaysPlanDetailViewController::tableView_heightForRowAtIndexPath(
    TableView&, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Both lengths are checked because itemList() is emptied before rowKinds_ during an update; a
    // row outside either gets no height.
    if (row >= rowKinds_.size() || row >= itemList().size()) return 0;
    switch (rowKinds_[row]) {
        case RowKind::CenterContent:
            return QVDetailCenterContentCell::cellHeight();
        case RowKind::Introduce:
            return QVSevenDaysPlanProductDetailCell::cellHeightWithDetailLabelHeight(
                itemAt<QVProductIntroduceItem>(row)->introduceContent);
        case RowKind::Blank:
            return 50;
    }
    return 0;
}

std::shared_ptr<TableViewCell> QVSevenDaysPlanDetailViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    auto table = std::static_pointer_cast<TableView>(tableView.shared_from_this());
    if (row < rowKinds_.size() && row < itemList().size()) {
        switch (rowKinds_[row]) {
            case RowKind::CenterContent:
                if (auto cell = std::dynamic_pointer_cast<QVDetailCenterContentCell>(
                        QVBaseUICommon::cellFromIdentifier(
                            QVDetailCenterContentCell::kReuseIdentifier, table))) {
                    cell->setDetailCenterContentItem(itemAt<QVDetailCenterContentItem>(row));
                    return cell;
                }
                break;
            case RowKind::Introduce:
                if (auto cell = std::dynamic_pointer_cast<QVSevenDaysPlanProductDetailCell>(
                        QVBaseUICommon::cellFromIdentifier(
                            QVSevenDaysPlanProductDetailCell::kReuseIdentifier, table))) {
                    cell->setItem(itemAt<QVProductIntroduceItem>(row));
                    return cell;
                }
                break;
            case RowKind::Blank:
                return tableViewForBlankCell(tableView);
        }
    }
    // Reached for a row out of range, or when no cell of the expected class came back; a spacer is
    // returned in its place.
    return cellForSpace(tableView);
}

std::shared_ptr<TableViewCell> QVSevenDaysPlanDetailViewController::tableViewForBlankCell(
    TableView& tableView) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kBlankCellIdentifier);
    if (!cell)
        cell = View::make<TableViewCell>(TableViewCellStyle::Default,
                                         std::string(kBlankCellIdentifier));
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(Color::white());
    return cell;
}

double QVSevenDaysPlanDetailViewController::tableView_heightForFooterInSection(TableView&, long) {
    return QVSevenDaysDetailFooterView::heightForCurrentBabyFootorView();
}

std::shared_ptr<View> QVSevenDaysPlanDetailViewController::tableView_viewForFooterInSection(
    TableView&, long) {
    auto footer = sevenDaysDetailFooterView();
    // Handed over on each request, as the footer is kept between replies and would otherwise show
    // the old state after reloadData.
    footer->setBuyButtonStatus(buyButtonStatus_);
    footer->setSevenDaysPlanStatus(sevenDayPlanStatus_);
    std::weak_ptr<QVSevenDaysPlanDetailViewController> weak =
        std::static_pointer_cast<QVSevenDaysPlanDetailViewController>(shared_from_this());
    // The page owns the footer, so the block must not own the page.
    footer->setFooterBlock([weak](std::uint64_t action) {
        if (auto page = weak.lock()) page->handleFooterClickEvent(action);
    });
    return footer;
}

void QVSevenDaysPlanDetailViewController::scrollViewDidScroll(ScrollView& scrollView) {
    const double height = view()->bounds().size.height;
    const double offset = scrollView.contentOffset().y;
    // The table is clear, so these colours show past its ends. At a height of 812 the limit is
    // about 135: scrolled 136 up, the page's background turns dark like bottomBlackView_; pulled
    // 136 down, the lower half turns clear and the light background shows through.
    view()->setBackgroundColor(QVColor::colorWithValue(
        offset >= height / 6 ? kDetailDarkBackground : kDetailLightBackground));
    bottomBlackView_->setBackgroundColor(
        offset <= -height / 6 ? Color::clear() : QVColor::colorWithValue(kDetailDarkBackground));
    view()->setNeedsLayout();
}
