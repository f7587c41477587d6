/*
 * Runs the creation of a dream plan as three pages side by side in one table cell: title, amount
 * and date. The set-up reply fills settingItem_ and the tag list and adds the single row; building
 * that row's cell creates the pages. Each page reports through a block, which stores its value and
 * calls scrollToIndex or sends the next request. Replies come back to qvConnectionItem, which
 * sorts them by connection type. A created plan leads to its detail page, with the turn-in form on
 * top unless the start was manual.
 */
#include "QVDreamPlan/Controller/QVDreamPlanSettingViewController.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseUI/QVCheckMarkView/QVMarkToastViewController.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBaseUI/QVListReplyChecks.h"
#include "QVBaseUI/QVTagView/QVTagListView.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVDreamPlan/Controller/QVAutoTurnInController/QVAutoTurnInViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanDetailViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanListViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanSettingAmountViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanSettingDateViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanSettingTitleViewController.h"
#include "QVDreamPlan/View/QVDreamPlanSettingScrollCell.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "platform/media/Image.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

using namespace platform::ui;

namespace {

constexpr double kDreamWizardErrorDelay = 1.5;
constexpr double kDreamWizardLoadingDelay = 30;

}  // namespace

// Takes this page's requests off the shared network interface, which outlives it. The cast selects
// the delegate base, whose address can differ from `this` in a class with several bases.
QVDreamPlanSettingViewController::~QVDreamPlanSettingViewController() {
    QVNetInterface::sharedNetInterface().removeConnectionItem(
        static_cast<const QVConnectionItemDelegate*>(this));
}

std::shared_ptr<QVDreamPlanSettingViewController> QVDreamPlanSettingViewController::self() {
    return std::static_pointer_cast<QVDreamPlanSettingViewController>(shared_from_this());
}

std::weak_ptr<QVDreamPlanSettingViewController> QVDreamPlanSettingViewController::weakSelf() {
    return self();
}

double QVDreamPlanSettingViewController::backgroundTop() const { return isIPhoneX() ? 88 : 64; }

void QVDreamPlanSettingViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    setTitle(kBarTitle);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    navigationBar()->setBarTitle(kBarTitle);
    navigationBar()->setLeftBarItemTarget(self(),
                                          &QVDreamPlanSettingViewController::handleBackButtonEvent);
    navigationBar()->setRightBarItemOnlyText(
        kIntroduceTitle,
        QVTargetAction::make(self(),
                             &QVDreamPlanSettingViewController::handleRightBarButtonItemEvent),
        0);
    setShowPullToRefresh(false);
    setShowInfiniteScrolling(false);

    // With no row items the table stays empty until the set-up reply is accepted.
    rowItems_.clear();
    selectedSubTagId_.clear();
    sendDreamPlanSettingNetRequest();

    const auto bounds = view()->bounds();
    backgroundTopConstraint_ = backgroundTop();
    auto table = tableView();
    if (table) {
        table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        table->setFrame(Rect{0, backgroundTopConstraint_, bounds.size.width,
                             bounds.size.height - backgroundTopConstraint_});
        table->setBackgroundColor(Color::clear());
        table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
        table->setAccessibilityIdentifier("dreamSettingTable");
        table->setRefreshHeader(nullptr);
        table->setRefreshFooter(nullptr);
        const double headerHeight = isIPhoneX() ? 230 : 153 * QVDeviceInfo::uiScale();
        auto header = View::make<View>(Rect{0, 0, bounds.size.width, headerHeight});
        header->setBackgroundColor(Color::clear());
        captionLabel_ = View::make<Label>(Rect{0, headerHeight / 2 - 15, bounds.size.width, 30});
        captionLabel_->setText(kTitle);
        captionLabel_->setFont(QVFont::fontBoldSize(22));
        captionLabel_->setTextColor(QVColor::colorWithValue(0xFFFFFFFF));
        captionLabel_->setTextAlignment(TextAlignment::Center);
        header->addSubview(captionLabel_);
        table->setTableHeaderView(header);
        // A tap on the table closes the keyboard; taps still reach the steps.
        std::weak_ptr<QVDreamPlanSettingViewController> weak = self();
        // The table holds the recognizer and its handler, so the handler keeps a weak pointer to
        // avoid a cycle with the page.
        auto tap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
            if (auto wizard = weak.lock()) wizard->handleTapGesture();
        });
        tap->setCancelsTouchesInView(false);
        table->addGestureRecognizer(tap);
    }

    // A plain sky at once; the bundle's picture once decoded off the main loop (decoding it
    // here held the tap for several frames), unless the category's has come first.
    motionView_ = View::make<TiltingImageView>(Rect{0, backgroundTopConstraint_, bounds.size.width,
                                                    bounds.size.height - backgroundTopConstraint_});
    motionView_->setImage(
        platform::media::Image::imageWithColor(platform::media::Rgba{0.23, 0.36, 0.55, 1}, {1, 1}));
    hasCategoryPicture_ = false;
    {
        auto weak = weakSelf();
        QVBaseUICommon::imageForResourceAsync(
            "plan_background", "webp", [weak](platform::media::ImagePtr picture) {
                auto wizard = weak.lock();
                // The two pictures can arrive in either order. The flag makes the category's
                // picture win even when the bundled one is decoded later.
                if (!wizard || !picture || wizard->hasCategoryPicture_ || !wizard->motionView_)
                    return;
                wizard->motionView_->setImage(std::move(picture));
            });
    }
    // Stays hidden until the category picture's request has ended, whether it succeeded or not.
    motionView_->setHidden(true);
    motionView_->setAccessibilityIdentifier("dreamSettingBackground");
    view()->insertSubview(motionView_, 0);
    // This view stays hidden as well. It receives the downloaded category picture and holds the
    // frame that motionView_ copies while scrolling and in layout.
    backgroundImageView_ = View::make<ImageView>(motionView_->frame());
    backgroundImageView_->setHidden(true);
    view()->insertSubview(backgroundImageView_, 0);
    // Keeps the bar above the table and the backgrounds, so that the back button can be reached.
    view()->bringSubviewToFront(navigationBar());
}

void QVDreamPlanSettingViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    // The picture follows the device's tilt just while the page is on screen; viewWillDisappear
    // turns it off again.
    if (motionView_) motionView_->setMotionEnabled(true);
}

void QVDreamPlanSettingViewController::viewWillDisappear(bool animated) {
    QVTableViewController::viewWillDisappear(animated);
    if (motionView_) motionView_->setMotionEnabled(false);
}

void QVDreamPlanSettingViewController::viewDidLayoutSubviews() {
    QVTableViewController::viewDidLayoutSubviews();
    // Takes the frame from backgroundImageView_, which scrollViewDidScroll keeps in step with the
    // table, so a layout pass does not put the picture back at its unscrolled place.
    if (motionView_ && backgroundImageView_) motionView_->setFrame(backgroundImageView_->frame());
}

// ---- Requests

void QVDreamPlanSettingViewController::sendConnection(const std::string& url,
                                                      const std::string& body,
                                                      QVConnectionType type) {
    // All of the wizard's requests go through here. The type set on the item is what the reply is
    // later sorted by, so it has to be in place before the item is queued.
    auto item = QVConnectionItem::connectionItem(
        url, body, std::static_pointer_cast<QVConnectionItemDelegate>(self()));
    item->setConnectionType(type);
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

void QVDreamPlanSettingViewController::showLoadingToast() {
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(),
                                                                      kDreamWizardLoadingDelay);
    // The toast was just added over the page; raising the bar again leaves the way back open
    // during a long request.
    view()->bringSubviewToFront(navigationBar());
}

void QVDreamPlanSettingViewController::sendDreamPlanSettingNetRequest() {
    auto builder = QVDreamPlanSettingBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData();
    sendConnection(builder->requestURL(), builder->postData(), QVConnectionTypeDreamPlanSetting);
}

std::function<void()> QVDreamPlanSettingViewController::settingReload() {
    auto weak = weakSelf();
    // The reload may be run long after it was handed out, so it holds the wizard weakly and does
    // nothing once the wizard is gone.
    return [weak] {
        if (auto wizard = weak.lock()) wizard->sendDreamPlanSettingNetRequest();
    };
}

