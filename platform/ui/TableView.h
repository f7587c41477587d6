#pragma once
// A table: a vertical scroll view of sections of rows, with optional section headers and
// footers and a table header/footer view.
//
// Guarantees:
//  - Main thread only. Data source and delegate are held weakly.
//  - Counts and heights are asked at reloadData (the first layout loads by itself); cells
//    are asked only for rows that intersect the visible bounds, nothing extra. Rows that
//    leave the bounds are removed from the view and their cells go to the reuse pool of
//    their identifier (cells without one are dropped); dequeueReusableCellWithIdentifier
//    hands them out again after prepareForReuse. So a table of any length costs only its
//    visible cells.
//  - Changing the offset re-tiles at once, before scrollViewDidScroll.
//  - Row heights come from the delegate, else rowHeight; header/footer heights from the
//    delegate, else sectionHeaderHeight/sectionFooterHeight (automatic: 0 in the plain
//    style, 17.5 in the grouped one). contentSize height = table header + sections +
//    table footer.
//  - insert/delete/reload of rows and sections take effect at once (the animation kind is
//    recorded: lastRowAnimation); beginUpdates/endUpdates batch them, deletions and
//    reloads in old index paths, insertions in new ones. After an update the data source
//    must agree (new count = old - deleted + inserted). When it does not, the phone throws;
//    here the mismatch is logged, kept in lastError(), and the table reloads everything.
//    performBatchUpdates' completion runs kUpdateAnimationDuration later on the clock.
//  - Selecting by API (selectRowAtIndexPath, deselect...) calls no delegate; the user's
//    selection (selectRowAtIndexPathByUser, or a tap) calls shouldHighlight, willSelect,
//    deselects the previous row in single selection (didDeselect), then didSelect.
//  - Plain-style section headers stick to the top while their section is in view.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

namespace platform::ui {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic = 100 };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

// A height that means "work it out" (rowHeight, section header/footer heights).
inline constexpr double TableViewAutomaticDimension = -1;

class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;
    virtual long numberOfSectionsInTableView(TableView& tableView) {
        (void)tableView;
        return 1;
    }
    virtual long tableView_numberOfRowsInSection(TableView& tableView, long section) = 0;
    virtual std::shared_ptr<TableViewCell> tableView_cellForRowAtIndexPath(
        TableView& tableView, const IndexPath& indexPath) = 0;
    virtual bool tableView_canEditRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView, (void)indexPath;
        return true;
    }
    virtual void tableView_commitEditingStyle_forRowAtIndexPath(TableView& tableView,
                                                                TableViewCellEditingStyle style,
                                                                const IndexPath& indexPath) {
        (void)tableView, (void)style, (void)indexPath;
    }
};

class TableViewDelegate : public virtual ScrollViewDelegate {
  public:
    // Defaults: the table's rowHeight / sectionHeaderHeight / sectionFooterHeight.
    virtual double tableView_heightForRowAtIndexPath(TableView& tableView,
                                                     const IndexPath& indexPath);
    virtual double tableView_heightForHeaderInSection(TableView& tableView, long section);
    virtual double tableView_heightForFooterInSection(TableView& tableView, long section);
    virtual std::shared_ptr<View> tableView_viewForHeaderInSection(TableView& tableView,
                                                                   long section) {
        (void)tableView, (void)section;
        return nullptr;
    }
    virtual std::shared_ptr<View> tableView_viewForFooterInSection(TableView& tableView,
                                                                   long section) {
        (void)tableView, (void)section;
        return nullptr;
    }
    virtual void tableView_willDisplayCell_forRowAtIndexPath(TableView& tableView,
                                                             TableViewCell& cell,
                                                             const IndexPath& indexPath) {
        (void)tableView, (void)cell, (void)indexPath;
    }
    virtual void tableView_didEndDisplayingCell_forRowAtIndexPath(TableView& tableView,
                                                                  TableViewCell& cell,
                                                                  const IndexPath& indexPath) {
        (void)tableView, (void)cell, (void)indexPath;
    }
    virtual bool tableView_shouldHighlightRowAtIndexPath(TableView& tableView,
                                                         const IndexPath& indexPath) {
        (void)tableView, (void)indexPath;
        return true;
    }
    // Return another row to select it instead, or nullopt to select nothing.
    virtual std::optional<IndexPath> tableView_willSelectRowAtIndexPath(
        TableView& tableView, const IndexPath& indexPath) {
        (void)tableView;
        return indexPath;
    }
    virtual void tableView_didSelectRowAtIndexPath(TableView& tableView,
                                                   const IndexPath& indexPath) {
        (void)tableView, (void)indexPath;
    }
    virtual void tableView_didDeselectRowAtIndexPath(TableView& tableView,
                                                     const IndexPath& indexPath) {
        (void)tableView, (void)indexPath;
    }
    virtual TableViewCellEditingStyle tableView_editingStyleForRowAtIndexPath(
        TableView& tableView, const IndexPath& indexPath) {
        (void)tableView, (void)indexPath;
        return TableViewCellEditingStyle::Delete;
    }
};

class TableView : public ScrollView {
  public:
    using CellFactory =
        std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;
    static constexpr double kUpdateAnimationDuration = 0.3;

    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;
    void init() override;

    TableViewStyle style() const { return style_; }

