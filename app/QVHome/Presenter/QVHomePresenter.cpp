/*
 * Answers a table's questions about rows and footers from two shared lists of type-erased records.
 * Cell and height methods make the same index check and then test which type the row holds, so a
 * new kind of row has to be added to both. Builders take a cell from the table's reuse pool, an
 * interface file or plain code, fill it from the record and set tap blocks that reach the screen
 * through weak pointers. The earnings builder also leaves its record in the presenter, where its
 * tap block reads it. The presenter must be owned by a shared_ptr before cells are built, because
 * the blocks rely on weak_from_this.
 */
#include "QVHome/Presenter/QVHomePresenter.h"

#include <cmath>

#include "QVBaseLib/QVCommon/QVAppSharedDataMgr.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVHome/Controller/QVHomeEvent.h"
#include "QVHome/Controller/QVHomeTradeViewController.h"
#include "QVHome/Model/QVHomeRows.h"
#include "QVHome/View/QVHomeBannerCell.h"
#include "QVHome/View/QVHomeEarningsCell.h"
#include "QVHome/View/QVHomeFeedCells.h"
#include "QVHome/View/QVHomeSevenDayYieldCells.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/Image.h"

using namespace platform::ui;

namespace {

// Text colour of the yesterday's earnings label, applied once when that cell is made and kept
// through later refills.
constexpr std::uint32_t kPresenterGold = 0xFF976A01;

QVDeviceScreenSizeType presenterSizeClass() { return QVDeviceInfo::deviceScreenSizeType(); }

// The 4S and 5S classes share the spacer heights: 10 for the splite areas and 0 for the black
// area. The bubble offsets further down still tell the two apart.
bool presenterSmallScreen() {
    const auto type = presenterSizeClass();
    return type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S;
}

// An empty plain row, 0 high.
std::shared_ptr<TableViewCell> presenterEmptyCell() {
    return View::make<TableViewCell>(TableViewCellStyle::Default, "");
}

// A cell of the identifier the own way: a reusable one of the table, else the last object
// of the interface file; `made` says which.
template <class T>
std::shared_ptr<T> presenterOwnCell(const std::shared_ptr<TableView>& tableView,
                                    const std::string& identifier, bool& made) {
    // Cleared first, so the early returns for a reused cell and for a failed load both report
    // false.
    made = false;
    // A reused cell of another class fails the cast and is passed over; loading then goes on as if
    // the table had had none. Without a table there is nothing to reuse.
    if (tableView)
        if (auto reused = std::dynamic_pointer_cast<T>(
                tableView->dequeueReusableCellWithIdentifier(identifier)))
            return reused;
    // An identifier that yields no objects gives null. The builders pass that null up, and
    // tableView_cellForRowAtIndexPath replaces it with an empty cell.
    auto objects = QVBaseUICommon::loadNibNamed(identifier);
    if (objects.empty()) return nullptr;
    // Set before the cast, so it can be true together with a null result when the last object is
    // of another class. Callers therefore test the cell before they look at `made`.
    made = true;
    return std::dynamic_pointer_cast<T>(objects.back());
}

// A cell of the identifier the shared way.
template <class T>
std::shared_ptr<T> presenterSharedCell(const std::shared_ptr<TableView>& tableView,
                                       const std::string& identifier) {
    // Hands back just a cell, with no word on whether it is new. Builders that come this way
    // therefore set their blocks on every fill, where those using presenterOwnCell do it once.
    return std::dynamic_pointer_cast<T>(QVBaseUICommon::cellFromIdentifier(identifier, tableView));
}

// The guide state the home screen records for the signed-in user.
std::optional<std::string> presenterGuideState() {
    // The key is the user id with a fixed suffix: user "42" reads
    // "42KQVNewUserTransformStatusKey". Each account on the device thus has its own state.
    const std::string userId = QVUserAccount::sharedUserAccount().userId();
    auto value = QVBaseLibCommon::stateObjectForKey(userId + "KQVNewUserTransformStatusKey");
    // A missing value and one that is not a string both count as no state. A stored empty string
    // is still a state, and the earnings row treats the two differently.
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// The number of a spacer row, or nullopt when the row is no spacer. A dictionary without
// the key counts as number 0 (an empty row).
std::optional<long> presenterSpacerNumber(const QVHomeRow& row) {
    // The pointer form of any_cast gives null on another type instead of throwing, which lets the
    // callers probe a row for one kind after another.
    auto dictionary = std::any_cast<QVHomeUITypeDictionary>(&row);
    if (!dictionary) return std::nullopt;
    auto it = dictionary->find(KQVHomeUIType);
    return it == dictionary->end() ? 0 : it->second;
}

double presenterSpliteHeight() {
    // Rounded up to a whole number: at a scale of 1.25, 13 becomes 16.25 and then 17. Small
    // screens take a flat 10 without scaling.
    return presenterSmallScreen() ? 10 : std::ceil(13 * QVDeviceInfo::uiScale());
}

double presenterBlackAreaHeight() {
    if (presenterSmallScreen()) return 0;
    // Only this class scales the black area: at a scale of 1.25, 10 becomes 12.5 and then 13.
    // Classes that are neither small nor 6Plus get 5.
    if (presenterSizeClass() == KQVDeviceScreenSize6Plus)
        return std::ceil(10 * QVDeviceInfo::uiScale());
    return 5;
}

// The row's record when it is one of class T (never null).
template <class T>
std::shared_ptr<T> presenterRecord(const QVHomeRow& row) {
    // any_cast matches the stored type exactly: a shared_ptr to a class derived from T is no
    // match. A row holding a null pointer of the right type also gives null, so callers cannot
    // tell it from another kind.
    auto record = std::any_cast<std::shared_ptr<T>>(&row);
    return record ? *record : nullptr;
}

}  // namespace

QVHomePresenter::QVHomePresenter() {
    // Registers the cell classes that the builders load by kReuseIdentifier, ahead of the first
    // request for a cell. The three plain spacer identifiers are absent because
    // tableView_cellForOther builds those cells in code.
    QVHomeEarningsCell::registerNib();
    QVHomeSevenDayYieldCell::registerNib();
    QVHomeSevenDayYieldUnloginCell::registerNib();
    QVHomeBannerCell::registerNib();
    QVHomeSignInCell::registerNib();
    QVHomeAddRateCell::registerNib();
    QVHomeNoticeCell::registerNib();
    QVHomeDetailCell::registerNib();
    QVHomeDetailUnLoginCell::registerNib();
    QVHomeScrollTipCell::registerNib();
    QVHomeSecurityCell::registerNib();
}

QVHomePresenter::~QVHomePresenter() = default;

// ---- Rows

QVHomePresenter::CellPtr QVHomePresenter::tableView_cellForRowAtIndexPath(
    const TableViewPtr& tableView, const IndexPath& indexPath) {
    // The list can be swapped for a shorter one after the table last counted its rows, so an index
    // past the end gets an empty cell. The section is not looked at: the row number alone picks
    // the record.
    if (!itemList_ || indexPath.row < 0 ||
        static_cast<std::size_t>(indexPath.row) >= itemList_->size())
        return presenterEmptyCell();
    // A reference into the shared list, not a copy, so nothing called while the cell is built may
    // resize that list.
    const auto& row = (*itemList_)[static_cast<std::size_t>(indexPath.row)];
    CellPtr cell;
    // A row holds one type at a time, so the order of these tests does not change the outcome. A
    // row with a null record matches none of them and reaches the last branch.
    if (auto notice = presenterRecord<QVHomeNoticeItem>(row)) {
        cell = tableView_cellForHomeNoticeItem(tableView, notice);
    } else if (auto banners = std::any_cast<QVHomeBannerList>(&row)) {
        cell = tableView_cellForHomeBannersArray(tableView, *banners);
    } else if (auto yield = presenterRecord<QVHomeSevenDayYieldItem>(row)) {
        // The login state comes from the record, not from the account. The height method asks the
        // same record, so cell and height agree even if the account has changed since the list was
        // built.
        cell = yield->isLoginned()
                   ? tableView_cellForHomeSevenDayYieldItem(tableView, yield)
                   : tableView_cellForHomeSevenDayYieldUnloginItem(tableView, yield);
    } else if (auto detail = presenterRecord<QVHomeDetailItem>(row)) {
        cell = detail->isLoginned() ? tableView_cellForHomeDetailItem(tableView, detail)
                                    : tableView_cellForHomeDetailUnloginItem(tableView, detail);
    } else if (auto earnings = presenterRecord<QVHomeEarningsItem>(row)) {
        cell = tableView_cellForHomeEarningsItem(tableView, earnings);
    } else if (presenterSpacerNumber(row)) {
        cell = tableView_cellForOther(tableView, row);
    } else if (auto addRate = presenterRecord<QVHomeAddRateItem>(row)) {
        cell = tableView_cellForHomeAddRateItem(tableView, addRate);
    } else if (auto security = presenterRecord<QVHomeSecurityItem>(row)) {
        cell = tableView_cellForHomeSecurityItem(tableView, security);
    } else if (auto award = presenterRecord<QVHomeNewUserAwardItem>(row)) {
        cell = tableView_cellForHomeNewUserAwardItem(tableView, award);
    } else {
        cell = tableView_cellForOther(tableView, row);
    }
    // A builder returns null when its cell could not be had; the table still gets a cell. The
    // height still follows the record's kind, so such a row shows as a blank gap.
    return cell ? cell : presenterEmptyCell();
}

double QVHomePresenter::tableView_heightForRowAtIndexPath(const TableViewPtr&,
                                                          const IndexPath& indexPath) {
    // The same bounds as in tableView_cellForRowAtIndexPath: a row that gets the empty cell there
    // takes no room here.
    if (!itemList_ || indexPath.row < 0 ||
        static_cast<std::size_t>(indexPath.row) >= itemList_->size())
        return 0;
    const auto& row = (*itemList_)[static_cast<std::size_t>(indexPath.row)];
    // The notice takes no room among the rows. Its row matters because building its cell passes
    // the record on to the notice bar.
    if (presenterRecord<QVHomeNoticeItem>(row)) return 0;
    if (std::any_cast<QVHomeBannerList>(&row)) return QVHomeBannerCell::cellHeight();
    if (auto yield = presenterRecord<QVHomeSevenDayYieldItem>(row))
        return yield->isLoginned() ? QVHomeSevenDayYieldCell::cellHeight()
                                   : QVHomeSevenDayYieldUnloginCell::cellHeight();
    if (auto detail = presenterRecord<QVHomeDetailItem>(row))
        return detail->isLoginned() ? QVHomeDetailCell::cellHeight()
                                    : QVHomeDetailUnLoginCell::cellHeight();
    if (presenterRecord<QVHomeEarningsItem>(row)) return QVHomeEarningsCell::cellHeight();
    if (auto number = presenterSpacerNumber(row)) {
        // The two splite areas share one height though their pictures differ. On a 5S class the
        // splite areas are 10 high and the black area 0.
        switch (*number) {
            case QVHomeUITypeSpliteArea:
            case QVHomeUITypeUnloginSpliteArea:
                return presenterSpliteHeight();
            case QVHomeUITypeUnloginBlackArea:
                return presenterBlackAreaHeight();
            case QVHomeUITypeScrollTip:
                return QVHomeScrollTipCell::cellHeight();
            // Covers number 0, the result for a dictionary without the key, and matches the empty
            // cell that tableView_cellForOther gives for such numbers.
            default:
                return 0;
        }
    }
    if (presenterRecord<QVHomeAddRateItem>(row)) return QVHomeAddRateCell::cellHeight();
    if (presenterRecord<QVHomeSecurityItem>(row)) return QVHomeSecurityCell::cellHeight();
    if (presenterRecord<QVHomeNewUserAwardItem>(row)) return QVHomeSignInCell::cellHeight();
    return 0;
}

void QVHomePresenter::tableView_willDisplayCell_forRowAtIndexPath(const TableViewPtr&,
                                                                  TableViewCell& cell,
                                                                  const IndexPath&) {
    // Other kinds of cell are left to the table's normal layout pass.
    if (dynamic_cast<QVHomeDetailCell*>(&cell) || dynamic_cast<QVHomeDetailUnLoginCell*>(&cell))
        cell.layoutIfNeeded();
}

namespace {
std::shared_ptr<QVHomeTradeItem> presenterFooterRecord(const std::shared_ptr<QVHomeRowList>& list,
                                                       long section) {
    // The section number is the index into the footer list, one record for each section. A
    // negative or too large section and a record of another kind all give null.
    if (!list || section < 0 || static_cast<std::size_t>(section) >= list->size()) return nullptr;
    return presenterRecord<QVHomeTradeItem>((*list)[static_cast<std::size_t>(section)]);
}
}  // namespace

std::shared_ptr<View> QVHomePresenter::tableView_viewForFooterInSection(const TableViewPtr&,
                                                                        long section) {
    // Tested before the panel is asked for, so a section without a trade record does not cause the
    // panel to be made.
    if (!presenterFooterRecord(itemFootList_, section)) return nullptr;
    return homeTradeViewController()->view();
}

double QVHomePresenter::tableView_heightForFooterInSection(const TableViewPtr&, long section) {
    if (!presenterFooterRecord(itemFootList_, section)) return 0;
    // The height is a static of the class, so answering this question does not create the panel
    // either.
    return QVHomeTradeViewController::viewHeight();
}

void QVHomePresenter::clearHomeTotalAssetsText(const TableViewPtr& tableView) {
    if (!tableView) return;
    // Only cells on screen are reached. One that scrolls in later gets its total when
    // tableView_cellForHomeEarningsItem fills it.
    for (const auto& cell : tableView->visibleCells()) {
        if (auto earnings = std::dynamic_pointer_cast<QVHomeEarningsCell>(cell)) {
            // An absent value, which is not the same as the "0.00元" that the earnings builder sets
            // for some new users.
            earnings->setTotalAssets(std::nullopt);
            return;
        }
    }
}

std::shared_ptr<QVHomeTradeViewController> QVHomePresenter::homeTradeViewController() {
    // The blocks are attached only to a panel made here. One handed in through
    // setHomeTradeViewController skips this part and keeps the blocks it came with.
    if (!homeTradeViewController_) {
        auto panel = platform::ui::ViewController::make<QVHomeTradeViewController>();
        // Held weakly because the presenter owns the panel and the panel owns the blocks; a strong
        // capture would close a cycle and neither would be freed.
        std::weak_ptr<QVHomePresenter> weak = weak_from_this();
        panel->homeBuyBlock = [weak](bool immediately) {
            auto self = weak.lock();
            auto receiver = self ? self->homeEventInterface() : nullptr;
            if (!receiver) return;
            if (immediately)
                receiver->handleBuyImmediatelyEvent();
            else
                receiver->handleBuyEvent();
        };
        panel->homeWithdrawBlock = [weak] {
            auto self = weak.lock();
            if (auto receiver = self ? self->homeEventInterface() : nullptr)
                receiver->handleWithdrawEvent();
        };
        homeTradeViewController_ = panel;
    }
    // The returned view is dropped. The call comes before the setters below so that a view loaded
    // on first access already exists when they run.
    homeTradeViewController_->view();
    // Without a trade record in the first section the panel keeps the values of the previous call.
    if (auto trade = presenterFooterRecord(itemFootList_, 0)) {
        homeTradeViewController_->setAwardImageUrl(trade->awardImageUrl);
        homeTradeViewController_->setExperienceGlodUserType(trade->experienceGlodUserType);
        homeTradeViewController_->setDemandBottomDescription(trade->demandBottomDescription);
    }
    return homeTradeViewController_;
}

// ---- Builders

QVHomePresenter::CellPtr QVHomePresenter::tableView_cellForHomeNoticeItem(
    const TableViewPtr& tableView, const std::shared_ptr<QVHomeNoticeItem>& item) {
    auto cell =
        presenterSharedCell<QVHomeNoticeCell>(tableView, QVHomeNoticeCell::kReuseIdentifier);
    // Runs before the check for a null cell, so the notice bar follows the record even when no
    // cell could be had.
    updateHomeNoticeItem(item);
    if (!cell) return nullptr;
    // The row's own icon, text and picture stay hidden, since the bar shows the notice.
    cell->homeNoticeIconImageView->setHidden(true);
    cell->homeNoticeLabel->setHidden(true);
    cell->homeNoticeImageView->setHidden(true);
    return cell;
}

QVHomePresenter::CellPtr QVHomePresenter::tableView_cellForHomeBannersArray(
    const TableViewPtr& tableView, const QVHomeBannerList& banners) {
    auto cell =
        presenterSharedCell<QVHomeBannerCell>(tableView, QVHomeBannerCell::kReuseIdentifier);
    if (!cell) return nullptr;
    std::weak_ptr<QVHomePresenter> weak = weak_from_this();
    // The link and the jump goal come from the cell as arguments, so the block holds nothing of
    // the banner list and cannot report an outdated banner.
    cell->setHomeBannerClickBlock([weak](const std::string& linkUrl, std::int64_t jumpGoal) {
        auto self = weak.lock();
        if (auto receiver = self ? self->homeEventInterface() : nullptr)
            receiver->handleBannerEvent(linkUrl, jumpGoal);
    });
    // Visitors have no notice: the bar goes.
    updateHomeNoticeItem(nullptr);
    cell->setBannerItems(banners);
    return cell;
}

namespace {
// The blocks of rows that open the current product's page.
std::function<void()> presenterViewDetailBlock(std::weak_ptr<QVHomePresenter> weak) {
    // The strong pointers `self` and `receiver` last until the block returns, so neither object
    // can be destroyed in the middle of the call.
    return [weak] {
        auto self = weak.lock();
        if (auto receiver = self ? self->homeEventInterface() : nullptr)
            receiver->handleViewDetailEvent();
    };
}
}  // namespace

QVHomePresenter::CellPtr QVHomePresenter::tableView_cellForHomeSevenDayYieldItem(
    const TableViewPtr& tableView, const std::shared_ptr<QVHomeSevenDayYieldItem>& item) {
    bool made = false;
    auto cell = presenterOwnCell<QVHomeSevenDayYieldCell>(
        tableView, QVHomeSevenDayYieldCell::kReuseIdentifier, made);
    if (!cell) return nullptr;
    // A reused cell still has the block from when it was made. That stays correct because the
    // block depends on the presenter alone, not on the row's record.
    if (made) cell->homeSevenDayYieldButtonBlock = presenterViewDetailBlock(weak_from_this());
    if (item) cell->setSevenDayYield(item->sevenDayYield);
    cell->bubbleImageView->setImage(platform::media::Image::named("newInterest_sevenDayYield"));
    // These values hold for each class the switch does not name; the named ones replace both.
    double x = -80, top = 8;
    switch (presenterSizeClass()) {
        case KQVDeviceScreenSize4S:
            x = -67, top = 10;
            break;
        case KQVDeviceScreenSize5S:
            x = -67, top = 4;
            break;
        case KQVDeviceScreenSize6Plus:
            x = -92, top = 12;
            break;
        case KQVDeviceScreenSizeX:
            x = -80, top = 18;
            break;
        default:
            break;
    }
    cell->bubbleImageViewXLayoutConstraint->setConstant(x);
    cell->topBubbleImageViewLayoutConstraint->setConstant(top);
    // At a scale of 1.25 the bubble is 81.25 wide. The X class keeps 65 whatever the scale.
    cell->bubbleImageViewWidthLayoutConstraint->setConstant(
        presenterSizeClass() == KQVDeviceScreenSizeX ? 65 : 65 * QVDeviceInfo::uiScale());
    return cell;
}

QVHomePresenter::CellPtr QVHomePresenter::tableView_cellForHomeSevenDayYieldUnloginItem(
    const TableViewPtr& tableView, const std::shared_ptr<QVHomeSevenDayYieldItem>& item) {
    bool made = false;
    auto cell = presenterOwnCell<QVHomeSevenDayYieldUnloginCell>(
        tableView, QVHomeSevenDayYieldUnloginCell::kReuseIdentifier, made);
    if (!cell) return nullptr;
    if (made) cell->homeSevenDayYieldButtonBlock = presenterViewDetailBlock(weak_from_this());
    // A record can be present while its data is not, so both are tested before the figure is used.
    if (item && item->isDataAvailable()) {
        if (!item->sevenDayYield.empty()) cell->setSevenDayYield(item->sevenDayYield);
    } else {
        // The built-in visitor rows have no figure yet.
        cell->sevenDayYieldLabel->setText("--");
        cell->sevenDayYieldLabel->setTextColor(Color::white());
        // The label with the dashes and the yield view take turns: the label has to be shown and
        // the view hidden, or both would be visible at once.
        cell->sevenDayYieldLabel->setHidden(false);
        cell->sevenDayYieldView->setHidden(true);
    }
    cell->bubbleImageView->setImage(platform::media::Image::named("newInterest_sevenDayYield"));
    double x = -72;
    switch (presenterSizeClass()) {
        case KQVDeviceScreenSize4S:
            x = -52;
            break;
        case KQVDeviceScreenSize5S:
            x = -62;
            break;
        case KQVDeviceScreenSize6Plus:
            x = -80;
            break;
        case KQVDeviceScreenSizeX:
            x = -91;
            // This method sets the bubble's top and the yield view's centre on the X class alone;
            // elsewhere it leaves both constraints as they are.
            cell->bubbleImageViewTopConstraint->setConstant(16);
            cell->sevenDayYieldViewCenterYConstraint->setConstant(21);
            break;
        default:
            break;
    }
    cell->bubbleImageViewXLayoutConstraint->setConstant(x);
    // Unlike the signed-in cell, this one scales the width on the X class as well.
    cell->bubbleImageViewWidthLayoutConstraint->setConstant(65 * QVDeviceInfo::uiScale());
    return cell;
}

QVHomePresenter::CellPtr QVHomePresenter::tableView_cellForHomeDetailItem(
    const TableViewPtr& tableView, const std::shared_ptr<QVHomeDetailItem>& item) {
    auto cell =
        presenterSharedCell<QVHomeDetailCell>(tableView, QVHomeDetailCell::kReuseIdentifier);
    if (!cell) return nullptr;
    if (item) {
        const std::string& title = item->arriveTimeTitle;
        // The title carries both labels, split at commas: "A,B,C" puts "A" on the left and "B" on
        // the right, and "C" is dropped. A title without a comma leaves both labels as they were.
        const auto comma = title.find(',');
        if (comma != std::string::npos) {
            cell->detailLeftLabel->setText(title.substr(0, comma));
            const auto rest = title.substr(comma + 1);
            // With no second comma, find gives npos and substr takes the whole rest. A title that
            // ends at its first comma gives an empty right label, since substr may start at the
            // very end.
            cell->detailRightLabel->setText(rest.substr(0, rest.find(',')));
        }
    }
    // Set on each fill, because the shared way of getting a cell does not say whether it is new.
    cell->homeDetailBlock = presenterViewDetailBlock(weak_from_this());
    double top = 10;
    switch (presenterSizeClass()) {
        case KQVDeviceScreenSize4S:
        case KQVDeviceScreenSize5S:
            top = 0;
            break;
        case KQVDeviceScreenSize6Plus:
            top = 13;
            break;
        case KQVDeviceScreenSizeX:
            top = 34;
            break;
        default:
            break;
    }
    cell->detailLabelTopLayoutConstraint->setConstant(top);
    return cell;
}

QVHomePresenter::CellPtr QVHomePresenter::tableView_cellForHomeDetailUnloginItem(
    const TableViewPtr& tableView, const std::shared_ptr<QVHomeDetailItem>& item) {
    bool made = false;
    auto cell = presenterOwnCell<QVHomeDetailUnLoginCell>(
        tableView, QVHomeDetailUnLoginCell::kReuseIdentifier, made);
    if (!cell) return nullptr;
    if (made) cell->homeDetailUnloginBlock = presenterViewDetailBlock(weak_from_this());
    // Without a record the text is emptied, so a reused cell does not go on showing its former
    // description.
    cell->descriptionLabel->setText(item ? item->descriptionText : std::string());
    return cell;
}

QVHomePresenter::CellPtr QVHomePresenter::tableView_cellForHomeEarningsItem(
    const TableViewPtr& tableView, const std::shared_ptr<QVHomeEarningsItem>& item) {
    bool made = false;
    auto cell =
        presenterOwnCell<QVHomeEarningsCell>(tableView, QVHomeEarningsCell::kReuseIdentifier, made);
    if (!cell) return nullptr;
    // Styling and the tap block do not depend on the record, so they are done once for each cell
    // rather than on every reload.
    if (made) {
        auto& layer = cell->yesterdayEarningsLabel->layer();
        layer.setShadowColor(QVColor::colorWithValue(0xFF666666));
        layer.setShadowOffset(Size{3, 7});
        layer.setShadowOpacity(0.25);
        // The shadow is drawn outside the label's bounds and would be cut off if the layer clipped
        // to them.
        layer.setMasksToBounds(false);
        cell->yesterdayEarningsLabel->setTextColor(QVColor::colorWithValue(kPresenterGold));
        std::weak_ptr<QVHomePresenter> weak = weak_from_this();
        // Reports the record the row shows at the time of the tap.
        cell->setHomeEarningsEventBlock([weak](std::uint64_t code) {
            auto self = weak.lock();
            auto receiver = self ? self->homeEventInterface() : nullptr;
            if (!receiver) return;
            receiver->handleHomeEarningsEvent(code, self->shownEarningsItem_);
        });
    }
    // Replaced on every fill, even by null. The tap block was set once and cannot capture a
    // record: a reused cell would go on reporting the first one it was given.
    shownEarningsItem_ = item;
    cell->animationViewButton->setEnabled(false);
    // Read again on each fill. A true value is passed on as "hidden", although the key's name says
    // "Show", so keep this sense when writing the key.
    cell->setIsHiddenAmount(
        platform::UserDefaults::standardUserDefaults().boolForKey(KQVShowHomeAmountKey));
    const auto guideState = presenterGuideState();
    // Applies to a record with status 1 whose user has no stored guide state. The total is then a
    // fixed zero instead of the shared one; any stored state, whatever its text, leads to the
    // other branch.
    if (item && item->status == 1 && !guideState) {
        cell->setTotalAssets(std::string("0.00元"));
        // A fresh item takes over just the hidden flag. The record is shared with the list, so
        // blanking the description on it directly would change the list's own data.
        auto note = std::make_shared<QVHomeExperienceGlodItem>();
        if (item->experienceGoldItem)
            note->experienceGoldDescriptionHidden =
                item->experienceGoldItem->experienceGoldDescriptionHidden;
        note->experienceGoldDescriptionNormal = std::string();
        cell->setExperienceGoldItem(note);
    } else {
        // The totals come from the app-wide shared manager, not from the row's record, so a refill
        // picks up totals that changed while the record stayed the same.
        cell->setTotalAssets(QVAppSharedDataMgr::sharedAppSharedDataMgr().totalAssets());
        cell->setExperienceGoldItem(item ? item->experienceGoldItem : nullptr);
    }
    cell->setTotalEarnings(QVAppSharedDataMgr::sharedAppSharedDataMgr().totalEarnings());
    // Has to run before the block at the end of this method, which sets earningStatusView again
    // and has the last word on it.
    handleEarningCellSubviewsHiddenOrNot(cell, item);
    handleEarningCellSubviewsLayoutConstraint(cell, item);
    if (item) {
        // The second guide step is stored as the user id followed by "2": for user "42" the text
        // compared is "422".
        const std::string guideTwo = QVUserAccount::sharedUserAccount().userId() + "2";
        // With status 1 and no guide state, a record of earningsStatus 3 has its status view shown
        // by the helper and hidden again here. Outside the guide the view is hidden for
        // earningsStatus 1 alone, so 0 ends up showing it though the helper had hidden it.
        if (item->status == 1 && (!guideState || *guideState == guideTwo))
            cell->earningStatusView->setHidden(true);
        else
            cell->earningStatusView->setHidden(item->earningsStatus == 1);
    }
    return cell;
}

void QVHomePresenter::handleEarningCellSubviewsHiddenOrNot(
    const std::shared_ptr<QVHomeEarningsCell>& cell,
    const std::shared_ptr<QVHomeEarningsItem>& item) {
    if (!cell || !item) return;
    const auto status = item->earningsStatus;
    // Values above 6 have no layout here: the cell keeps its present parts, and the caller still
    // sets earningStatusView afterwards.
    if (status > 6) return;
    // 0 and 1 show yesterday's figure; 2 to 6 show a status text in its place.
    const bool figures = status <= 1;
    cell->yesterdayEarningsContainerView->setHidden(!figures);
    cell->yesterdayEarningsTipsLabel->setHidden(true);
    cell->yesterdayEarningsLabel->setHidden(!figures);
    // The control for hiding amounts appears for 1 only, so a row with 0 shows the figure without
    // it.
    cell->showHiddenAmountImageView->setHidden(status != 1);
    cell->showHiddenAmountButton->setHidden(status != 1);
    cell->earningStatusView->setHidden(figures);
    if (figures) {
        cell->setYesterdayEarnings(item->yesterdayEarnings);
        // The figure layout is complete here; the description lines below belong to the status
        // text of 2 to 6.
        return;
    }
    cell->topDescriptionLabel->setHidden(false);
    // 4 and 5 have a single line of text: 3 shows top and bottom, 4 only the top.
    cell->bottomDescriptionLabel->setHidden(status == 4 || status == 5);
    cell->setHomeEarningsItem(item);
}

void QVHomePresenter::handleEarningCellSubviewsLayoutConstraint(
    const std::shared_ptr<QVHomeEarningsCell>& cell, const std::shared_ptr<QVHomeEarningsItem>&) {
    if (!cell) return;
    // Starting values for the classes not named below. The record does not influence the layout,
    // which is why the second parameter has no name.
    double containers = 6, imageLeft = 47.5, experience = 12, labels = 9;
    switch (presenterSizeClass()) {
        case KQVDeviceScreenSize4S:
            containers = 2, imageLeft = 35, experience = 0, labels = 2;
            break;
        case KQVDeviceScreenSize5S:
            containers = 3, imageLeft = 35, experience = 5, labels = 5;
            break;
        case KQVDeviceScreenSize6Plus:
            containers = 8, imageLeft = 55, experience = 13, labels = 11;
            break;
        default:
            break;
    }
    // Constants are assigned outright, not added to, so filling the same cell again does not shift
    // it further.
    cell->bottomTotalAssertsContainerViewLayoutConstraint->setConstant(containers);
    cell->bottomTotalEarningsContainerViewLayoutConstraint->setConstant(containers);
    cell->animationImageViewLeftMargin->setConstant(imageLeft);
    cell->bottomExperienceGodLabelLayoutConstraint->setConstant(experience);
    cell->totalAssetsLabelBottomMarginConstraint->setConstant(labels);
    cell->totalEarningsLabelBottomMarginConstraint->setConstant(labels);
}

QVHomePresenter::CellPtr QVHomePresenter::tableView_cellForHomeAddRateItem(
    const TableViewPtr& tableView, const std::shared_ptr<QVHomeAddRateItem>& item) {
    auto cell =
        presenterSharedCell<QVHomeAddRateCell>(tableView, QVHomeAddRateCell::kReuseIdentifier);
    if (!cell) return nullptr;
    if (item) cell->setAddRateImageUrl(item->operationImageUrl);
    // The record is passed on even when null, whereas the picture address above is set only from a
    // real record.
    cell->setAddRateItem(item);
    std::weak_ptr<QVHomePresenter> weak = weak_from_this();
    // Captures this row's record, which the block keeps alive. It must be set again on each fill,
    // or a reused cell would report the record of an earlier row.
    cell->homeEarningsEventBlock = [weak, item](std::uint64_t code) {
        auto self = weak.lock();
        if (auto receiver = self ? self->homeEventInterface() : nullptr)
            receiver->handleHomeEarningsEvent(code, item);
    };
    return cell;
}

QVHomePresenter::CellPtr QVHomePresenter::tableView_cellForHomeSecurityItem(
    const TableViewPtr& tableView, const std::shared_ptr<QVHomeSecurityItem>& item) {
    auto cell =
        presenterSharedCell<QVHomeSecurityCell>(tableView, QVHomeSecurityCell::kReuseIdentifier);
    if (!cell) return nullptr;
    cell->setSecurityItem(item);
    std::weak_ptr<QVHomePresenter> weak = weak_from_this();
    cell->securityButtonEventBlock = [weak, item](long index) {
        auto self = weak.lock();
        auto receiver = self ? self->homeEventInterface() : nullptr;
        // The cell reports a position, checked at the tap against the captured record's own list:
        // with 3 entries, 0 to 2 pass and 3 or -1 is dropped.
        if (!receiver || !item || index < 0 ||
            static_cast<std::size_t>(index) >= item->securityInfoList.size())
            return;
        const auto& info = item->securityInfoList[static_cast<std::size_t>(index)];
        // A null entry in the list still raises the event, with an empty address, so the receiver
        // has to cope with one.
        receiver->handleHomeSecurityEvent(info ? info->linkH5Url : std::string());
    };
    return cell;
}

QVHomePresenter::CellPtr QVHomePresenter::tableView_cellForHomeNewUserAwardItem(
    const TableViewPtr& tableView, const std::shared_ptr<QVHomeNewUserAwardItem>& item) {
    auto cell =
        presenterSharedCell<QVHomeSignInCell>(tableView, QVHomeSignInCell::kReuseIdentifier);
    if (!cell) return nullptr;
    cell->setHomeNewUserAwardItem(item);
    std::weak_ptr<QVHomePresenter> weak = weak_from_this();
    // Leads to the same receiver call as an immediate buy in the footer panel, so both ways in
    // behave alike.
    cell->signInButtonEventBlock = [weak] {
        auto self = weak.lock();
        if (auto receiver = self ? self->homeEventInterface() : nullptr)
            receiver->handleBuyImmediatelyEvent();
    };
    return cell;
}

QVHomePresenter::CellPtr QVHomePresenter::tableView_cellForOther(const TableViewPtr& tableView,
                                                                 const QVHomeRow& item) {
    const auto number = presenterSpacerNumber(item);
    if (!number) return presenterEmptyCell();
    // Handled ahead of the switch because this row comes from an interface file, while the other
    // spacers are put together in code below.
    if (*number == QVHomeUITypeScrollTip)
        return presenterSharedCell<QVHomeScrollTipCell>(tableView,
                                                        QVHomeScrollTipCell::kReuseIdentifier);
    // The identifier doubles as the reuse key, so each look needs its own. Two kinds sharing one
    // would be handed each other's cells.
    const char* identifier = nullptr;
    const char* picture = nullptr;
    switch (*number) {
        case QVHomeUITypeSpliteArea:
            identifier = "QVHomeUITypeSpliteArea", picture = "home_circular_arc_area";
            break;
        case QVHomeUITypeUnloginBlackArea:
            identifier = "QVHomeUITypeUnloginBlackArea";
            break;
        case QVHomeUITypeUnloginSpliteArea:
            identifier = "QVHomeUITypeUnloginSpliteArea", picture = "home_unlogin_splite_area";
            break;
        default:
            // Any other number has height 0 in tableView_heightForRowAtIndexPath, so the empty
            // cell takes no room.
            return presenterEmptyCell();
    }
    // Returned without refilling: a spacer's look is fixed by its identifier, and adding the
    // picture again would stack image views.
    if (tableView)
        if (auto reused = tableView->dequeueReusableCellWithIdentifier(identifier)) return reused;
    auto cell = View::make<TableViewCell>(TableViewCellStyle::Default, identifier);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    if (picture) {
        // Made at the new cell's first bounds, which need not be the row's height; the flexible
        // width and height let the picture grow with the cell.
        auto image = View::make<ImageView>(cell->bounds());
        image->setImage(platform::media::Image::named(picture));
        image->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        cell->addSubview(image);
    } else {
        // The black area has no picture, so the plain background colour is its whole content.
        cell->setBackgroundColor(QVColor::colorWithValue(0xFF373737));
    }
    return cell;
}
