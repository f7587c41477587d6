/*
 * Builds wheels of row views from the data source's counts and the delegate's sizes, views and
 * titles. Changing either object only marks the picker for reload; the next layout or query goes
 * through ensureLoaded, which reads the counts first. loadComponent refreshes a wheel's row count
 * and selection, and placeRows then turns that into placed subviews and selection marks. Both
 * selection and layout end in placeRows, so the wheels_ entries are the one source for what is on
 * screen.
 */
#include "platform/ui/PickerView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Label.h"

namespace platform::ui {

double PickerViewDelegate::pickerView_widthForComponent(PickerView& pickerView, long) {
    long n = std::max(1L, pickerView.numberOfComponents());
    // Takes the gaps out before sharing: 3 components in a width of 320 leave 320 - 2 * 5 = 310,
    // about 103.3 each. A picker narrower than its gaps gives 0, not a negative width.
    double spacing = PickerView::kComponentSpacing * double(n - 1);
    return std::max(0.0, (pickerView.bounds().width() - spacing) / double(n));
}

double PickerViewDelegate::pickerView_rowHeightForComponent(PickerView&, long) {
    return PickerView::kDefaultRowHeight;
}

// The wheel is clipped to the picker, as on the phone: the rows turning past its top and
// bottom edges are not drawn over the views around it.
PickerView::PickerView() : View(Rect{0, 0, 320, 216}) { setClipsToBounds(true); }

PickerView::PickerView(const Rect& frame) : View(frame) { setClipsToBounds(true); }

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> ds) {
    dataSource_ = std::move(ds);
    needsReload_ = true;
    setNeedsLayout();
}

void PickerView::setDelegate(std::weak_ptr<PickerViewDelegate> d) {
    delegate_ = std::move(d);
    needsReload_ = true;
    setNeedsLayout();
}

void PickerView::ensureLoaded() {
    if (needsReload_) reloadAllComponents();
}

void PickerView::loadComponent(long c, bool keepViews) {
    Wheel& w = wheels_[std::size_t(c)];
    // Makes the next placeRows ask the delegate for every row in view, not only for those that
    // newly come into it.
    w.askAgain = true;
    auto ds = dataSource();
    w.rows = ds ? std::max(0L, ds->pickerView_numberOfRowsInComponent(*this, c)) : 0;
    if (w.rows == 0) {
        w.selected = -1;
    } else {
        // The inner max lifts the -1 of a wheel that was empty, so its first rows select row 0. A
        // selection of 7 in a wheel cut to 4 rows becomes 3.
        w.selected = std::clamp(std::max(0L, w.selected), 0L, w.rows - 1);
    }
    // Views left in shown are not lost: placeRows offers them to the delegate for reuse and
    // removes those that end up unused.
    if (!keepViews) {
        for (auto& [r, v] : w.shown) v->removeFromSuperview();
        w.shown.clear();
    }
}

void PickerView::reloadAllComponents() {
    // Cleared before any callback runs. The default width asks numberOfComponents, which calls
    // ensureLoaded; with the flag still set, that would start another reload from inside this one,
    // without end.
    needsReload_ = false;
    auto ds = dataSource();
    long n = ds ? std::max(0L, ds->numberOfComponentsInPickerView(*this)) : 0;
    // Rows of wheels that are going away are subviews of the picker, so they must be taken off
    // here; after the resize their map is gone and nothing could find them.
    for (std::size_t c = std::size_t(n); c < wheels_.size(); ++c) {
        for (auto& [r, v] : wheels_[c].shown) v->removeFromSuperview();
    }
    wheels_.resize(std::size_t(n));
    for (long c = 0; c < n; ++c) loadComponent(c, true);
    // Rows are asked again even where they stay: their content may have changed.
    placeRows();
}

void PickerView::reloadComponent(long component) {
    ensureLoaded();
    if (component < 0 || component >= long(wheels_.size())) return;
    loadComponent(component, true);
    placeRows();
}

long PickerView::numberOfComponents() {
    ensureLoaded();
    return long(wheels_.size());
}

