#include "QVAccount/Controller/QVAccountViewController.h"

#include <algorithm>

#include "QVAccount/Model/QVAccountRequests.h"
#include "QVBaseLib/QVCache/QVLocalCache.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVAppSharedDataMgr.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVImage.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuildSettings.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;
using platform::media::Image;

namespace {

constexpr double kAccountErrorDelay = 1.5;
constexpr double kAccountMismatchDelay = 3;
constexpr const char* kAccountMismatchText = "您请求的服务暂无响应";
constexpr double kAccountRefreshPull = 30;
constexpr double kAccountRingFullPull = 100;
constexpr double kAccountBlankHeight = 10;
constexpr const char* kAccountFooterNotice = "资金安全由银行存管保障";

// The footer's hotline line.
const std::string KQVHotLineString = std::string("客服电话 ") + KQVCustomerServiceHotline;

bool accountHasText(const std::optional<std::string>& text) { return text && !text->empty(); }

QVAccountRow accountRow(QVAccountUIType type) { return QVAccountRow{{KQVAccountUIType, type}}; }

QVAccountUIType accountRowType(const QVAccountRow& row) {
    auto it = row.find(KQVAccountUIType);
    return it == row.end() ? QVAccountUITypeBlank : it->second;
}

}  // namespace

QVAccountViewController::~QVAccountViewController() {
    QVNetInterface::sharedNetInterface().removeConnectionItem(
        static_cast<const QVConnectionItemDelegate*>(this));
    if (imagePickerController_) imagePickerController_->setDelegate({});
}

std::weak_ptr<QVAccountViewController> QVAccountViewController::weakSelf() {
    return std::static_pointer_cast<QVAccountViewController>(shared_from_this());
}

void QVAccountViewController::pushAccountScreen(const std::string& name, const std::any& params) {
    auto screen = QVAppRoutes::makeScreen(name, params);
    auto nav = QVAppRoutes::shared().rootNavigationCotroller();
    if (screen && nav) nav->pushViewController(screen, true);
}

// ---- Lifecycle

void QVAccountViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(kTitle);
    setupSubviews();
    setupDatas();
    loadCache();
    setUpNavigationBar();
}

void QVAccountViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    tableView_->reloadData();
}

