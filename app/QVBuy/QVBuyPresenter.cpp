/*
 * Turns the manager's row list into table cells and heights, and guards the path from the typed
 * amount to a purchase. Rows are told apart by the type held in each entry. Building the amount,
 * action and payment rows also stores the two cells and the payment record that the checks read
 * later, so until those rows are built the checks see no field, no agreement or an empty record.
 * An edit or a checkbox change runs the live check, which drives the button and the message strip.
 * A tap on buy runs a second check, and once that passes the page is called.
 */
#include "QVBuy/QVBuyPresenter.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonCell/QVCommonTipsCell.h"

using namespace platform::ui;

namespace {
// Reads the row as a shared pointer to T. The any_cast needs the exact stored type, so a row
// stored as a pointer to a base or derived class does not match and gives null, which callers take
// as "some other kind of row".
template <class T>
std::shared_ptr<T> buyRowAs(const QVBuyRow& row) {
    if (const auto* p = std::any_cast<std::shared_ptr<T>>(&row)) return *p;
    return nullptr;
}

// The agreements row holds a vector rather than one shared item, so it needs its own cast. The
// pointer returned points into the row itself and is valid only as long as the list keeps that row
// unchanged.
const std::vector<std::shared_ptr<QVBuyPayProtocolItem>>* buyRowAsProtocols(const QVBuyRow& row) {
    return std::any_cast<std::vector<std::shared_ptr<QVBuyPayProtocolItem>>>(&row);
}

// Gives a cell of type T and a flag that is true when the cell was just made. Callers use the flag
// to wire blocks once per cell. A dequeued cell of another class fails the cast and is replaced by
// a new one.
template <class T>
std::pair<std::shared_ptr<T>, bool> buyDequeue(TableView& tableView, const char* identifier) {
    if (auto cell =
            std::dynamic_pointer_cast<T>(tableView.dequeueReusableCellWithIdentifier(identifier)))
        return {cell, false};
    return {View::make<T>(TableViewCellStyle::Default, identifier), true};
}

// The typed text as an exact amount: "" reads as 0, a trailing point is still being typed;
// nullopt for anything that is no amount (more than two decimals, letters, out of range).
std::optional<QVMoney> buyTypedAmount(std::string text) {
    // Worked cases: "" gives 0, "." loses its point and gives 0, "12." is read as 12. The second
    // empty test is needed because removing the point can leave nothing to parse.
    if (text.empty()) return QVMoney();
    if (text.back() == '.') text.pop_back();
    if (text.empty()) return QVMoney();
    return QVMoney::parse(text);
}

// Integer division drops the fen: 10000 fen gives "100", and 10050 fen gives "100" too.
std::string buyWholeYuan(QVMoney money) { return std::to_string(money.fen() / 100); }

// Held in fen so that the comparison is exact: 0.99 is 99 fen and falls below it, 1 is 100 fen and
// does not.
const QVMoney kBuyOneYuan = QVMoney::fromFen(100);
}  // namespace

// The order of the tests decides which message wins. With a minimum of 100, typing 0.5 reports the
// minimum, not the one-yuan floor, which shows only when the minimum lets the amount through.
// Missing agreement gives no message here; it just keeps the button off.
QVBuyAmountCheck QVBuyPresenter::liveCheck(const std::string& text, bool agreed,
                                           QVBuyPaymentItem& payment,
                                           const QVBankMaintenanceInfoItem* maintenance) {
    const auto typed = buyTypedAmount(text);
    if (!typed) return {false, std::string(kAmountInvalid)};
    const QVMoney value = *typed;
    // The empty result means button off and strip hidden. It covers a field with nothing bought
    // yet, such as "0" or "0.", where a message while typing would be premature, and a bank in
    // maintenance status 1, whatever the amount.
    if (value <= QVMoney() || (maintenance && maintenance->maintenanceStatus == 1)) return {};
    if (payment.minInvestAmount > value)
        return {false, "最少要买入" + buyWholeYuan(payment.minInvestAmount) + "元哦~"};
    if (value < kBuyOneYuan) return {false, std::string(kAmountBelowOne)};
    if (value > payment.canRechargeAmount) {
        // For a card whose status is not 1 the daily remainder does not block, and the
        // single-payment limit below is skipped too. The button then depends on the agreement
        // alone.
        if (payment.bindCardStatus != 1) return {agreed, std::nullopt};
        // Without this a remainder of -5 would be shown to the user as a negative amount. It is
        // why the payment record is taken by non-const reference.
        if (payment.canRechargeAmount.isNegative()) payment.canRechargeAmount = QVMoney();
        return {false, "您的银行卡当日还可以支付" + payment.canRechargeAmount.groupedText() + "元"};
    }
    if (value > payment.singleLimitNumber)
        return {false,
                "您的银行卡单笔最高可以支付" + payment.singleLimitNumber.groupedText() + "元"};
    return {agreed, std::nullopt};
}

