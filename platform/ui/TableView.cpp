/*
 * Shows sections of rows in a scroll view, holding cells just for the rows that meet the visible
 * bounds. Counts come from the data source and heights from the delegate; computeGeometry turns
 * them into running y positions in sections_, and tile compares these with the bounds to recycle
 * cells that left and fetch cells that came in. Scrolling only tiles again, reloadData rebuilds
 * everything, and applyUpdates carries cells and selection over to their new index paths. Loading
 * waits behind needsReload_ until a layout or a query needs it. The data source must already hold
 * its new state when an update is applied.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace platform::ui {

// ---- Delegate defaults

double TableViewDelegate::tableView_heightForRowAtIndexPath(TableView& tableView,
                                                            const IndexPath&) {
    // A negative height set on the table passes through here unchanged; rowHeightFor replaces it
    // with a fallback.
    return tableView.rowHeight();
}

double TableViewDelegate::tableView_heightForHeaderInSection(TableView& tableView, long) {
    return tableView.sectionHeaderHeight();
}

double TableViewDelegate::tableView_heightForFooterInSection(TableView& tableView, long) {
    return tableView.sectionFooterHeight();
}

// ---- Set-up

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {}

TableView::~TableView() = default;

void TableView::init() {
    ScrollView::init();
    setAlwaysBounceVertical(true);
    setBackgroundColor(style_ == TableViewStyle::Grouped ? Color::fromRGB(0xEFEFF4)
                                                         : Color::white());
}

// Nothing is asked of the data source yet. The next layout, or a query that goes through
// ensureLoaded, does the reload; until then the old cells stay in place.
void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    // Locked before the move on the next line empties the weak pointer. The same object then
    // serves the scroll view as its delegate; an expired pointer passes null on.
    auto strong = delegate.lock();
    tableDelegate_ = std::move(delegate);
    ScrollView::setDelegate(std::shared_ptr<ScrollViewDelegate>(strong));
    needsReload_ = true;
    setNeedsLayout();
}

// Reports without throwing, so each caller goes on with its own fallback. lastError_ keeps only
// the latest message.
void TableView::fail(const std::string& message) {
    lastError_ = message;
    std::fprintf(stderr, "TableView: %s\n", message.c_str());
}

// ---- Header and footer views

void TableView::setTableHeaderView(std::shared_ptr<View> v) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(v);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    // The header's height is the y where section 0 starts, so a change moves every row. With a
    // reload pending this is skipped, since computeGeometry reads the new height then.
    if (!needsReload_) retile();
}

void TableView::setTableFooterView(std::shared_ptr<View> v) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(v);
    if (tableFooterView_) addSubview(tableFooterView_);
    if (!needsReload_) retile();
}

// Sets position and width only; the height stays as the view's owner gave it, and computeGeometry
// counts on that. The footer sits at sectionsBottom_, which must be up to date before this runs.
void TableView::layoutTableHeaderFooter() {
    double w = bounds().width();
    if (tableHeaderView_)
        tableHeaderView_->setFrame(Rect{0, 0, w, tableHeaderView_->frame().height()});
    if (tableFooterView_) {
        tableFooterView_->setFrame(Rect{0, sectionsBottom_, w, tableFooterView_->frame().height()});
    }
}

// ---- Cells

void TableView::registerClass(CellFactory factory, const std::string& reuseIdentifier) {
    // An empty factory takes the registration away.
    if (factory) {
        factories_[reuseIdentifier] = std::move(factory);
    } else {
        factories_.erase(reuseIdentifier);
    }
}

// Takes the cell pooled last under this identifier and clears selection and highlight left from
// its former row before prepareForReuse. Returns null when the pool has none, and then the caller
// makes a cell itself.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& id) {
    auto it = pool_.find(id);
    if (it == pool_.end() || it->second.empty()) return nullptr;
    auto cell = it->second.back();
    it->second.pop_back();
    cell->setSelected(false);
    cell->setHighlighted(false);
    cell->prepareForReuse();
    return cell;
}

// Tries the pool, then the registered factory, then a plain Default cell. An unregistered
// identifier is therefore reported but still gives the caller a cell to fill.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(
    const std::string& id, const IndexPath& indexPath) {
    if (auto cell = dequeueReusableCellWithIdentifier(id)) return cell;
    std::shared_ptr<TableViewCell> cell;
    if (auto it = factories_.find(id); it != factories_.end()) {
        cell = it->second(id);
    } else {
        fail("no cell registered for identifier \"" + id + "\" (row " + toString(indexPath) + ")");
    }
    if (!cell) cell = View::make<TableViewCell>(TableViewCellStyle::Default, id);
    // A factory may ignore the identifier it was given. Without this the cell would later be
    // pooled under another key, and dequeuing this identifier would not find it.
    if (cell->reuseIdentifier() != id) cell->setReuseIdentifier(id);
    return cell;
}

std::size_t TableView::reusePoolSize() const {
    std::size_t n = 0;
    for (auto& [id, cells] : pool_) n += cells.size();
    return n;
}

// The caller must have taken the cell out of visible_ first. The delegate is told before the cell
// enters the pool, so it cannot dequeue the very cell it is hearing about. A cell with an empty
// identifier is not pooled.
void TableView::recycle(const IndexPath& path, const std::shared_ptr<TableViewCell>& cell,
                        bool tellDelegate) {
    cell->removeFromSuperview();
    if (tellDelegate) {
        if (auto d = delegate())
            d->tableView_didEndDisplayingCell_forRowAtIndexPath(*this, *cell, path);
    }
    if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::removeAllCells(bool tellDelegate) {
    // Moved to a local because recycle calls the delegate, which may query the table: it then
    // finds no visible cells instead of a map being walked. The clear is needed since a moved-from
    // map has no promised content.
    auto old = std::move(visible_);
    visible_.clear();
    for (auto& [path, cell] : old) recycle(path, cell, tellDelegate);
    // An entry may hold null, which records that the delegate gave no view for that section.
    for (auto& [s, v] : headerViews_) {
        if (v) v->removeFromSuperview();
    }
    for (auto& [s, v] : footerViews_) {
        if (v) v->removeFromSuperview();
    }
    headerViews_.clear();
    footerViews_.clear();
}

// ---- Loading and geometry

void TableView::ensureLoaded() {
    if (needsReload_) reloadData();
}

// Leaves counts with exactly one entry per section. No data source means no sections, and negative
// answers count as 0, so the sizes computed from them stay valid.
void TableView::loadCounts(std::vector<long>& counts, long& sections) {
    counts.clear();
    sections = 0;
    auto ds = dataSource();
    if (!ds) return;
    sections = std::max(0L, ds->numberOfSectionsInTableView(*this));
    counts.reserve(std::size_t(sections));
    for (long s = 0; s < sections; ++s)
        counts.push_back(std::max(0L, ds->tableView_numberOfRowsInSection(*this, s)));
}

// The delegate's answer wins over rowHeight_. A negative height means no fixed value: -1 with an
// estimate of 60 gives 60, and with an estimate of 0 gives 44. Zero is kept and makes a row
// without height.
double TableView::rowHeightFor(const IndexPath& p) {
    double h = rowHeight_;
    if (auto d = delegate()) h = d->tableView_heightForRowAtIndexPath(*this, p);
    if (h < 0) h = estimatedRowHeight_ > 0 ? estimatedRowHeight_ : 44;
    return h;
}

// Only a negative height takes the style's default, 17.5 for grouped and 0 for plain. An explicit
// 0 stays 0, so a grouped table can drop the header of a section.
double TableView::headerHeightFor(long section) {
    double h = sectionHeaderHeight_;
    if (auto d = delegate()) h = d->tableView_heightForHeaderInSection(*this, section);
    if (h < 0) h = style_ == TableViewStyle::Grouped ? 17.5 : 0;
    return h;
}

double TableView::footerHeightFor(long section) {
    double h = sectionFooterHeight_;
    if (auto d = delegate()) h = d->tableView_heightForFooterInSection(*this, section);
    if (h < 0) h = style_ == TableViewStyle::Grouped ? 17.5 : 0;
    return h;
}

// Stacks everything from y = 0 down. With a table header of 50, a section header of 20 and two
// rows of 44, rowTops is {70, 114, 158}; a footer of 10 puts the next section at 168.
void TableView::computeGeometry(const std::vector<long>& counts) {
    sections_.assign(counts.size(), Section{});
    double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    for (std::size_t s = 0; s < counts.size(); ++s) {
        Section& sec = sections_[s];
        sec.rows = counts[s];
        sec.top = y;
        sec.headerHeight = headerHeightFor(long(s));
        y += sec.headerHeight;
        // One entry more than there are rows: the last is the bottom of the last row. Each height
        // is then the difference of two neighbours, and back() is valid even for an empty section.
        sec.rowTops.resize(std::size_t(sec.rows) + 1);
        for (long r = 0; r < sec.rows; ++r) {
            sec.rowTops[std::size_t(r)] = y;
            y += rowHeightFor(IndexPath{long(s), r});
        }
        sec.rowTops[std::size_t(sec.rows)] = y;
        sec.footerHeight = footerHeightFor(long(s));
        y += sec.footerHeight;
    }
    // Must be stored before layoutTableHeaderFooter below, which places the table footer at this
    // y.
    sectionsBottom_ = y;
    double footer = tableFooterView_ ? tableFooterView_->frame().height() : 0;
    setContentSize(Size{bounds().width(), y + footer});
    layoutTableHeaderFooter();
}

// Asks for heights again but keeps the loaded row counts, without calling the data source. Cells
// stay and only get new frames; section views are dropped, so tile asks the delegate for them
// anew.
void TableView::retile() {
    std::vector<long> counts;
    // Copied out because computeGeometry overwrites sections_ while it reads the counts.
    for (auto& s : sections_) counts.push_back(s.rows);
    for (auto& [s, v] : headerViews_) {
        if (v) v->removeFromSuperview();
    }
    for (auto& [s, v] : footerViews_) {
        if (v) v->removeFromSuperview();
    }
    headerViews_.clear();
    footerViews_.clear();
    computeGeometry(counts);
    tile();
}

void TableView::reloadData() {
    // Cleared first: the callbacks below may query the table, and ensureLoaded would otherwise
    // start a second reload inside this one.
    needsReload_ = false;
    removeAllCells(true);
    // Index paths may mean other rows after a reload, so the selection is not kept.
    selected_.clear();
    std::vector<long> counts;
    long n = 0;
    loadCounts(counts, n);
    computeGeometry(counts);
    tile();
}

long TableView::numberOfSections() {
    ensureLoaded();
    return long(sections_.size());
}

long TableView::numberOfRowsInSection(long section) {
    ensureLoaded();
    if (section < 0 || section >= long(sections_.size())) return 0;
    return sections_[std::size_t(section)].rows;
}

// Checks against the loaded sections_ and does not load by itself, so public methods call
// ensureLoaded first. During applyUpdates sections_ still holds the old counts, which is what
// deleted and reloaded rows must be checked against.
bool TableView::validIndexPath(const IndexPath& p) const {
    return p.section >= 0 && p.section < long(sections_.size()) && p.row >= 0 &&
           p.row < sections_[std::size_t(p.section)].rows;
}

// ---- Tiling

void TableView::tile() {
    // Data source and delegate calls made below can scroll or reload the table and so land here
    // again. The inner call only leaves a mark, and the outer loop makes another pass.
    if (tiling_) {
        needsRetile_ = true;
        return;
    }
    tiling_ = true;
    // The limit ends the loop when callbacks change the table on every pass.
    for (int pass = 0; pass < 8; ++pass) {
        needsRetile_ = false;
        Rect vis = bounds();
        double top = vis.minY(), bottom = vis.maxY(), width = vis.width();

        std::vector<IndexPath> wanted;
        for (std::size_t s = 0; s < sections_.size(); ++s) {
            const Section& sec = sections_[s];
            // Skips empty sections and those whose rows lie wholly above or below the bounds.
            // Headers and footers are decided separately in updateSectionViews.
            if (sec.rows == 0 || sec.rowTops.back() < top || sec.rowTops.front() >= bottom)
                continue;
            // Start one row above the first row that begins at or below the top edge.
            auto first = std::lower_bound(sec.rowTops.begin(), sec.rowTops.end(), top);
            // With rowTops {0, 44, 88, 132} and top = 50, the search finds 88 at index 2, and one
            // back is row 1, which spans 44 to 88 and is cut by the edge. The max keeps top = 0
            // from giving row -1.
            long r = std::max(0L, long(first - sec.rowTops.begin()) - 1);
            for (; r < sec.rows; ++r) {
                double y0 = sec.rowTops[std::size_t(r)], y1 = sec.rowTops[std::size_t(r) + 1];
                if (y0 >= bottom) break;
                // A zero-height row counts when it starts inside the bounds.
                bool shows = y1 > y0 ? (y1 > top) : (y0 >= top);
                if (shows) wanted.push_back(IndexPath{long(s), r});
            }
        }

        std::set<IndexPath> wantedSet(wanted.begin(), wanted.end());
        // Collected first and recycled after the loop, because recycle calls the delegate, which
        // must not touch visible_ while it is being walked.
        std::vector<std::pair<IndexPath, std::shared_ptr<TableViewCell>>> leaving;
        for (auto it = visible_.begin(); it != visible_.end();) {
            if (!wantedSet.count(it->first)) {
                leaving.emplace_back(it->first, it->second);
                it = visible_.erase(it);
            } else {
                ++it;
            }
        }
        // Done before new cells are asked for, so a row scrolling in can reuse a cell that
        // scrolled out in the same pass.
        for (auto& [path, cell] : leaving) recycle(path, cell, true);

        auto ds = dataSource();
        bool added = false;
        for (auto& p : wanted) {
            // A callback has changed the table, so the paths in wanted may no longer exist in
            // sections_; stop before indexing with them.
            if (needsRetile_) break;
            const Section& sec = sections_[std::size_t(p.section)];
            Rect f{0, sec.rowTops[std::size_t(p.row)], width,
                   sec.rowTops[std::size_t(p.row) + 1] - sec.rowTops[std::size_t(p.row)]};
            auto found = visible_.find(p);
            if (found != visible_.end()) {
                // A cell already shown is only moved; the data source is not asked again. To
                // refresh its content the cell must first leave visible_, as applyUpdates arranges
                // for reloaded rows.
                found->second->setFrame(f);
                continue;
            }
            std::shared_ptr<TableViewCell> cell =
                ds ? ds->tableView_cellForRowAtIndexPath(*this, p) : nullptr;
            if (!cell) {
                fail("data source returned no cell for row " + toString(p));
                // A blank cell takes the row's place, so the remaining rows are still laid out.
                cell = View::make<TableViewCell>();
            }
            if (needsRetile_ || p.section >= long(sections_.size())) {
                // The data source changed us: the cell it set up goes back to the pool, so
                // the next pass shows that cell and not a fresh one that was never set up.
                recycle(p, cell, false);
                break;
            }
            cell->removeFromSuperview();
            cell->setFrame(f);
            // Selection lives in selected_ and not in the cell, so a selected row that scrolls out
            // and back is marked again, and a reused cell does not keep an old mark.
            cell->setSelected(selected_.count(p) > 0);
            cell->setEditing(editing_, false);
            // Index 0 puts cells behind the section views, which may be pinned over them.
            insertSubview(cell, 0);
            added = true;
            // Recorded before the calls below, so a delegate that looks up this row while it is
            // about to be displayed finds its cell.
            visible_[p] = cell;
            cell->layoutIfNeeded();
            if (auto d = delegate())
                d->tableView_willDisplayCell_forRowAtIndexPath(*this, *cell, p);
        }
        // Keep the cells at the back in row order, so descriptions read top to bottom.
        if (added) {
            // Walked backwards: each cell goes behind the one before, so the first row is sent
            // last and ends up rearmost.
            for (auto it = visible_.rbegin(); it != visible_.rend(); ++it)
                sendSubviewToBack(it->second);
        }
        // Section views are placed only while the geometry still matches this pass. Placing them
        // can call the delegate too, hence the second test of the flag.
        if (!needsRetile_) updateSectionViews(vis);
        if (!needsRetile_) break;
    }
    tiling_ = false;
}

void TableView::updateSectionViews(const Rect& vis) {
    auto d = delegate();
    double pinTop = vis.minY() + contentInset().top;
    double pinBottom = vis.maxY() - contentInset().bottom;
    // Creates, moves or drops the one view of section s so that it matches r. A view that leaves
    // the bounds is forgotten, not pooled, and the delegate is asked again when the section
    // returns.
    auto place = [&](std::map<long, std::shared_ptr<View>>& views, long s, Rect r, bool header) {
        bool shows = r.height() > 0 && r.maxY() > vis.minY() && r.minY() < vis.maxY();
        auto it = views.find(s);
        if (!shows) {
            if (it != views.end()) {
                if (it->second) it->second->removeFromSuperview();
                views.erase(it);
            }
            return;
        }
        if (it == views.end()) {
            std::shared_ptr<View> v;
            if (d)
                v = header ? d->tableView_viewForHeaderInSection(*this, s)
                           : d->tableView_viewForFooterInSection(*this, s);
            // A null view is stored as well, so the delegate is not asked again on each scroll
            // step while the section is in sight.
            it = views.emplace(s, v).first;
            if (v) addSubview(v);
        }
        if (it->second) {
            it->second->setFrame(r);
            bringSubviewToFront(it->second);
        }
    };
    for (long s = 0; s < long(sections_.size()); ++s) {
        const Section& sec = sections_[std::size_t(s)];
        Rect h{0, sec.top, vis.width(), sec.headerHeight};
        // Plain headers stick to the top until the section's end pushes them out. With the section
        // at 100, a header of 20 and an end at 300: pinTop 50 gives 100, pinTop 150 gives 150, and
        // pinTop 290 gives 280.
        if (style_ == TableViewStyle::Plain && sec.headerHeight > 0) {
            double end = sec.rowTops.back() + sec.footerHeight;
            double y = std::max(sec.top, std::min(pinTop, end - sec.headerHeight));
            h.origin.y = y;
        }
        place(headerViews_, s, h, true);
        Rect f{0, sec.rowTops.back(), vis.width(), sec.footerHeight};
        if (style_ == TableViewStyle::Plain && sec.footerHeight > 0) {
            // Plain-style footers, as on the phone, stick to the bottom while their section
            // runs on below it, never above the section's first row.
            double y = std::min(f.origin.y, pinBottom - sec.footerHeight);
            // With a header ending at 120, rows down to 300 and a footer of 20: pinBottom 250
            // places the footer at 230, while pinBottom 130 would give 110 and is held at 120.
            f.origin.y = std::max(sec.top + sec.headerHeight, y);
        }
        place(footerViews_, s, f, false);
    }
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    ensureLoaded();
    // A new width changes the content width and the frames only. Row heights stay as computed
    // until the next reload, update or retile.
    if (contentSize().width != bounds().width())
        setContentSize(Size{bounds().width(), contentSize().height});
    layoutTableHeaderFooter();
    tile();
}

void TableView::contentOffsetDidChange() {
    // With a reload pending sections_ is out of date, and reloadData will tile by itself.
    if (!needsReload_) tile();
}

// ---- Updates

void TableView::reloadSections(const std::set<long>& sections, TableViewRowAnimation animation) {
    lastAnimation_ = animation;
    pending_.reloadedSections.insert(sections.begin(), sections.end());
    // Outside a beginUpdates block the change is applied at once. The exchange empties pending_
    // first, so updates requested by callbacks during the apply start a fresh batch.
    if (updateDepth_ == 0) applyUpdates(std::exchange(pending_, {}));
}

// Inserted sections are numbered as they will be after the update; deleted and reloaded ones use
// the numbers from before it.
void TableView::insertSections(const std::set<long>& sections, TableViewRowAnimation animation) {
    lastAnimation_ = animation;
    pending_.insertedSections.insert(sections.begin(), sections.end());
    if (updateDepth_ == 0) applyUpdates(std::exchange(pending_, {}));
}

void TableView::deleteSections(const std::set<long>& sections, TableViewRowAnimation animation) {
    lastAnimation_ = animation;
    pending_.deletedSections.insert(sections.begin(), sections.end());
    if (updateDepth_ == 0) applyUpdates(std::exchange(pending_, {}));
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths,
                                       TableViewRowAnimation animation) {
    lastAnimation_ = animation;
    // A set, so a path passed twice counts once in the row arithmetic of applyUpdates.
    pending_.reloadedRows.insert(paths.begin(), paths.end());
    if (updateDepth_ == 0) applyUpdates(std::exchange(pending_, {}));
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths,
                                       TableViewRowAnimation animation) {
    lastAnimation_ = animation;
    // These paths use the numbering after the update, unlike deleted and reloaded rows, which use
    // the one before.
    pending_.insertedRows.insert(paths.begin(), paths.end());
    if (updateDepth_ == 0) applyUpdates(std::exchange(pending_, {}));
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths,
                                       TableViewRowAnimation animation) {
    lastAnimation_ = animation;
    pending_.deletedRows.insert(paths.begin(), paths.end());
    if (updateDepth_ == 0) applyUpdates(std::exchange(pending_, {}));
}

// Calls may nest; changes gather in pending_ until the outermost endUpdates applies them together.
void TableView::beginUpdates() { ++updateDepth_; }

void TableView::endUpdates() {
    if (updateDepth_ == 0) {
        fail("endUpdates without beginUpdates");
        return;
    }
    if (--updateDepth_ == 0) applyUpdates(std::exchange(pending_, {}));
}

void TableView::performBatchUpdates(const std::function<void()>& updates,
                                    std::function<void(bool)> completion) {
    beginUpdates();
    if (updates) updates();
    endUpdates();
    // Runs from the main run loop once the animation time has passed, not inside this call, and
    // gets true also when the update fell back to a full reload.
    if (completion) {
        RunLoop::main().postDelayed(kUpdateAnimationDuration,
                                    [completion = std::move(completion)] { completion(true); });
    }
}

void TableView::applyUpdates(PendingUpdates u) {
    // The loaded state is no base for a difference while a reload is pending; the reload brings in
    // the new data whole.
    if (needsReload_) {
        reloadData();
        return;
    }
    // sections_ keeps the state before the update until computeGeometry below, so the checks and
    // the row mapping can read old counts from it.
    const long oldSections = long(sections_.size());
    std::vector<long> oldCounts;
    for (auto& s : sections_) oldCounts.push_back(s.rows);

    std::vector<long> newCounts;
    long newSections = 0;
    loadCounts(newCounts, newSections);

    std::string problem;
    // Keeps the first problem only, since later ones are often its consequences.
    auto check = [&](bool ok, const std::string& what) {
        if (!ok && problem.empty()) problem = what;
    };
    for (long s : u.deletedSections)
        check(s >= 0 && s < oldSections,
              "deleted section " + std::to_string(s) + " does not exist");
    for (long s : u.reloadedSections)
        check(s >= 0 && s < oldSections,
              "reloaded section " + std::to_string(s) + " does not exist");
    for (long s : u.insertedSections)
        check(s >= 0 && s < newSections,
              "inserted section " + std::to_string(s) + " is past the new section count");
    for (auto& p : u.deletedRows)
        check(validIndexPath(p), "deleted row " + toString(p) + " does not exist");
    for (auto& p : u.reloadedRows)
        check(validIndexPath(p), "reloaded row " + toString(p) + " does not exist");
    long expectedSections =
        oldSections - long(u.deletedSections.size()) + long(u.insertedSections.size());
    check(newSections == expectedSections,
          "invalid number of sections: " + std::to_string(newSections) +
              " after the update, expected " + std::to_string(expectedSections) + " (" +
              std::to_string(oldSections) + " before, " +
              std::to_string(u.insertedSections.size()) + " inserted, " +
              std::to_string(u.deletedSections.size()) + " deleted)");

    // Old section -> new section for the sections that stay.
    std::vector<long> sectionMap(std::size_t(std::max(0L, oldSections)), -1);
    if (problem.empty()) {
        // Staying sections fill, in order, the new numbers that no insertion took. With old
        // sections 0, 1, 2, section 1 deleted and a new section 0 inserted, the map becomes {1,
        // -1, 2}.
        long n = 0;
        for (long o = 0; o < oldSections; ++o) {
            if (u.deletedSections.count(o)) continue;
            while (u.insertedSections.count(n)) ++n;
            sectionMap[std::size_t(o)] = n++;
        }
        // Runs only when the section checks passed, since it indexes newCounts.
        for (auto& p : u.insertedRows) {
            check(p.section >= 0 && p.section < newSections && p.row >= 0 &&
                      p.row < newCounts[std::size_t(p.section)],
                  "inserted row " + toString(p) + " is past the new row count");
        }
        for (long o = 0; o < oldSections && problem.empty(); ++o) {
            long n2 = sectionMap[std::size_t(o)];
            // A reloaded section may change its row count freely, so it has no sum to match.
            if (n2 < 0 || u.reloadedSections.count(o)) continue;
            long deleted = 0, inserted = 0;
            for (auto& p : u.deletedRows) deleted += p.section == o;
            for (auto& p : u.insertedRows) inserted += p.section == n2;
            // Five rows with two deleted and one inserted must now be four. Reloaded rows do not
            // enter the sum.
            long expected = oldCounts[std::size_t(o)] - deleted + inserted;
            check(newCounts[std::size_t(n2)] == expected,
                  "invalid number of rows in section " + std::to_string(n2) + ": " +
                      std::to_string(newCounts[std::size_t(n2)]) + " after the update, expected " +
                      std::to_string(expected) + " (" + std::to_string(oldCounts[std::size_t(o)]) +
                      " before, " + std::to_string(inserted) + " inserted, " +
                      std::to_string(deleted) + " deleted)");
        }
    }
    // A mismatch costs the selection and the shown cells, but the table then follows the data
    // source's own counts and not a mapping that contradicts them.
    if (!problem.empty()) {
        fail(problem + "; reloading the whole table");
        reloadData();
        return;
    }

    // Where an old row goes, or nullopt when it leaves (deleted, reloaded, section gone).
    auto mapRow = [&](const IndexPath& p) -> std::optional<IndexPath> {
        if (p.section < 0 || p.section >= oldSections) return std::nullopt;
        long n2 = sectionMap[std::size_t(p.section)];
        if (n2 < 0 || u.reloadedSections.count(p.section) || u.deletedRows.count(p) ||
            u.reloadedRows.count(p)) {
            return std::nullopt;
        }
        long k = p.row;
        // First the row's place among the survivors: old row 5 with rows 1 and 3 deleted becomes
        // 3.
        for (auto& d : u.deletedRows) k -= (d.section == p.section && d.row < p.row);
        // Reloaded rows keep their place among the survivors.
        long row = k;
        // Then each insertion at or above it pushes it down: from 3, insertions at 0 and 4 give 4
        // and then 5. This needs ascending order, which the set provides, because each test uses
        // the row as already shifted.
        for (auto& i : u.insertedRows) {
            if (i.section == n2 && i.row <= row) ++row;
        }
        return IndexPath{n2, row};
    };
    std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
    std::vector<std::pair<IndexPath, std::shared_ptr<TableViewCell>>> gone;
    for (auto& [p, cell] : visible_) {
        if (auto np = mapRow(p)) {
            moved[*np] = cell;
        } else {
            // Reloaded rows land here too. With their cells gone from visible_, tile asks the data
            // source for them again.
            gone.emplace_back(p, cell);
        }
    }
    // Replaced before recycle calls the delegate, so lookups find the new positions; the path
    // passed to the delegate is still the old one.
    visible_ = std::move(moved);
    for (auto& [p, cell] : gone) recycle(p, cell, true);

    std::set<IndexPath> selection;
    for (auto& p : selected_) {
        // Selection follows a row to its new place. Deleted rows and reloaded ones lose it.
        if (auto np = mapRow(p)) selection.insert(*np);
    }
    selected_ = std::move(selection);

    // These maps are keyed by old section numbers, so the views are dropped and asked for again by
    // tile.
    for (auto& [s, v] : headerViews_) {
        if (v) v->removeFromSuperview();
    }
    for (auto& [s, v] : footerViews_) {
        if (v) v->removeFromSuperview();
    }
    headerViews_.clear();
    footerViews_.clear();
    computeGeometry(newCounts);
    tile();
}

// ---- Geometry queries

Rect TableView::rectForSection(long section) {
    ensureLoaded();
    if (section < 0 || section >= long(sections_.size())) return Rect{};
    const Section& s = sections_[std::size_t(section)];
    // From the top of the header to the bottom of the footer, as laid out.
    return Rect{0, s.top, bounds().width(), s.rowTops.back() + s.footerHeight - s.top};
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& p) {
    ensureLoaded();
    if (!validIndexPath(p)) return Rect{};
    const Section& s = sections_[std::size_t(p.section)];
    double y = s.rowTops[std::size_t(p.row)];
    return Rect{0, y, bounds().width(), s.rowTops[std::size_t(p.row) + 1] - y};
}

// Gives the header's place in the layout, not where a plain-style header is currently pinned. A
// section out of range gives an empty Rect.
Rect TableView::rectForHeaderInSection(long section) {
    ensureLoaded();
    if (section < 0 || section >= long(sections_.size())) return Rect{};
    const Section& s = sections_[std::size_t(section)];
    return Rect{0, s.top, bounds().width(), s.headerHeight};
}

Rect TableView::rectForFooterInSection(long section) {
    ensureLoaded();
    if (section < 0 || section >= long(sections_.size())) return Rect{};
    const Section& s = sections_[std::size_t(section)];
    return Rect{0, s.rowTops.back(), bounds().width(), s.footerHeight};
}

// Only rows answer: a point on a laid-out header or footer strip, or beside the table, gives
// nullopt.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
    ensureLoaded();
    if (p.x < 0 || p.x >= bounds().width()) return std::nullopt;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const Section& sec = sections_[s];
        if (sec.rows == 0 || p.y < sec.rowTops.front() || p.y >= sec.rowTops.back()) continue;
        // Finds the first top beyond the point, so the row is one before it. With {0, 44, 88}, y =
        // 44 gives index 2 and thus row 1: a shared edge belongs to the lower row.
        auto it = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), p.y);
        long r = long(it - sec.rowTops.begin()) - 1;
        if (r >= 0 && r < sec.rows) return IndexPath{long(s), r};
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    for (auto& [p, c] : visible_) {
        if (c.get() == &cell) return p;
    }
    return std::nullopt;
}

// Null for a row that has no cell at the moment, even when the row itself exists.
std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& p) {
    ensureLoaded();
    auto it = visible_.find(p);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    ensureLoaded();
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (auto& [p, c] : visible_) out.push_back(c);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    ensureLoaded();
    std::vector<IndexPath> out;
    for (auto& [p, c] : visible_) out.push_back(p);
    return out;
}

// Does not load, and returns null both when the header is out of sight and when the delegate gave
// no view.
std::shared_ptr<View> TableView::headerViewForSection(long section) const {
    auto it = headerViews_.find(section);
    return it == headerViews_.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(long section) const {
    auto it = footerViews_.find(section);
    return it == footerViews_.end() ? nullptr : it->second;
}

void TableView::scrollToRowAtIndexPath(const IndexPath& p, TableViewScrollPosition position,
                                       bool animated) {
    ensureLoaded();
    if (!validIndexPath(p)) {
        fail("scrollToRowAtIndexPath: row " + toString(p) + " does not exist");
        return;
    }
    Rect r = rectForRowAtIndexPath(p);
    double h = bounds().height();
    double y = contentOffset().y;
    const EdgeInsets& in = contentInset();
    // Moves as little as possible. At offset 100, height 400 and no insets, a row from 80 to 124
    // goes to the top edge, one from 480 to 524 goes to the bottom edge (offset 124), and one
    // wholly inside needs no scroll.
    if (position == TableViewScrollPosition::None) {
        if (r.minY() < y + in.top) {
            position = TableViewScrollPosition::Top;
        } else if (r.maxY() > y + h - in.bottom) {
            position = TableViewScrollPosition::Bottom;
        } else {
            return;
        }
    }
    switch (position) {
        case TableViewScrollPosition::Top:
            y = r.minY() - in.top;
            break;
        case TableViewScrollPosition::Middle:
            y = r.midY() - h / 2;
            break;
        case TableViewScrollPosition::Bottom:
            y = r.maxY() - h + in.bottom;
            break;
        case TableViewScrollPosition::None:
            break;
    }
    // Rows near either end cannot reach the wanted position, so the offset stops at the content's
    // limits.
    y = std::clamp(y, minContentOffset().y, maxContentOffset().y);
    setContentOffset(Point{contentOffset().x, y}, animated);
}

// ---- Selection

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    if (selected_.empty()) return std::nullopt;
    // With several rows selected this is the lowest index path, not the latest choice.
    return *selected_.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const {
    return std::vector<IndexPath>(selected_.begin(), selected_.end());
}

// Selecting from code: unlike selectRowAtIndexPathByUser, it asks and tells the delegate nothing
// about selection and ignores allowsSelection_.
void TableView::selectRowAtIndexPath(const IndexPath& p, bool animated,
                                     TableViewScrollPosition position) {
    ensureLoaded();
    if (!validIndexPath(p)) return;
    if (!allowsMultipleSelection_) {
        // Loops over a copy because deselectRowAtIndexPath erases from selected_.
        for (auto& old : std::set<IndexPath>(selected_)) {
            if (old != p) deselectRowAtIndexPath(old, animated);
        }
    }
    selected_.insert(p);
    if (auto cell = cellForRowAtIndexPath(p)) cell->setSelected(true, animated);
    if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(p, position, animated);
}

// Also works for a row out of sight: only selected_ changes, and tile reads it when the row gets a
// cell again.
void TableView::deselectRowAtIndexPath(const IndexPath& p, bool animated) {
    selected_.erase(p);
    if (auto it = visible_.find(p); it != visible_.end()) it->second->setSelected(false, animated);
}

// Plays a whole tap: highlight question, highlight on and off, willSelect, deselection of others,
// then didSelect. Returns false when selection is off, the row does not exist or the delegate
// refuses.
bool TableView::selectRowAtIndexPathByUser(const IndexPath& p) {
    ensureLoaded();
    if (!allowsSelection_ || !validIndexPath(p)) return false;
    // A row shown whole stays put, even inside an inset strip (a tap never moves the page);
    // only a row cut by the table's edges is brought in.
    const Rect row = rectForRowAtIndexPath(p), shown = bounds();
    if (row.minY() < shown.minY() || row.maxY() > shown.maxY())
        scrollToRowAtIndexPath(p, TableViewScrollPosition::None, false);
    auto d = delegate();
    if (d && !d->tableView_shouldHighlightRowAtIndexPath(*this, p)) return false;
    if (auto cell = cellForRowAtIndexPath(p)) {
        cell->setHighlighted(true, false);
        cell->setHighlighted(false, false);
    }
    // The delegate may refuse with nullopt or name another row. The answer is checked again
    // because it may be past the end, or the callbacks may have changed the table.
    std::optional<IndexPath> target =
        d ? d->tableView_willSelectRowAtIndexPath(*this, p) : std::optional<IndexPath>(p);
    if (!target || !validIndexPath(*target)) return false;
    // With multiple selection a second tap turns the row off, and only the deselection is
    // reported.
    if (allowsMultipleSelection_ && selected_.count(*target)) {
        deselectRowAtIndexPath(*target, false);
        if (d) d->tableView_didDeselectRowAtIndexPath(*this, *target);
        return true;
    }
    if (!allowsMultipleSelection_) {
        for (auto& old : std::set<IndexPath>(selected_)) {
            if (old == *target) continue;
            deselectRowAtIndexPath(old, false);
            if (d) d->tableView_didDeselectRowAtIndexPath(*this, old);
        }
    }
    // In single selection, tapping the selected row again changes nothing here, but didSelect is
    // still reported.
    selected_.insert(*target);
    if (auto cell = cellForRowAtIndexPath(*target)) cell->setSelected(true, false);
    if (d) d->tableView_didSelectRowAtIndexPath(*this, *target);
    return true;
}

bool TableView::handleTap(Point location) {
    auto p = indexPathForRowAtPoint(location);
    if (!p) return false;
    selectRowAtIndexPathByUser(*p);
    // True once a row was hit, even if its selection was refused.
    return true;
}

// ---- Editing

void TableView::setEditing(bool editing, bool animated) {
    editing_ = editing;
    // Reaches only the cells on screen; tile passes editing_ on to those that come in later.
    for (auto& [p, c] : visible_) c->setEditing(editing, animated);
}

// Only hands the edit to the data source, which has to change its data and tell the table, for
// instance with deleteRowsAtIndexPaths. Without a delegate the style is Delete.
bool TableView::commitEditingByUser(const IndexPath& p) {
    ensureLoaded();
    auto ds = dataSource();
    if (!ds || !validIndexPath(p) || !ds->tableView_canEditRowAtIndexPath(*this, p)) return false;
    auto d = delegate();
    auto style = d ? d->tableView_editingStyleForRowAtIndexPath(*this, p)
                   : TableViewCellEditingStyle::Delete;
    if (style == TableViewCellEditingStyle::None) return false;
    ds->tableView_commitEditingStyle_forRowAtIndexPath(*this, style, p);
    return true;
}

// ---- Description

std::string TableView::stateDescription() const {
    // Counts what is loaded and does not trigger a load, so with a reload pending it describes the
    // earlier state.
    long rows = 0;
    for (auto& s : sections_) rows += s.rows;
    std::string out =
        "sections=" + std::to_string(sections_.size()) + " rows=" + std::to_string(rows);
    if (!selected_.empty()) {
        out += " selected=";
        bool first = true;
        for (auto& p : selected_) {
            if (!first) out += ',';
            out += toString(p);
            first = false;
        }
    }
    if (editing_) out += " editing";
    return out + " " + ScrollView::stateDescription();
}

}  // namespace platform::ui