void QVAccountViewController::setupSubviews() {
    auto root = view();
    root->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    const auto bounds = root->bounds();

    tableView_ = View::make<TableView>(bounds, TableViewStyle::Plain);
    tableView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    tableView_->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tableView_->setAccessibilityIdentifier("accountTable");
    tableView_->setContentInsetAdjustmentBehavior(ScrollViewContentInsetAdjustmentBehavior::Never);
    auto self = std::static_pointer_cast<QVAccountViewController>(shared_from_this());
    tableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    root->addSubview(tableView_);
    QVAccountCell::registerNib();
    QVAccountOperationCell::registerNib();

    // The head image sits above the header and follows the pull.
    headImageContainerView_ = View::make<View>(Rect{(bounds.size.width - 58) / 2, 0, 58, 58});
    headImageContainerView_->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin);
    headImageContainerView_->setAccessibilityIdentifier("accountHeadImageContainer");
    headImageContainerView_->setUserInteractionEnabled(true);
    root->addSubview(headImageContainerView_);
    headImageContainerViewTopConstraint_ = LayoutConstraint::constraintWithItem(
        headImageContainerView_, LayoutAttribute::Top, LayoutRelation::Equal, root,
        LayoutAttribute::Top, 1, 60);
    headImageView_ = View::make<ImageView>(Rect{0, 0, 58, 58});
    headImageView_->setImage(Image::named("defaultHeadPicture"));
    headImageView_->setAccessibilityIdentifier("accountHeadImageView");
    headImageContainerView_->addSubview(headImageView_);
    headImageButton_ = View::make<Button>(Rect{0, 0, 58, 58});
    headImageButton_->setAccessibilityIdentifier("accountHeadImageButton");
    auto weak = weakSelf();
    headImageButton_->addTarget(
        std::weak_ptr<const void>(self),
        [weak](Control& sender) {
            if (auto screen = weak.lock()) screen->handleHeadImageButtonEvent(sender);
        },
        ControlEventTouchUpInside);
    headImageContainerView_->addSubview(headImageButton_);
    birthdayImageView_ = View::make<ImageView>(Rect{38, -6, 24, 24});
    birthdayImageView_->setImage(Image::named("birthday_blingbling"));
    birthdayImageView_->setHidden(true);
    birthdayImageView_->setUserInteractionEnabled(false);
    headImageContainerView_->addSubview(birthdayImageView_);

    settingButton_ = View::make<Button>(Rect{bounds.size.width - 60, 27, 50, 30});
    settingButton_->setAutoresizingMask(FlexibleLeftMargin);
    settingButton_->setTitle("设置", ControlStateNormal);
    settingButton_->setTitleColor(QVColor::colorWithValue(0xFFC8A556), ControlStateNormal);
    settingButton_->titleLabel()->setFont(QVFont::fontSize(15));
    settingButton_->setAccessibilityIdentifier("accountSettingButton");
    settingButton_->addTarget(
        std::weak_ptr<const void>(self),
        [weak](Control& sender) {
            if (auto screen = weak.lock()) screen->handleSettingButtonEvent(sender);
        },
        ControlEventTouchUpInside);
    root->addSubview(settingButton_);
    settingButtonTopConstraint_ = LayoutConstraint::constraintWithItem(
        settingButton_, LayoutAttribute::Top, LayoutRelation::Equal, root, LayoutAttribute::Top, 1,
        isIPhoneX() ? 51 : 27);
    tableViewBottomConstraint_ = LayoutConstraint::constraintWithItem(
        root, LayoutAttribute::Bottom, LayoutRelation::Equal, tableView_, LayoutAttribute::Bottom,
        1, isIPhoneX() ? 34 : 0);
    if (isIPhoneX()) {
        auto frame = tableView_->frame();
        frame.size.height -= 34;
        tableView_->setFrame(frame);
        auto button = settingButton_->frame();
        button.origin.y = 51;
        settingButton_->setFrame(button);
    }
    root->bringSubviewToFront(settingButton_);

    // The share red envelope over the page, bottom right.
    shareRedEnvelopeView_ =
        View::make<View>(Rect{bounds.size.width - 90, bounds.size.height - 110, 80, 100});
    shareRedEnvelopeView_->setAutoresizingMask(FlexibleLeftMargin | FlexibleTopMargin);
    shareRedEnvelopeView_->setAccessibilityIdentifier("accountShareRedEnvelopeView");
    shareRedEnvelopeView_->setHidden(true);
    root->addSubview(shareRedEnvelopeView_);
    shareRedEnvelopeViewConstraint_ = LayoutConstraint::constraintWithItem(
        shareRedEnvelopeView_, LayoutAttribute::Trailing, LayoutRelation::Equal, root,
        LayoutAttribute::Trailing, 1, 14);
    shareRedEnvelopeButton_ = View::make<Button>(Rect{0, 20, 80, 80});
    shareRedEnvelopeButton_->setAccessibilityIdentifier("accountShareRedEnvelopeButton");
    shareRedEnvelopeButton_->addTarget(
        std::weak_ptr<const void>(self),
        [weak](Control& sender) {
            if (auto screen = weak.lock()) screen->handleShareRedEnvelopeButtonEvent(sender);
        },
        ControlEventTouchUpInside);
    shareRedEnvelopeView_->addSubview(shareRedEnvelopeButton_);
    shareRedEnvelopeCloseButton_ = View::make<Button>(Rect{60, 0, 20, 20});
    shareRedEnvelopeCloseButton_->setImage(Image::named("homenoticeclose"), ControlStateNormal);
    shareRedEnvelopeCloseButton_->setAccessibilityIdentifier("accountShareRedEnvelopeClose");
    shareRedEnvelopeCloseButton_->addTarget(
        std::weak_ptr<const void>(self),
        [weak](Control& sender) {
            if (auto screen = weak.lock()) screen->handleCancelShareRedEnvelopeEvent(sender);
        },
        ControlEventTouchUpInside);
    shareRedEnvelopeView_->addSubview(shareRedEnvelopeCloseButton_);

    // The tab's view is laid out by the main frame; the ring exists from the start.
    layoutHeadImage();
    updateHeaderView();
    tableView_->setTableFooterView(tableFooterView());
    isDraggable_ = true;
}

