/*
 * Shows the update offer as a card with the version, a table of change lines and one of two button
 * areas. Both areas are built at load, then viewDidLoad hides the one that does not fit
 * isForceUpdate_ and switches off the centre constraint that goes with it. Row heights are
 * measured from the same strings that fill the cells. Both update buttons open the store; an
 * optional offer then leaves the window through removeFromWindow, as it does on close, and the
 * close block tells the layer queue.
 */
#include "QVLayerMgr/QVVersionUpdate/QVVersionUpdateViewController.h"

#include <cmath>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVLayerMgr/QVVersionUpdate/QVVerstionUpdateMgr.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"

using namespace platform::ui;

namespace {

constexpr double kVersionCardHeight = 400;

std::shared_ptr<View> plainView() {
    auto v = View::make<View>();
    v->setTranslatesAutoresizingMaskIntoConstraints(false);
    return v;
}

std::shared_ptr<Button> titledButton(const std::string& title) {
    auto b = View::make<Button>();
    b->setTranslatesAutoresizingMaskIntoConstraints(false);
    b->setTitle(title, ControlStateNormal);
    return b;
}

void layout(const std::string& format, const LayoutViews& views) {
    LayoutConstraint::activateConstraints(
        LayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
}

// The change-line cell is built in code under its interface file's name.
const bool kCellNibRegistered = [] {
    // Runs during static initialisation, so the identifier has its builder before the first table
    // asks for a cell.
    QVBaseUICommon::registerNib(QVVersionUpdateUpdateTextCell::kIdentifier, [] {
        return std::vector<std::shared_ptr<View>>{View::make<QVVersionUpdateUpdateTextCell>()};
    });
    return true;
}();

}  // namespace

// ---- Cell

QVVersionUpdateUpdateTextCell::QVVersionUpdateUpdateTextCell()
    : TableViewCell(TableViewCellStyle::Default, kIdentifier) {}

void QVVersionUpdateUpdateTextCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    updateLabel_ = View::make<Label>();
    updateLabel_->setFont(Font::systemFont(15));
    updateLabel_->setNumberOfLines(0);
    updateLabel_->setLineBreakMode(LineBreakMode::WordWrapping);
    updateLabel_->setTextColor(QVColor::colorWithValue(0xFF666666));
    // The frame below is the content view's size at creation; the flexible mask lets the label
    // follow when the row gets its real height.
    updateLabel_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    updateLabel_->setFrame(contentView()->bounds());
    contentView()->addSubview(updateLabel_);
}

// Measures with the font and wrapping of the label in init, which must change together with these.
// A screen of 375 gives 375 - 166 = 209 to wrap in, and a text height of 35.2 becomes 36 + 13 =
// 49. The height limit of 1e9 stands for no limit, so long lines are not cut.
double QVVersionUpdateUpdateTextCell::cellHeightWithText(const std::string& text) {
    const double width = QVDeviceInfo::screenWidth() - 55 - 55 - 56;
    Size size = QVBaseUICommon::sizeString(text, Font::systemFont(15), Size{width, 1e9},
                                           LineBreakMode::WordWrapping);
    return std::ceil(size.height) + 13;
}

// ---- Screen

std::shared_ptr<QVVersionUpdateViewController> QVVersionUpdateViewController::fromInterfaceFile() {
    (void)kCellNibRegistered;
    return ViewController::make<QVVersionUpdateViewController>();
}

