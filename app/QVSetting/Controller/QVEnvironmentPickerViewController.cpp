/*
 * Shows a wheel of environment names over its host and reports the confirmed one through a block.
 * On load it fills the name list, builds the panel and opens on the stored name; turning the wheel
 * changes only the selected index. Confirming compares that index with the one set at load: a
 * changed fixed environment is stored and then reported, while the custom one is reported without
 * being stored. Both buttons end in the same closing step, which detaches the page from its host.
 */
#include "QVSetting/Controller/QVEnvironmentPickerViewController.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "platform/foundation/UserDefaults.h"

using namespace platform::ui;

namespace {
constexpr double kEnvironmentRowHeight = 40;
// Whole rows only: a wheel of five rows never shows a cut row against the toolbar.
constexpr double kEnvironmentWheelHeight = 5 * kEnvironmentRowHeight;
constexpr double kEnvironmentBarHeight = 44;

// A value that is missing or not a string reads as empty, which the caller treats as nothing
// stored.
std::string storedEnvironmentName() {
    auto value = platform::UserDefaults::standardUserDefaults().objectForKey(KQVEnvironmentKey);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

// Called before the click block, whose receiver looks up the servers for the stored name.
void storeEnvironmentName(const std::string& name) {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setObject(name, KQVEnvironmentKey);
    defaults.synchronize();
}

std::shared_ptr<Button> makeEnvironmentBarButton(const std::string& title,
                                                 const std::string& identifier) {
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setTitle(title, ControlStateNormal);
    button->setTitleColor(QVColor::colorWithValue(0xffC8A556), ControlStateNormal);
    button->titleLabel()->setFont(QVFont::fontSize(16));
    button->setAccessibilityIdentifier(identifier);
    return button;
}
}  // namespace

void QVEnvironmentPickerViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    // The leading 66 is the alpha, so the host's page shows through the dimmed area above the
    // panel.
    view()->setBackgroundColor(QVColor::colorWithValue(0x66000000));
    // The custom environment must stay last, because handleSubmitEvent() knows it by its position.
    // The list is also filled before the wheel gets its data source, which takes its rows from
    // here.
    titleArray_ = {KQVEnvironmentDaily, KQVEnvironmentTest1, KQVEnvironmentTest2,
                   KQVEnvironmentTest3, KQVEnvironmentTest4, KQVEnvironmentUAT,
                   KQVEnvironmentCustom};

    const auto bounds = view()->bounds();
    // The panel is the wheel's 200 plus the bar's 44, set against the bottom edge: in a view 812
    // high it starts at 568. The flexible top margin keeps it there when the height changes.
    auto panel =
        View::make<View>(Rect{0, bounds.height() - kEnvironmentWheelHeight - kEnvironmentBarHeight,
                              bounds.width(), kEnvironmentWheelHeight + kEnvironmentBarHeight});
    panel->setBackgroundColor(Color::white());
    panel->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    view()->addSubview(panel);

    // The blocks belong to buttons that the page holds, so they keep only a weak pointer to it.
    std::weak_ptr<QVEnvironmentPickerViewController> weak =
        std::static_pointer_cast<QVEnvironmentPickerViewController>(shared_from_this());
    cancelButton_ = makeEnvironmentBarButton("取消", "environmentCancelButton");
    cancelButton_->setFrame({0, 0, 70, kEnvironmentBarHeight});
    cancelButton_->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleCancelEvent();
        },
        ControlEventTouchUpInside);
    panel->addSubview(cancelButton_);
    submitButton_ = makeEnvironmentBarButton("确定", "environmentSubmitButton");
    submitButton_->setFrame({bounds.width() - 70, 0, 70, kEnvironmentBarHeight});
    submitButton_->setAutoresizingMask(FlexibleLeftMargin);
    submitButton_->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleSubmitEvent();
        },
        ControlEventTouchUpInside);
    panel->addSubview(submitButton_);

    // Lies in the last half point of the bar, from 43.5 to 44, so it takes no room from the wheel.
    auto rule = View::make<View>(Rect{0, kEnvironmentBarHeight - 0.5, bounds.width(), 0.5});
    rule->setBackgroundColor(QVColor::colorWithValue(0xFFE5E5E5));
    rule->setAutoresizingMask(FlexibleWidth);
    panel->addSubview(rule);

    dataPickerView_ = View::make<PickerView>(
        Rect{0, kEnvironmentBarHeight, bounds.width(), kEnvironmentWheelHeight});
    dataPickerView_->setAutoresizingMask(FlexibleWidth);
    dataPickerView_->setClipsToBounds(true);
    dataPickerView_->setAccessibilityIdentifier("environmentPickerView");
    auto shared = std::static_pointer_cast<QVEnvironmentPickerViewController>(shared_from_this());
    dataPickerView_->setDataSource(std::weak_ptr<PickerViewDataSource>(shared));
    dataPickerView_->setDelegate(std::weak_ptr<PickerViewDelegate>(shared));
    panel->addSubview(dataPickerView_);

    // The row of the stored name, or "测试4" when none is stored. A name that is none of
    // ours also opens on "测试4".
    const auto stored = storedEnvironmentName();
    auto found = std::find(titleArray_.begin(), titleArray_.end(), stored);
    // The second search always finds its name, since the list above contains it, so the index
    // below is never past the end.
    if (stored.empty() || found == titleArray_.end())
        found = std::find(titleArray_.begin(), titleArray_.end(), KQVEnvironmentTest4);
    // With "测试4" this gives 4, counting from 0.
    selectedIndex_ = static_cast<long>(found - titleArray_.begin());
    // Kept as the mark for "nothing changed" when the choice is confirmed.
    defaultSelectedIndex_ = selectedIndex_;
    // Comes after the data source is set, as the wheel needs its rows before one can be selected.
    dataPickerView_->selectRow(selectedIndex_, 0, true);
}