void QVAccountViewController::setupDatas() {
    itemList_.clear();
    for (auto type :
         {QVAccountUITypeOperation, QVAccountUITypeBlank, QVAccountUITypeTradeRecords,
          QVAccountUITypeMyBanks, QVAccountUITypeExperienceGold, QVAccountUITypeInvite,
          QVAccountUITypeBlank, QVAccountUITypeHelpCenter, QVAccountUITypeContact,
          QVAccountUITypeWeChat, QVAccountUITypeFinanceExamination, QVAccountUITypeAbout})
        itemList_.push_back(accountRow(type));
    refreshcount_ = 0;
    operationArray_ = std::make_shared<QVAccountOperationList>();
}

void QVAccountViewController::loadCache() {
    auto& account = QVUserAccount::sharedUserAccount();
    if (!account.isLoginned()) return;
    auto bytes =
        QVLocalCache::sharedLocalCache().cacheFromLocalFile(KQVLocalCacheAccount, account.userId());
    if (!bytes || bytes->empty()) return;
    auto dictionary = QVResponseDataAdapter::jsonDictionaryWithData(*bytes);
    if (!dictionary) return;
    handleAccountResponse(*dictionary, *bytes);
}

void QVAccountViewController::setUpNavigationBar() {
    auto bar = navigationBar();
    bar->setBackgroundColor(QVColor::colorWithValue(0xFF373737));
    // The picture is the title: a text beside it would draw "我的" twice.
    bar->setTitleImageViewWithImage(Image::named("main_account"));
    bar->setTitleColor(QVColor::colorWithValue(0xFFC8A556));
    bar->setTitleFontSize(20);
    bar->setAlpha(0);
    view()->bringSubviewToFront(bar);
    view()->bringSubviewToFront(settingButton_);
}

void QVAccountViewController::viewDidLayoutSubviews() {
    QVBaseViewController::viewDidLayoutSubviews();
    keepTableDownToTheTabBar();
    layoutHeadImage();
}

// The 34 points kept free on iPhone X-class screens are the home indicator's strip: they
// apply only where the page reaches down into it. A page that ends on the tab bar, which
// covers the strip itself, lets its table run down to the bar (no grey band above it).
void QVAccountViewController::keepTableDownToTheTabBar() {
    auto root = view();
    if (!tableView_ || !isIPhoneX() || !root->superview()) return;
    const double strip = tableViewBottomConstraint_ ? tableViewBottomConstraint_->constant() : 0;
    const double bottom = root->convertRectToView(root->bounds(), nullptr).maxY();
    const double windowBottom = QVDeviceInfo::screenHeight();
    const double kept = std::clamp(bottom - (windowBottom - strip), 0.0, strip);
    Rect frame = tableView_->frame();
    frame.size.height = std::max(0.0, root->bounds().height() - frame.y() - kept);
    if (frame != tableView_->frame()) tableView_->setFrame(frame);
}

void QVAccountViewController::layoutHeadImage() {
    const double side = headImageView_->bounds().size.width;
    headImageView_->layer().setCornerRadius(side / 2);
    headImageView_->setClipsToBounds(true);
    headImageButton_->setBackgroundImage(QVImage::imageWithColor(Color::rgba(0, 0, 0, 0.2)),
                                         ControlStateHighlighted);
    headImageButton_->layer().setCornerRadius(headImageButton_->bounds().size.width / 2);
    headImageButton_->setClipsToBounds(true);
    if (!headImageLayer_) {
        headImageButton_->layer().setBorderColor(QVColor::colorWithValue(0xFFE7DFC0));
        headImageButton_->layer().setBorderWidth(1.5);
        headImageLayer_ = std::make_shared<ShapeLayer>();
        headImageLayer_->path = pathWithCenter(Point{29, 29}, 27.5);
        headImageLayer_->lineCap = "round";
        headImageLayer_->lineWidth = 3;
        headImageLayer_->strokeColor = QVColor::colorWithValue(0xFF976A01);
        headImageLayer_->fillColor = Color::clear();
        headImageLayer_->strokeStart = 0;
        headImageLayer_->strokeEnd = 0;
        headImageButton_->layer().addSublayer(headImageLayer_);
    }
}

