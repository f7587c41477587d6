#pragma once
// QVPickerViewController
// A bottom sheet with wheels laid over a host screen: one wheel of banks (type 1) or a
// province wheel and a city wheel from the "QVArea" resource (type 2). It sends no request;
// the host gives it the banks and places, slides and removes its panel.
//
// Guarantees:
//  - Main thread only. The area list is read once, when the view loads; a missing or
//    unreadable resource leaves it empty.
//  - The remembered bank row and province/city stay for the picker's life, confirmed or
//    not; confirming passes nothing when the remembered row does not exist.
//  - The picker never closes itself.

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVBindCards/Model/QVBankInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/PickerView.h"

// One province and its cities, as the "QVArea" resource holds them.
struct QVAreaProvince {
    std::string province;
    std::vector<std::string> city;
};

using QVPickerViewType = long;
inline constexpr QVPickerViewType QVPickerViewTypeNone = 0;
inline constexpr QVPickerViewType QVPickerViewTypeBank = 1;
inline constexpr QVPickerViewType QVPickerViewTypeArea = 2;

class QVPickerViewController : public QVBaseViewController,
                               public platform::ui::PickerViewDataSource,
                               public platform::ui::PickerViewDelegate {
  public:
    // Receives a std::shared_ptr<QVBankInfo> (type 1) or a std::string "province city"
    // (type 2).
    using ConfirmBlock = std::function<void(const std::any& choice)>;
    using CancelBlock = std::function<void()>;

    void viewDidLoad() override;

    // Reads the "QVArea" resource (an array of {"province", "city": [...]}) from the app's
    // resources; empty when it is missing or unreadable.
    static std::vector<QVAreaProvince> loadAreaList();

    QVPickerViewType pickerViewType() const { return pickerViewType_; }
    void setPickerViewType(QVPickerViewType type) { pickerViewType_ = type; }
    const QVBankInfoList& bankList() const { return bankList_; }
    void setBankList(QVBankInfoList list) { bankList_ = std::move(list); }
    const std::vector<QVAreaProvince>& areaArray() const { return areaArray_; }
    void setAreaArray(std::vector<QVAreaProvince> areas) { areaArray_ = std::move(areas); }
    long selectBankRow() const { return selectBankRow_; }
    long selectAreaComponent() const { return selectAreaComponent_; }
    long selectAreaRow() const { return selectAreaRow_; }
    const ConfirmBlock& pickerViewConfirmBlock() const { return pickerViewConfirmBlock_; }
    const CancelBlock& pickerViewCancelBlock() const { return pickerViewCancelBlock_; }
    void setPickerViewConfirmBlock(ConfirmBlock block) {
        pickerViewConfirmBlock_ = std::move(block);
    }
    void setPickerViewCancelBlock(CancelBlock block) { pickerViewCancelBlock_ = std::move(block); }

    // The panel's height on this screen: the bar and the wheels, and the home indicator's
    // strip below them where the phone has one.
    static double panelHeight();
    std::shared_ptr<platform::ui::View> containerView();
    std::shared_ptr<platform::ui::PickerView> pickerView();
    std::shared_ptr<platform::ui::Button> confirmButton();
    std::shared_ptr<platform::ui::Button> cancelButton();

    // Reloads the wheels and turns them back to the remembered rows without animation.
    void reloadData();
    void handleConfirmButtonEvent(QVSender sender);
    void handleCancelButtonEvent(QVSender sender);
    // Attaches the picker over the host, covering its view.
    void showInViewController(const std::shared_ptr<platform::ui::ViewController>& host);
    void handleHiddenEvent();

    // ---- Wheels
    long numberOfComponentsInPickerView(platform::ui::PickerView& pickerView) override;
    long pickerView_numberOfRowsInComponent(platform::ui::PickerView& pickerView,
                                            long component) override;
    double pickerView_rowHeightForComponent(platform::ui::PickerView& pickerView,
                                            long component) override;
    std::shared_ptr<platform::ui::View> pickerView_viewForRow_forComponent_reusingView(
        platform::ui::PickerView& pickerView, long row, long component,
        std::shared_ptr<platform::ui::View> view) override;
    void pickerView_didSelectRow_inComponent(platform::ui::PickerView& pickerView, long row,
                                             long component) override;

  private:
    QVPickerViewType pickerViewType_ = QVPickerViewTypeNone;
    QVBankInfoList bankList_;
    std::vector<QVAreaProvince> areaArray_;
    long selectBankRow_ = 0;
    long selectAreaComponent_ = 0;
    long selectAreaRow_ = 0;
    ConfirmBlock pickerViewConfirmBlock_;
    CancelBlock pickerViewCancelBlock_;
    std::shared_ptr<platform::ui::View> containerView_;
    std::shared_ptr<platform::ui::PickerView> pickerView_;
    std::shared_ptr<platform::ui::Button> confirmButton_;
    std::shared_ptr<platform::ui::Button> cancelButton_;
};
