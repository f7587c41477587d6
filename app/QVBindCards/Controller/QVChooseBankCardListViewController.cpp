/*
 * Builds a dimmed view with a white panel that starts below the screen and holds a title row and a
 * table of banks. The table draws its rows from bankList_, and taps on a row or on the cancel
 * button are only passed to the host's blocks. The host sets the type before the view loads, may
 * supply the list before or after that, and does the hiding itself through handleHiddenEvent.
 */
#include "QVBindCards/Controller/QVChooseBankCardListViewController.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBindCards/Controller/QVBindCardOverlay.h"
#include "QVBindCards/View/QVSupportBandCardListCell.h"

using namespace platform::ui;

void QVChooseBankCardListViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    view()->setBackgroundColor(Color{0, 0, 0, 0.3});
    // Must come before the frames below, which are computed from it: 400 leaves 356 for the table
    // under the 44 title row, 300 leaves 256.
    if (QVDeviceInfo::deviceScreenSizeType() == 1) containerHeight_ = 300;
    const double width = QVDeviceInfo::screenWidth();
    // The top edge sits at the screen height, so the panel is out of sight until the host moves it
    // up.
    containerView_ =
        View::make<View>(Rect{0, QVDeviceInfo::screenHeight(), width, containerHeight_});
    containerView_->setBackgroundColor(Color::white());
    view()->addSubview(containerView_);
    titleLabel_ = View::make<Label>(Rect{0, 0, width, 44});
    // The title is chosen once, here, while the cells read the type whenever they are filled; set
    // the type before the view loads.
    titleLabel_->setText(cardListType_ == 1 ? kDebitTitle : kCreditTitle);
    titleLabel_->setFont(QVFont::fontSize(16));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    containerView_->addSubview(titleLabel_);
    auto self = std::static_pointer_cast<QVChooseBankCardListViewController>(shared_from_this());
    // The screen owns the button, so a strong capture in its handler would be a cycle that keeps
    // both alive.
    std::weak_ptr<QVChooseBankCardListViewController> weak = self;
    cancelButton_ = Button::buttonWithType(ButtonType::Custom);
    cancelButton_->setFrame(Rect{width - 60, 0, 60, 44});
    cancelButton_->setTitle("取消", ControlStateNormal);
    cancelButton_->setTitleColor(QVColor::colorWithValue(0xFF999999), ControlStateNormal);
    cancelButton_->setAccessibilityIdentifier("chooseBankCancelButton");
    cancelButton_->addTarget(
        [weak](Control& sender) {
            if (auto s = weak.lock()) s->handleCancelChooseBankcardEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    containerView_->addSubview(cancelButton_);
    chooseBankCardTableView_ =
        View::make<TableView>(Rect{0, 44, width, containerHeight_ - 44}, TableViewStyle::Plain);
    chooseBankCardTableView_->setAccessibilityIdentifier("chooseBankTable");
    chooseBankCardTableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    chooseBankCardTableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    containerView_->addSubview(chooseBankCardTableView_);
}

void QVChooseBankCardListViewController::setBankList(QVBankInfoList list) {
    bankList_ = std::move(list);
    // Before the view loads there is no table yet; the stored list is then read through the data
    // source later.
    if (chooseBankCardTableView_) chooseBankCardTableView_->reloadData();
}

std::shared_ptr<View> QVChooseBankCardListViewController::containerView() {
    // Called for its effect: it makes viewDidLoad build the subviews, so the getter does not
    // return null on first use.
    view();
    return containerView_;
}
std::shared_ptr<TableView> QVChooseBankCardListViewController::chooseBankCardTableView() {
    view();
    return chooseBankCardTableView_;
}
std::shared_ptr<Label> QVChooseBankCardListViewController::titleLabel() {
    view();
    return titleLabel_;
}

void QVChooseBankCardListViewController::handleCancelChooseBankcardEvent(QVSender) {
    if (cancelChooseBankCardEventBlock_) cancelChooseBankCardEventBlock_();
}

void QVChooseBankCardListViewController::showInViewController(
    const std::shared_ptr<ViewController>& host) {
    QVBindCardOverlay::showInViewController(shared_from_this(), host);
}

void QVChooseBankCardListViewController::handleHiddenEvent() {
    QVBindCardOverlay::hide(shared_from_this());
}

long QVChooseBankCardListViewController::tableView_numberOfRowsInSection(TableView&, long) {
    return static_cast<long>(bankList_.size());
}

double QVChooseBankCardListViewController::tableView_heightForRowAtIndexPath(TableView&,
                                                                             const IndexPath&) {
    return QVSupportBandCardListCell::cellHeight();
}

std::shared_ptr<TableViewCell> QVChooseBankCardListViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    auto cell = QVSupportBandCardListCell::cellWithTableView(tableView);
    cell->setSelectionStyle(TableViewCellSelectionStyle::Default);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A negative row becomes a huge unsigned value, so this one test covers both ends.
    if (row >= bankList_.size()) return cell;
    const auto& bank = bankList_[row];
    QVImageLoader::replaceImageWithURL(cell->bankLogoImageView, bank->bankIconImageUrl);
    cell->bankNameLabel->setText(bank->bankName);
    // Credit cards get an empty text instead of being skipped, so a cell used again shows no
    // earlier limit.
    cell->bankLimitAmountLabel->setText(cardListType_ == 1 ? bank->bankLimit : std::string());
    return cell;
}

void QVChooseBankCardListViewController::tableView_didSelectRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= bankList_.size()) return;
    // Passes the very object held in the list, so the host can find its own record by it.
    if (selectBankCardEventBlock_) selectBankCardEventBlock_(bankList_[row]);
}
