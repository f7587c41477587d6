#pragma once
// A picker: one or more spinning wheels (components) of rows; one row of each wheel is
// selected, shown in the middle with its neighbours above and below.
//
// Guarantees:
//  - Main thread only. Data source and delegate are held weakly.
//  - Counts are asked at reloadAllComponents / reloadComponent (the first layout loads by
//    itself). A selection past a wheel's new end moves to its last row; an empty wheel has
//    no selection (selectedRowInComponent is -1).
//  - selectRow (the app's call) asks no delegate; selectRowByUser (the user turning the
//    wheel; the driver's call) selects and then calls pickerView_didSelectRow_inComponent.
//  - The shown rows are real subviews: the delegate's view for the row (given the view
//    that showed a row in that place before, for reuse), else a label with its attributed
//    title or title. Only the rows that fit in the picker's height are made.
//  - A row is asked for when it comes into view and again at a reload; a layout or a new
//    selection keeps the rows already shown (the same views, only moved).
//  - The picker clips to its bounds (clipsToBounds is on from the start).
//  - Each wheel with rows marks its chosen row with a hairline above and below it (layers of
//    the picker's own, drawn under the rows), as the phone's wheels do.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace platform::ui {

class PickerView;

class PickerViewDataSource {
  public:
    virtual ~PickerViewDataSource() = default;
    virtual long numberOfComponentsInPickerView(PickerView& pickerView) = 0;
    virtual long pickerView_numberOfRowsInComponent(PickerView& pickerView, long component) = 0;
};

class PickerViewDelegate {
  public:
    virtual ~PickerViewDelegate() = default;
    // Default: the picker's width shared equally.
    virtual double pickerView_widthForComponent(PickerView& pickerView, long component);
    // Default: kDefaultRowHeight.
    virtual double pickerView_rowHeightForComponent(PickerView& pickerView, long component);
    virtual std::optional<std::string> pickerView_titleForRow_forComponent(PickerView& pickerView,
                                                                           long row,
                                                                           long component) {
        (void)pickerView, (void)row, (void)component;
        return std::nullopt;
    }
    virtual std::optional<AttributedString> pickerView_attributedTitleForRow_forComponent(
        PickerView& pickerView, long row, long component) {
        (void)pickerView, (void)row, (void)component;
        return std::nullopt;
    }
    // Return a view for the row (may be `reusingView`), or nullptr to use the titles.
    virtual std::shared_ptr<View> pickerView_viewForRow_forComponent_reusingView(
        PickerView& pickerView, long row, long component, std::shared_ptr<View> reusingView) {
        (void)pickerView, (void)row, (void)component, (void)reusingView;
        return nullptr;
    }
    virtual void pickerView_didSelectRow_inComponent(PickerView& pickerView, long row,
                                                     long component) {
        (void)pickerView, (void)row, (void)component;
    }
};

class PickerView : public View {
  public:
    static constexpr double kDefaultRowHeight = 32;
    static constexpr double kComponentSpacing = 5;

    PickerView();
    explicit PickerView(const Rect& frame);

    std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<PickerViewDataSource> ds);
    std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PickerViewDelegate> d);
    bool showsSelectionIndicator() const { return showsSelectionIndicator_; }
    void setShowsSelectionIndicator(bool v) { showsSelectionIndicator_ = v; }

    long numberOfComponents();
    long numberOfRowsInComponent(long component);
    Size rowSizeForComponent(long component);
    void reloadAllComponents();
    void reloadComponent(long component);

    // -1 when the wheel has no rows (or does not exist).
    long selectedRowInComponent(long component);
    void selectRow(long row, long inComponent, bool animated);
    // The user turns the wheel to the row (clamped to the wheel). False when the wheel is
    // empty or does not exist.
    bool selectRowByUser(long row, long inComponent);
    // The view showing the row now, nullptr when it is not shown.
    std::shared_ptr<View> viewForRow(long row, long forComponent);

    void layoutSubviews() override;
    std::string stateDescription() const override;
    // Where the chosen rows' marks are drawn, two a wheel with rows, in the picker's bounds.
    std::vector<Rect> selectionMarks() const;

  private:
    struct Wheel {
        long rows = 0;
        long selected = -1;
        std::map<long, std::shared_ptr<View>> shown;  // row -> view
        bool askAgain = true;                         // reloaded: shown rows are asked again
    };
    void ensureLoaded();
    void loadComponent(long c, bool keepViews);
    void placeRows();
    void placeSelectionMarks(long component, double x, double width, double rowHeight);

    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    bool showsSelectionIndicator_ = false;
    bool needsReload_ = true;
    std::vector<Wheel> wheels_;
    std::vector<std::shared_ptr<Layer>> marks_;  // two a wheel: above and below its chosen row
};

}  // namespace platform::ui