// ---- Tab selection and header

void QVAccountViewController::setIsShow(bool isShow) {
    isShow_ = isShow;
    view()->setHidden(!isShow);
    // The tab frame shows its pages at their final size: the table's foot follows it.
    keepTableDownToTheTabBar();
    updateHeaderView();
    if (!isShow) return;
    if (QVUserAccount::sharedUserAccount().isLoginned())
        updateAccountInfoNetRequest();
    else
        updateAccountInfoWithOutLoginNetRequest();
}

std::shared_ptr<QVAccountHeaderView> QVAccountViewController::accountHeaderView() {
    if (!accountHeaderView_) {
        accountHeaderView_ = QVAccountHeaderView::loadFromNib();
        accountHeaderView_->setFrame(
            Rect{0, -KQVImageOriginHight, view()->bounds().size.width, KQVImageOriginHight});
        auto weak = weakSelf();
        accountHeaderView_->goToCertificationBlock = [weak] {
            if (auto screen = weak.lock()) screen->pushAccountScreen("QVBindCardViewController");
        };
    }
    return accountHeaderView_;
}

std::shared_ptr<QVAccountHeaderWithOutLoginView>
QVAccountViewController::accountHeaderWithOutLoginView() {
    if (!accountHeaderWithOutLoginView_) {
        accountHeaderWithOutLoginView_ = QVAccountHeaderWithOutLoginView::loadFromNib();
        accountHeaderWithOutLoginView_->setFrame(
            Rect{0, -KQVHeaderHeight, view()->bounds().size.width, KQVHeaderHeight});
    }
    return accountHeaderWithOutLoginView_;
}

void QVAccountViewController::updateHeaderView() {
    if (!tableView_) return;
    auto self = std::static_pointer_cast<QVAccountViewController>(shared_from_this());
    auto weak = weakSelf();
    if (QVUserAccount::sharedUserAccount().isLoginned()) {
        if (accountHeaderWithOutLoginView_) {
            if (accountWithOutLoginInfo_) {
                experienceGoldUrl_ = accountWithOutLoginInfo_->experienceGoldUrl;
                invitationLinkUrl_ = accountWithOutLoginInfo_->invitationLinkUrl;
            }
            accountWithOutLoginInfo_.reset();
            accountHeaderWithOutLoginView_->removeFromSuperview();
            accountHeaderWithOutLoginView_.reset();
            tableView_->setContentOffset(Point{0, -KQVImageOriginHight}, false);
        }
        tableView_->setContentInset(EdgeInsets{KQVImageOriginHight, 0, 0, 0});
        auto header = accountHeaderView();
        if (header->superview() != tableView_) {
            // A header newly in place shows at rest.
            tableView_->addSubview(header);
            tableView_->setContentOffset(Point{0, -KQVImageOriginHight}, false);
            header->totalAssetsButton->addTarget(
                std::weak_ptr<const void>(self),
                [weak](Control& sender) {
                    if (auto screen = weak.lock()) screen->handleTotalAssetsButtonEvent(sender);
                },
                ControlEventTouchUpInside);
        }
        settingButton_->setHidden(false);
    } else {
        if (accountHeaderView_) {
            accountInfoItem_.reset();
            accountHeaderView_->removeFromSuperview();
            accountHeaderView_.reset();
            tableView_->setContentOffset(Point{0, -KQVHeaderHeight}, false);
        }
        tableView_->setContentInset(EdgeInsets{KQVHeaderHeight, 0, 0, 0});
        auto header = accountHeaderWithOutLoginView();
        if (header->superview() != tableView_) {
            tableView_->addSubview(header);
            tableView_->setContentOffset(Point{0, -KQVHeaderHeight}, false);
            header->eventButton->addTarget(
                std::weak_ptr<const void>(self),
                [weak](Control& sender) {
                    if (auto screen = weak.lock()) screen->handleToLoginEvent(sender);
                },
                ControlEventTouchUpInside);
        }
        settingButton_->setHidden(true);
    }
    // The header spans the table, whatever width the tab was given since it was made.
    const double width = tableView_->bounds().size.width;
    if (accountHeaderView_ && accountHeaderView_->superview() == tableView_ &&
        accountHeaderView_->frame().size.width != width)
        accountHeaderView_->setFrame(Rect{0, -KQVImageOriginHight, width, KQVImageOriginHight});
    if (accountHeaderWithOutLoginView_ &&
        accountHeaderWithOutLoginView_->superview() == tableView_ &&
        accountHeaderWithOutLoginView_->frame().size.width != width)
        accountHeaderWithOutLoginView_->setFrame(Rect{0, -KQVHeaderHeight, width, KQVHeaderHeight});
    // The container rests below the header's top, as a pull of nothing would place it.
    scrollViewDidScroll(*tableView_);
}