    // ---- Data source and delegate (weak). Setting either reloads at the next layout.
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDelegate> delegate() const { return tableDelegate_.lock(); }
    // Also the scroll view delegate.
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    // ---- Metrics
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double h) { rowHeight_ = h; }
    double estimatedRowHeight() const { return estimatedRowHeight_; }
    void setEstimatedRowHeight(double h) { estimatedRowHeight_ = h; }
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double h) { sectionHeaderHeight_ = h; }
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double h) { sectionFooterHeight_ = h; }
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle s) { separatorStyle_ = s; }
    const Color& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const Color& c) { separatorColor_ = c; }
    const EdgeInsets& separatorInset() const { return separatorInset_; }
    void setSeparatorInset(const EdgeInsets& i) { separatorInset_ = i; }

    std::shared_ptr<View> tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> v);
    std::shared_ptr<View> tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> v);

    // ---- Cells
    void registerClass(CellFactory factory, const std::string& reuseIdentifier);
    // Registers T (constructible from (TableViewCellStyle, std::string)) in the Default style.
    template <class T>
    void registerClass(const std::string& reuseIdentifier) {
        registerClass(
            [](const std::string& id) { return View::make<T>(TableViewCellStyle::Default, id); },
            reuseIdentifier);
    }
    // A recycled cell of the identifier, or nullptr when the pool is empty.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(
        const std::string& reuseIdentifier);
    // A recycled or newly made cell; the identifier must be registered (else the mistake
    // is logged and a Default cell is made).
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(
        const std::string& reuseIdentifier, const IndexPath& indexPath);

    // ---- Data
    void reloadData();
    long numberOfSections();
    long numberOfRowsInSection(long section);
    void reloadSections(const std::set<long>& sections, TableViewRowAnimation animation);
    void insertSections(const std::set<long>& sections, TableViewRowAnimation animation);
    void deleteSections(const std::set<long>& sections, TableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                                TableViewRowAnimation animation);
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                                TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                                TableViewRowAnimation animation);
    void beginUpdates();
    void endUpdates();
    // Runs updates inside begin/endUpdates; completion(true) after the animation time.
    void performBatchUpdates(const std::function<void()>& updates,
                             std::function<void(bool)> completion);
    // The kind given with the last update (None before any).
    TableViewRowAnimation lastRowAnimation() const { return lastAnimation_; }
    // The last data-source inconsistency or misuse, empty when none.
    const std::string& lastError() const { return lastError_; }

    // ---- Geometry and visible rows
    Rect rectForSection(long section);
    Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    Rect rectForHeaderInSection(long section);
    Rect rectForFooterInSection(long section);
    std::optional<IndexPath> indexPathForRowAtPoint(Point p);
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    // The visible cell of the row, nullptr when the row is not visible.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::shared_ptr<View> headerViewForSection(long section) const;
    std::shared_ptr<View> footerViewForSection(long section) const;
    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position,
                                bool animated);
    // Cells waiting in the reuse pools (all identifiers).
    std::size_t reusePoolSize() const;

    // ---- Selection
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool v) { allowsSelection_ = v; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool v) { allowsMultipleSelection_ = v; }
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const;
    void selectRowAtIndexPath(const IndexPath& indexPath, bool animated,
                              TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    // The user taps the row: a row cut by the table's edges is scrolled into view (one
    // shown whole stays where it is, inset or not), then highlight and the
    // delegate's selection calls. False when selection is off or refused, or the row is
    // out of range.
    bool selectRowAtIndexPathByUser(const IndexPath& indexPath);

    // ---- Editing
    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditing(editing, false); }
    void setEditing(bool editing, bool animated);
    // The user confirms a delete/insert on the row (swipe to delete). False when the data
    // source does not allow editing the row.
    bool commitEditingByUser(const IndexPath& indexPath);

    // ---- View
    void layoutSubviews() override;
    std::string stateDescription() const override;

  protected:
    void contentOffsetDidChange() override;
    bool handleTap(Point location) override;

  private:
    struct Section {
        long rows = 0;
        double headerHeight = 0;
        double footerHeight = 0;
        double top = 0;               // y of the header
        std::vector<double> rowTops;  // y of each row; rows + 1 entries (last = end of rows)
    };
    struct PendingUpdates {
        std::set<long> insertedSections, deletedSections, reloadedSections;
        std::set<IndexPath> insertedRows, deletedRows, reloadedRows;
    };

    void ensureLoaded();
    void loadCounts(std::vector<long>& counts, long& sections);
    void computeGeometry(const std::vector<long>& counts);
    void retile();
    void tile();
    void recycle(const IndexPath& path, const std::shared_ptr<TableViewCell>& cell,
                 bool tellDelegate);
    void removeAllCells(bool tellDelegate);
    void updateSectionViews(const Rect& visible);
    void applyUpdates(PendingUpdates u);
    void fail(const std::string& message);
    double headerHeightFor(long section);
    double footerHeightFor(long section);
    double rowHeightFor(const IndexPath& p);
    bool validIndexPath(const IndexPath& p) const;
    void layoutTableHeaderFooter();

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    double rowHeight_ = 44;
    double estimatedRowHeight_ = 0;
    double sectionHeaderHeight_ = TableViewAutomaticDimension;
    double sectionFooterHeight_ = TableViewAutomaticDimension;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    Color separatorColor_ = Color::rgba(0.78, 0.78, 0.8);
    EdgeInsets separatorInset_{0, 15, 0, 0};
    std::shared_ptr<View> tableHeaderView_, tableFooterView_;

    bool needsReload_ = true;
    bool tiling_ = false;
    bool needsRetile_ = false;
    std::vector<Section> sections_;
    double sectionsBottom_ = 0;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<long, std::shared_ptr<View>> headerViews_, footerViews_;
    std::unordered_map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
    std::unordered_map<std::string, CellFactory> factories_;

    int updateDepth_ = 0;
    PendingUpdates pending_;
    TableViewRowAnimation lastAnimation_ = TableViewRowAnimation::None;
    std::string lastError_;

    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    std::set<IndexPath> selected_;
    bool editing_ = false;
};

}  // namespace platform::ui