// Unlike the live check, every refusal here carries a message, and the caller relies on that: it
// goes on exactly when the message is absent. A new refusal without a text would let the purchase
// through.
QVBuyAmountCheck QVBuyPresenter::buyCheck(const std::string& text, bool agreed,
                                          const QVBuyPaymentItem& payment) {
    if (!agreed) return {false, std::string(kAgreementMissing)};
    const auto typed = buyTypedAmount(text);
    if (!typed) return {false, std::string(kAmountInvalid)};
    const QVMoney value = *typed;
    if (value <= QVMoney()) return {false, std::string(kAmountMissing)};
    if (payment.minInvestAmount > value)
        return {false, "最少要买入" + payment.minInvestAmount.groupedText() + "元哦~"};
    if (value < kBuyOneYuan) return {false, std::string(kAmountBelowOne)};
    // Clamped for the message only, since the record is const here. The comparison can use the raw
    // remainder because the value is already above 0: with -5 left, any such amount is refused and
    // the text says 0.
    const QVMoney daily = std::max(payment.canRechargeAmount, QVMoney());
    if (value > payment.canRechargeAmount)
        return {false, "您的银行卡当日还可以支付" + daily.groupedText() + "元"};
    if (value > payment.singleLimitNumber)
        return {false,
                "您的银行卡单笔最高可以支付" + payment.singleLimitNumber.groupedText() + "元"};
    return {true, std::nullopt};
}

// Opens or closes the keyboard and keeps the flag in step with the field. Calling it with the
// state the field already has only refreshes the flag.
void QVBuyPresenter::setIsShowTextInput(bool show) {
    if (loadBuyTextInputCell_) {
        // Judged by the field itself: it gives the keyboard up on its own when a page is
        // pushed over it.
        auto field = loadBuyTextInputCell_->textField;
        if (show == field->isFirstResponder()) {
            isShowTextInput_ = show;
            return;
        }
        if (show) {
            (void)field->becomeFirstResponder();
        } else {
            (void)field->resignFirstResponder();
        }
        // Read back from the field rather than copied from the argument, so a refused focus change
        // is not recorded as done.
        isShowTextInput_ = field->isFirstResponder();
    } else {
        // With no amount cell built there is no keyboard to show, so a request to show it is
        // dropped, not remembered for later.
        isShowTextInput_ = false;
    }
}

// ---- Table

long QVBuyPresenter::tableView_numberOfRowsInSection(TableView&, long) {
    return itemList_ ? static_cast<long>(itemList_->size()) : 0;
}

// Example: on a 667-point screen with 400 points of rows, the default branch gives 667 - 400 - 64
// = 203. On the X size of 812 points it gives 812 - 400 - 122 = 290. The 4S and 5S sizes use the
// cell's fixed height, whatever the rows add up to.
double QVBuyPresenter::bottomRowHeight(double totalHeight) {
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    if (type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S)
        return QVBuyBottomTipCell::cellHeight();
    const double chrome = type == KQVDeviceScreenSizeX ? 88 + 34 : 64;
    // When the rows already fill the screen the row takes no room rather than less.
    return std::max(0.0, QVDeviceInfo::screenHeight() - totalHeight - chrome);
}