long PickerView::numberOfRowsInComponent(long component) {
    ensureLoaded();
    return component >= 0 && component < long(wheels_.size()) ? wheels_[std::size_t(component)].rows
                                                              : 0;
}

Size PickerView::rowSizeForComponent(long component) {
    ensureLoaded();
    auto d = delegate();
    // A plain PickerViewDelegate supplies the default sizes when no delegate is set or it has been
    // destroyed. The shared pointer d keeps a live one in existence during the calls.
    PickerViewDelegate defaults;
    PickerViewDelegate& src = d ? *d : defaults;
    return Size{src.pickerView_widthForComponent(*this, component),
                src.pickerView_rowHeightForComponent(*this, component)};
}

long PickerView::selectedRowInComponent(long component) {
    ensureLoaded();
    return component >= 0 && component < long(wheels_.size())
               ? wheels_[std::size_t(component)].selected
               : -1;
}

void PickerView::selectRow(long row, long component, bool animated) {
    (void)animated;
    ensureLoaded();
    if (component < 0 || component >= long(wheels_.size())) return;
    Wheel& w = wheels_[std::size_t(component)];
    // An empty wheel must leave here: the clamp below would get the range 0 to -1, which
    // std::clamp does not allow.
    if (w.rows == 0) return;
    w.selected = std::clamp(row, 0L, w.rows - 1);
    placeRows();
}

bool PickerView::selectRowByUser(long row, long component) {
    ensureLoaded();
    if (component < 0 || component >= long(wheels_.size()) ||
        wheels_[std::size_t(component)].rows == 0)
        return false;
    selectRow(row, component, true);
    // Read back because selectRow clamps: a turn to row 12 of a 10-row wheel is reported as row 9.
    long chosen = wheels_[std::size_t(component)].selected;
    if (auto d = delegate()) d->pickerView_didSelectRow_inComponent(*this, chosen, component);
    return true;
}

std::shared_ptr<View> PickerView::viewForRow(long row, long component) {
    ensureLoaded();
    if (component < 0 || component >= long(wheels_.size())) return nullptr;
    auto& shown = wheels_[std::size_t(component)].shown;
    auto it = shown.find(row);
    return it == shown.end() ? nullptr : it->second;
}

