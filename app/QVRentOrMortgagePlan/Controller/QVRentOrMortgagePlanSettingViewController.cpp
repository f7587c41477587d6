/*
 * Runs the set-up screen of a plan as two flows of step pages: amount, cycle and date for rent
 * (kind 1), amount and date for mortgage (kind 2). The opener sets its values, viewDidLoad builds
 * the views and asks for the set-up data, and the reply is handed on to the pages. Step pages are
 * built on first request by getters that copy what the screen knows at that moment, so values
 * arriving later must be passed to existing pages separately. Each page's next block moves its
 * flow one step, which lays out the following page on first arrival, and the date page's block
 * starts the submit. When a plan is changed, dataDict_ holds its present values and the steps are
 * filled from it.
 */
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSettingViewController.h"

#include "QVBaseLib/QVCommon/QVDate.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBindCards/Model/QVBindBankcardType.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSetting/QVRentOrMortgagePlanAmountSettingViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSetting/QVRentOrMortgagePlanCircleSettingViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSetting/QVRentOrMortgagePlanDateSettingViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentPlanPageRequest.h"
#include "QVRentOrMortgagePlan/Model/NewProtocolModel/QVRentOrMortgagePlanSettingRequests.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextField.h"

using namespace platform::ui;

namespace {

constexpr double kRentSettingLoadingDelay = 30;
constexpr double kRentSettingErrorDelay = 1.5;
constexpr double kRentSettingHeaderHeight = 90;
constexpr double kRentSettingBarHeight = 44;

// Height of each step's container. The flows share one height, the largest of the three, while
// each container keeps its own.
struct RentStepHeights {
    double amount;
    double cycle;
    double date;
};

RentStepHeights rentStepHeights() {
    // Size type 4 gets the tallest steps and makes the flows 422 high; the other types end at 410.
    // The date step is the largest in each set.
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case 1:
        case 2:
            return {350, 277, 410};
        case 4:
            return {367, 290, 422};
        default:
            return {360, 280, 410};
    }
}

}  // namespace