// The wizard stays on step 0 while the title is checked. handleCheckSensitiveWordsSuccess then
// moves to step 1 or clears the field.
void QVDreamPlanSettingViewController::checkSensitiveWordsNetRequest(const std::string& text) {
    showLoadingToast();
    auto builder = QVDreamPlanSettingCheckSensitiveWordsBuilder::jsonBuilderWithSelfClass();
    builder->buildPostDataWithCheckingString(text);
    sendConnection(builder->requestURL(), builder->postData(), QVConnectionTypeCheckSensitiveWords);
}

void QVDreamPlanSettingViewController::createDreamPlanNetRequestFromManualStart(
    bool fromManualStart) {
    showLoadingToast();
    // Kept for the reply, which arrives later and needs it to choose the pages to open.
    isFromManualStart_ = fromManualStart;
    auto title = dreamPlanSettingTitleViewController();
    // The field holds the description in both cases: a typed title is there already, and
    // handleSelectedTagIdEvent writes a preset tag's name into it.
    const std::string description = title->titleTextField() ? title->titleTextField()->text() : "";
    auto builder = QVDreamPlanCreatBuilder::jsonBuilderWithSelfClass();
    // Amount and period were stored in settingItem_ by the blocks of steps 1 and 2. Without a
    // set-up the request carries empty values.
    builder->buildPostData(settingItem_ ? settingItem_->dreamTypeId : "",
                           settingItem_ ? settingItem_->dreamTypeName : "", description,
                           settingItem_ ? settingItem_->dreamPlanAmount : QVMoney(),
                           settingItem_ ? settingItem_->dreamPlanPeriod : "", selectedSubTagId_);
    sendConnection(builder->requestURL(), builder->postData(), QVConnectionTypeDreamPlanCreate);
}

// The order of the branches matters. Set-up replies have their own failure handling and leave
// first. A create request with an unknown outcome must be caught before the general error branch,
// which would show a toast at most and leave the user free to confirm again.
void QVDreamPlanSettingViewController::qvConnectionItem(
    const std::shared_ptr<QVConnectionItem>& item, const std::optional<QVNetworkError>& error) {
    QVToastView::sharedToastView()->hide();
    if (!item) return;
    // The set-up data: whatever went wrong, a wizard with no steps yet is never left blank.
    if (item->connectionType() == QVConnectionTypeDreamPlanSetting) {
        // The helper is told whether steps are already on screen and how to ask again. An empty
        // result means there is nothing to apply.
        auto dictionary =
            QVListReplyDictionary(*this, item, error, settingItem_ != nullptr, settingReload());
        if (dictionary) handleUpdataDreamPlanSettingSuccess(*dictionary);
        return;
    }
    // A failed request has no reply to read, so the dictionary stays empty and the error alone
    // speaks for it.
    auto dictionary =
        error ? std::nullopt : QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    // The plan may exist now: the list below, reloading as it shows, tells what the server
    // holds, so confirming again cannot make a second one.
    if (item->connectionType() == QVConnectionTypeDreamPlanCreate &&
        QVTradeOutcomeUnknown::isUnknown(error, dictionary)) {
        reloadListsBelow();
        auto weak = weakSelf();
        QVTradeOutcomeUnknown::showAndGoBack(shared_from_this(), [weak] {
            if (auto page = weak.lock()) page->sendDreamPlanSettingNetRequest();
        });
        return;
    }
    if (error) {
        // Other kinds of error end quietly: the loading toast is gone and the step stays as the
        // user left it.
        if (error->isNetError()) showTextToastView(error->errorMessage(), kDreamWizardErrorDelay);
        return;
    }
    handleConnectionSuccess(item);
}