// ---- Requests and replies

void QVAccountViewController::updateAccountInfoNetRequest() {
    auto request = std::make_shared<QVUpdateAccountRequest>(QVAppRoutes::shared().pushClientId(),
                                                            QVAccountImageType());
    auto weak = weakSelf();
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto screen = weak.lock();
        if (!screen) return;
        if (failed) {
            const long code = error ? error->code() : 0;
            if (!QVPortMgr::isKickedOffline(code))
                screen->showToastView(error ? error->messageForError() : std::string(),
                                      kAccountErrorDelay);
            return;
        }
        if (!response || !response->data() || !response->data()->is_object()) return;
        const auto& data = *response->data();
        screen->handleAccountResponse(data, platform::Json::dump(data), response->hostServerTime());
    });
}

void QVAccountViewController::handleAccountResponse(const nlohmann::json& response,
                                                    const std::string& responseData,
                                                    double serverTime) {
    auto parser = QVUpdateAccountParser::jsonParserWithSelfClass();
    parser->setSourceData(response, serverTime);
    auto& account = QVUserAccount::sharedUserAccount();
    const std::string userId = account.userId();
    if (!userId.empty())
        QVLocalCache::sharedLocalCache().saveToLocalFile(responseData, KQVLocalCacheAccount,
                                                         parser->hostServerTime(), userId);
    accountInfoItem_ = parser->updateAccountInfoItem();
    experienceGoldUrl_ = accountInfoItem_->experienceGoldUrl;
    invitationLinkUrl_ = accountInfoItem_->invitationLinkUrl;
    account.setPaymentPasswordStatus(accountInfoItem_->paymentPasswordStatus);
    account.setIsBindCard(accountInfoItem_->isBindCard != 0);
    auto vip = parser->vipUserItem();
    handleInsertOrRemoveVipUser(vip ? vip->showVipStatus : 0);
    vipUserItem_ = vip;
    updateHeadImageContainerView();
    QVBaseLibCommon::saveStateValue(accountInfoItem_->headImageUrl.value_or(""),
                                    KQVUserHeadImageUrl);
    QVBaseLibCommon::saveStateValue(accountInfoItem_->headTipDescription.value_or(""),
                                    KQVUserHeadTipDescriptionKey);
    QVAppSharedDataMgr::sharedAppSharedDataMgr().updateTotalAssets(
        accountInfoItem_->totalAssets.value_or(""), parser->hostServerTime());
    accountHeaderView()->setUpdateAccountInfoItem(accountInfoItem_);
    operationArray_ = parser->operationArray();
    handleShowShareRedEnvelopeViewEvent();
    updateHeaderView();
    updateHeadImageContainerView();
    tableView_->reloadData();
}