QVRentOrMortgagePlanSettingViewController::~QVRentOrMortgagePlanSettingViewController() {
    // The item list is searched by delegate address, so the pointer must be cast to the same
    // interface under which the requests were registered. The plain page pointer may differ from
    // it.
    QVNetInterface::sharedNetInterface().removeConnectionItem(
        static_cast<const QVConnectionItemDelegate*>(this));
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<QVRentOrMortgagePlanSettingViewController>
QVRentOrMortgagePlanSettingViewController::self() {
    // Needs a living shared owner, so it cannot be used in the constructor or the destructor.
    return std::static_pointer_cast<QVRentOrMortgagePlanSettingViewController>(shared_from_this());
}

// Every recorded step has a pair of names, the first for adding and the second for changing,
// because the two uses report to different modules.
void QVRentOrMortgagePlanSettingViewController::recordEvent(const char* addEvent,
                                                            const char* changeEvent) const {
    if (changing())
        QVBuriedPointTool::house02ModuleBuriedPointEvent(changeEvent);
    else
        QVBuriedPointTool::house01ModuleBuriedPointEvent(addEvent);
}

// ---- Opener's values

void QVRentOrMortgagePlanSettingViewController::setPlanSettingType(long v) {
    planSettingType_ = static_cast<std::uint64_t>(v);
    // Builds the rent amount page if needed, even before the view has loaded. The other step pages
    // copy the setting type when they are built, so it has to be set before they are first asked
    // for.
    rentOrMortgagePlanAmountSettingViewController()->setPlanSettingType(planSettingType_);
}

void QVRentOrMortgagePlanSettingViewController::setPlanType(long v) {
    planType_ = v;
    // The control exists only after buildViews. Before that the kind is just stored and
    // viewDidLoad selects the segment. Kinds count from 1 and segments from 0, so kind 2 selects
    // segment 1.
    if (segmentControl_ && v >= 1 && v <= 4) segmentControl_->setSelectedIndex(v - 1, false);
    // Rent hands its kind to the left amount page. Any other kind goes to the right date page,
    // where it replaces the 2 that page starts with. The right amount page reads planType_ when it
    // is built.
    if (v == 1)
        rentOrMortgagePlanAmountSettingViewController()->setPlanType(v);
    else
        rentOrMortgagePlanDateSettingViewRightController()->setPlanType(v);
}

// ---- Steps

std::shared_ptr<QVRentOrMortgagePlanAmountSettingViewController>
QVRentOrMortgagePlanSettingViewController::rentOrMortgagePlanAmountSettingViewController() {
    if (amountPage_) return amountPage_;
    amountPage_ = ViewController::make<QVRentOrMortgagePlanAmountSettingViewController>();
    // The opener's setters can ask for this page before buildViews has made the scroll view.
    // viewDidLoad hands it over again for that case.
    if (mainScrollView_) amountPage_->setScrollView(mainScrollView_);
    // The page owns this step and the step owns the block, so a strong pointer here would keep
    // both alive for good. The weak one is tested before the bare this is used.
    amountPage_->setNextEventBlock([this, weakSelf = weak_from_this()] {
        if (weakSelf.expired()) return;
        recordEvent("house01025", "house02023");
        scrollToIndex(selectedLeftIndex_ + 1);
    });
    amountPage_->setCheckJumpBlock([this, weakSelf = weak_from_this()](std::uint64_t status) {
        if (!weakSelf.expired()) handleBankCardJumpEvent(status);
    });
    return amountPage_;
}

std::shared_ptr<QVRentOrMortgagePlanAmountSettingViewController>
QVRentOrMortgagePlanSettingViewController::rentOrMortgagePlanAmountSettingRightViewController() {
    if (amountRightPage_) return amountRightPage_;
    amountRightPage_ = ViewController::make<QVRentOrMortgagePlanAmountSettingViewController>();
    amountRightPage_->setScrollView(mainScrollView_);
    amountRightPage_->setIsMortgage(true);
    amountRightPage_->setPlanSettingType(planSettingType_);
    // Copied once at this point. notifySegmentControl therefore stores the new kind before it asks
    // for this page.
    amountRightPage_->setPlanType(planType_);
    amountRightPage_->setNextEventBlock([this, weakSelf = weak_from_this()] {
        if (weakSelf.expired()) return;
        recordEvent("house01027", "house02025");
        scrollToIndexOfRight(selectedRightIndex_ + 1);
    });
    amountRightPage_->setCheckJumpBlock([this, weakSelf = weak_from_this()](std::uint64_t status) {
        if (!weakSelf.expired()) handleBankCardJumpEvent(status);
    });
    // The mortgage page shows the card and limits that have arrived so far.
    amountRightPage_->setSettingBasicItem(settingBasicItem_);
    amountRightPage_->setBankInfoItem(bankInfoItem_);
    return amountRightPage_;
}

std::shared_ptr<QVRentOrMortgagePlanCircleSettingViewController>
QVRentOrMortgagePlanSettingViewController::rentOrMortgagePlanCircleSettingViewController() {
    if (!circlePage_) {
        circlePage_ = ViewController::make<QVRentOrMortgagePlanCircleSettingViewController>();
        circlePage_->setPlanSettingType(planSettingType_);
    }
    // Set again on each call, also for a page that already exists. The block does the same each
    // time, so repeated calls change nothing.
    circlePage_->setNextEventBlock([this, weakSelf = weak_from_this()](long cycle) {
        if (!weakSelf.expired()) handleCircleSettingNextEventBlock(cycle);
    });
    return circlePage_;
}

std::shared_ptr<QVRentOrMortgagePlanDateSettingViewController>
QVRentOrMortgagePlanSettingViewController::rentOrMortgagePlanDateSettingViewController() {
    if (datePage_) return datePage_;
    datePage_ = ViewController::make<QVRentOrMortgagePlanDateSettingViewController>();
    datePage_->setContainViewController(self());
    datePage_->setPlanType(1);
    datePage_->setProtocolItem(protocolItem_);
    datePage_->setPlanSettingType(planSettingType_);
    // The reply usually comes after or while this page is built. Until there is one the time is 0,
    // and the reply handler passes the real time on afterwards.
    datePage_->setServerTime(settingBasicItem_ ? settingBasicItem_->serverTime : 0);
    datePage_->setRentOrMortgagePlanLimitDateItem(limitDateItem_);
    // The confirm button of the date step leads to the submit. Rent and mortgage use the same
    // handler, which tells them apart by planType_.
    datePage_->setAddPlanEventBlock([this, weakSelf = weak_from_this()] {
        if (!weakSelf.expired()) handleAddOrModifyPlanEvent();
    });
    return datePage_;
}

std::shared_ptr<QVRentOrMortgagePlanDateSettingViewController>
QVRentOrMortgagePlanSettingViewController::rentOrMortgagePlanDateSettingViewRightController() {
    if (dateRightPage_) return dateRightPage_;
    dateRightPage_ = ViewController::make<QVRentOrMortgagePlanDateSettingViewController>();
    dateRightPage_->setContainViewController(self());
    // Starting value for the mortgage flow. setPlanType overwrites it when the opener gives
    // another kind.
    dateRightPage_->setPlanType(2);
    dateRightPage_->setIsMortgage(true);
    dateRightPage_->setProtocolItem(protocolItem_);
    dateRightPage_->setPlanSettingType(planSettingType_);
    dateRightPage_->setRentOrMortgagePlanLimitDateItem(limitDateItem_);
    dateRightPage_->setAddPlanEventBlock([this, weakSelf = weak_from_this()] {
        if (!weakSelf.expired()) handleAddOrModifyPlanEvent();
    });
    return dateRightPage_;
}

// Puts a step page into its container as a child of this screen. The order is that of view
// controller containment: add the child, place its view, then tell it that it has moved.
void QVRentOrMortgagePlanSettingViewController::addStep(const std::shared_ptr<ViewController>& page,
                                                        const std::shared_ptr<View>& container) {
    addChildViewController(page);
    auto pageView = page->view();
    // The container's bounds and not its frame: the second and third containers stand one and two
    // widths to the right, and their frame would shift the page out of its own container.
    pageView->setFrame(container->bounds());
    pageView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    container->addSubview(pageView);
    page->didMoveToParentViewController(this);
    // A step added while the screen is already showing has missed the screen's own appearance
    // calls, so they are made by hand. During viewDidLoad the screen has not appeared and this is
    // skipped.
    if (isAppeared()) {
        page->beginAppearanceTransition(true, false);
        page->endAppearanceTransition();
    }
}

// ---- Loading the screen

void QVRentOrMortgagePlanSettingViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    const std::string title =
        changing() ? KQVRentOrMortgagePlanModifyPlan : KQVRentOrMortgagePlanList;
    setTitle(title);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    navigationBar()->setBarTitle(title);
    navigationBar()->setRightBarItemOnlyText(
        "计划说明",
        QVTargetAction::make(
            self(), &QVRentOrMortgagePlanSettingViewController::handleRightBarButtonItemEvent),
        0);
    navigationBar()->setRightBarTitleColor(QVColor::colorWithValue(0xFFC8A556));
    navigationBar()->setRightBarIitleFontSize(16);
    navigationBar()->setLeftBarItemTarget(
        self(), &QVRentOrMortgagePlanSettingViewController::handleBackButtonEvent);
    // Everything below uses the views made here: the segment, the containers and the scroll view.
    buildViews();
    // buildViews adds its views to the root after the bar, so the bar has to be raised above them
    // again.
    view()->bringSubviewToFront(navigationBar());

    segmentControl_->setSegmentControlDelegate(
        std::static_pointer_cast<QVSegmentControlDelegate>(self()));
    // An unset kind selects the first segment, kind 2 the second.
    segmentControl_->setSelectedIndex(planType_ >= 1 ? planType_ - 1 : 0, true);
    if (planType_ < 1) {
        // Openers that add leave the kind unset: the screen starts on rent.
        planType_ = 1;
        showFlow(1);
    }

    addStep(rentOrMortgagePlanAmountSettingViewController(), amountBgView_);
    // The page may have been built by the opener's setters before the scroll view existed, in
    // which case its getter had nothing to give it.
    amountPage_->setScrollView(mainScrollView_);

    // A card bound on another page is reported by this notification, and the set-up data is loaded
    // again so that the amount step shows it. The destructor removes the observer.
    platform::NotificationCenter::defaultCenter()
        .addObserver<QVRentOrMortgagePlanSettingViewController>(
            self(), KQVPlanBindCardSuccessNotification,
            [](QVRentOrMortgagePlanSettingViewController& page, const platform::Notification&) {
                page.handleBindCardSuccessNotification();
            });
    // Created here, so the card pages and the password step need a loaded view. The delegate is
    // what brings the payment token back to this screen.
    paymentMgr_ = std::make_shared<QVPaymentMgr>();
    paymentMgr_->setDelegate(std::static_pointer_cast<QVPaymentManagerDelegate>(self()));
    // Last, because the reply handler works on the background views and the step pages prepared
    // above.
    sendRentOrMortgagePlanSettingNetRequest();
}