void QVDreamPlanSettingViewController::handleConnectionSuccess(
    const std::shared_ptr<QVConnectionItem>& item) {
    auto dictionary = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    if (!dictionary) return;
    switch (item->connectionType()) {
        case QVConnectionTypeDreamPlanSetting:
            handleUpdataDreamPlanSettingSuccess(*dictionary);
            break;
        case QVConnectionTypeDreamPlanCreate:
            handleCreateDreamPlanSuccess(*dictionary);
            break;
        case QVConnectionTypeCheckSensitiveWords:
            handleCheckSensitiveWordsSuccess(*dictionary);
            break;
        default:
            break;
    }
}

void QVDreamPlanSettingViewController::handleUpdataDreamPlanSettingSuccess(
    const nlohmann::json& reply) {
    auto parser = QVDreamPlanSettingParser::jsonParserWithSelfClass();
    parser->setSourceData(reply);
    // Nothing is replaced before the parser's result is accepted, so a refused reload keeps the
    // steps and the tags already shown. A non-null settingItem_ is the sign that an earlier set-up
    // was accepted.
    if (!QVListParserAccepted(*this, *parser, QVConnectionTypeDreamPlanSetting,
                              settingItem_ != nullptr, settingReload()))
        return;
    hideLoadFailure();
    // Cleared and refilled with one item further down, so a second set-up reply does not add a
    // second row of steps.
    rowItems_.clear();
    settingItem_ = parser->settingItem();
    dreamTagItem_ = parser->dreamTagItem();
    auto weak = weakSelf();
    // The picture is loaded into the hidden view and then handed to motionView_. On failure
    // motionView_ is shown with what it has, the plain colour or the bundled picture.
    QVImageLoader::setImageWithURL(backgroundImageView_, settingItem_->dreamTypeImageUrl, {},
                                   [weak](bool success) {
                                       auto wizard = weak.lock();
                                       if (!wizard || !wizard->motionView_) return;
                                       auto loaded = wizard->backgroundImageView_;
                                       if (success && loaded && loaded->image()) {
                                           wizard->hasCategoryPicture_ = true;
                                           wizard->motionView_->setImage(loaded->image());
                                       }
                                       wizard->motionView_->setHidden(false);
                                   });
    // The list is made once and kept over reloads, so the title page goes on showing the same
    // view.
    if (!tagListView_) {
        tagListView_ = View::make<QVTagListView>(Rect{10, 0, QVDeviceInfo::screenWidth() - 60, 0});
        tagListView_->setLimitRows(4);
        tagListView_->setAccessibilityIdentifier("dreamSettingTagList");
        // This block just reports the tap. The move to the next step goes through the list's other
        // block, which the title page sets.
        tagListView_->setClickTagEventBlock([](const std::optional<std::string>& content) {
            QVBuriedPointTool::buriedPointEvent("dream01", "dream01002", content);
        });
    }
    tagListView_->addTagsOfCreateDream(dreamTagItem_->tagList);
    // Comes after the tags are added, because the title page reads the list's height during this
    // call. If the page does not exist yet, it gets the list when the cell is built.
    if (titlePage_) titlePage_->setTagListView(tagListView_);
    rowItems_.push_back(
        nlohmann::json{{KQVDreamPlanSettingUIType, KQVDreamPlanSettingUITypeScroll}});
    if (auto table = tableView()) table->reloadData();
}

void QVDreamPlanSettingViewController::handleCheckSensitiveWordsSuccess(
    const nlohmann::json& reply) {
    const auto result = QVDreamPlanSensitiveWordsResult::fromReply(reply);
    if (!result.passed) {
        // A refused title is also removed and Next disabled, so the same text cannot be sent again
        // by another tap.
        showTextToastView(result.message, kDreamWizardErrorDelay);
        auto title = dreamPlanSettingTitleViewController();
        (void)title->view();
        // The field and the button are made in the page's viewDidLoad, which is why the view is
        // asked for just above.
        title->titleTextField()->setText("");
        title->nextButton()->setEnabled(false);
        return;
    }
    scrollToIndex(1);
}

