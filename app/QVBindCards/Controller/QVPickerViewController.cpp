/*
 * Builds a white panel with a cancel and a confirm button above one or two wheels, and reports the
 * chosen bank or place through the host's blocks. Loading the view reads the area list and creates
 * the panel; the wheels then ask this class for their counts and row views. A turned wheel stores
 * its row in the selection fields, and confirming reads those fields, not the wheel. The city
 * wheel depends on the remembered province, so that index is stored before the cities are
 * reloaded. New banks or a new type show after reloadData.
 */
#include "QVBindCards/Controller/QVPickerViewController.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBindCards/Controller/QVBindCardOverlay.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {
// The bar is part of the panel height, so the wheels get 230 - 44 = 186 points.
constexpr double kPickerPanelHeight = 230;
constexpr double kPickerBarHeight = 44;
}  // namespace

// Parses leniently: a bad entry is skipped and the rest are kept, while a list that cannot be read
// or is not an array gives an empty result.
std::vector<QVAreaProvince> QVPickerViewController::loadAreaList() {
    std::vector<QVAreaProvince> areas;
    auto path = platform::Sandbox::pathForResource("QVArea", "plist");
    if (!path) return areas;
    auto bytes = platform::FileUtil::readFile(*path);
    if (!bytes) return areas;
    auto list = platform::Plist::parse(*bytes);
    if (!list || !list->is_array()) return areas;
    for (const auto& entry : *list) {
        if (!entry.is_object()) continue;
        QVAreaProvince province;
        auto name = entry.find("province");
        // An entry without a province name is dropped whole, since the name is both the wheel's
        // text and the first half of the confirmed string.
        if (name == entry.end() || !name->is_string()) continue;
        province.province = name->get<std::string>();
        auto cities = entry.find("city");
        // A province without a city array is still added with no cities. It appears on the first
        // wheel, but confirming it passes nothing.
        if (cities != entry.end() && cities->is_array())
            for (const auto& city : *cities)
                if (city.is_string()) province.city.push_back(city.get<std::string>());
        areas.push_back(std::move(province));
    }
    return areas;
}

void QVPickerViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    view()->setBackgroundColor(Color{0, 0, 0, 0.3});
    // Replaces whatever setAreaArray stored before the view loaded, so a host that wants its own
    // areas must set them after loading.
    areaArray_ = loadAreaList();
    const double width = QVDeviceInfo::screenWidth();
    // The top edge starts at the screen height, which puts the whole panel below the visible area.
    containerView_ = View::make<View>(Rect{0, QVDeviceInfo::screenHeight(), width, panelHeight()});
    containerView_->setBackgroundColor(Color::white());
    // Parked below the screen, hidden, until it slides up.
    containerView_->setHidden(true);
    view()->addSubview(containerView_);
    auto self = std::static_pointer_cast<QVPickerViewController>(shared_from_this());
    // The panel's buttons are owned by this controller, so a strong pointer in their blocks would
    // form a cycle and the picker would never be freed.
    std::weak_ptr<QVPickerViewController> weak = self;
    cancelButton_ = Button::buttonWithType(ButtonType::Custom);
    cancelButton_->setFrame(Rect{0, 0, 70, kPickerBarHeight});
    cancelButton_->setTitle("取消", ControlStateNormal);
    cancelButton_->setTitleColor(QVColor::colorWithValue(0xFF999999), ControlStateNormal);
    cancelButton_->setAccessibilityIdentifier("pickerCancelButton");
    cancelButton_->addTarget(
        [weak](Control& sender) {
            if (auto s = weak.lock()) s->handleCancelButtonEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    confirmButton_ = Button::buttonWithType(ButtonType::Custom);
    // Mirrors the cancel button: on a screen 375 points wide it runs from 305 to 375.
    confirmButton_->setFrame(Rect{width - 70, 0, 70, kPickerBarHeight});
    confirmButton_->setTitle("确定", ControlStateNormal);
    confirmButton_->setTitleColor(QVColor::colorWithValue(0xFFF5A623), ControlStateNormal);
    confirmButton_->setAccessibilityIdentifier("pickerConfirmButton");
    confirmButton_->addTarget(
        [weak](Control& sender) {
            if (auto s = weak.lock()) s->handleConfirmButtonEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    containerView_->addSubview(cancelButton_);
    containerView_->addSubview(confirmButton_);
    // The wheels start right under the bar and keep 186 points on all screens. Any extra panel
    // height stays empty below them.
    pickerView_ = View::make<PickerView>(
        Rect{0, kPickerBarHeight, width, kPickerPanelHeight - kPickerBarHeight});
    pickerView_->setAccessibilityIdentifier("areaPickerView");
    pickerView_->setDataSource(std::static_pointer_cast<PickerViewDataSource>(self));
    pickerView_->setDelegate(std::static_pointer_cast<PickerViewDelegate>(self));
    containerView_->addSubview(pickerView_);
}

double QVPickerViewController::panelHeight() {
    // On a phone with a home indicator the wheel ends above it; the panel's white runs on
    // under it to the screen's edge.
    const double homeIndicator =
        QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSizeX ? 34 : 0;
    // Gives 230 points, or 230 + 34 = 264 on a screen with the home indicator.
    return kPickerPanelHeight + homeIndicator;
}

std::shared_ptr<View> QVPickerViewController::containerView() {
    // Calling view() first makes sure viewDidLoad has run; before that the field is null. The
    // three accessors below rely on the same step.
    view();
    return containerView_;
}
std::shared_ptr<PickerView> QVPickerViewController::pickerView() {
    view();
    return pickerView_;
}
std::shared_ptr<Button> QVPickerViewController::confirmButton() {
    view();
    return confirmButton_;
}
std::shared_ptr<Button> QVPickerViewController::cancelButton() {
    view();
    return cancelButton_;
}

// The setters for the type and the lists only store their values, so call this after changing
// them. It goes through pickerView() and therefore loads the view when needed.
void QVPickerViewController::reloadData() {
    auto picker = pickerView();
    picker->reloadAllComponents();
    if (pickerViewType_ == QVPickerViewTypeBank) {
        // With row 7 remembered and a new list of 5 banks the wheel is not turned, because 7 < 5
        // fails. An empty list fails the same test.
        if (selectBankRow_ < static_cast<long>(bankList_.size()))
            picker->selectRow(selectBankRow_, 0, false);
    } else if (pickerViewType_ == QVPickerViewTypeArea) {
        // The province index is checked before it is used to reach the cities; swapping the two
        // tests could read past the end of the array.
        if (selectAreaComponent_ < static_cast<long>(areaArray_.size()) &&
            selectAreaRow_ <
                static_cast<long>(
                    areaArray_[static_cast<std::size_t>(selectAreaComponent_)].city.size())) {
            picker->selectRow(selectAreaComponent_, 0, false);
            // The city rows belong to the province just selected, so they are reloaded before one
            // of them is selected.
            picker->reloadComponent(1);
            picker->selectRow(selectAreaRow_, 1, false);
        }
    }
}

void QVPickerViewController::handleConfirmButtonEvent(QVSender) {
    if (!pickerViewConfirmBlock_) return;
    if (pickerViewType_ == QVPickerViewTypeBank) {
        // The remembered row may outlive the list it was chosen from, so it is checked again here.
        if (selectBankRow_ >= 0 && selectBankRow_ < static_cast<long>(bankList_.size()))
            pickerViewConfirmBlock_(bankList_[static_cast<std::size_t>(selectBankRow_)]);
    } else if (pickerViewType_ == QVPickerViewTypeArea) {
        if (selectAreaComponent_ < 0 ||
            selectAreaComponent_ >= static_cast<long>(areaArray_.size()))
            return;
        const auto& province = areaArray_[static_cast<std::size_t>(selectAreaComponent_)];
        // For a province without cities the remembered row 0 fails this test (0 >= 0) and the
        // block is not called.
        if (selectAreaRow_ < 0 || selectAreaRow_ >= static_cast<long>(province.city.size())) return;
        // The joined value is a std::string inside the std::any, so the receiver must cast to
        // exactly that type.
        pickerViewConfirmBlock_(province.province + " " +
                                province.city[static_cast<std::size_t>(selectAreaRow_)]);
    }
}

// Only tells the host; the panel stays up until the host removes it.
void QVPickerViewController::handleCancelButtonEvent(QVSender) {
    if (pickerViewCancelBlock_) pickerViewCancelBlock_();
}

// shared_from_this needs the picker to be owned by a shared_ptr already, here and in
// handleHiddenEvent.
void QVPickerViewController::showInViewController(const std::shared_ptr<ViewController>& host) {
    QVBindCardOverlay::showInViewController(shared_from_this(), host);
}

void QVPickerViewController::handleHiddenEvent() { QVBindCardOverlay::hide(shared_from_this()); }

long QVPickerViewController::numberOfComponentsInPickerView(PickerView&) {
    if (pickerViewType_ == QVPickerViewTypeBank) return 1;
    if (pickerViewType_ == QVPickerViewTypeArea) return 2;
    // With no type set there are no wheels.
    return 0;
}

long QVPickerViewController::pickerView_numberOfRowsInComponent(PickerView&, long component) {
    if (pickerViewType_ == QVPickerViewTypeBank) return static_cast<long>(bankList_.size());
    if (pickerViewType_ != QVPickerViewTypeArea) return 0;
    if (component == 0) return static_cast<long>(areaArray_.size());
    // The city count follows the remembered province, not the wheel's current position. A province
    // index outside the list gives an empty wheel.
    if (selectAreaComponent_ < 0 || selectAreaComponent_ >= static_cast<long>(areaArray_.size()))
        return 0;
    return static_cast<long>(
        areaArray_[static_cast<std::size_t>(selectAreaComponent_)].city.size());
}

double QVPickerViewController::pickerView_rowHeightForComponent(PickerView&, long) { return 44; }

// Builds a new view on each call and ignores the one offered for reuse. A row outside its list
// gives a blank view, so the wheel still receives a valid pointer.
std::shared_ptr<View> QVPickerViewController::pickerView_viewForRow_forComponent_reusingView(
    PickerView& pickerView, long row, long component, std::shared_ptr<View>) {
    const double width = QVDeviceInfo::screenWidth();
    if (pickerViewType_ == QVPickerViewTypeBank) {
        auto rowView = View::make<View>(Rect{0, 0, width, 44});
        if (row < 0 || row >= static_cast<long>(bankList_.size())) return rowView;
        const auto& bank = bankList_[static_cast<std::size_t>(row)];
        auto logo = View::make<ImageView>(Rect{10, 7, 30, 30});
        QVImageLoader::replaceImageWithURL(logo, bank->bankIconImageUrl);
        auto name = View::make<Label>(Rect{50, 0, 120, 44});
        name->setText(bank->bankName);
        name->setFont(QVFont::fontBiggerWithName("HelveticaNeue-Light", 14));
        const double wheelWidth = pickerView.bounds().size.width;
        // The label starts at 140 and ends 10 points before the wheel's right edge: at a width of
        // 375 it is 225 wide and ends at 365.
        auto limit = View::make<Label>(Rect{140, 0, wheelWidth - 150, 44});
        limit->setText(bank->bankLimit);
        limit->setFont(QVFont::fontBiggerWithName("HelveticaNeue-Light", 12));
        limit->setTextAlignment(TextAlignment::Right);
        rowView->addSubview(logo);
        rowView->addSubview(name);
        rowView->addSubview(limit);
        return rowView;
    }
    // Each of the two area wheels takes half the screen width.
    auto label = View::make<Label>(Rect{0, 0, width / 2, 30});
    label->setTextAlignment(TextAlignment::Center);
    if (component == 0) {
        if (row >= 0 && row < static_cast<long>(areaArray_.size()))
            label->setText(areaArray_[static_cast<std::size_t>(row)].province);
    } else if (selectAreaComponent_ >= 0 &&
               selectAreaComponent_ < static_cast<long>(areaArray_.size())) {
        // Reads the same province as the row count does, so the texts and the number of cities
        // agree.
        const auto& cities = areaArray_[static_cast<std::size_t>(selectAreaComponent_)].city;
        if (row >= 0 && row < static_cast<long>(cities.size()))
            label->setText(cities[static_cast<std::size_t>(row)]);
    }
    return label;
}

void QVPickerViewController::pickerView_didSelectRow_inComponent(PickerView& pickerView, long row,
                                                                 long component) {
    if (pickerViewType_ == QVPickerViewTypeBank) {
        selectBankRow_ = row;
        return;
    }
    if (pickerViewType_ != QVPickerViewTypeArea) return;
    if (component == 0) {
        // Stored before the reload below, because the reload asks for city rows through this
        // field.
        selectAreaComponent_ = row;
        // The old city row may not exist in the new province, for example row 15 when the new one
        // has 3 cities, so both the field and the wheel go back to the first city.
        selectAreaRow_ = 0;
        pickerView.reloadComponent(1);
        pickerView.selectRow(0, 1, false);
    } else {
        selectAreaRow_ = row;
    }
}