// Measures a row and adds it to a running total that the bottom row then uses. This works only
// when heights are asked for in row order, with the amount row first and the bottom row last. A
// row type not listed here gets height 0.
double QVBuyPresenter::tableView_heightForRowAtIndexPath(TableView&, const IndexPath& indexPath) {
    if (!itemList_ || indexPath.row < 0 || indexPath.row >= static_cast<long>(itemList_->size()))
        return 0;
    const auto& row = (*itemList_)[static_cast<std::size_t>(indexPath.row)];
    double height = 0;
    if (buyRowAs<QVBuyTextInputItem>(row)) {
        // The amount row starts a new measuring pass. Without the reset each reload would add to
        // the last total and the bottom row would shrink to nothing.
        totalHeight_ = 0;
        height = QVLoadBuyTextInputCell::cellHeight();
    } else if (buyRowAs<QVBuyNewsUserTipsItem>(row)) {
        height = QVLoadBuyNewUserGuidingCell::cellHeight();
    } else if (buyRowAs<QVBuyOperationRewardItem>(row)) {
        height = QVBuyOperationRewardCell::cellHeight();
    } else if (buyRowAs<QVBuyPaymentItem>(row)) {
        height = QVLoadBuyPayPlatformCell::cellHeight();
    } else if (buyRowAs<QVBuyActionItem>(row)) {
        height = QVLoadBuyActionCell::cellHeight();
    } else if (buyRowAsProtocols(row)) {
        height = QVLoadBuyProtocolCell::cellHeight();
    } else if (auto tips = buyRowAs<QVBuyTipsItem>(row)) {
        height = QVCommonTipsCell::cellHeight(tips->tips);
    } else if (buyRowAs<QVBuyBottomTipItem>(row)) {
        // Returns before the addition below, so the filler never counts itself in the total.
        return bottomRowHeight(totalHeight_);
    }
    totalHeight_ += height;
    return height;
}

std::shared_ptr<TableViewCell> QVBuyPresenter::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    std::shared_ptr<TableViewCell> fallback;
    // A stale index, after the list has been replaced by a shorter one, gets a blank cell, so the
    // table always receives a cell.
    if (!itemList_ || indexPath.row < 0 || indexPath.row >= static_cast<long>(itemList_->size()))
        return View::make<QVBuyBottomTipCell>(TableViewCellStyle::Default,
                                              QVBuyBottomTipCell::kIdentifier);
    const auto& row = (*itemList_)[static_cast<std::size_t>(indexPath.row)];
    std::weak_ptr<QVBuyPresenter> weakSelf = weak_from_this();
    if (auto item = buyRowAs<QVBuyTextInputItem>(row)) return cellForTextInput(tableView, item);
    if (auto item = buyRowAs<QVBuyNewsUserTipsItem>(row)) {
        auto cell = buyDequeue<QVLoadBuyNewUserGuidingCell>(
                        tableView, QVLoadBuyNewUserGuidingCell::kIdentifier)
                        .first;
        cell->setBuyNewUserTipsItem(item);
        return cell;
    }
    if (auto item = buyRowAs<QVBuyOperationRewardItem>(row)) {
        auto [cell, made] =
            buyDequeue<QVBuyOperationRewardCell>(tableView, QVBuyOperationRewardCell::kIdentifier);
        // The block is set once per cell, yet it reads the cell's item at the moment of the tap,
        // so a reused cell opens the link of the item it shows now. The cell owns the block, so a
        // strong capture of the cell would keep it alive forever.
        if (made) {
            std::weak_ptr<QVBuyOperationRewardCell> weakCell = cell;
            cell->buyOperationRewardCellBlock = [weakCell] {
                auto c = weakCell.lock();
                if (c && c->operationRewardItem() &&
                    !c->operationRewardItem()->operationLinkUrl.empty())
                    QVBaseUICommon::showWebViewControllerWithUrl(
                        c->operationRewardItem()->operationLinkUrl);
            };
        }
        cell->setOperationRewardItem(item);
        return cell;
    }
    if (auto item = buyRowAs<QVBuyPaymentItem>(row)) {
        auto cell =
            buyDequeue<QVLoadBuyPayPlatformCell>(tableView, QVLoadBuyPayPlatformCell::kIdentifier)
                .first;
        cell->setPaymentInfoItem(item);
        // The checks take their limits from this record. It is the same object as in the row list,
        // so the live check's clamp of a negative remainder is seen there too.
        paymentInfoItem_ = item;
        return cell;
    }
    if (auto item = buyRowAs<QVBuyActionItem>(row)) return cellForBuyAction(tableView, item);
    if (const auto* items = buyRowAsProtocols(row)) return cellForBuyPayProtocol(tableView, *items);
    if (auto item = buyRowAs<QVBuyTipsItem>(row)) {
        // Not done through buyDequeue, because this cell is made without a style and an
        // identifier.
        auto cell = std::dynamic_pointer_cast<QVCommonTipsCell>(
            tableView.dequeueReusableCellWithIdentifier(QVCommonTipsCell::kReuseIdentifier));
        if (!cell) cell = View::make<QVCommonTipsCell>();
        cell->tipsLabel->setText(item->tips);
        return cell;
    }
    // Serves the bottom row and also any row whose type matched none of the tests above.
    return buyDequeue<QVBuyBottomTipCell>(tableView, QVBuyBottomTipCell::kIdentifier).first;
}