void QVDreamPlanSettingViewController::handleCreateDreamPlanSuccess(const nlohmann::json& reply) {
    auto parser = QVDreamPlanCreatParser::jsonParserWithSelfClass();
    parser->setSourceData(reply);
    // Stored in the wizard because openCreatedPlan runs later, when the success mark has finished
    // and this parser is gone.
    dreamPlanId_ = parser->dreamPlanCreatItem()->dreamPlanId;
    if (parser->type() != QVConnectionTypeDreamPlanCreate) {
        showTextToastView(KQVDreamPlanSettingNoResponse, 3);
        return;
    }
    if (!parser->isSuccess()) {
        const long code = static_cast<long>(parser->error());
        // The refusal code gets the larger mark with the server's message and other failures a
        // short toast. A kicked-offline code shows nothing here.
        if (code == KQVDreamPlanCreateRefusedError) {
            QVMarkToastViewController::showMarkToastInViewController(
                shared_from_this(), parser->message().value_or(""), false, nullptr);
        } else if (!QVPortMgr::isKickedOffline(code)) {
            showTextToastView(parser->message().value_or(""), kDreamWizardErrorDelay);
        }
        return;
    }
    auto weak = weakSelf();
    // The new plan opens from the mark's completion block, so the user sees the confirmation
    // before the page changes.
    QVMarkToastViewController::showMarkToastInViewController(
        shared_from_this(), parser->dreamPlanCreatItem()->successDescription, true, [weak] {
            if (auto wizard = weak.lock()) wizard->openCreatedPlan();
        });
    if (isFromManualStart_) reloadListsBelow();
}

void QVDreamPlanSettingViewController::reloadListsBelow() {
    // A list below shows the plans as they were: it reloads when it shows again.
    auto nav = navigationController();
    if (!nav) return;
    // Goes through the whole stack, so a list counts wherever it lies. A list without a load block
    // is passed over.
    for (const auto& vc : nav->viewControllers()) {
        auto list = std::dynamic_pointer_cast<QVDreamPlanListViewController>(vc);
        if (list && list->dreamPlanLoadDataBlock()) list->dreamPlanLoadDataBlock()(true);
    }
}

void QVDreamPlanSettingViewController::openCreatedPlan() {
    auto nav = navigationController();
    if (!nav) return;
    // Capturing a plain `this` is enough: the lambda is called within this method and is not
    // stored.
    auto makeDetail = [this] {
        auto detail = ViewController::make<QVDreamPlanDetailViewController>();
        detail->setDreamPlanId(dreamPlanId_);
        detail->setDreamPlanAssetsDetailListType(QVDreamPlanAssetsDetailListTypeSaving);
        return detail;
    };
    if (isFromManualStart_) {
        nav->pushViewController(makeDetail(), true);
        return;
    }
    // The turn-in form of the new plan, over its detail page (an existing one is reused).
    std::shared_ptr<QVDreamPlanDetailViewController> detail;
    // `detail` is overwritten on each pass, so after the loop it is null unless the break was
    // taken.
    for (const auto& vc : nav->viewControllers()) {
        detail = std::dynamic_pointer_cast<QVDreamPlanDetailViewController>(vc);
        if (detail) break;
    }
    // Pushed without animation, so the user sees one move, to the form, and going back from the
    // form leads to the plan's detail page.
    if (!detail) nav->pushViewController(makeDetail(), false);
    auto form = ViewController::make<QVAutoTurnInViewController>();
    form->setDreamPlanId(dreamPlanId_);
    form->setAutoTurnInViewControllerType(QVAutoTurnInViewControllerTypeAdd);
    nav->pushViewController(form, true);
}

// ---- Steps

void QVDreamPlanSettingViewController::handleSelectedTagIdEvent(const std::string& tag,
                                                                bool isLast) {
    if (!dreamTagItem_) return;
    const auto& tags = dreamTagItem_->tagList;
    const auto found = std::find(tags.begin(), tags.end(), tag);
    // The names and the ids are parallel lists: with names A, B, C and ids 7, 8, 9, tag C is found
    // at 2 and gives 9. An unknown name falls back to the first entry, and the first of two equal
    // names wins.
    const std::size_t index =
        found == tags.end() ? 0 : static_cast<std::size_t>(found - tags.begin());
    // The id list may be shorter than the name list; then the earlier selection is kept.
    if (index < dreamTagItem_->tagIdList.size())
        selectedSubTagId_ = dreamTagItem_->tagIdList[index];
    // For a preset tag the name becomes the plan's description. For the last tag the field already
    // holds the user's own title, which must not be overwritten.
    if (!isLast) {
        auto title = dreamPlanSettingTitleViewController();
        (void)title->view();
        title->titleTextField()->setText(tag);
    }
}