void QVAccountViewController::updateAccountInfoWithOutLoginNetRequest() {
    ++shareRedEnvelopeGeneration_;  // a visitor sees no envelope, even one still loading
    shareRedEnvelopeView_->setHidden(true);
    auto builder = QVUpdateAccountWithOutLoginBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData();
    auto item = QVConnectionItem::connectionItem(
        builder->requestURL(), builder->postData(),
        std::static_pointer_cast<QVConnectionItemDelegate>(
            std::static_pointer_cast<QVAccountViewController>(shared_from_this())));
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics());
    item->setConnectionType(QVConnectionTypeUpdateAccountWithOutLogin);
    item->setIsLimitTime(false);
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

void QVAccountViewController::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                               const std::optional<QVNetworkError>& error) {
    QVToastView::sharedToastView()->hide();
    if (error) {
        if (error->isNetError()) showToastView(error->errorMessage(), kAccountErrorDelay);
        return;
    }
    if (!item) return;
    auto dictionary = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    if (dictionary && item->connectionType() == QVConnectionTypeUpdateAccountWithOutLogin)
        handleAccountSuccess(*dictionary);
}

void QVAccountViewController::handleAccountSuccess(const nlohmann::json& response) {
    auto parser = QVUpdateAccountWithOutLoginParser::jsonParserWithSelfClass();
    parser->setSourceData(response);
    if (parser->type() != QVConnectionTypeUpdateAccountWithOutLogin) {
        showToastView(kAccountMismatchText, kAccountMismatchDelay);
        return;
    }
    if (!parser->isSuccess()) return;
    handleInsertOrRemoveVipUser(2);
    accountWithOutLoginInfo_ = parser->updateAccountWithOutLoginInfo();
    accountHeaderWithOutLoginView()->setUpdateAccountWithOutLoginInfo(accountWithOutLoginInfo_);
    experienceGoldUrl_ = accountWithOutLoginInfo_->experienceGoldUrl;
    invitationLinkUrl_ = accountWithOutLoginInfo_->invitationLinkUrl;
    operationArray_ = parser->operationArray();
    updateHeaderView();
    updateHeadImageContainerView();
    tableView_->reloadData();
}

void QVAccountViewController::handleInsertOrRemoveVipUser(std::uint64_t status) {
    const auto vip = accountRow(QVAccountUITypeVipBelong);
    auto present = std::find(itemList_.begin(), itemList_.end(), vip);
    if (status == 1) {
        if (present != itemList_.end()) return;
        auto contact =
            std::find(itemList_.begin(), itemList_.end(), accountRow(QVAccountUITypeContact));
        itemList_.insert(contact, vip);
        return;
    }
    if (present != itemList_.end()) itemList_.erase(present);
}

void QVAccountViewController::showToastView(const std::string& text, double delayTime) {
    QVToastView::sharedToastViewWithText(text)->showInView(view(), delayTime);
}

// ---- Share red envelope

void QVAccountViewController::handleShowShareRedEnvelopeViewEvent() {
    ++shareRedEnvelopeGeneration_;
    shareRedEnvelopeView_->setHidden(true);
    handleAdjustShareRedEnvelopeViewConstraintEvent();
    if (!accountInfoItem_) return;
    const auto& record = *accountInfoItem_;
    if (record.redEnvelopeStatus != 1 || !accountHasText(record.redEnvelopeId)) return;
    auto closed =
        platform::UserDefaults::standardUserDefaults().stringForKey(KQVShareRedEnvelopeID);
    if (closed && *closed == *record.redEnvelopeId) return;
    auto weak = weakSelf();
    const auto generation = shareRedEnvelopeGeneration_;
    QVImageLoader::setImageWithURL(
        shareRedEnvelopeButton_, ControlStateNormal, record.redEnvelopeImageUrl.value_or(""), {},
        [weak, generation](bool success) {
            // A picture that arrives after a newer reply may be for an envelope since dropped.
            auto screen = weak.lock();
            if (screen && success && screen->shareRedEnvelopeGeneration_ == generation)
                screen->shareRedEnvelopeView_->setHidden(false);
        });
}

