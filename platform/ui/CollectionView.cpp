/*
 * Shows items from a data source in a scrolling view, making cells only for items whose frames
 * meet the visible bounds. Work runs in three stages: reloadData reads the item counts,
 * ensureLayout has the layout compute frames and content size, and tile matches the cells on
 * screen with those frames. Setters mostly just mark a stage as stale, and the next layout pass or
 * a query that needs it brings it up to date. Cells that leave the screen go to a pool by
 * identifier and come back through dequeueReusableCellWithReuseIdentifier. Selection is kept here
 * by index path, so it survives scrolling, but a full reload clears it.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>
#include <cstdio>

namespace platform::ui {

// ---- Cell

CollectionViewCell::CollectionViewCell(const Rect& frame) : View(frame) {}

// Creates the content view that layoutSubviews and setSelectedBackgroundView use without checking,
// so it has to run before either.
void CollectionViewCell::init() {
    View::init();
    contentView_ = View::make<View>(bounds());
    contentView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(contentView_);
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> v) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(v);
    // Index 0 puts it behind everything else, including a selected background that was set
    // earlier.
    if (backgroundView_) insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> v) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(v);
    // Directly below the content view, so it covers the normal background but not the content.
    if (selectedBackgroundView_) insertSubviewBelow(selectedBackgroundView_, contentView_);
    setNeedsLayout();
}

// Only records the flag; the selected background appears or disappears at the next layoutSubviews.
void CollectionViewCell::setSelected(bool s) {
    selected_ = s;
    setNeedsLayout();
}

void CollectionViewCell::setHighlighted(bool h) {
    highlighted_ = h;
    setNeedsLayout();
}

void CollectionViewCell::layoutSubviews() {
    contentView_->setFrame(bounds());
    if (backgroundView_) backgroundView_->setFrame(bounds());
    if (selectedBackgroundView_) {
        selectedBackgroundView_->setFrame(bounds());
        // One view serves both states: it shows while the cell is selected, highlighted or both.
        selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
    }
}

std::string CollectionViewCell::stateDescription() const {
    if (selected_ && highlighted_) return "selected highlighted";
    if (selected_) return "selected";
    if (highlighted_) return "highlighted";
    return {};
}

// ---- Flow delegate defaults

namespace {
// Gives null for any other kind of layout; the delegate defaults below then return fixed values.
CollectionViewFlowLayout* asFlow(CollectionViewLayout& l) {
    return dynamic_cast<CollectionViewFlowLayout*>(&l);
}
}  // namespace

// This default and the ones after it hand back the flow layout's own settings, so a delegate can
// override just the methods it cares about and the layout's properties still hold for the rest.
Size CollectionViewDelegateFlowLayout::collectionView_layout_sizeForItemAtIndexPath(
    CollectionView&, CollectionViewLayout& l, const IndexPath&) {
    auto f = asFlow(l);
    return f ? f->itemSize() : Size{50, 50};
}

EdgeInsets CollectionViewDelegateFlowLayout::collectionView_layout_insetForSectionAtIndex(
    CollectionView&, CollectionViewLayout& l, long) {
    auto f = asFlow(l);
    return f ? f->sectionInset() : EdgeInsets{};
}

double CollectionViewDelegateFlowLayout::collectionView_layout_minimumLineSpacingForSectionAtIndex(
    CollectionView&, CollectionViewLayout& l, long) {
    auto f = asFlow(l);
    return f ? f->minimumLineSpacing() : 10;
}

double
CollectionViewDelegateFlowLayout::collectionView_layout_minimumInteritemSpacingForSectionAtIndex(
    CollectionView&, CollectionViewLayout& l, long) {
    auto f = asFlow(l);
    return f ? f->minimumInteritemSpacing() : 10;
}

Size CollectionViewDelegateFlowLayout::collectionView_layout_referenceSizeForHeaderInSection(
    CollectionView&, CollectionViewLayout& l, long) {
    auto f = asFlow(l);
    return f ? f->headerReferenceSize() : Size{};
}

Size CollectionViewDelegateFlowLayout::collectionView_layout_referenceSizeForFooterInSection(
    CollectionView&, CollectionViewLayout& l, long) {
    auto f = asFlow(l);
    return f ? f->footerReferenceSize() : Size{};
}

// ---- Layouts

void CollectionViewLayout::invalidateLayout() {
    if (auto cv = collectionView()) {
        cv->layoutValid_ = false;
        cv->setNeedsLayout();
    }
}

// Moving the origin, as scrolling does, keeps the frames; only a new size calls for new ones. A
// layout without a view answers true.
bool CollectionViewLayout::shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const {
    auto cv = collectionView();
    return !cv || cv->bounds().size != newBounds.size;
}

// Computes every frame from scratch in one pass over the sections. Each section takes up its
// header, leading inset, lines of items, trailing inset and footer along the scroll axis, and main
// carries the running position from one to the next. A section without items still takes up its
// header, insets and footer.
void CollectionViewFlowLayout::prepareLayout() {
    frames_.clear();
    headers_.clear();
    footers_.clear();
    contentSize_ = {};
    auto cv = collectionView();
    if (!cv) return;
    // Null when the delegate does not implement the flow interface; the layout's own properties
    // are then used directly.
    auto flowDelegate = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(cv->delegate());
    const bool vertical = direction_ == CollectionViewScrollDirection::Vertical;
    // Work in (cross, main) coordinates: cross runs along a line, main is the scroll axis.
    const double crossExtent = vertical ? cv->bounds().width() : cv->bounds().height();
    // The one place that swaps the axes back, so the line breaking below serves both scroll
    // directions. With vertical scrolling cross is x and main is y; with horizontal scrolling it
    // is the reverse.
    auto toRect = [vertical](double cross, double main, double crossLen, double mainLen) {
        return vertical ? Rect{cross, main, crossLen, mainLen}
                        : Rect{main, cross, mainLen, crossLen};
    };

    double main = 0;
    long sections = cv->numberOfSections();
    for (long s = 0; s < sections; ++s) {
        EdgeInsets inset =
            flowDelegate ? flowDelegate->collectionView_layout_insetForSectionAtIndex(*cv, *this, s)
                         : sectionInset_;
        double lineSpacing =
            flowDelegate ? flowDelegate->collectionView_layout_minimumLineSpacingForSectionAtIndex(
                               *cv, *this, s)
                         : lineSpacing_;
        double itemSpacing =
            flowDelegate
                ? flowDelegate->collectionView_layout_minimumInteritemSpacingForSectionAtIndex(
                      *cv, *this, s)
                : interitemSpacing_;
        Size header =
            flowDelegate
                ? flowDelegate->collectionView_layout_referenceSizeForHeaderInSection(*cv, *this, s)
                : headerSize_;
        Size footer =
            flowDelegate
                ? flowDelegate->collectionView_layout_referenceSizeForFooterInSection(*cv, *this, s)
                : footerSize_;
        double crossStart = vertical ? inset.left : inset.top;
        double crossEnd = crossExtent - (vertical ? inset.right : inset.bottom);
        double mainBefore = vertical ? inset.top : inset.left;
        double mainAfter = vertical ? inset.bottom : inset.right;

        double headerMain = vertical ? header.height : header.width;
        // Pushed even when the section has no header, as an empty rect, so that the index in
        // headers_ stays equal to the section number. Headers span the full cross extent and
        // ignore the section inset.
        headers_.push_back(toRect(0, main, headerMain > 0 ? crossExtent : 0, headerMain));
        main += headerMain + mainBefore;

        long n = cv->numberOfItemsInSection(s);
        std::vector<Rect> frames(std::size_t(std::max(0L, n)));
        std::vector<Size> sizes;
        sizes.reserve(frames.size());
        // All sizes are fetched once up front, because line breaking and placement read each of
        // them several times.
        for (long i = 0; i < n; ++i) {
            sizes.push_back(flowDelegate
                                ? flowDelegate->collectionView_layout_sizeForItemAtIndexPath(
                                      *cv, *this, IndexPath{s, i})
                                : itemSize_);
        }
        auto crossLen = [&](std::size_t i) { return vertical ? sizes[i].width : sizes[i].height; };
        auto mainLen = [&](std::size_t i) { return vertical ? sizes[i].height : sizes[i].width; };

        std::size_t i = 0;
        bool firstLine = true;
        while (i < sizes.size()) {
            // Gather one line.
            std::size_t begin = i;
            // The first item is taken without a width check. An item wider than the line gets a
            // line to itself, and the outer loop moves forward on each turn.
            double used = crossLen(i);
            ++i;
            // The small tolerance keeps rounding in the sums from pushing an exactly fitting item
            // to the next line. With 300 available, items of 90 and spacing 10, the sums are 90,
            // 190 and 290; a fourth would need 390, so three share the line.
            while (i < sizes.size() &&
                   used + itemSpacing + crossLen(i) <= crossEnd - crossStart + 1e-9) {
                used += itemSpacing + crossLen(i);
                ++i;
            }
            std::size_t count = i - begin;
            double lineMain = 0;
            for (std::size_t k = begin; k < i; ++k) lineMain = std::max(lineMain, mainLen(k));
            // Spacing goes between lines only: three lines of 50 with a spacing of 10 take 170,
            // not 180.
            if (!firstLine) main += lineSpacing;
            firstLine = false;
            double spare = std::max(0.0, (crossEnd - crossStart) - used);
            // Leftover width is shared among the gaps so the last item ends at the inset. In the
            // example above the spare 10 over two gaps makes each gap 15; with a left inset of 10
            // the items start at 10, 115 and 220, and the last ends at 310.
            double gap = count > 1 ? itemSpacing + spare / double(count - 1) : 0;
            // A lone item has no gap to widen and is centred instead: 100 wide in 300 available
            // after an inset of 10, it starts at 110. The spare is floored at zero, so an
            // oversized item starts at the inset.
            double cross = count > 1 ? crossStart : crossStart + spare / 2;
            // Items shorter than their line are centred in it along the scroll axis: next to an
            // item of 60, one of 40 starts 10 further on.
            for (std::size_t k = begin; k < i; ++k) {
                frames[k] =
                    toRect(cross, main + (lineMain - mainLen(k)) / 2, crossLen(k), mainLen(k));
                cross += crossLen(k) + gap;
            }
            main += lineMain;
        }
        main += mainAfter;
        frames_.push_back(std::move(frames));

        double footerMain = vertical ? footer.height : footer.width;
        footers_.push_back(toRect(0, main, footerMain > 0 ? crossExtent : 0, footerMain));
        main += footerMain;
    }
    contentSize_ = vertical ? Size{crossExtent, main} : Size{main, crossExtent};
}

// Answers from the last prepareLayout. A path outside it gives an empty rect, not an error.
Rect CollectionViewFlowLayout::frameForItemAtIndexPath(const IndexPath& p) const {
    if (p.section < 0 || p.section >= long(frames_.size())) return Rect{};
    const auto& f = frames_[std::size_t(p.section)];
    if (p.row < 0 || p.row >= long(f.size())) return Rect{};
    return f[std::size_t(p.row)];
}

// Checks every item, and returns the paths by rising section and row.
std::vector<IndexPath> CollectionViewFlowLayout::indexPathsForItemsInRect(const Rect& r) const {
    std::vector<IndexPath> out;
    for (std::size_t s = 0; s < frames_.size(); ++s) {
        for (std::size_t i = 0; i < frames_[s].size(); ++i) {
            if (frames_[s][i].intersects(r)) out.push_back(IndexPath{long(s), long(i)});
        }
    }
    return out;
}

Rect CollectionViewFlowLayout::frameForHeaderInSection(long s) const {
    return s >= 0 && s < long(headers_.size()) ? headers_[std::size_t(s)] : Rect{};
}

Rect CollectionViewFlowLayout::frameForFooterInSection(long s) const {
    return s >= 0 && s < long(footers_.size()) ? footers_[std::size_t(s)] : Rect{};
}

// ---- CollectionView

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame), layout_(std::move(layout)) {
    if (!layout_) layout_ = std::make_shared<CollectionViewFlowLayout>();
}

void CollectionView::init() {
    ScrollView::init();
    // Done here and not in the constructor, because shared_from_this works only once a shared_ptr
    // owns the object.
    layout_->collectionView_ = std::static_pointer_cast<CollectionView>(shared_from_this());
    setBackgroundColor(Color::black());
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout) {
    if (!layout) return;
    // Detaches the old layout first, so a later invalidateLayout on it no longer reaches this
    // view. Passing the current layout again also works, since the link is set anew below.
    layout_->collectionView_.reset();
    layout_ = std::move(layout);
    layout_->collectionView_ = std::static_pointer_cast<CollectionView>(shared_from_this());
    layoutValid_ = false;
    setNeedsLayout();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> ds) {
    dataSource_ = std::move(ds);
    needsReload_ = true;
    setNeedsLayout();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> d) {
    // Locked before d is moved from, because a moved-from weak_ptr is empty.
    auto strong = d.lock();
    cvDelegate_ = std::move(d);
    ScrollView::setDelegate(std::shared_ptr<ScrollViewDelegate>(strong));
    // The delegate may also supply item sizes and spacing, so its change is treated like new data.
    // The reload this brings also clears the selection.
    needsReload_ = true;
    setNeedsLayout();
}

void CollectionView::fail(const std::string& message) {
    lastError_ = message;
    std::fprintf(stderr, "CollectionView: %s\n", message.c_str());
}

void CollectionView::registerClass(CellFactory factory, const std::string& id) {
    if (factory) {
        factories_[id] = std::move(factory);
    } else {
        factories_.erase(id);
    }
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(
    const std::string& id, const IndexPath& p) {
    if (auto it = pool_.find(id); it != pool_.end() && !it->second.empty()) {
        // A pooled cell loses its selected and highlighted marks before prepareForReuse, so the
        // cell's own reset already sees it plain.
        auto cell = it->second.back();
        it->second.pop_back();
        cell->setSelected(false);
        cell->setHighlighted(false);
        cell->prepareForReuse();
        return cell;
    }
    std::shared_ptr<CollectionViewCell> cell;
    if (auto it = factories_.find(id); it != factories_.end()) {
        cell = it->second();
    } else {
        fail("no cell registered for identifier \"" + id + "\" (item " + toString(p) + ")");
    }
    // Covers both an unknown identifier and a factory that returned null, so the caller gets a
    // cell in either case.
    if (!cell) cell = View::make<CollectionViewCell>();
    // The identifier decides which pool the cell joins in recycle().
    cell->reuseIdentifier_ = id;
    return cell;
}

std::size_t CollectionView::reusePoolSize() const {
    std::size_t n = 0;
    for (auto& [id, cells] : pool_) n += cells.size();
    return n;
}

// The caller takes the cell out of visible_ first, so the delegate, called from here, no longer
// finds it among the visible cells. A cell with an empty identifier is not pooled, and this view
// lets go of it.
void CollectionView::recycle(const IndexPath& p, const std::shared_ptr<CollectionViewCell>& cell) {
    cell->removeFromSuperview();
    if (auto d = delegate())
        d->collectionView_didEndDisplayingCell_forItemAtIndexPath(*this, *cell, p);
    if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

void CollectionView::ensureLoaded() {
    if (needsReload_) reloadData();
}

void CollectionView::ensureLayout() {
    if (layoutValid_) return;
    // Set before the work starts: delegate methods called by prepareLayout may ask this view for a
    // frame, which leads back here and would otherwise recurse.
    layoutValid_ = true;
    layout_->prepareLayout();
    setContentSize(layout_->collectionViewContentSize());
}

void CollectionView::reloadData() {
    // Cleared first, because prepareLayout asks for numberOfSections, which goes through
    // ensureLoaded and would start the reload again.
    needsReload_ = false;
    // Moved aside so that delegate calls made during recycling see no visible cells.
    auto old = std::move(visible_);
    visible_.clear();
    for (auto& [p, c] : old) recycle(p, c);
    selected_.clear();
    counts_.clear();
    if (auto ds = dataSource()) {
        // Negative counts from the data source are treated as zero. Without a data source counts_
        // stays empty and the view shows no items.
        long sections = std::max(0L, ds->numberOfSectionsInCollectionView(*this));
        for (long s = 0; s < sections; ++s)
            counts_.push_back(std::max(0L, ds->collectionView_numberOfItemsInSection(*this, s)));
    }
    layoutValid_ = false;
    ensureLayout();
    tile();
}

// Fetches fresh cells for the given items, but does not ask for the counts again and keeps the
// selection. Items off screen need nothing more, since tile() requests their cells when they
// scroll in.
void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths) {
    ensureLoaded();
    for (auto& p : paths) {
        if (!valid(p)) {
            fail("reloaded item " + toString(p) + " does not exist");
            continue;
        }
        if (auto it = visible_.find(p); it != visible_.end()) {
            // Holds its own reference, because erasing the entry destroys the one in the map.
            auto cell = it->second;
            visible_.erase(it);
            recycle(p, cell);
        }
    }
    // The new content may have another size, so all frames are computed again.
    layoutValid_ = false;
    ensureLayout();
    tile();
}

long CollectionView::numberOfSections() {
    ensureLoaded();
    return long(counts_.size());
}

long CollectionView::numberOfItemsInSection(long section) {
    ensureLoaded();
    return section >= 0 && section < long(counts_.size()) ? counts_[std::size_t(section)] : 0;
}

bool CollectionView::valid(const IndexPath& p) const {
    return p.section >= 0 && p.section < long(counts_.size()) && p.row >= 0 &&
           p.row < counts_[std::size_t(p.section)];
}

// Brings visible_ in line with the frames that meet the bounds: cells no longer wanted are
// recycled, staying ones get their current frame, and missing ones are requested from the data
// source.
void CollectionView::tile() {
    // Callbacks and subview changes below can lead back here, for instance through
    // contentOffsetDidChange, and a nested pass would alter visible_ in mid-work. With a reload
    // pending the counts are out of date, so tiling waits for it.
    if (tiling_ || needsReload_) return;
    tiling_ = true;
    ensureLayout();
    auto wanted = layout_->indexPathsForItemsInRect(bounds());
    std::set<IndexPath> wantedSet(wanted.begin(), wanted.end());
    // Collected first and recycled after the loop, because recycle() calls the delegate, which
    // should not run while visible_ is being walked.
    std::vector<std::pair<IndexPath, std::shared_ptr<CollectionViewCell>>> leaving;
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (!wantedSet.count(it->first)) {
            leaving.emplace_back(*it);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    // Happens before new cells are requested, so a cell that has just left can be reused for an
    // item that is coming in.
    for (auto& [p, c] : leaving) recycle(p, c);
    auto ds = dataSource();
    bool added = false;
    for (auto& p : wanted) {
        Rect f = layout_->frameForItemAtIndexPath(p);
        if (auto it = visible_.find(p); it != visible_.end()) {
            it->second->setFrame(f);
            continue;
        }
        auto cell = ds ? ds->collectionView_cellForItemAtIndexPath(*this, p) : nullptr;
        if (!cell) {
            fail("data source returned no cell for item " + toString(p));
            cell = View::make<CollectionViewCell>();
        }
        cell->removeFromSuperview();
        cell->setFrame(f);
        // Pooled cells come back unselected, so the mark is restored from selected_, which
        // outlives the cells.
        cell->setSelected(selected_.count(p) > 0);
        insertSubview(cell, 0);
        added = true;
        // Entered before the delegate call below, so that cellForItemAtIndexPath finds the cell
        // from inside willDisplayCell.
        visible_[p] = cell;
        cell->layoutIfNeeded();
        if (auto d = delegate())
            d->collectionView_willDisplayCell_forItemAtIndexPath(*this, *cell, p);
    }
    // Cells at the back in item order, so descriptions read in order.
    if (added) {
        // Walks backwards because each call puts its cell behind the others: sending items 2, 1, 0
        // leaves them in the order 0, 1, 2 from the back.
        for (auto it = visible_.rbegin(); it != visible_.rend(); ++it)
            sendSubviewToBack(it->second);
    }
    tiling_ = false;
}

void CollectionView::sizeMayHaveChanged(Size old) {
    Rect nb = bounds();
    // Compares with the size in force after the change, so a mere move costs no new layout.
    if (old != nb.size) {
        layoutValid_ = false;
        setNeedsLayout();
    }
}

void CollectionView::setBounds(const Rect& b) {
    Size old = bounds().size;
    // Asked before the base class applies b, because the layout compares the new bounds with the
    // current ones.
    bool invalidate = old != b.size && layout_->shouldInvalidateLayoutForBoundsChange(b);
    ScrollView::setBounds(b);
    if (invalidate) sizeMayHaveChanged(old);
}

void CollectionView::setFrame(const Rect& f) {
    Size old = bounds().size;
    ScrollView::setFrame(f);
    sizeMayHaveChanged(old);
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    ensureLoaded();
    ensureLayout();
    tile();
}

// Tiles at once instead of waiting for a layout pass, so cells are there as soon as the offset
// moves.
void CollectionView::contentOffsetDidChange() { tile(); }

// Null for an item that has no cell on screen, even if the item exists.
std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& p) {
    ensureLoaded();
    auto it = visible_.find(p);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
    ensureLoaded();
    std::vector<std::shared_ptr<CollectionViewCell>> out;
    for (auto& [p, c] : visible_) out.push_back(c);
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
    ensureLoaded();
    std::vector<IndexPath> out;
    for (auto& [p, c] : visible_) out.push_back(p);
    return out;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point pt) {
    ensureLoaded();
    ensureLayout();
    // The layout is probed with a one-point rect, which can also touch a neighbour, so the exact
    // point is then tested against each candidate.
    for (auto& p : layout_->indexPathsForItemsInRect(Rect{pt.x, pt.y, 1, 1})) {
        if (layout_->frameForItemAtIndexPath(p).contains(pt)) return p;
    }
    return std::nullopt;
}

// Compares addresses, so a cell that has been recycled is no longer found.
std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const {
    for (auto& [p, c] : visible_) {
        if (c.get() == &cell) return p;
    }
    return std::nullopt;
}

Rect CollectionView::frameForItemAtIndexPath(const IndexPath& p) {
    ensureLoaded();
    ensureLayout();
    return layout_->frameForItemAtIndexPath(p);
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& p,
                                             CollectionViewScrollPosition position, bool animated) {
    ensureLoaded();
    if (!valid(p)) {
        fail("scrollToItemAtIndexPath: item " + toString(p) + " does not exist");
        return;
    }
    Rect r = frameForItemAtIndexPath(p);
    Rect b = bounds();
    Point o = contentOffset();
    switch (position) {
        case CollectionViewScrollPosition::None:
            // Scrolls through the base class, without aligning the item to an edge or the centre.
            scrollRectToVisible(r, animated);
            return;
        case CollectionViewScrollPosition::Top:
            o.y = r.minY();
            break;
        case CollectionViewScrollPosition::CenteredVertically:
            // The other coordinate keeps its current value. An item with its middle at 500 in a
            // view 400 high gives an offset of 300.
            o.y = r.midY() - b.height() / 2;
            break;
        case CollectionViewScrollPosition::Bottom:
            o.y = r.maxY() - b.height();
            break;
        case CollectionViewScrollPosition::Left:
            o.x = r.minX();
            break;
        case CollectionViewScrollPosition::CenteredHorizontally:
            o.x = r.midX() - b.width() / 2;
            break;
        case CollectionViewScrollPosition::Right:
            o.x = r.maxX() - b.width();
            break;
    }
    Point min = minContentOffset(), max = maxContentOffset();
    // Items near either end cannot reach the asked position, so the offset stops at the scroll
    // limits.
    o = Point{std::clamp(o.x, min.x, max.x), std::clamp(o.y, min.y, max.y)};
    setContentOffset(o, animated);
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const {
    return std::vector<IndexPath>(selected_.begin(), selected_.end());
}

// Selection by code: unlike a tap it asks no permission and sends no select or deselect calls to
// the delegate. An invalid path is ignored without an error.
void CollectionView::selectItemAtIndexPath(const IndexPath& p, bool animated,
                                           CollectionViewScrollPosition position) {
    ensureLoaded();
    if (!valid(p)) return;
    if (!allowsMultipleSelection_) {
        // Loops over a copy, because deselecting erases from selected_.
        for (auto& old : std::set<IndexPath>(selected_)) {
            if (old != p) deselectItemAtIndexPath(old, animated);
        }
    }
    selected_.insert(p);
    if (auto c = cellForItemAtIndexPath(p)) c->setSelected(true);
    if (position != CollectionViewScrollPosition::None)
        scrollToItemAtIndexPath(p, position, animated);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& p, bool animated) {
    (void)animated;
    selected_.erase(p);
    if (auto it = visible_.find(p); it != visible_.end()) it->second->setSelected(false);
}

// Follows a tap through its steps: scroll into view, ask about highlighting, flash the highlight,
// ask about selecting, then change the selection and tell the delegate. A refusal returns false
// with the selection unchanged, though the scrolling has already happened.
bool CollectionView::selectItemAtIndexPathByUser(const IndexPath& p) {
    ensureLoaded();
    if (!allowsSelection_ || !valid(p)) return false;
    scrollRectToVisible(frameForItemAtIndexPath(p), false);
    auto d = delegate();
    if (d && !d->collectionView_shouldHighlightItemAtIndexPath(*this, p)) return false;
    if (auto c = cellForItemAtIndexPath(p)) {
        c->setHighlighted(true);
        c->setHighlighted(false);
    }
    if (d && !d->collectionView_shouldSelectItemAtIndexPath(*this, p)) return false;
    // With multiple selection a second tap on an item takes it off again. In single mode a tap on
    // the selected item keeps it selected and reports didSelect once more.
    if (allowsMultipleSelection_ && selected_.count(p)) {
        deselectItemAtIndexPath(p, false);
        if (d) d->collectionView_didDeselectItemAtIndexPath(*this, p);
        return true;
    }
    if (!allowsMultipleSelection_) {
        for (auto& old : std::set<IndexPath>(selected_)) {
            if (old == p) continue;
            deselectItemAtIndexPath(old, false);
            if (d) d->collectionView_didDeselectItemAtIndexPath(*this, old);
        }
    }
    selected_.insert(p);
    if (auto c = cellForItemAtIndexPath(p)) c->setSelected(true);
    if (d) d->collectionView_didSelectItemAtIndexPath(*this, p);
    return true;
}

// The result says whether an item was hit, not whether it was selected: a tap on an item the
// delegate refuses still counts as handled.
bool CollectionView::handleTap(Point location) {
    auto p = indexPathForItemAtPoint(location);
    if (!p) return false;
    selectItemAtIndexPathByUser(*p);
    return true;
}

// Reports the counts of the last load and does not start a pending one. Two sections of 3 and 4
// items begin with "sections=2 items=7".
std::string CollectionView::stateDescription() const {
    long items = 0;
    for (long c : counts_) items += c;
    std::string out =
        "sections=" + std::to_string(counts_.size()) + " items=" + std::to_string(items);
    if (!selected_.empty()) {
        out += " selected=";
        bool first = true;
        for (auto& p : selected_) {
            if (!first) out += ',';
            out += toString(p);
            first = false;
        }
    }
    return out + " " + ScrollView::stateDescription();
}

}  // namespace platform::ui