void QVDreamPlanSettingViewController::scrollToIndex(long index) {
    // Stored before the early return, so that a cell built later opens at this step.
    selectedIndex_ = index;
    auto amount = dreamPlanSettingAmountViewController();
    auto title = dreamPlanSettingTitleViewController();
    // Editing ends before the observers are switched below, so a keyboard hide posted during it
    // still reaches the page being left. The isViewLoaded tests keep this from loading a page's
    // view too early.
    if (amount->isViewLoaded()) endEditing(*amount->view(), true);
    if (title->isViewLoaded()) endEditing(*title->view(), true);
    auto scroll = scrollView();
    if (index >= 3 || !scroll) return;
    if (auto cell = scrollCell()) {
        cell->setSelectedIndex(index);
        cell->handleGoToStepEvent(index);
        cell->previousButton()->setHidden(index == 0);
    }
    // Each page is as wide as the scroll view: at a width of 375, step 2 starts at 750.
    scroll->setContentOffset(Point{static_cast<double>(index) * scroll->bounds().size.width, 0},
                             true);
    // The title and amount pages scroll the same table for the keyboard, so at most one of them
    // may observe it at a time. The date page has no part in this.
    if (index == 0) {
        amount->removeTextNSNotification();
        title->addTextNSNotification();
    } else if (index == 1) {
        amount->addTextNSNotification();
        title->removeTextNSNotification();
    } else {
        amount->removeTextNSNotification();
        title->removeTextNSNotification();
    }
    // The page now in view takes its appearance (the ruler is made on the first one).
    if (index == 1) amount->viewWillAppear(false);
    if (index == 2) dreamPlanSettingDateViewController()->viewWillAppear(false);
}

void QVDreamPlanSettingViewController::handleGoPreviousEvent() {
    // Step 0 has nothing before it, and its previous button is hidden as well.
    if (selectedIndex_ <= 0) return;
    if (selectedIndex_ == 1) QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01019");
    if (selectedIndex_ == 2) QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01020");
    scrollToIndex(selectedIndex_ - 1);
}

std::shared_ptr<QVDreamPlanSettingTitleViewController>
QVDreamPlanSettingViewController::dreamPlanSettingTitleViewController() {
    // Built on first request and then kept, so its blocks are set once and typed text survives a
    // rebuilt cell. The wizard owns the page, so the blocks hold the wizard weakly.
    if (!titlePage_) {
        titlePage_ = ViewController::make<QVDreamPlanSettingTitleViewController>();
        titlePage_->setTableView(tableView());
        auto weak = weakSelf();
        titlePage_->setNextEventBlock([weak](const std::string& text, bool isOwnTitle) {
            auto wizard = weak.lock();
            if (!wizard) return;
            // A preset tag needs no check: its id and name are stored and the wizard moves on at
            // once.
            if (!isOwnTitle) {
                wizard->handleSelectedTagIdEvent(text, false);
                wizard->scrollToIndex(1);
                return;
            }
            wizard->checkSensitiveWordsNetRequest(text);
            // The conditional yields a temporary vector, and binding it to a const reference keeps
            // it alive to the end of the block.
            const auto& tags = wizard->tagListView_ ? wizard->tagListView_->tagArray()
                                                    : std::vector<std::string>{};
            // An own title is filed under the id of the list's last tag. The step does not change
            // here; that waits for the reply to the check.
            wizard->handleSelectedTagIdEvent(tags.empty() ? std::string() : tags.back(), true);
        });
        titlePage_->setOtherDreamEventBlock([weak] {
            auto wizard = weak.lock();
            if (wizard && wizard->settingItem_ && !wizard->settingItem_->otherDreamsUrl.empty())
                QVBaseUICommon::showWebViewControllerWithUrl(wizard->settingItem_->otherDreamsUrl);
        });
    }
    return titlePage_;
}

