/*
 * Shows a rounded white panel in the middle of a dimmed page, with a title, a table of banks and a
 * closing button. Loading the view first picks the margins and table height for the screen class,
 * then creates the parts without frames, and layoutPanel places them last. The table reads its
 * rows straight from the stored bank list, which may be set before or after loading. Showing and
 * hiding both go through QVBindCardOverlay.
 */
#include "QVBindCards/Controller/QVSupportBandCardListViewController.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBindCards/Controller/QVBindCardOverlay.h"
#include "QVBindCards/View/QVSupportBandCardListCell.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {
constexpr double kSupportListTitleHeight = 44;
constexpr double kSupportListCloseHeight = 44;
}  // namespace

void QVSupportBandCardListViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    view()->setBackgroundColor(Color{0, 0, 0, 0.5});
    const auto sizeType = QVDeviceInfo::deviceScreenSizeType();
    // Class 2 gets only the narrower margins, while class 1 also gets a shorter table. Both values
    // must be settled before layoutPanel runs at the end of this method.
    if (sizeType == 2) sideMargin_ = 30;
    if (sizeType == 1) {
        sideMargin_ = 30;
        tableHeight_ = 270;
    }
    containerView_ = View::make<View>();
    containerView_->setBackgroundColor(Color::white());
    containerView_->layer().setCornerRadius(5);
    // Without clipping, the square corners of the table and the button would cover the panel's
    // rounded ones.
    containerView_->setClipsToBounds(true);
    view()->addSubview(containerView_);
    auto title = View::make<Label>();
    title->setText("支持银行");
    title->setFont(QVFont::fontSize(16));
    title->setTextAlignment(TextAlignment::Center);
    // The title has no field of its own; layoutPanel finds it again by this tag.
    title->setTag(1);
    containerView_->addSubview(title);
    auto self = std::static_pointer_cast<QVSupportBandCardListViewController>(shared_from_this());
    bankListTableView_ = View::make<TableView>(Rect{}, TableViewStyle::Plain);
    bankListTableView_->setAccessibilityIdentifier("supportBankTable");
    bankListTableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    bankListTableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    // The list is for reading only, so rows do not react to a tap.
    bankListTableView_->setAllowsSelection(false);
    containerView_->addSubview(bankListTableView_);
    // The close button belongs to this controller, so its block holds the controller weakly to
    // avoid an ownership cycle.
    std::weak_ptr<QVSupportBandCardListViewController> weak = self;
    closeButton_ = Button::buttonWithType(ButtonType::Custom);
    closeButton_->setTitle("我知道了", ControlStateNormal);
    closeButton_->setTitleColor(QVColor::colorWithValue(0xFFF5A623), ControlStateNormal);
    closeButton_->setAccessibilityIdentifier("supportBankCloseButton");
    closeButton_->addTarget(
        [weak](Control& sender) {
            if (auto s = weak.lock()) s->handleRemoveBankcardListEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    containerView_->addSubview(closeButton_);
    layoutPanel();
}

// Sets all frames from the margin and the table height, and needs the container, table and button
// to exist.
void QVSupportBandCardListViewController::layoutPanel() {
    const double width = QVDeviceInfo::screenWidth() - 2 * sideMargin_;
    // The default is 44 + 350 + 44 = 438 points, and 358 with the shorter table. On a screen 667
    // points high the default panel starts at (667 - 438) / 2 = 114.5.
    const double height = kSupportListTitleHeight + tableHeight_ + kSupportListCloseHeight;
    containerView_->setFrame(
        Rect{sideMargin_, (QVDeviceInfo::screenHeight() - height) / 2, width, height});
    if (auto title = containerView_->viewWithTag(1))
        title->setFrame(Rect{0, 0, width, kSupportListTitleHeight});
    bankListTableView_->setFrame(Rect{0, kSupportListTitleHeight, width, tableHeight_});
    closeButton_->setFrame(
        Rect{0, kSupportListTitleHeight + tableHeight_, width, kSupportListCloseHeight});
}

void QVSupportBandCardListViewController::setBankList(QVBankInfoList list) {
    bankList_ = std::move(list);
    // Before the view loads there is no table to reload; the list is stored and read once the
    // table asks for its rows.
    if (bankListTableView_) bankListTableView_->reloadData();
}

std::shared_ptr<View> QVSupportBandCardListViewController::containerView() {
    // Loads the view first, since the panel and its table are created in viewDidLoad.
    view();
    return containerView_;
}
std::shared_ptr<TableView> QVSupportBandCardListViewController::bankListTableView() {
    view();
    return bankListTableView_;
}

void QVSupportBandCardListViewController::handleRemoveBankcardListEvent(QVSender) {
    handleHiddenEvent();
}

void QVSupportBandCardListViewController::showInViewController(
    const std::shared_ptr<ViewController>& host) {
    QVBindCardOverlay::showInViewController(shared_from_this(), host);
}

void QVSupportBandCardListViewController::handleHiddenEvent() {
    // Needs the controller to be owned by a shared_ptr, as showing it does.
    QVBindCardOverlay::hide(shared_from_this());
}

long QVSupportBandCardListViewController::tableView_numberOfRowsInSection(TableView&, long) {
    return static_cast<long>(bankList_.size());
}

double QVSupportBandCardListViewController::tableView_heightForRowAtIndexPath(TableView&,
                                                                              const IndexPath&) {
    // The height comes from the cell class, so a change to the cell's layout carries over to the
    // table.
    return QVSupportBandCardListCell::cellHeight();
}

std::shared_ptr<TableViewCell> QVSupportBandCardListViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    auto cell = QVSupportBandCardListCell::cellWithTableView(tableView);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The cast turns a negative row into a very large number, so this one test covers both ends of
    // the range.
    if (row >= bankList_.size()) return cell;
    const auto& bank = bankList_[row];
    QVImageLoader::replaceImageWithURL(cell->bankLogoImageView, bank->bankIconImageUrl);
    cell->bankNameLabel->setText(bank->bankName);
    // Uses the short limit text, unlike the bank wheel, which shows bankLimit.
    cell->bankLimitAmountLabel->setText(bank->bankShortLimit);
    return cell;
}