void QVAccountViewController::handleAdjustShareRedEnvelopeViewConstraintEvent() {
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    const double constant = type == 1 || type == 2 ? 5 : type == 4 ? 17 : 14;
    shareRedEnvelopeViewConstraint_->setConstant(constant);
    auto frame = shareRedEnvelopeView_->frame();
    frame.origin.x = view()->bounds().size.width - constant - frame.size.width;
    shareRedEnvelopeView_->setFrame(frame);
}

void QVAccountViewController::handleShareRedEnvelopeButtonEvent(Control&) {
    QVBuriedPointTool::mineModuleBuriedPointEvent("mine01002");
    if (accountInfoItem_)
        QVBaseUICommon::showWebViewControllerWithUrl(
            accountInfoItem_->redEnvelopeLinkUrl.value_or(""));
}

void QVAccountViewController::handleCancelShareRedEnvelopeEvent(Control&) {
    if (accountInfoItem_ && accountHasText(accountInfoItem_->redEnvelopeId)) {
        auto& defaults = platform::UserDefaults::standardUserDefaults();
        defaults.setObject(*accountInfoItem_->redEnvelopeId, KQVShareRedEnvelopeID);
        defaults.synchronize();
    }
    shareRedEnvelopeView_->setHidden(true);
}

// ---- Badges and footer

void QVAccountViewController::handleUpdateRedTipViewEvent() {
    auto& routes = QVAppRoutes::shared();
    routes.updateEventTipViewWithEventId(std::nullopt, KQVBaseViewTypeAccount);
    auto reloadFirst = [this](QVAccountUIType type) {
        auto it = std::find(itemList_.begin(), itemList_.end(), accountRow(type));
        if (it == itemList_.end()) return;
        tableView_->reloadRowsAtIndexPaths({IndexPath::indexPathForRow(it - itemList_.begin(), 0)},
                                           TableViewRowAnimation::Automatic);
    };
    if (routes.checkVersionUpdateRedTipStatus()) reloadFirst(QVAccountUITypeAbout);
    if (routes.handleCheckMyExperienceGoldRedTipStatus())
        reloadFirst(QVAccountUITypeExperienceGold);
}

std::shared_ptr<View> QVAccountViewController::tableFooterView() {
    if (tableFooterView_) return tableFooterView_;
    const double width = QVDeviceInfo::screenWidth();
    tableFooterView_ = View::make<View>(Rect{0, 0, width, 67});
    const auto colour = QVColor::colorWithValue(0xFFCCCCCC);
    auto notice = View::make<Label>(Rect{0, 20, width, 11});
    notice->setText(kAccountFooterNotice);
    notice->setTextColor(colour);
    notice->setTextAlignment(TextAlignment::Center);
    notice->setFont(Font::systemFont(12));
    const double textWidth = QVBaseUICommon::sizeString(kAccountFooterNotice, notice->font()).width;
    notice->setFrame(Rect{(width - textWidth) / 2, 20, textWidth, 11});
    tableFooterView_->addSubview(notice);
    const auto noticeFrame = notice->frame();
    for (double x :
         {noticeFrame.origin.x - 18, noticeFrame.origin.x + noticeFrame.size.width + 2}) {
        auto rule = View::make<View>(Rect{x, 25, 16, 0.5});
        rule->setBackgroundColor(colour);
        tableFooterView_->addSubview(rule);
    }
    auto hotline =
        View::make<Label>(Rect{0, noticeFrame.origin.y + noticeFrame.size.height + 8, width, 11});
    hotline->setText(KQVHotLineString);
    hotline->setTextColor(colour);
    hotline->setTextAlignment(TextAlignment::Center);
    hotline->setFont(Font::systemFont(12));
    tableFooterView_->addSubview(hotline);
    return tableFooterView_;
}

// ---- Table

long QVAccountViewController::tableView_numberOfRowsInSection(TableView&, long) {
    return static_cast<long>(itemList_.size());
}