// Lays out both flows at the same place with one of them hidden. With heights of 410 the step bar
// starts at 90 - 20 = 70, the flows at 70 + 44 = 114, and the content ends at 114 + 410 + 20 =
// 544.
void QVRentOrMortgagePlanSettingViewController::buildViews() {
    auto root = view();
    const auto bounds = root->bounds();
    const double width = bounds.size.width;
    const double top = QVNavigationBar::navigationBarHeight();
    const auto heights = rentStepHeights();

    backgroundImageView_ = View::make<ImageView>(Rect{0, top, width, 260});
    // This view stays hidden. It loads the server's picture and carries the frame, while
    // motionView_ on top shows a copy of the picture in the same place.
    backgroundImageView_->setHidden(true);
    root->addSubview(backgroundImageView_);
    motionView_ = View::make<TiltImageView>(backgroundImageView_->frame());
    // Decoded off the main loop: the picture unpacks large, and opening the page must not wait.
    QVBaseUICommon::imageForResourceAsync(
        "plan_background", "webp",
        [weakView = std::weak_ptr<TiltImageView>(motionView_)](platform::media::ImagePtr picture) {
            if (auto shown = weakView.lock(); shown && picture) shown->setImage(std::move(picture));
        });
    // Stays hidden until the request for the server's picture has ended, with or without success.
    motionView_->setHidden(true);
    motionView_->setAccessibilityIdentifier("rentSettingBackground");
    root->addSubview(motionView_);

    mainScrollView_ = View::make<ScrollView>(Rect{0, top, width, bounds.size.height - top});
    mainScrollView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    mainScrollView_->setAccessibilityIdentifier("rentSettingScrollView");
    mainScrollView_->setDelegate(std::static_pointer_cast<ScrollViewDelegate>(self()));
    root->addSubview(mainScrollView_);

    segmentControl_ = View::make<QVSegmentControl>(Rect{(width - 200) / 2, 20, 200, 34});
    segmentControl_->setTitleArray({"交房租", "还房贷"});
    segmentControl_->setButtonFont(QVFont::fontSize(15));
    segmentControl_->setBgColor(Color::clear());
    segmentControl_->setAccessibilityIdentifier("rentSettingSegment");
    mainScrollView_->addSubview(segmentControl_);

    const double barTop = kRentSettingHeaderHeight - 20;
    topConstraintOfScrollView_ = 90 + 88 * QVDeviceInfo::uiScale();
    if (isIPhoneX()) setppedContainViewTopConstraint_ = 215;
    steppedBgView_ = View::make<View>(Rect{0, barTop, width, kRentSettingBarHeight});
    steppedProgressBar_ = View::make<StepProgressBar>(Rect{(width - 65) / 2, 12, 65, 20});
    // The number of steps must match the pages of the flow: three for rent here, two for mortgage
    // below. scrollToIndex and scrollToIndexOfRight check against the same numbers.
    steppedProgressBar_->setNumberOfSteps(3);
    steppedProgressBar_->setStepAnimationDuration(0.2);
    steppedProgressBar_->setAccessibilityIdentifier("rentSettingSteps");
    steppedBgView_->addSubview(steppedProgressBar_);
    mainScrollView_->addSubview(steppedBgView_);
    steppedRightBgView_ = View::make<View>(Rect{0, barTop, width, kRentSettingBarHeight});
    steppedRightProgressBar_ = View::make<StepProgressBar>(Rect{(width - 40) / 2, 12, 40, 20});
    steppedRightProgressBar_->setNumberOfSteps(2);
    steppedRightProgressBar_->setStepAnimationDuration(0.2);
    steppedRightProgressBar_->setAccessibilityIdentifier("mortgageSettingSteps");
    steppedRightBgView_->addSubview(steppedRightProgressBar_);
    steppedRightBgView_->setHidden(true);
    mainScrollView_->addSubview(steppedRightBgView_);

    std::weak_ptr<QVRentOrMortgagePlanSettingViewController> weak = self();
    previousButton_ = View::make<Button>(Rect{10, 7, 60, 30});
    previousButton_->setTitle("上一步", ControlStateNormal);
    previousButton_->setTitleColor(QVColor::colorWithValue(0xFFC8A556), ControlStateNormal);
    previousButton_->titleLabel()->setFont(QVFont::fontSize(14));
    previousButton_->setAccessibilityIdentifier("rentSettingPrevious");
    // The first step has nothing before it. The scroll methods show the button from the second
    // step on.
    previousButton_->setHidden(true);
    // The button belongs to the page, so its action holds the page weakly to avoid a cycle.
    previousButton_->addTarget(
        [weak](Control&) {
            if (auto page = weak.lock()) page->handlePreviousButtonEvent(page->previousButton_);
        },
        ControlEventTouchUpInside);
    steppedBgView_->addSubview(previousButton_);
    previousRightButton_ = View::make<Button>(Rect{10, 7, 60, 30});
    previousRightButton_->setTitle("上一步", ControlStateNormal);
    previousRightButton_->setTitleColor(QVColor::colorWithValue(0xFFC8A556), ControlStateNormal);
    previousRightButton_->titleLabel()->setFont(QVFont::fontSize(14));
    previousRightButton_->setAccessibilityIdentifier("mortgageSettingPrevious");
    previousRightButton_->setHidden(true);
    previousRightButton_->addTarget(
        [weak](Control&) {
            if (auto page = weak.lock())
                page->handlePreviousRightButtonEvent(page->previousRightButton_);
        },
        ControlEventTouchUpInside);
    steppedRightBgView_->addSubview(previousRightButton_);

    const double flowTop = barTop + kRentSettingBarHeight;
    // Both flows get the height of the tallest step, so moving between steps does not change the
    // length of the page.
    const double flowHeight = std::max({heights.amount, heights.cycle, heights.date});
    auto makeFlow = [&](const char* identifier) {
        auto flow = View::make<ScrollView>(Rect{0, flowTop, width, flowHeight});
        flow->setPagingEnabled(true);
        flow->setScrollEnabled(false);  // the steps move the flow, not a swipe
        flow->setShowsHorizontalScrollIndicator(false);
        flow->setAccessibilityIdentifier(identifier);
        mainScrollView_->addSubview(flow);
        return flow;
    };
    leftScrollView_ = makeFlow("rentSettingFlow");
    rightScrollView_ = makeFlow("mortgageSettingFlow");
    rightScrollView_->setHidden(true);
    // Places a step's container one flow width further for each index. At a width of 375 the rent
    // steps stand at 0, 375 and 750, which are the offsets scrollToIndex moves to.
    auto makeContainer = [&](const std::shared_ptr<ScrollView>& flow, long index, double height) {
        auto container =
            View::make<View>(Rect{width * static_cast<double>(index), 0, width, height});
        flow->addSubview(container);
        return container;
    };
    amountBgView_ = makeContainer(leftScrollView_, 0, heights.amount);
    circleBgView_ = makeContainer(leftScrollView_, 1, heights.cycle);
    dateBgView_ = makeContainer(leftScrollView_, 2, heights.date);
    leftScrollView_->setContentSize(Size{width * 3, flowHeight});
    amountRightBgView_ = makeContainer(rightScrollView_, 0, heights.amount);
    dateRightBgView_ = makeContainer(rightScrollView_, 1, heights.date);
    rightScrollView_->setContentSize(Size{width * 2, flowHeight});
    mainScrollView_->setContentSize(Size{width, flowTop + flowHeight + 20});

    // Shown while changing; it only covers the header.
    coverButton_ = View::make<Button>(Rect{0, 0, width, kRentSettingHeaderHeight - 20});
    coverButton_->setHidden(true);
    mainScrollView_->addSubview(coverButton_);
}

void QVRentOrMortgagePlanSettingViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    // The background follows the device's tilt only while the screen is visible; viewWillDisappear
    // turns it off.
    if (motionView_) motionView_->setMotionEnabled(true);
    if (coverButton_) coverButton_->setHidden(!changing());
    // A plan being changed keeps its kind: under the cover the segment takes no touch, and
    // says so rather than looking like a switch that does nothing.
    if (segmentControl_) segmentControl_->setUserInteractionEnabled(!changing());
}

void QVRentOrMortgagePlanSettingViewController::viewWillDisappear(bool animated) {
    QVBaseViewController::viewWillDisappear(animated);
    if (motionView_) motionView_->setMotionEnabled(false);
}

void QVRentOrMortgagePlanSettingViewController::viewDidLayoutSubviews() {
    QVBaseViewController::viewDidLayoutSubviews();
    // A layout pass can come before buildViews has run. The views are all made there together, so
    // testing one of them is enough.
    if (!motionView_) return;
    motionView_->setFrame(backgroundImageView_->frame());
    // The step bars have a fixed width and are centred by hand, so a new screen width needs new
    // frames.
    const double width = view()->bounds().size.width;
    steppedProgressBar_->setFrame(Rect{(width - 65) / 2, 12, 65, 20});
    steppedRightProgressBar_->setFrame(Rect{(width - 40) / 2, 12, 40, 20});
}

