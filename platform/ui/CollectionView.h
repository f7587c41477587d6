#pragma once
// A collection view: items of sections placed by a layout (the flow layout here) in a
// scroll view, with reusable cells.
//
// Guarantees:
//  - Main thread only. Data source and delegate are held weakly; the layout is owned.
//  - Counts are asked at reloadData (the first layout loads by itself); the layout asks
//    sizes, insets and spacings of every item then; cells are asked only for items that
//    intersect the visible bounds. Items that leave the bounds go to the reuse pool of
//    their identifier and come back through dequeueReusableCellWithReuseIdentifier after
//    prepareForReuse.
//  - The flow layout fills a line (a row when scrolling vertically, a column when
//    horizontally) while items fit with minimumInteritemSpacing, then starts the next
//    line minimumLineSpacing further on. A line of several items is justified (the spare
//    space is shared between them); a line of one item is centred. Items are centred
//    across their line. headerReferenceSize/footerReferenceSize reserve space before and
//    after each section.
//  - Selection by API calls no delegate; selectItemAtIndexPathByUser (or a tap) asks
//    shouldHighlight and shouldSelect, deselects the previous item in single selection
//    (didDeselect), then didSelect.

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

namespace platform::ui {

class CollectionView;
class CollectionViewLayout;
class CollectionViewFlowLayout;

class CollectionViewCell : public View {
  public:
    explicit CollectionViewCell(const Rect& frame = Rect{0, 0, 50, 50});
    void init() override;

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    std::shared_ptr<View> contentView() const { return contentView_; }
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> v);
    std::shared_ptr<View> selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> v);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    // Called before the collection hands the cell out again.
    virtual void prepareForReuse() {}

    void layoutSubviews() override;
    std::string stateDescription() const override;

  private:
    friend class CollectionView;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

enum class CollectionViewScrollDirection { Vertical, Horizontal };
enum class CollectionViewScrollPosition {
    None,
    Top,
    CenteredVertically,
    Bottom,
    Left,
    CenteredHorizontally,
    Right
};

class CollectionViewDataSource {
  public:
    virtual ~CollectionViewDataSource() = default;
    virtual long numberOfSectionsInCollectionView(CollectionView& cv) {
        (void)cv;
        return 1;
    }
    virtual long collectionView_numberOfItemsInSection(CollectionView& cv, long section) = 0;
    virtual std::shared_ptr<CollectionViewCell> collectionView_cellForItemAtIndexPath(
        CollectionView& cv, const IndexPath& indexPath) = 0;
};

class CollectionViewDelegate : public virtual ScrollViewDelegate {
  public:
    virtual bool collectionView_shouldHighlightItemAtIndexPath(CollectionView& cv,
                                                               const IndexPath& p) {
        (void)cv, (void)p;
        return true;
    }
    virtual bool collectionView_shouldSelectItemAtIndexPath(CollectionView& cv,
                                                            const IndexPath& p) {
        (void)cv, (void)p;
        return true;
    }
    virtual void collectionView_didSelectItemAtIndexPath(CollectionView& cv, const IndexPath& p) {
        (void)cv, (void)p;
    }
    virtual void collectionView_didDeselectItemAtIndexPath(CollectionView& cv, const IndexPath& p) {
        (void)cv, (void)p;
    }
    virtual void collectionView_willDisplayCell_forItemAtIndexPath(CollectionView& cv,
                                                                   CollectionViewCell& cell,
                                                                   const IndexPath& p) {
        (void)cv, (void)cell, (void)p;
    }
    virtual void collectionView_didEndDisplayingCell_forItemAtIndexPath(CollectionView& cv,
                                                                        CollectionViewCell& cell,
                                                                        const IndexPath& p) {
        (void)cv, (void)cell, (void)p;
    }
};

// Per-item and per-section answers for the flow layout; defaults are the layout's properties.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
  public:
    virtual Size collectionView_layout_sizeForItemAtIndexPath(CollectionView& cv,
                                                              CollectionViewLayout& layout,
                                                              const IndexPath& p);
    virtual EdgeInsets collectionView_layout_insetForSectionAtIndex(CollectionView& cv,
                                                                    CollectionViewLayout& layout,
                                                                    long section);
    virtual double collectionView_layout_minimumLineSpacingForSectionAtIndex(
        CollectionView& cv, CollectionViewLayout& layout, long section);
    virtual double collectionView_layout_minimumInteritemSpacingForSectionAtIndex(
        CollectionView& cv, CollectionViewLayout& layout, long section);
    virtual Size collectionView_layout_referenceSizeForHeaderInSection(CollectionView& cv,
                                                                       CollectionViewLayout& layout,
                                                                       long section);
    virtual Size collectionView_layout_referenceSizeForFooterInSection(CollectionView& cv,
                                                                       CollectionViewLayout& layout,
                                                                       long section);
};

// Where items go. prepareLayout runs when the collection reloads or the layout is
// invalidated; the other queries read what it computed.
class CollectionViewLayout {
  public:
    virtual ~CollectionViewLayout() = default;
    std::shared_ptr<CollectionView> collectionView() const { return collectionView_.lock(); }
    // Marks the layout for recomputation at the collection's next layout pass.
    void invalidateLayout();

