/*
 * Serves the rows of the buy page by the C++ type stored in each std::any of the manager's
 * itemList: the type picks the height and the function that builds the cell. A banner tap opens
 * its web page from here, while the other cells' blocks lead to handlePickerSelect,
 * handleJoinEvent or send, which passes a code and a context to the page's callback. The manager
 * is the shared state: it holds the rows, the wheel's choice and the flags for the wheel rebuild
 * and the coupon row. Without a manager the table has no rows, and without a callback events are
 * dropped.
 */
#include "QVAddRate/QVAddRateInfoPresenter.h"

#include "QVAddRate/Model/QVAddRateInfoEventCode.h"
#include "QVAddRate/Model/QVAddRateInfoMgr.h"
#include "QVAddRate/Model/QVAddRateInfoRecords.h"
#include "QVAddRate/View/QVAddRateExperienceGoldCell.h"
#include "QVAddRate/View/QVAddRateInfoCells.h"
#include "QVAddRate/View/QVAddRateInfoPickerCell.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonCell/QVCommonTipsCell.h"

using namespace platform::ui;

namespace {
// any_cast matches the stored type exactly, so a row must be held as a std::shared_ptr of the very
// record type; a pointer to a base or derived type gives null. The pointer form returns null on a
// mismatch instead of throwing, so callers can try one type after another.
template <class T>
std::shared_ptr<T> presenterRow(const std::any& row) {
    if (const auto* p = std::any_cast<std::shared_ptr<T>>(&row)) return *p;
    return nullptr;
}

// A free cell of the identifier, else a new one; the flag says whether it is new.
template <class T>
std::pair<std::shared_ptr<T>, bool> presenterDequeue(TableView& tableView, const char* identifier) {
    if (auto cell =
            std::dynamic_pointer_cast<T>(tableView.dequeueReusableCellWithIdentifier(identifier)))
        return {cell, false};
    return {View::make<T>(TableViewCellStyle::Default, identifier), true};
}
}  // namespace

void QVAddRateInfoPresenter::send(std::uint64_t code, const std::any& context) {
    if (callBack_) callBack_(code, context);
}

long QVAddRateInfoPresenter::tableView_numberOfRowsInSection(TableView&, long) {
    return addRateInfoMgr_ ? static_cast<long>(addRateInfoMgr_->itemList()->size()) : 0;
}

double QVAddRateInfoPresenter::tableView_heightForRowAtIndexPath(TableView&,
                                                                 const IndexPath& indexPath) {
    if (!addRateInfoMgr_) return 0;
    const auto& rows = *addRateInfoMgr_->itemList();
    // Checked before the cast to size_t, which would turn a row of -1 into a huge index.
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(rows.size())) return 0;
    const auto& row = rows[static_cast<std::size_t>(indexPath.row)];
    // An any holds one type, so at most one of these tests succeeds and their order does not
    // change the result. A record type added to itemList needs a branch here and in
    // tableView_cellForRowAtIndexPath; without one it gets height 0 and the empty cell.
    if (presenterRow<QVAddRateInfoBannerItem>(row)) return QVAddRateInfoBannerCell::cellHeight();
    if (presenterRow<QVAddRateInfoPickerItem>(row)) return QVAddRateInfoPickerCell::cellHeight();
    if (auto join = presenterRow<QVAddRateInfoJoinBtnItem>(row))
        return join->showStatus == 1 ? QVAddRateInfoJoinBtnCell::cellForNewUserRewardHeight()
                                     : QVAddRateInfoJoinBtnCell::cellHeight();
    if (auto tips = presenterRow<QVAddRateInfoTipsItem>(row))
        return QVCommonTipsCell::cellHeight(tips->tips);
    // A coupon row that is not to be shown stays in itemList and collapses to height 0, so the row
    // count and the indices of the rows below it stay the same.
    if (presenterRow<QVAddRateInfoExperienceGoldItem>(row))
        return addRateInfoMgr_->isShowExperienceGoldCell()
                   ? QVAddRateExperienceGoldCell::cellHeight()
                   : 0;
    return 0;
}