// The height is remembered even when the container has not been built. Only the container changes,
// its position and width stay.
void QVRentOrMortgagePlanSettingViewController::setDateAreaHeight(bool right, double height) {
    (right ? rightDateHeight_ : leftDateHeight_) = height;
    auto container = right ? dateRightBgView_ : dateBgView_;
    if (!container) return;
    auto frame = container->frame();
    container->setFrame(Rect{frame.x(), frame.y(), frame.width(), height});
}

// ---- Plan type

void QVRentOrMortgagePlanSettingViewController::notifySegmentControl(QVSegmentControl&,
                                                                     long selectedIndex, bool) {
    // Has to come first: the getter below copies planType_ into a new mortgage amount page, and
    // showFlow uses it too.
    planType_ = selectedIndex + 1;
    if (planType_ == 1) {
        QVBuriedPointTool::house01ModuleBuriedPointEvent("house01002");
    } else if (planType_ == 2) {
        QVBuriedPointTool::house01ModuleBuriedPointEvent("house01003");
        auto mortgage = rentOrMortgagePlanAmountSettingRightViewController();
        // The mortgage amount step is added on the first switch to it. A parent shows that this
        // has been done, so switching back and forth does not add it twice.
        if (!mortgage->parentViewController()) addStep(mortgage, amountRightBgView_);
    }
    showFlow(planType_);
}

void QVRentOrMortgagePlanSettingViewController::showFlow(long type) {
    if (!steppedBgView_) return;
    // Any kind other than 2 shows the rent flow. The steps already made in the hidden flow are
    // kept, and returning to it continues where the user left off.
    const bool rent = type != 2;
    steppedBgView_->setHidden(!rent);
    leftScrollView_->setHidden(!rent);
    steppedRightBgView_->setHidden(rent);
    rightScrollView_->setHidden(rent);
}

// ---- Set-up data