double QVAccountViewController::tableView_heightForRowAtIndexPath(TableView&,
                                                                  const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(itemList_.size())) return 0;
    switch (accountRowType(itemList_[static_cast<std::size_t>(indexPath.row)])) {
        case QVAccountUITypeBlank:
            return kAccountBlankHeight;
        case QVAccountUITypeOperation:
            return QVAccountOperationCell::cellHeight();
        default:
            return QVAccountCell::cellHeight();
    }
}

std::shared_ptr<TableViewCell> QVAccountViewController::tableView_cellForRowAtIndexPath(
    TableView& tv, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(itemList_.size()))
        return cellForBlank(tv);
    switch (accountRowType(itemList_[static_cast<std::size_t>(indexPath.row)])) {
        case QVAccountUITypeTradeRecords:
            return cellForTradeRecords(tv);
        case QVAccountUITypeMyBanks:
            return cellForMyBanks(tv);
        case QVAccountUITypeExperienceGold:
            return cellForMyExperienceGold(tv);
        case QVAccountUITypeInvite:
            return cellForInvite(tv);
        case QVAccountUITypeHelpCenter:
            return cellForHelpCenter(tv);
        case QVAccountUITypeVipBelong:
            return cellForVipBelong(tv);
        case QVAccountUITypeContact:
            return cellForContact(tv);
        case QVAccountUITypeWeChat:
            return cellForWeChat(tv);
        case QVAccountUITypeFinanceExamination:
            return cellForFinanceExamination(tv);
        case QVAccountUITypeAbout:
            return cellForAbout(tv);
        case QVAccountUITypeOperation:
            return cellForOperation(tv, indexPath.row);
        default:
            return cellForBlank(tv);
    }
}

// ---- Scrolling

void QVAccountViewController::scrollViewDidScroll(ScrollView& scrollView) {
    if (&scrollView != tableView_.get()) return;
    const bool loggedIn = accountHeaderView_ != nullptr;
    const double y = scrollView.contentOffset().y;
    const double n = QVDeviceInfo::navigationBarHeight();
    const double h = loggedIn ? KQVImageOriginHight : KQVHeaderHeight;
    const double d = y + h;

    if (d > 0 && d > n)
        navigationBar()->setAlpha(1);
    else if (d < n)
        navigationBar()->setAlpha(std::max(0.0, d / n));

    std::shared_ptr<View> header =
        loggedIn ? std::static_pointer_cast<View>(accountHeaderView_)
                 : std::static_pointer_cast<View>(accountHeaderWithOutLoginView_);
    if (header && y < -h) {
        auto frame = header->frame();
        const double width = -y * tableView_->bounds().size.width / h;
        header->setFrame(Rect{frame.origin.x, y, width, -y});
        header->setCenter(Point{tableView_->center().x, header->center().y});
    }

    const double pull = -d;
    if (headImageLayer_)
        headImageLayer_->strokeEnd = std::clamp(pull / kAccountRingFullPull, 0.0, 1.0);

    if (d < -kAccountRefreshPull && refreshcount_ == 0) {
        if (QVUserAccount::sharedUserAccount().isLoginned())
            updateAccountInfoNetRequest();
        else
            updateAccountInfoWithOutLoginNetRequest();
        refreshcount_ = 1;
    }

    const double top = (loggedIn ? 51 : 60) + pull;
    headImageContainerViewTopConstraint_->setConstant(top);
    auto frame = headImageContainerView_->frame();
    frame.origin.y = top;
    headImageContainerView_->setFrame(frame);
    isDraggable_ = pull >= -20 && pull <= 0;
}

void QVAccountViewController::scrollViewWillBeginDragging(ScrollView&) { isDraggable_ = false; }

void QVAccountViewController::scrollViewDidEndDecelerating(ScrollView&) { refreshcount_ = 0; }

void QVAccountViewController::dynamicAnimatorWillResume() { tableView_->setScrollEnabled(false); }

void QVAccountViewController::dynamicAnimatorDidPause(bool hasSnapBehavior) {
    if (hasSnapBehavior) tableView_->setScrollEnabled(true);
}