// Lays the wheels out from left to right and rebuilds each shown map around its selection. A row
// still in range is only moved, unless a reload wants it asked again. Views of rows that left the
// range become spares for rows that entered it.
void PickerView::placeRows() {
    auto d = delegate();
    PickerViewDelegate defaults;
    PickerViewDelegate& src = d ? *d : defaults;
    Rect b = bounds();
    double x = 0;
    for (long c = 0; c < long(wheels_.size()); ++c) {
        Wheel& w = wheels_[std::size_t(c)];
        double width = src.pickerView_widthForComponent(*this, c);
        // At least 1, since the height divides the distance that gives reach.
        double rowH = std::max(1.0, src.pickerView_rowHeightForComponent(*this, c));
        std::map<long, std::shared_ptr<View>> old = std::move(w.shown);
        w.shown.clear();
        if (w.rows > 0) {
            // Rows needed on each side of the middle one. With height 216 and rows of 32, (108 -
            // 16) / 32 = 2.875 rounds up to 3, so up to 7 rows exist; near an end, the limits
            // below cut that down.
            long reach = long(std::ceil(std::max(0.0, b.height() / 2 - rowH / 2) / rowH));
            long first = std::max(0L, w.selected - reach),
                 last = std::min(w.rows - 1, w.selected + reach);
            std::vector<std::shared_ptr<View>> spare;
            for (auto& [r, v] : old) {
                if (r < first || r > last) spare.push_back(v);
            }
            for (long r = first; r <= last; ++r) {
                if (auto kept = old.find(r); kept != old.end() && !w.askAgain) {
                    kept->second->setFrame(Rect{
                        x, b.height() / 2 - rowH / 2 + double(r - w.selected) * rowH, width, rowH});
                    w.shown[r] = kept->second;
                    old.erase(kept);
                    continue;
                }
                // The view that showed this same row is offered first, then one whose row left the
                // range; with neither, the delegate gets a null view.
                std::shared_ptr<View> reuse;
                if (auto it = old.find(r); it != old.end()) {
                    reuse = it->second;
                } else if (!spare.empty()) {
                    reuse = spare.back();
                    spare.pop_back();
                }
                std::shared_ptr<View> v =
                    src.pickerView_viewForRow_forComponent_reusingView(*this, r, c, reuse);
                if (!v) {
                    // A reused view made by the delegate may be something other than a Label; the
                    // cast is then null and a new label takes its place.
                    auto label = std::dynamic_pointer_cast<Label>(reuse);
                    if (!label) label = View::make<Label>();
                    label->setFont(Font::systemFont(21));
                    label->setTextAlignment(TextAlignment::Center);
                    if (auto at = src.pickerView_attributedTitleForRow_forComponent(*this, r, c)) {
                        label->setAttributedText(*at);
                    } else {
                        label->setText(
                            src.pickerView_titleForRow_forComponent(*this, r, c).value_or(""));
                    }
                    v = label;
                }
                // The offered view was turned down, so it leaves the picker; otherwise it would
                // stay behind at its old place.
                if (reuse && reuse != v) reuse->removeFromSuperview();
                if (v->superview().get() != this) addSubview(v);
                // The selected row is centred and the others stack from it: in a 216-high picker
                // with rows of 32 it starts at 108 - 16 = 92, and the row two below it at 156.
                v->setFrame(Rect{x, b.height() / 2 - rowH / 2 + double(r - w.selected) * rowH,
                                 width, rowH});
                w.shown[r] = v;
                old.erase(r);
            }
            // A delegate may return a view it kept itself, not the one offered, and that view can
            // still be listed as a spare. Checking shown first keeps such a view on screen.
            for (auto& v : spare) {
                bool used = false;
                for (auto& [r, sv] : w.shown) used = used || sv == v;
                if (!used) v->removeFromSuperview();
            }
        } else {
            for (auto& [r, v] : old) v->removeFromSuperview();
        }
        w.askAgain = false;
        // A wheel without rows passes width 0, which hides its marks, though x below still moves
        // on by its full width.
        placeSelectionMarks(c, x, w.rows > 0 ? width : 0, rowH);
        x += width + kComponentSpacing;
    }
    // Marks of wheels that no longer exist are hidden, not destroyed, so their layers serve again
    // if the wheel count grows.
    for (std::size_t i = 2 * wheels_.size(); i < marks_.size(); ++i) marks_[i]->setHidden(true);
}

void PickerView::placeSelectionMarks(long component, double x, double width, double rowHeight) {
    constexpr double kHairline = 0.5;
    const Color kMarkColor{0.78, 0.78, 0.8, 1};
    const double middle = bounds().height() / 2;
    for (int edge = 0; edge < 2; ++edge) {
        // Wheel c owns entries 2c (above) and 2c + 1 (below); the loop adds layers until that
        // index exists.
        const std::size_t i = std::size_t(2 * component + edge);
        while (marks_.size() <= i) {
            auto mark = std::make_shared<Layer>();
            mark->setBackgroundColor(kMarkColor);
            layer().addSublayer(mark);
            marks_.push_back(mark);
        }
        // Centres the hairline on the row's edge: with height 216 and rows of 32, the two lines
        // start at 91.75 and 123.75.
        const double y = middle + (edge ? rowHeight / 2 : -rowHeight / 2) - kHairline / 2;
        marks_[i]->setFrame(Rect{x, y, width, kHairline});
        marks_[i]->setHidden(width <= 0);
    }
}

std::vector<Rect> PickerView::selectionMarks() const {
    std::vector<Rect> out;
    for (const auto& mark : marks_)
        if (!mark->isHidden()) out.push_back(mark->frame());
    return out;
}

void PickerView::layoutSubviews() {
    ensureLoaded();
    placeRows();
}

// Shows the selections as last loaded; unlike the row queries it triggers no reload, so before the
// first load the list is empty.
std::string PickerView::stateDescription() const {
    std::string s = "selected=[";
    for (std::size_t c = 0; c < wheels_.size(); ++c) {
        if (c) s += ',';
        s += std::to_string(wheels_[c].selected);
    }
    return s + "]";
}

}  // namespace platform::ui