void QVRentOrMortgagePlanSettingViewController::sendRentOrMortgagePlanSettingNetRequest() {
    // Without a login nothing is asked for and no toast is shown.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(),
                                                                      kRentSettingLoadingDelay);
    auto request = QVNewRentOrMortgagePlanSettingRequest::initWithProject();
    settingRequest_ = request;
    std::weak_ptr<QVRentOrMortgagePlanSettingViewController> weak = self();
    rentPlanStartRequest<QVRentOrMortgagePlanSettingViewController>(
        request, weak,
        [weak](QVRentOrMortgagePlanSettingViewController& screen,
               const std::shared_ptr<QVBaseResponse>& response) {
            auto page = screen.self();
            auto parser = QVRentOrMortgagePlanLoadSettingDataParser::jsonParserWithSelfClass();
            // A missing response passes an empty value, so the parser runs in that case too.
            parser->setDataDictionary(response ? response->data() : std::nullopt);
            auto basic = parser->rentOrMortageSettingBasicItem();
            std::weak_ptr<TiltImageView> motion = page->motionView_;
            // The callback runs when the download has ended, perhaps after the screen has closed,
            // hence the weak pointers. On success the picture is copied to the visible view. On
            // failure that view keeps its present picture, and it is shown in both cases.
            QVImageLoader::replaceImageWithURL(
                page->backgroundImageView_, basic->backgroundImageUrl,
                [weak, motion](bool success) {
                    auto shown = motion.lock();
                    auto self = weak.lock();
                    if (!shown || !self) return;
                    if (success && self->backgroundImageView_->image())
                        shown->setImage(self->backgroundImageView_->image());
                    shown->setHidden(false);
                });
            // The setters store the items before the getters below are called, since a date page
            // built there copies its protocol and limit items from the members.
            page->setSettingBasicItem(basic);
            page->setBankInfoItem(parser->rentOrMortgagePlanSettingBankInfoItem());
            page->setProtocolItem(parser->rentOrMortageSettingProtocolItem());
            page->setRentOrMortgagePlanLimitDateItem(parser->rentOrMortgagePlanLimitDateItem());
            // Storing the limits does not reach the date pages, so both are given them here. The
            // getters build the pages if needed, which does not yet put them on the screen.
            page->rentOrMortgagePlanDateSettingViewController()->setRentOrMortgagePlanLimitDateItem(
                page->limitDateItem_);
            // A date page that was built before the reply still has the time 0 and needs the
            // server's time from here.
            page->rentOrMortgagePlanDateSettingViewController()->setServerTime(basic->serverTime);
            page->rentOrMortgagePlanDateSettingViewRightController()
                ->setRentOrMortgagePlanLimitDateItem(page->limitDateItem_);
            if (page->changing()) {
                // The plan's own amount goes into the page of its kind. The right page may be
                // built by this call and then takes the card and limits stored just above.
                auto amountPage = page->planType_ == 1
                                      ? page->rentOrMortgagePlanAmountSettingViewController()
                                      : page->rentOrMortgagePlanAmountSettingRightViewController();
                amountPage->setInputAmountString(
                    QVSafety::stringValueForKey(page->dataDict_, "planAmount", "0.00"));
            }
        });
}

void QVRentOrMortgagePlanSettingViewController::setSettingBasicItem(
    std::shared_ptr<QVRentOrMortageSettingBasicItem> item) {
    // A reply without this item keeps the one already shown.
    if (!item) return;
    settingBasicItem_ = item;
    rentOrMortgagePlanAmountSettingViewController()->setSettingBasicItem(item);
    // A mortgage amount page that does not exist takes the item from its getter later. It is built
    // early only when a mortgage plan is being changed, since that page is the one shown first.
    if (amountRightPage_ || (changing() && planType_ == 2))
        rentOrMortgagePlanAmountSettingRightViewController()->setSettingBasicItem(item);
}

void QVRentOrMortgagePlanSettingViewController::setBankInfoItem(
    std::shared_ptr<QVRentOrMortgagePlanSettingBankInfoItem> item) {
    if (!item) return;
    bankInfoItem_ = item;
    rentOrMortgagePlanAmountSettingViewController()->setBankInfoItem(item);
    // Same rule as for the basic item: update an existing mortgage page, or build it when it is
    // the one being changed.
    if (amountRightPage_ || (changing() && planType_ == 2))
        rentOrMortgagePlanAmountSettingRightViewController()->setBankInfoItem(item);
}

void QVRentOrMortgagePlanSettingViewController::setProtocolItem(
    std::shared_ptr<QVRentOrMortageSettingProtocolItem> item) {
    // Unlike the card and limit setters this one also takes null, which clears the former
    // protocol. Date pages that do not exist yet read the member when they are built.
    protocolItem_ = item;
    if (datePage_) datePage_->setProtocolItem(item);
    if (dateRightPage_) dateRightPage_->setProtocolItem(item);
}

void QVRentOrMortgagePlanSettingViewController::setRentOrMortgagePlanLimitDateItem(
    std::shared_ptr<QVRentOrMortgagePlanLimitDateItem> item) {
    // Stores only. Date pages that already exist get the limits from the reply handler, and an
    // empty item keeps the earlier limits.
    if (item) limitDateItem_ = std::move(item);
}

// ---- Moving through the steps

