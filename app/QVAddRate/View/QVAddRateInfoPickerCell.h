#pragma once
// QVAddRateInfoPickerCell
// The holding-period and amount row of the add-rate buy page: a two-wheel picker (amounts
// in yuan on the left, periods in months on the right) and under it the chosen period's
// rate line and expiry date.
//
// The amounts are every whole multiple of the product's minimum up to its maximum, built
// exactly (QVMoney), never in binary floating point: a maximum that is no multiple is not
// a row, and no row ever lies above the maximum.
//
// setPickerItem(item, true) rebuilds the wheels once per page data and reports the
// preselected choice; setPickerItem(item, false) does nothing, so a mere redraw keeps the
// buyer's position. Every choice (the fill's first one, then every turn of either wheel)
// goes out through pickerSelectBlock as (amount text, period record).
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

struct QVAddRateInfoPickerItem;
struct QVAddRateInfoPickerInfo;

class QVAddRateInfoPickerCell : public platform::ui::TableViewCell,
                                public platform::ui::PickerViewDataSource,
                                public platform::ui::PickerViewDelegate {
  public:
    static constexpr const char* kIdentifier = "QVAddRateInfoPickerCell";
    static constexpr double kRowHeight = 40;
    using PickerSelectBlock =
        std::function<void(const std::string& amount, std::shared_ptr<QVAddRateInfoPickerInfo>)>;

    using platform::ui::TableViewCell::TableViewCell;
    void init() override;  // awakeFromNib
    void layoutSubviews() override;

    // 293 on screen class 1, 310 on every other.
    static double cellHeight();

    // The amounts of a minimum and a maximum (texts in yuan): every multiple of the minimum
    // up to the maximum, or the minimum text alone when there is no usable range.
    static std::vector<std::string> amountListFor(const std::string& minAmount,
                                                  const std::string& maxAmount);

    void setPickerItem(std::shared_ptr<QVAddRateInfoPickerItem> item, bool reloadPickerView);
    std::shared_ptr<QVAddRateInfoPickerItem> pickerItem() const { return pickerItem_; }
    const std::vector<std::string>& amountList() const { return amountList_; }
    long selectAmountIndex() const { return selectAmountIndex_; }
    long selectMonthIndex() const { return selectMonthIndex_; }
    const PickerSelectBlock& pickerSelectBlock() const { return pickerSelectBlock_; }
    void setPickerSelectBlock(PickerSelectBlock block) { pickerSelectBlock_ = std::move(block); }

    // Styles the rate line; nullptr without a text. The answer is the cell's one
    // attributed string, rebuilt in place.
    std::shared_ptr<platform::ui::AttributedString> rateLabelAttributedString(
        const std::optional<std::string>& text, const std::string& rate, bool isActivity);
    std::shared_ptr<platform::ui::AttributedString> attributedString();

    // ---- Picker
    long numberOfComponentsInPickerView(platform::ui::PickerView& pickerView) override;
    long pickerView_numberOfRowsInComponent(platform::ui::PickerView& pickerView,
                                            long component) override;
    double pickerView_widthForComponent(platform::ui::PickerView& pickerView,
                                        long component) override;
    double pickerView_rowHeightForComponent(platform::ui::PickerView& pickerView,
                                            long component) override;
    std::optional<platform::ui::AttributedString> pickerView_attributedTitleForRow_forComponent(
        platform::ui::PickerView& pickerView, long row, long component) override;
    // A row shows its title; tapping a visible row turns the wheel to it.
    std::shared_ptr<platform::ui::View> pickerView_viewForRow_forComponent_reusingView(
        platform::ui::PickerView& pickerView, long row, long component,
        std::shared_ptr<platform::ui::View> reusingView) override;
    void pickerView_didSelectRow_inComponent(platform::ui::PickerView& pickerView, long row,
                                             long component) override;

    // ---- Views
    std::shared_ptr<platform::ui::PickerView> pickerView;
    std::shared_ptr<platform::ui::Label> rateLabel;
    std::shared_ptr<platform::ui::Label> expirationDateLabel;
    std::shared_ptr<platform::ui::ImageView> activityImageView;
    std::shared_ptr<platform::ui::Label> disAddRateLabel;
    std::shared_ptr<platform::ui::View> disAddRateLineView;
    std::shared_ptr<platform::ui::Label> yuanLabel;
    std::shared_ptr<platform::ui::Label> monthLabel;
    std::shared_ptr<platform::ui::ImageView> pickerHeaderImageView;
    std::shared_ptr<platform::ui::ImageView> pickerBackgoundImageView;
    // Constraint constants set per screen class when the cell is loaded.
    double yuanLeftConstraint = 130;
    double monthRightConstraint = 34;
    double bottomMarginConstraint = 10;
    double disRateLabelXConstraint = 18;
    double activityIndexXConstraint = 7;

  private:
    void showPeriod(const std::shared_ptr<QVAddRateInfoPickerInfo>& info);
    void reportChoice();

    std::shared_ptr<QVAddRateInfoPickerItem> pickerItem_;
    std::vector<std::string> amountList_;
    long selectAmountIndex_ = 0;
    long selectMonthIndex_ = 0;
    PickerSelectBlock pickerSelectBlock_;
    std::shared_ptr<platform::ui::AttributedString> attributedString_;
};