std::shared_ptr<TableViewCell> QVAddRateInfoPresenter::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    // Stays an empty any when there is no manager or the index is out of range; each presenterRow
    // call then gives null and the method ends at the plain cell.
    std::any row;
    if (addRateInfoMgr_ && indexPath.row >= 0 &&
        indexPath.row < static_cast<long>(addRateInfoMgr_->itemList()->size()))
        row = (*addRateInfoMgr_->itemList())[static_cast<std::size_t>(indexPath.row)];
    if (auto item = presenterRow<QVAddRateInfoBannerItem>(row))
        return tableView_addRateInfoBannerItem(tableView, item);
    if (auto item = presenterRow<QVAddRateInfoPickerItem>(row))
        return tableView_addRateInfoPickerItem_indexPath(tableView, item, indexPath);
    if (auto item = presenterRow<QVAddRateInfoJoinBtnItem>(row))
        return tableView_addRateInfoJoinBtnItem(tableView, item);
    if (auto item = presenterRow<QVAddRateInfoTipsItem>(row))
        return tableView_addRateInfoTipsItem(tableView, item);
    if (auto item = presenterRow<QVAddRateInfoExperienceGoldItem>(row))
        return tableView_experienceGoldItem(tableView, item);
    // Never reached with the manager's rows; an empty row keeps the table whole.
    return presenterDequeue<TableViewCell>(tableView, "QVAddRateEmptyCell").first;
}

std::shared_ptr<TableViewCell> QVAddRateInfoPresenter::tableView_addRateInfoBannerItem(
    TableView& tableView, const std::shared_ptr<QVAddRateInfoBannerItem>& item) {
    auto [cell, created] =
        presenterDequeue<QVAddRateInfoBannerCell>(tableView, QVAddRateInfoBannerCell::kIdentifier);
    // The block is set once, when the cell is made, and is kept on reuse. That works because it
    // receives the banner as an argument and captures nothing of this row.
    if (created) {
        cell->setAddRateInfoBannerEventBlock([](std::shared_ptr<QVAddRateInfoBannerItem> banner) {
            QVBuriedPointTool::regularModuleBuriedPointEvent("regular01002");
            if (banner && !banner->introduceUrl.empty())
                QVBaseUICommon::showWebViewControllerWithUrl(banner->introduceUrl);
        });
    }
    QVImageLoader::setImageWithURL(cell->bannerImageView, item->imageUrl,
                                   QVAddRateInfoBannerCell::kPlaceholder);
    cell->setAddRateInfoBannerItem(item);
    return cell;
}

std::shared_ptr<TableViewCell> QVAddRateInfoPresenter::tableView_addRateInfoPickerItem_indexPath(
    TableView& tableView, const std::shared_ptr<QVAddRateInfoPickerItem>& item,
    const IndexPath& indexPath) {
    auto [cell, created] =
        presenterDequeue<QVAddRateInfoPickerCell>(tableView, QVAddRateInfoPickerCell::kIdentifier);
    if (created) {
        // The cell can outlive the presenter, so its block holds it weakly and does nothing once
        // it is gone. weak_from_this needs a shared_ptr owning the presenter; without one each
        // lock fails and picks are lost.
        std::weak_ptr<QVAddRateInfoPresenter> weakSelf = weak_from_this();
        cell->setPickerSelectBlock(
            [weakSelf, indexPath](const std::string& amount,
                                  std::shared_ptr<QVAddRateInfoPickerInfo> info) {
                if (auto self = weakSelf.lock()) self->handlePickerSelect(amount, info, indexPath);
            });
    }
    if (addRateInfoMgr_) {
        // The flag is passed on before it is cleared; in the other order setPickerItem would get
        // false and the wheel would miss its rebuild.
        cell->setPickerItem(item, addRateInfoMgr_->isReloadPickerView());
        addRateInfoMgr_->setIsReloadPickerView(false);
    }
    return cell;
}

std::shared_ptr<TableViewCell> QVAddRateInfoPresenter::tableView_addRateInfoJoinBtnItem(
    TableView& tableView, const std::shared_ptr<QVAddRateInfoJoinBtnItem>& item) {
    auto [cell, created] = presenterDequeue<QVAddRateInfoJoinBtnCell>(
        tableView, QVAddRateInfoJoinBtnCell::kIdentifier);
    if (created) {
        std::weak_ptr<QVAddRateInfoPresenter> weakSelf = weak_from_this();
        cell->setAddRateInfoJoinEventBlcok([weakSelf](std::uint64_t type) {
            if (auto self = weakSelf.lock()) self->handleJoinEvent(type);
        });
    }
    cell->setAddRateInfoJoinBtnItem(item);
    return cell;
}