void QVRentOrMortgagePlanSettingViewController::scrollToIndex(long index) {
    // Valid steps are 0 to 2. Callers pass the present step plus or minus one without a test of
    // their own, so going on from the last or back from the first ends here.
    if (index < 0 || index >= 3 || !leftScrollView_) return;
    // The bar moves by one step per call, which fits because the callers never skip a step. A
    // larger jump would leave it behind the flow.
    if (index > steppedProgressBar_->currentStep())
        steppedProgressBar_->nextStep();
    else
        steppedProgressBar_->previousStep();
    selectedLeftIndex_ = index;
    leftScrollView_->setContentOffset(
        Point{static_cast<double>(index) * leftScrollView_->bounds().size.width, 0}, true);
    previousButton_->setHidden(index == 0);
    // Tests the parent and not the pointer, because a page can exist before it has been laid out:
    // the date page, for one, is built when the set-up data arrives.
    if (index == 1 && !rentOrMortgagePlanCircleSettingViewController()->parentViewController())
        layOutCirclePage();
    if (index == 2 && !rentOrMortgagePlanDateSettingViewController()->parentViewController())
        layOutRentDatePage();
}

void QVRentOrMortgagePlanSettingViewController::scrollToIndexOfRight(long index) {
    // Same movement as scrollToIndex with two steps, 0 for the amount and 1 for the date. The
    // mortgage flow keeps its own index and bar, so the rent flow's position is not touched.
    if (index < 0 || index >= 2 || !rightScrollView_) return;
    if (index > steppedRightProgressBar_->currentStep())
        steppedRightProgressBar_->nextStep();
    else
        steppedRightProgressBar_->previousStep();
    selectedRightIndex_ = index;
    rightScrollView_->setContentOffset(
        Point{static_cast<double>(index) * rightScrollView_->bounds().size.width, 0}, true);
    previousRightButton_->setHidden(index == 0);
    if (index == 1 && !rentOrMortgagePlanDateSettingViewRightController()->parentViewController())
        layOutMortgageDatePage();
}

void QVRentOrMortgagePlanSettingViewController::handlePreviousButtonEvent(QVSender) {
    scrollToIndex(selectedLeftIndex_ - 1);
}

void QVRentOrMortgagePlanSettingViewController::handlePreviousRightButtonEvent(QVSender) {
    scrollToIndexOfRight(selectedRightIndex_ - 1);
}

void QVRentOrMortgagePlanSettingViewController::handleSecondNextEvent(QVSender) {
    scrollToIndex(selectedLeftIndex_ + 1);
}

void QVRentOrMortgagePlanSettingViewController::handleCircleSettingNextEventBlock(long cycle) {
    recordEvent("house01026", "house02024");
    auto circle = rentOrMortgagePlanCircleSettingViewController();
    if (circle->rentCycleType() == 1) {
        recordEvent("house01011", "house02009");
        // A date page that is already loaded must change its wheels when the cycle changes: type 1
        // for cycle 1, type 2 for the others. One that is not loaded gets its type in
        // layOutRentDatePage.
        if (datePage_ && datePage_->isViewLoaded()) datePage_->setPickerViewType(1);
    } else if (datePage_ && datePage_->isViewLoaded()) {
        datePage_->setPickerViewType(2);
    }
    scrollToIndex(selectedLeftIndex_ + 1);
    // Kept for the comparison with the opened plan at submit. The scroll above does not need it,
    // because layOutRentDatePage asks the cycle page itself.
    rentCycleType_ = cycle;
}

// Gives the date page the plan's first date as separate numbers, or the device's current date when
// the plan has none. "2024-05-09" is cut at the dashes into "2024", "05" and "09" and passed as
// 2024, 5 and 9.
void QVRentOrMortgagePlanSettingViewController::passDateInputs(
    const std::shared_ptr<QVRentOrMortgagePlanDateSettingViewController>& page) {
    const std::string date =
        QVSafety::stringValueForKey(dataDict_, "planDateForModify", QVDate::currentSystemDate());
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto dash = date.find('-', start);
        // Without a further dash npos is used as the length, which takes the rest of the text as
        // the last part.
        parts.push_back(date.substr(start, dash == std::string::npos ? dash : dash - start));
        if (dash == std::string::npos) break;
        start = dash + 1;
    }
    // A date of fewer than three parts, such as a lone "3", is not a full date, and the page keeps
    // its values.
    if (parts.size() <= 2) return;
    auto number = [](const std::string& text) {
        try {
            return static_cast<std::uint64_t>(std::max(0L, std::stol(text)));
        } catch (...) {
            return std::uint64_t{0};
        }
    };
    page->setInputCurrentYear(number(parts[0]));
    page->setInputCurrentMonth(number(parts[1]));
    page->setInputCurrentDay(number(parts[2]));
}

void QVRentOrMortgagePlanSettingViewController::layOutCirclePage() {
    auto circle = rentOrMortgagePlanCircleSettingViewController();
    // The plan's cycle goes in after the step's view loads and before it first shows.
    circle->view();
    // The opened plan's values belong to the rent steps only when it is a rent plan. Otherwise the
    // cycle step starts on its own default.
    const bool givesPlan = !dataDict_.empty() && planType_ == 1;
    if (givesPlan)
        circle->setInputRentCycleType(QVSafety::integerValueForKey(dataDict_, "rentCycleType", 0));
    addStep(circle, circleBgView_);
    if (givesPlan) {
        const long input = circle->inputRentCycleType();
        // Cycles 2 and 3 work with a full date. Their date page is built and its view loaded now,
        // one step early, so that the values are in place before the user gets there.
        if (input == 2 || input == 3) {
            // The rent date page takes the plan's date before it is shown.
            auto date = rentOrMortgagePlanDateSettingViewController();
            date->view();
            passDateInputs(date);
        }
    }
}