std::shared_ptr<TableViewCell> QVBuyPresenter::cellForTextInput(
    TableView& tableView, const std::shared_ptr<QVBuyTextInputItem>& item) {
    auto [cell, made] =
        buyDequeue<QVLoadBuyTextInputCell>(tableView, QVLoadBuyTextInputCell::kIdentifier);
    // A reused cell keeps its first content, so the typed amount survives reloads.
    if (!made) return cell;
    // Set at creation only, so a later item with another minimum does not change the placeholder
    // of a reused cell.
    cell->textField->setPlaceholder("最少需买入" + buyWholeYuan(item->minInvestAmount));
    std::weak_ptr<QVBuyPresenter> weakSelf = weak_from_this();
    cell->textField->addTarget(
        [weakSelf](Control&) {
            if (auto self = weakSelf.lock()) self->checkInputAmout();
        },
        ControlEventEditingChanged);
    // Kept so that the checks and the keyboard switch can reach the field without asking the
    // table.
    loadBuyTextInputCell_ = cell;
    return cell;
}

std::shared_ptr<TableViewCell> QVBuyPresenter::cellForBuyAction(
    TableView& tableView, const std::shared_ptr<QVBuyActionItem>& item) {
    auto [cell, made] =
        buyDequeue<QVLoadBuyActionCell>(tableView, QVLoadBuyActionCell::kIdentifier);
    // A reused cell keeps its agreement name, link and blocks, and with them the user's checkbox
    // state and the button's state.
    if (!made) return cell;
    loadBuyActionCell_ = cell;
    const std::string name = item->protocolName;
    AttributedString text(name.empty() ? std::string("同意《委托投资协议(范本)》") : "同意" + name,
                          TextAttributes{.foregroundColor = QVColor::colorWithValue(0xFF907D4D)});
    // Greys the two leading characters 同意. Both forms of the text begin with them, so the range
    // holds for either; a change of that prefix needs a new range.
    text.addAttributes(TextAttributes{.foregroundColor = QVColor::colorWithValue(0xFF999999)},
                       TextRange{0, 2});
    cell->agreeLabel->setAttributedText(text);
    std::weak_ptr<QVBuyPresenter> weakSelf = weak_from_this();
    cell->loadBuyActionBlock = [weakSelf] {
        if (auto self = weakSelf.lock()) self->handleBuyEvent();
    };
    // The agreement is part of the live check, so toggling the box must run it again to switch the
    // button on or off.
    cell->loadBuyAgreeCheckEventBlock = [weakSelf] {
        if (auto self = weakSelf.lock()) self->checkInputAmout();
    };
    const std::string link = item->protocolLinkUrl;
    // Name and link are captured by value, so the block needs neither the presenter nor the item.
    // The tap is reported even when there is no link to open.
    cell->loadBuyUserProtocalEventBlock = [name, link] {
        QVBuriedPointTool::buyModuleBuriedPointEvent("buy019", name);
        if (!link.empty()) QVBaseUICommon::showWebViewControllerWithUrl(link);
    };
    return cell;
}

std::shared_ptr<TableViewCell> QVBuyPresenter::cellForBuyPayProtocol(
    TableView& tableView, const std::vector<std::shared_ptr<QVBuyPayProtocolItem>>& items) {
    auto [cell, made] =
        buyDequeue<QVLoadBuyProtocolCell>(tableView, QVLoadBuyProtocolCell::kIdentifier);
    if (!made) return cell;
    // Builds the tap block for one agreement. It holds the item by shared pointer, so the item
    // stays alive when the row list is replaced.
    auto linkBlock = [](std::shared_ptr<QVBuyPayProtocolItem> item) -> QVBuyCellBlock {
        return [item] {
            QVBuriedPointTool::buyModuleBuriedPointEvent("buy019", item->protocolName);
            if (!item->protocolLinkUrl.empty())
                QVBaseUICommon::showWebViewControllerWithUrl(item->protocolLinkUrl);
        };
    };
    if (!items.empty()) {
        cell->assetsProtocolLabel->setText(items[0]->protocolName);
        cell->loadBuyProtocolCellAssetsButtonBlock = linkBlock(items[0]);
    }
    // The first item goes to the left label and the second to the right one; items after the
    // second are not shown.
    if (items.size() >= 2) {
        cell->payProtocolLabel->setText(items[1]->protocolName);
        cell->loadBuyProtocolCellPayButtonBlock = linkBlock(items[1]);
    }
    // Tested on the label texts, not the item count, so two items of which one has an empty name
    // get no separator.
    if (!cell->assetsProtocolLabel->text().empty() && !cell->payProtocolLabel->text().empty())
        cell->splitLabel->setText("、");
    return cell;
}