std::shared_ptr<TableViewCell> QVAddRateInfoPresenter::tableView_addRateInfoTipsItem(
    TableView& tableView, const std::shared_ptr<QVAddRateInfoTipsItem>& item) {
    auto cell = std::dynamic_pointer_cast<QVCommonTipsCell>(
        tableView.dequeueReusableCellWithIdentifier(QVCommonTipsCell::kReuseIdentifier));
    if (!cell) cell = View::make<QVCommonTipsCell>();
    cell->tipsLabel->setText(item->tips);
    return cell;
}

std::shared_ptr<TableViewCell> QVAddRateInfoPresenter::tableView_experienceGoldItem(
    TableView& tableView, const std::shared_ptr<QVAddRateInfoExperienceGoldItem>& item) {
    QVAddRateExperienceGoldCell::registerNib();
    auto table = std::static_pointer_cast<TableView>(tableView.shared_from_this());
    auto cell = std::dynamic_pointer_cast<QVAddRateExperienceGoldCell>(
        QVBaseUICommon::cellFromIdentifier(QVAddRateExperienceGoldCell::kIdentifier, table));
    if (!cell) cell = View::make<QVAddRateExperienceGoldCell>();
    // A cell faded out by the coupon re-match comes back visible; its height decides.
    cell->setHidden(false);
    cell->setAlpha(1);
    cell->experienceGoldLabel->setText(item->experienceGoldMoney + "体验金");
    std::weak_ptr<QVAddRateInfoPresenter> weakSelf = weak_from_this();
    std::weak_ptr<QVAddRateInfoExperienceGoldItem> weakItem = item;
    // Unlike the banner, picker and join blocks, this one is replaced on each call, because it
    // captures the row's record and a reused cell must not report an older one. If the record is
    // gone by the time of the tap, the event still goes out, with a null shared_ptr in its
    // context.
    cell->setExperienceGoldClickBlock([weakSelf, weakItem] {
        auto self = weakSelf.lock();
        if (!self) return;
        QVBuriedPointTool::regularModuleBuriedPointEvent("regular01001");
        self->send(QVAddRateInfoEventCodeJumpExperienceGoldList, weakItem.lock());
    });
    return cell;
}

void QVAddRateInfoPresenter::handlePickerSelect(const std::string& amount,
                                                const std::any& pickerInfo,
                                                const IndexPath& indexPath) {
    if (!addRateInfoMgr_) return;
    // An any that holds no shared_ptr to a picker info is passed on as null. The choice is stored
    // before the event goes out, so a receiver that reads the manager while matching a coupon
    // finds the new amount and period.
    addRateInfoMgr_->setWheelChoice(amount, presenterRow<QVAddRateInfoPickerInfo>(pickerInfo));
    if (addRateInfoMgr_->isShowExperienceGoldCellDefaut())
        send(QVAddRateInfoEventCodeMatchExperienceGold, indexPath);
}

void QVAddRateInfoPresenter::handleJoinEvent(std::uint64_t type) {
    switch (type) {
        case QVAddRateInfoJoinEventJoin:
            // Only the amount and period the wheel shows are joined; with none on it the
            // buyer is told so and nothing is asked.
            if (!addRateInfoMgr_ || !addRateInfoMgr_->hasWheelChoice()) {
                // Wrapped in std::string so that the context holds that type; the receiver has to
                // cast to std::string, not to const char*.
                send(QVAddRateInfoEventCodeShowToast, std::string(KQVAddRateNoWheelChoice));
                break;
            }
            QVBuriedPointTool::regularModuleBuriedPointEvent("regular01003");
            send(QVAddRateInfoEventCodeLoadTurnInWay);
            break;
        // Reserving skips the wheel check, so it goes out even with no amount chosen. It is
        // counted under the same tracking code as joining.
        case QVAddRateInfoJoinEventReserve:
            QVBuriedPointTool::regularModuleBuriedPointEvent("regular01003");
            send(QVAddRateInfoEventCodeOrderAddRate);
            break;
        case QVAddRateInfoJoinEventLoggedOut:
            send(QVAddRateInfoEventCodeLogin);
            break;
        default:
            break;
    }
}