void QVVersionUpdateViewController::buildViews() {
    auto root = view();
    root->setBackgroundColor(Color::white(0, 0.7));

    rootContainerView_ = plainView();
    rootContainerView_->setBackgroundColor(Color::white());
    rootContainerView_->setAccessibilityIdentifier("QVVersionUpdateCard");
    root->addSubview(rootContainerView_);

    versionLabel_ = View::make<Label>();
    versionLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    versionLabel_->setFont(Font::boldSystemFont(18));
    versionLabel_->setTextAlignment(TextAlignment::Center);

    tableView_ = View::make<TableView>();
    tableView_->setTranslatesAutoresizingMaskIntoConstraints(false);

    optionUpdateContainerView_ = plainView();
    forceUpdateContainerView_ = plainView();
    updateButtonForOptionUpdate_ = titledButton("立即更新");
    updateButtonForForceUpdate_ = titledButton("立即更新");
    // The update buttons carry no picture: the app's gold plate makes their white titles seen.
    for (const auto& button : {updateButtonForOptionUpdate_, updateButtonForForceUpdate_}) {
        button->setBackgroundColor(QVColor::mainColor());
        button->setTitleColor(Color::white(), ControlStateNormal);
        button->layer().setCornerRadius(4);
    }
    // The title stays empty because the text sits in the label laid over the button, where
    // viewDidLoad can give it two colours.
    closeButton_ = titledButton("");
    optionVersionUpdateLabel_ = View::make<Label>();
    optionVersionUpdateLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    optionVersionUpdateLabel_->setFont(Font::systemFont(13));
    optionVersionUpdateLabel_->setTextColor(QVColor::colorWithValue(0xFF999999));
    optionVersionUpdateLabel_->setTextAlignment(TextAlignment::Center);

    for (auto& v : std::vector<std::shared_ptr<View>>{
             versionLabel_, tableView_, optionUpdateContainerView_, forceUpdateContainerView_}) {
        rootContainerView_->addSubview(v);
    }
    optionUpdateContainerView_->addSubview(updateButtonForOptionUpdate_);
    optionUpdateContainerView_->addSubview(closeButton_);
    closeButton_->addSubview(optionVersionUpdateLabel_);
    forceUpdateContainerView_->addSubview(updateButtonForForceUpdate_);

    // The card: side margins, a vertical offset from the centre and a fixed height.
    leading_ = LayoutConstraint::constraintWithItem(rootContainerView_, LayoutAttribute::Leading,
                                                    LayoutRelation::Equal, root,
                                                    LayoutAttribute::Leading, 1, 28);
    // The root comes first here and the card second, which makes the distance positive on this
    // side too, so viewDidLoad can give both sides the same margin.
    trailing_ =
        LayoutConstraint::constraintWithItem(root, LayoutAttribute::Trailing, LayoutRelation::Equal,
                                             rootContainerView_, LayoutAttribute::Trailing, 1, 28);
    // This and topForce_ pin the same centre and agree just while both constants are 0.
    // viewDidLoad has to switch one off before it moves the other.
    topOption_ = LayoutConstraint::constraintWithItem(rootContainerView_, LayoutAttribute::CenterY,
                                                      LayoutRelation::Equal, root,
                                                      LayoutAttribute::CenterY, 1, 0);
    topForce_ = LayoutConstraint::constraintWithItem(rootContainerView_, LayoutAttribute::CenterY,
                                                     LayoutRelation::Equal, root,
                                                     LayoutAttribute::CenterY, 1, 0);
    auto height = LayoutConstraint::constraintWithItem(
        rootContainerView_, LayoutAttribute::Height, LayoutRelation::Equal, nullptr,
        LayoutAttribute::NotAnAttribute, 1, kVersionCardHeight);
    heightForce_ = LayoutConstraint::constraintWithItem(
        forceUpdateContainerView_, LayoutAttribute::Height, LayoutRelation::Equal, nullptr,
        LayoutAttribute::NotAnAttribute, 1, 80);
    LayoutConstraint::activateConstraints(
        {leading_, trailing_, topOption_, topForce_, height, heightForce_});

    LayoutViews views{{"version", versionLabel_},
                      {"table", tableView_},
                      {"option", optionUpdateContainerView_},
                      {"force", forceUpdateContainerView_},
                      {"update", updateButtonForOptionUpdate_},
                      {"close", closeButton_},
                      {"later", optionVersionUpdateLabel_},
                      {"forceUpdate", updateButtonForForceUpdate_}};
    layout("H:|-15-[version]-15-|", views);
    layout("H:|-20-[table]-20-|", views);
    layout("H:|[option]|", views);
    layout("H:|[force]|", views);
    // The table takes what is left of the card: 400 less 20, 24, 12, 12 and 100 is 232. The option
    // area keeps holding the table's lower edge when hidden, because hiding a view leaves its
    // constraints active.
    layout("V:|-20-[version(24)]-12-[table]-12-[option(100)]|", views);
    layout("V:[force]|", views);
    layout("H:|-20-[update]-20-|", views);
    layout("H:|-20-[close]-20-|", views);
    layout("V:|-8-[update(44)]-4-[close(36)]", views);
    layout("H:|[later]|", views);
    layout("V:|[later]|", views);
    layout("H:|-20-[forceUpdate]-20-|", views);
    layout("V:|-18-[forceUpdate(44)]", views);

    // Weak, because the controller owns the buttons that store these handlers; the lock inside
    // keeps it alive for the length of a tap, even while removeFromWindow lets go of it.
    auto weak = std::weak_ptr<QVVersionUpdateViewController>(
        std::static_pointer_cast<QVVersionUpdateViewController>(shared_from_this()));
    auto goToStore = [weak](Control& sender) {
        if (auto self = weak.lock()) self->handleGoToAppStoreEvent(&sender);
    };
    updateButtonForOptionUpdate_->addTarget(goToStore, ControlEventTouchUpInside);
    updateButtonForForceUpdate_->addTarget(goToStore, ControlEventTouchUpInside);
    closeButton_->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleCloseEvent(&sender);
        },
        ControlEventTouchUpInside);
}

void QVVersionUpdateViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    buildViews();

    // Copies the lines, the version and the forced flag into the views, so they have to be set
    // before loading. Empty lines become rows too.
    itemList_.clear();
    for (const auto& line : updateTextList_) itemList_.push_back({2, line});
    versionLabel_->setText(version_);

    rootContainerView_->layer().setCornerRadius(6);
    rootContainerView_->setClipsToBounds(true);
    rootContainerView_->layer().setBorderColor(Color::lightGray());
    rootContainerView_->layer().setBorderWidth(0.5);

    forceUpdateContainerView_->setHidden(!isForceUpdate_);
    optionUpdateContainerView_->setHidden(isForceUpdate_);

    // "或" in 0x333333, the rest in the label's own colour.
    const std::string later = "或稍后提醒我";
    AttributedString text(later);
    TextAttributes dark;
    dark.foregroundColor = QVColor::colorWithValue(0xFF333333);
    text.addAttributes(dark, TextRange{0, 1});
    optionVersionUpdateLabel_->setAttributedText(text);

    double top = 0;
    // A positive offset moves the card down: size types 1 and 2 raise it by 8, type 4 lowers it by
    // 8 and others stay centred.
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case 1:
        case 2:
            top = -8;
            break;
        case 4:
            top = 8;
            break;
        default:
            break;
    }
    if (isForceUpdate_) {
        // The unused centre constraint goes first; moving topForce_ to -8 while topOption_ still
        // asks for 0 would leave two demands that cannot both hold.
        topOption_->setActive(false);
        topForce_->setConstant(top);
        heightForce_->setConstant(80 * QVDeviceInfo::uiScale());
    } else {
        heightForce_->setActive(false);
        topForce_->setActive(false);
        topOption_->setConstant(top);
    }
    const double margin = 28 * QVDeviceInfo::uiScaleForWidth();
    leading_->setConstant(margin);
    trailing_->setConstant(margin);

    auto self = std::static_pointer_cast<QVVersionUpdateViewController>(shared_from_this());
    // The table holds the controller weakly, as the controller owns the table. reloadData comes
    // after itemList_ is filled and the data source is set, because the rows are counted from it.
    tableView_->setDataSource(std::weak_ptr<TableViewDataSource>(self));
    tableView_->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    tableView_->reloadData();
}

long QVVersionUpdateViewController::tableView_numberOfRowsInSection(TableView&, long) {
    return static_cast<long>(itemList_.size());
}

std::shared_ptr<TableViewCell> QVVersionUpdateViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    auto table = std::static_pointer_cast<TableView>(tableView.shared_from_this());
    auto cell = std::dynamic_pointer_cast<QVVersionUpdateUpdateTextCell>(
        QVBaseUICommon::cellFromIdentifier(QVVersionUpdateUpdateTextCell::kIdentifier, table));
    // Covers a lookup that gives null or a cell of another class. The text is set on the way out
    // in either case, since a reused cell may still carry an earlier line.
    if (!cell) cell = View::make<QVVersionUpdateUpdateTextCell>();
    cell->updateLabel()->setText(itemList_.at(static_cast<std::size_t>(indexPath.row)).text);
    return cell;
}

double QVVersionUpdateViewController::tableView_heightForRowAtIndexPath(
    TableView&, const IndexPath& indexPath) {
    return QVVersionUpdateUpdateTextCell::cellHeightWithText(
        itemList_.at(static_cast<std::size_t>(indexPath.row)).text);
}

// The view leaves the window before the close block runs, since that block frees the queue's turn
// and may bring up the next layer at once. The other manager's pointer is dropped last.
void QVVersionUpdateViewController::removeFromWindow() {
    view()->removeFromSuperview();
    if (closeBlock_) closeBlock_();
    QVVerstionUpdateMgr::sharedInstance().setVersionUpdateViewController(nullptr);
}

void QVVersionUpdateViewController::handleGoToAppStoreEvent(Control*) {
    QVAppInfo::goToAppStore();
    // A forced offer stays on the window.
    if (!isForceUpdate_ && isViewLoaded()) removeFromWindow();
}

// Serves optional offers: the close button sits in the option area, which viewDidLoad hides for a
// forced one.
void QVVersionUpdateViewController::handleCloseEvent(Control*) {
    if (isViewLoaded()) removeFromWindow();
}