std::shared_ptr<QVDreamPlanSettingAmountViewController>
QVDreamPlanSettingViewController::dreamPlanSettingAmountViewController() {
    if (!amountPage_) {
        amountPage_ = ViewController::make<QVDreamPlanSettingAmountViewController>();
        amountPage_->setTableView(tableView());
        auto weak = weakSelf();
        amountPage_->setAmountNextEventBlock([weak](QVMoney amount) {
            auto wizard = weak.lock();
            if (!wizard) return;
            // settingItem_ collects the user's choices until the create request reads them, so the
            // amount is stored before the date page comes into view.
            if (wizard->settingItem_) wizard->settingItem_->dreamPlanAmount = amount;
            wizard->scrollToIndex(2);
        });
    }
    return amountPage_;
}

std::shared_ptr<QVDreamPlanSettingDateViewController>
QVDreamPlanSettingViewController::dreamPlanSettingDateViewController() {
    if (!datePage_) {
        datePage_ = ViewController::make<QVDreamPlanSettingDateViewController>();
        auto weak = weakSelf();
        // Both start blocks store the period and send the same request. The flag passed on decides
        // whether the turn-in form opens afterwards.
        datePage_->setAutoStartDreamPlanEventBlock([weak](const std::string& period) {
            auto wizard = weak.lock();
            if (!wizard) return;
            QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01021");
            if (wizard->settingItem_) wizard->settingItem_->dreamPlanPeriod = period;
            wizard->createDreamPlanNetRequestFromManualStart(false);
        });
        datePage_->setManualStartDreamPlanEventBlock([weak](const std::string& period) {
            auto wizard = weak.lock();
            if (!wizard) return;
            QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01022");
            if (wizard->settingItem_) wizard->settingItem_->dreamPlanPeriod = period;
            wizard->createDreamPlanNetRequestFromManualStart(true);
        });
    }
    return datePage_;
}

// Builds the cell that holds the three pages, or refreshes it on a table reload. The pages belong
// to the wizard and not to the cell, so a new cell takes over the existing pages with their
// contents.
std::shared_ptr<TableViewCell> QVDreamPlanSettingViewController::tableView_cellForScrollViewItem(
    TableView& tableView, const nlohmann::json&) {
    auto cell = std::dynamic_pointer_cast<QVDreamPlanSettingScrollCell>(
        tableView.dequeueReusableCellWithIdentifier(QVDreamPlanSettingScrollCell::kIdentifier));
    if (!cell) {
        cell = View::make<QVDreamPlanSettingScrollCell>(
            TableViewCellStyle::Default, std::string(QVDreamPlanSettingScrollCell::kIdentifier));
    }
    scrollCell_ = cell;
    auto weak = weakSelf();
    cell->setGoPreviousBlock([weak] {
        if (auto wizard = weak.lock()) wizard->handleGoPreviousEvent();
    });
    auto scroll = cell->scrollView();
    scrollView_ = scroll;
    // The frame is set and laid out here, before the table does it, because the pages are sized
    // from the scroll view's bounds just below.
    cell->setFrame(
        Rect{0, 0, tableView.bounds().size.width, QVDreamPlanSettingScrollCell::cellHeight()});
    cell->layoutIfNeeded();
    const Size size = scroll->bounds().size;
    std::shared_ptr<ViewController> pages[] = {dreamPlanSettingTitleViewController(),
                                               dreamPlanSettingAmountViewController(),
                                               dreamPlanSettingDateViewController()};
    for (std::size_t i = 0; i < 3; ++i) {
        auto& page = pages[i];
        // A page already in this scroll view just gets its new frame; adding it again would repeat
        // the child controller steps.
        if (page->isViewLoaded() && page->view()->superview() == scroll) {
            page->view()->setFrame(
                Rect{size.width * static_cast<double>(i), 0, size.width, size.height});
            continue;
        }
        page->view()->setFrame(
            Rect{size.width * static_cast<double>(i), 0, size.width, size.height});
        // The title page gets the list before it is shown, so its first layout has the tags'
        // height. On the first set-up this is where the list reaches it.
        if (i == 0) titlePage_->setTagListView(tagListView_);
        addChildViewController(page);
        scroll->addSubview(page->view());
        page->didMoveToParentViewController(this);
    }
    scroll->setContentSize(Size{size.width * 3, size.height});
    // Set without animation: a reload puts the current step back in place instead of sliding to it
    // from the first page.
    scroll->setContentOffset(Point{static_cast<double>(selectedIndex_) * size.width, 0});
    cell->setSelectedIndex(selectedIndex_);
    cell->previousButton()->setHidden(selectedIndex_ == 0);
    // On first display scrollToIndex has not run, so step 0 starts to observe the keyboard here.
    // If it already does, the call changes nothing.
    if (selectedIndex_ == 0) titlePage_->addTextNSNotification();
    return cell;
}