void QVRentOrMortgagePlanSettingViewController::layOutRentDatePage() {
    auto date = rentOrMortgagePlanDateSettingViewController();
    addStep(date, dateBgView_);
    auto circle = rentOrMortgagePlanCircleSettingViewController();
    // The wheels follow the cycle chosen on the screen: type 1 for cycle 1, type 2 for the others.
    date->setPickerViewType(circle->rentCycleType() == 1 ? 1 : 2);
    if (!dataDict_.empty() && planType_ == 1) {
        const long input = circle->inputRentCycleType();
        // inputRentCycleType is the cycle the plan was opened with, while rentCycleType is the one
        // chosen now. A plan opened with cycle 2 or 3 has its date split into year, month and day.
        if (input == 2 || input == 3) {
            passDateInputs(date);
            date->setPickerViewType(2);
        } else if (circle->rentCycleType() == 1) {
            // For cycle 1 the plan's date text is passed whole and not split, with "3" when the
            // plan has none.
            date->setInputDateString(
                QVSafety::stringValueForKey(dataDict_, "planDateForModify", "3"));
        }
    }
}

void QVRentOrMortgagePlanSettingViewController::layOutMortgageDatePage() {
    auto date = rentOrMortgagePlanDateSettingViewRightController();
    addStep(date, dateRightBgView_);
    // Only an opened mortgage plan fills in its date. It goes in before the wheel type is set, and
    // that type is 1 in this flow because there is no cycle step.
    if (!dataDict_.empty() && planType_ == 2)
        date->setInputDateString(QVSafety::stringValueForKey(dataDict_, "planDateForModify", "3"));
    date->setPickerViewType(1);
}

// ---- Card and navigation

void QVRentOrMortgagePlanSettingViewController::handleBankCardJumpEvent(std::uint64_t status) {
    switch (status) {
        case 1:
            recordEvent("house01007", "house02005");
            paymentMgr_->pushToBindCardViewControllerWithBankcardType(
                QVBindBankcardTypeRentOrMortgagePlan);
            break;
        case 3:
            recordEvent("house01006", "house02004");
            paymentMgr_->pushToMyBankCardViewController();
            break;
        case 4:
            recordEvent("house01005", "house02003");
            paymentMgr_->pushToBindCardStatusViewControllerWithBankCardCheckingType(0);
            break;
        case 5:
            recordEvent("house01005", "house02003");
            paymentMgr_->pushToMyBankCardViewController();
            break;
        default:
            break;
    }
}

void QVRentOrMortgagePlanSettingViewController::handleBindCardSuccessNotification() {
    sendRentOrMortgagePlanSettingNetRequest();
}

void QVRentOrMortgagePlanSettingViewController::handleRightBarButtonItemEvent(QVSender) {
    recordEvent("house01001", "house02001");
    // The address comes with the set-up data, so a tap before the reply is recorded but opens
    // nothing.
    if (settingBasicItem_)
        QVBaseUICommon::showWebViewControllerWithUrl(settingBasicItem_->introduceUrl);
}

void QVRentOrMortgagePlanSettingViewController::handleBackButtonEvent(QVSender) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Scrolling

void QVRentOrMortgagePlanSettingViewController::scrollViewDidScroll(ScrollView& scrollView) {
    // Only the outer scroll view moves the background; the sideways movement of a flow must not.
    if (&scrollView != mainScrollView_.get()) return;
    const double top = QVNavigationBar::navigationBarHeight();
    auto frame = backgroundImageView_->frame();
    // The background lies behind the scroll view and not in it, so it is moved by hand. With a bar
    // height of 64 and an offset of 30 its top is at 34; pulling down makes the offset negative
    // and moves it lower.
    backgroundImageView_->setFrame(
        Rect{frame.x(), top - scrollView.contentOffset().y, frame.width(), frame.height()});
    motionView_->setFrame(backgroundImageView_->frame());
}

void QVRentOrMortgagePlanSettingViewController::scrollViewWillBeginDecelerating(
    ScrollView& scrollView) {
    // At offset 0 the page is at rest at its top, so the keyboard stays.
    if (&scrollView != mainScrollView_.get() || scrollView.contentOffset().y == 0) return;
    // Ends typing in the amount field once the page glides on after a drag. The view is touched
    // only if already loaded, as asking for it would load it.
    if (amountPage_ && amountPage_->isViewLoaded()) endEditing(*amountPage_->view(), true);
}

void QVRentOrMortgagePlanSettingViewController::scrollViewDidEndDecelerating(
    ScrollView& scrollView) {
    // Brings the visible picture to the final position of the hidden view once the movement has
    // ended.
    if (&scrollView == mainScrollView_.get()) motionView_->setFrame(backgroundImageView_->frame());
}