void QVEnvironmentPickerViewController::showInViewController(
    const std::shared_ptr<ViewController>& host) {
    // A page that already has a parent is left alone, so a second motion while the picker is open
    // does not add it twice.
    if (!host || parentViewController()) return;
    // The picker joins the host as a child rather than being presented. The parent link is made
    // first, then the view is added, and the child is told last that the move is complete.
    host->addChildViewController(shared_from_this());
    view()->setFrame(host->view()->frame());
    host->view()->addSubview(view());
    didMoveToParentViewController(host.get());
}

void QVEnvironmentPickerViewController::handleSubmitEvent() {
    // With seven names this is 6. If the page opened on 4, confirming 2 stores that name and
    // reports false, confirming 4 only closes, and confirming 6 reports true.
    const long last = static_cast<long>(titleArray_.size()) - 1;
    if (selectedIndex_ == last) {
        // The custom environment asks for its roots every time it is confirmed, and is
        // stored only with them: a cancelled root page leaves the old environment.
        if (environmentPickerClickBlock_) environmentPickerClickBlock_(true);
    } else if (selectedIndex_ != defaultSelectedIndex_ && selectedIndex_ >= 0 &&
               selectedIndex_ < last) {
        // Stored before the block runs, so the receiver already finds the new name. The index was
        // checked against 0 above, which keeps the unsigned cast in range.
        storeEnvironmentName(titleArray_[static_cast<std::size_t>(selectedIndex_)]);
        if (environmentPickerClickBlock_) environmentPickerClickBlock_(false);
    }
    // Reached on every path, after the block has returned.
    handleCancelEvent();
}

// Closes the page for both buttons. Without a parent it returns at once, so a repeated call does
// no harm. The steps mirror the showing: the child is told first, then its view goes, and the
// parent link is cut last.
void QVEnvironmentPickerViewController::handleCancelEvent() {
    if (!parentViewController()) return;
    willMoveToParentViewController(nullptr);
    view()->removeFromSuperview();
    removeFromParentViewController();
}

long QVEnvironmentPickerViewController::numberOfComponentsInPickerView(PickerView&) { return 1; }

long QVEnvironmentPickerViewController::pickerView_numberOfRowsInComponent(PickerView&, long) {
    return static_cast<long>(titleArray_.size());
}

double QVEnvironmentPickerViewController::pickerView_rowHeightForComponent(PickerView&, long) {
    return kEnvironmentRowHeight;
}

std::shared_ptr<View>
QVEnvironmentPickerViewController::pickerView_viewForRow_forComponent_reusingView(
    PickerView& pickerView, long row, long, std::shared_ptr<View> reused) {
    // A row is a button so that a tap turns the wheel to it.
    auto button = std::dynamic_pointer_cast<Button>(reused);
    // Made when there is no view to reuse or it is not a button. Font, colour and frame are set
    // only here; the title and the action depend on the row and are set on each call.
    if (!button) {
        button = Button::buttonWithType(ButtonType::Custom);
        button->setFrame({0, 0, pickerView.bounds().width(), kEnvironmentRowHeight});
        button->titleLabel()->setFont(QVFont::fontSize(18));
        button->setTitleColor(Color::black(), ControlStateNormal);
        button->titleLabel()->setTextAlignment(TextAlignment::Center);
    }
    // A negative row turns into a huge unsigned number, so the one comparison below covers both
    // ends and gives an empty title.
    const auto index = static_cast<std::size_t>(row);
    button->setTitle(index < titleArray_.size() ? titleArray_[index] : std::string(),
                     ControlStateNormal);
    // A reused button still carries the action of its former row. Without this, one moved from row
    // 1 to row 3 would still turn the wheel to 1 when tapped.
    button->removeTarget(nullptr, ControlEventTouchUpInside);
    // The wheel holds its row views, so the action must not hold the wheel strongly in return.
    std::weak_ptr<PickerView> weakPicker =
        std::static_pointer_cast<PickerView>(pickerView.shared_from_this());
    button->addTarget(
        [weakPicker, row](Control&) {
            if (auto picker = weakPicker.lock()) picker->selectRowByUser(row, 0);
        },
        ControlEventTouchUpInside);
    return button;
}

// Only remembers the row; nothing is stored or reported until the choice is confirmed, so
// cancelling needs no undo of the settings.
void QVEnvironmentPickerViewController::pickerView_didSelectRow_inComponent(PickerView&, long row,
                                                                            long) {
    selectedIndex_ = row;
}