void QVDreamPlanSettingViewController::handleRightBarButtonItemEvent(QVSender) {
    QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01001");
    // Before the set-up has arrived, or when it carries no address, the button opens nothing.
    if (settingItem_ && !settingItem_->dreamPlanIntroduceUrl.empty())
        QVBaseUICommon::showWebViewControllerWithUrl(settingItem_->dreamPlanIntroduceUrl);
}

void QVDreamPlanSettingViewController::handleBackButtonEvent(QVSender) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void QVDreamPlanSettingViewController::handleTapGesture() { endEditing(*view(), true); }

// ---- Table

long QVDreamPlanSettingViewController::tableView_numberOfRowsInSection(TableView&, long) {
    return static_cast<long>(rowItems_.size());
}

std::shared_ptr<TableViewCell> QVDreamPlanSettingViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < rowItems_.size()) {
        const auto& item = rowItems_[row];
        // The type test comes first because value() throws on JSON that is not an object. A
        // missing key reads as 0.
        if (item.is_object() &&
            item.value(KQVDreamPlanSettingUIType, 0u) == KQVDreamPlanSettingUITypeScroll)
            return tableView_cellForScrollViewItem(tableView, item);
    }
    // The table needs a cell in any case; this empty one goes with the height of 0 given below.
    return View::make<TableViewCell>();
}

double QVDreamPlanSettingViewController::tableView_heightForRowAtIndexPath(
    TableView&, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The same test as in the cell method, so that a row has height exactly when it has steps to
    // show.
    if (row < rowItems_.size() && rowItems_[row].is_object() &&
        rowItems_[row].value(KQVDreamPlanSettingUIType, 0u) == KQVDreamPlanSettingUITypeScroll)
        return QVDreamPlanSettingScrollCell::cellHeight();
    return 0;
}

void QVDreamPlanSettingViewController::scrollViewDidScroll(ScrollView& scrollView) {
    // This delegate method takes any scroll view, and only the table's vertical movement concerns
    // the background.
    if (&scrollView != tableView().get()) return;
    // Moves the background along with the content: with a top of 64, an offset of 100 puts it at
    // -36, and pulling down by 20 puts it at 84.
    backgroundTopConstraint_ = backgroundTop() - scrollView.contentOffset().y;
    if (backgroundImageView_) {
        auto frame = backgroundImageView_->frame();
        frame.origin.y = backgroundTopConstraint_;
        backgroundImageView_->setFrame(frame);
        if (motionView_) motionView_->setFrame(frame);
    }
}

void QVDreamPlanSettingViewController::scrollViewWillBeginDecelerating(ScrollView& scrollView) {
    // A table resting at the top is left alone, so a small drag that ends there does not close the
    // keyboard.
    if (&scrollView != tableView().get() || scrollView.contentOffset().y == 0) return;
    // Uses the stored pages and not the getters, which would create a missing page just to end its
    // editing.
    if (titlePage_ && titlePage_->isViewLoaded()) endEditing(*titlePage_->view(), true);
    if (amountPage_ && amountPage_->isViewLoaded()) endEditing(*amountPage_->view(), true);
}