    virtual void prepareLayout() = 0;
    virtual Size collectionViewContentSize() const = 0;
    // Zero rect for an unknown index path.
    virtual Rect frameForItemAtIndexPath(const IndexPath& p) const = 0;
    virtual std::vector<IndexPath> indexPathsForItemsInRect(const Rect& r) const = 0;
    // Whether a change of the collection's bounds to `newBounds` needs a new layout.
    virtual bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const;

  private:
    friend class CollectionView;
    std::weak_ptr<CollectionView> collectionView_;
};

class CollectionViewFlowLayout : public CollectionViewLayout {
  public:
    Size itemSize() const { return itemSize_; }
    void setItemSize(Size s) {
        itemSize_ = s;
        invalidateLayout();
    }
    double minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(double v) {
        lineSpacing_ = v;
        invalidateLayout();
    }
    double minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(double v) {
        interitemSpacing_ = v;
        invalidateLayout();
    }
    const EdgeInsets& sectionInset() const { return sectionInset_; }
    void setSectionInset(const EdgeInsets& v) {
        sectionInset_ = v;
        invalidateLayout();
    }
    CollectionViewScrollDirection scrollDirection() const { return direction_; }
    void setScrollDirection(CollectionViewScrollDirection d) {
        direction_ = d;
        invalidateLayout();
    }
    Size headerReferenceSize() const { return headerSize_; }
    void setHeaderReferenceSize(Size s) {
        headerSize_ = s;
        invalidateLayout();
    }
    Size footerReferenceSize() const { return footerSize_; }
    void setFooterReferenceSize(Size s) {
        footerSize_ = s;
        invalidateLayout();
    }

    void prepareLayout() override;
    Size collectionViewContentSize() const override { return contentSize_; }
    Rect frameForItemAtIndexPath(const IndexPath& p) const override;
    std::vector<IndexPath> indexPathsForItemsInRect(const Rect& r) const override;
    // The space reserved for a section's header / footer (zero size when none).
    Rect frameForHeaderInSection(long section) const;
    Rect frameForFooterInSection(long section) const;

  private:
    Size itemSize_{50, 50};
    double lineSpacing_ = 10;
    double interitemSpacing_ = 10;
    EdgeInsets sectionInset_;
    CollectionViewScrollDirection direction_ = CollectionViewScrollDirection::Vertical;
    Size headerSize_, footerSize_;

    Size contentSize_;
    std::vector<std::vector<Rect>> frames_;
    std::vector<Rect> headers_, footers_;
};

class CollectionView : public ScrollView {
  public:
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;

    CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout);
    void init() override;

    std::shared_ptr<CollectionViewLayout> collectionViewLayout() const { return layout_; }
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout);

    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    std::shared_ptr<CollectionViewDelegate> delegate() const { return cvDelegate_.lock(); }
    // Also the scroll view delegate.
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);

    // ---- Cells
    void registerClass(CellFactory factory, const std::string& reuseIdentifier);
    template <class T>
    void registerClass(const std::string& reuseIdentifier) {
        registerClass([] { return View::make<T>(); }, reuseIdentifier);
    }
    // A recycled or newly made cell; the identifier must be registered (else the mistake
    // is logged and a plain cell is made).
    std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(
        const std::string& reuseIdentifier, const IndexPath& indexPath);
    std::size_t reusePoolSize() const;

    // ---- Data
    void reloadData();
    // Asks the cells of these items again (counts must not change).
    void reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    long numberOfSections();
    long numberOfItemsInSection(long section);
    const std::string& lastError() const { return lastError_; }

    // ---- Visible items
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& p);
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    std::optional<IndexPath> indexPathForItemAtPoint(Point p);
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;
    Rect frameForItemAtIndexPath(const IndexPath& p);
    void scrollToItemAtIndexPath(const IndexPath& p, CollectionViewScrollPosition position,
                                 bool animated);

    // ---- Selection
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool v) { allowsSelection_ = v; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool v) { allowsMultipleSelection_ = v; }
    std::vector<IndexPath> indexPathsForSelectedItems() const;
    void selectItemAtIndexPath(const IndexPath& p, bool animated,
                               CollectionViewScrollPosition position);
    void deselectItemAtIndexPath(const IndexPath& p, bool animated);
    // The user taps the item (scrolled into view first). False when not selectable.
    bool selectItemAtIndexPathByUser(const IndexPath& p);

    void setBounds(const Rect& bounds) override;
    void setFrame(const Rect& frame) override;
    void layoutSubviews() override;
    std::string stateDescription() const override;

  protected:
    void contentOffsetDidChange() override;
    bool handleTap(Point location) override;

  private:
    void ensureLoaded();
    void ensureLayout();
    void tile();
    void recycle(const IndexPath& p, const std::shared_ptr<CollectionViewCell>& cell);
    void fail(const std::string& message);
    bool valid(const IndexPath& p) const;
    void sizeMayHaveChanged(Size old);

    std::shared_ptr<CollectionViewLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> cvDelegate_;
    std::vector<long> counts_;
    bool needsReload_ = true;
    bool layoutValid_ = false;
    bool tiling_ = false;
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
    std::unordered_map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> pool_;
    std::unordered_map<std::string, CellFactory> factories_;
    std::set<IndexPath> selected_;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    std::string lastError_;

    friend class CollectionViewLayout;
};

}  // namespace platform::ui