// ---- Checks

bool QVBuyPresenter::agreed() const {
    // The box is inverted: selected means unticked. A new cell is not selected and so counts as
    // agreed; without a cell the answer is no.
    return loadBuyActionCell_ && !loadBuyActionCell_->checkBoxButton->isSelected();
}

// Shows a check's result. The live check passes touchButton as true; the buy tap passes false, so
// a refused tap shows its message and leaves the button enabled for another try.
void QVBuyPresenter::applyCheck(const QVBuyAmountCheck& check, bool touchButton) {
    if (touchButton && loadBuyActionCell_)
        loadBuyActionCell_->buyButton->setEnabled(check.buttonEnabled);
    if (!loadBuyTextInputCell_) return;
    loadBuyTextInputCell_->tipsLabel->setText(check.message.value_or(""));
    loadBuyTextInputCell_->tipsContainerView->setHidden(!check.message.has_value());
}

void QVBuyPresenter::checkInputAmout() {
    if (!loadBuyTextInputCell_) return;
    auto field = loadBuyTextInputCell_->textField;
    textInputAmount_ = field->text();
    field->setFont(QVFont::fontSize(textInputAmount_.empty() ? 15 : 18));
    // Used before the payment row has been built. It is a local, writable record because the live
    // check may write to it, and that write is then simply discarded.
    QVBuyPaymentItem empty;
    QVBuyPaymentItem& payment = paymentInfoItem_ ? *paymentInfoItem_ : empty;
    applyCheck(liveCheck(textInputAmount_, agreed(), payment, bankMaintenanceInfoItem_.get()),
               true);
}

// Reads the field again rather than trusting the last edit, so the stored amount is the very text
// that was checked. It is stored before the page is called, because textInputAmount() is where the
// page can read it.
void QVBuyPresenter::handleBuyEvent(QVSender) {
    QVBuriedPointTool::buriedPointEvent("buy", "buy001");
    if (!loadBuyTextInputCell_) return;
    auto field = loadBuyTextInputCell_->textField;
    textInputAmount_ = field->text();
    const QVBuyPaymentItem empty;
    const auto check =
        buyCheck(textInputAmount_, agreed(), paymentInfoItem_ ? *paymentInfoItem_ : empty);
    applyCheck(check, false);
    if (check.message) return;
    setIsShowTextInput(false);
    (void)field->resignFirstResponder();
    if (auto page = buyNetEventInterface()) page->checkBuyStatusNetRequestEvent();
}

// Sets the cleared state directly instead of running the live check: button off, text and stored
// amount empty, strip hidden. The button is handled first, so it goes off even when there is no
// amount cell.
void QVBuyPresenter::handleClearBuyInputTextFieldEvent() {
    if (loadBuyActionCell_) loadBuyActionCell_->buyButton->setEnabled(false);
    if (!loadBuyTextInputCell_) return;
    loadBuyTextInputCell_->textField->setText("");
    textInputAmount_.clear();
    loadBuyTextInputCell_->tipsContainerView->setHidden(true);
}

void QVBuyPresenter::handleMarqueeAnimation() {
    if (!bankMaintenanceInfoItem_ || bankMaintenanceInfoItem_->maintenanceTips.empty()) return;
    // Stored even when there is no marquee view yet. The values match the 88 and 64 that
    // bottomRowHeight takes off the screen height.
    marqueeViewTopConstraint_ =
        QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSizeX ? 88 : 64;
    if (!marqueeView_) return;
    marqueeView_->setText(bankMaintenanceInfoItem_->maintenanceTips);
    hasShownMarqueeView_ = true;
    auto frame = marqueeView_->frame();
    auto marquee = marqueeView_;
    const double top = marqueeViewTopConstraint_;
    // Only y changes: the captured frame is copied, so x and size stay as they were. Both blocks
    // hold the marquee strongly, which keeps it alive until the slide ends and the text starts
    // moving a second later.
    View::animateWithDuration(
        0.5,
        [marquee, top, frame] {
            auto f = frame;
            f.origin.y = top;
            marquee->setFrame(f);
        },
        [marquee](bool) { marquee->startMarqueeAnimationAfterDelay(1.0); });
}
