#pragma once
// The discovery table's section rows and their strip items:
//  - QVDiscoveryHotActivityCell: three hot activities across (QVDiscoveryHotActivityCollection-
//    ViewCell, the hot tag when isShowHot is 1) and the more-activities control;
//  - QVDiscoveryHotActivityOperationCell: the one wide operation image;
//  - QVDiscoverySecurityCell: square safeguard tiles, three and a half across
//    (QVDiscoverySecurityCollectionViewCell);
//  - QVDiscoveryPlatformInfoCell: platform entries two across in two rows
//    (QVDiscoveryPlatformInfoCollectionViewCell) with their new-content marks.
// Row heights and item sizes follow the screen width alone. An empty list shows
// placeholders (3 hot activities, 4 tiles, 4 entries) that carry no record.
//
// The rows record the usage event of a tapped position, then hand the record to the
// screen's block; they never route. A platform entry's mark lives in the user defaults under
// "QVOperationKey<position>" (the redPointId last seen there): it shows only once the
// server put a new id at a position already seen, and goes at the first tap.
//
// Main thread only; the blocks the rows give their items hold the row weakly.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QVDiscovery/Model/QVDiscoveryRequests.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

inline constexpr const char KQVOperationKeyFormat[] = "QVOperationKey%ld";
// The user-defaults key of a platform position's last seen redPointId.
std::string QVDiscoveryOperationKey(long position);

// A section row whose items sit in a strip (a collection view) of `Item` cells that the row
// itself serves.
template <class Item>
class QVDiscoveryStripRow : public platform::ui::TableViewCell,
                            public platform::ui::CollectionViewDataSource,
                            public platform::ui::CollectionViewDelegateFlowLayout {
  public:
    QVDiscoveryStripRow(platform::ui::TableViewCellStyle style, std::string reuseIdentifier)
        : TableViewCell(style, std::move(reuseIdentifier)) {}
    // Registers the item cells and serves the strip; the row's views must exist.
    void awakeFromNib() {
        collectionView->template registerClass<Item>(Item::kReuseIdentifier);
        auto self = std::static_pointer_cast<QVDiscoveryStripRow>(shared_from_this());
        collectionView->setDataSource(
            std::static_pointer_cast<platform::ui::CollectionViewDataSource>(self));
        collectionView->setDelegate(
            std::static_pointer_cast<platform::ui::CollectionViewDelegate>(self));
    }

    std::shared_ptr<platform::ui::CollectionView> collectionView;

  protected:
    // How many items the strip shows: the records, else placeholders that carry none.
    static long itemCount(std::size_t records, long placeholders) {
        return records == 0 ? placeholders : static_cast<long>(records);
    }
    // The record at the position, null past the list (a placeholder).
    template <class Record>
    static const std::shared_ptr<Record>* recordAt(const std::vector<std::shared_ptr<Record>>& list,
                                                   long position) {
        if (position < 0 || position >= static_cast<long>(list.size())) return nullptr;
        return &list[static_cast<std::size_t>(position)];
    }
    // An item's tap block: it hands the position and record to the row's handler while the
    // row lives.
    template <class Row, class Record>
    std::function<void(const std::shared_ptr<Record>&)> itemTapBlock(
        long position, void (Row::*handler)(long, const std::shared_ptr<Record>&)) {
        std::weak_ptr<Row> weak = std::static_pointer_cast<Row>(shared_from_this());
        return [weak, position, handler](const std::shared_ptr<Record>& record) {
            if (auto row = weak.lock()) ((*row).*handler)(position, record);
        };
    }
    // The strip's item cell for the index path; null when the strip gives none.
    static std::shared_ptr<Item> dequeueItem(platform::ui::CollectionView& cv,
                                             const platform::ui::IndexPath& indexPath) {
        return std::dynamic_pointer_cast<Item>(
            cv.dequeueReusableCellWithReuseIdentifier(Item::kReuseIdentifier, indexPath));
    }
};

// ---- Hot activities

class QVDiscoveryHotActivityCollectionViewCell : public platform::ui::CollectionViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVDiscoveryHotActivityCollectionViewCell";
    void init() override;
    void setListItem(std::shared_ptr<QVDiscoveryHotActivityListItem> item);
    std::shared_ptr<QVDiscoveryHotActivityListItem> listItem() const { return listItem_; }
    void hotActivityClickEvent();

    std::shared_ptr<platform::ui::View> containerView;
    std::shared_ptr<platform::ui::ImageView> hotActivityImageView;
    std::shared_ptr<platform::ui::ImageView> hotTagImageView;
    std::shared_ptr<platform::ui::Button> clickButton;
    std::function<void(const std::shared_ptr<QVDiscoveryHotActivityListItem>&)>
        hotActivityClickBlock;

  private:
    std::shared_ptr<QVDiscoveryHotActivityListItem> listItem_;
};

class QVDiscoveryHotActivityCell
    : public QVDiscoveryStripRow<QVDiscoveryHotActivityCollectionViewCell> {
  public:
    static constexpr const char* kReuseIdentifier = "QVDiscoveryHotActivityCell";
    explicit QVDiscoveryHotActivityCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight();
    static platform::ui::Size itemSize();

    void setHotActivityList(std::vector<std::shared_ptr<QVDiscoveryHotActivityListItem>> list);
    const std::vector<std::shared_ptr<QVDiscoveryHotActivityListItem>>& hotActivityList() const {
        return hotActivityList_;
    }
    void setHotActivityEventBlock(
        std::function<void(const std::shared_ptr<QVDiscoveryHotActivityListItem>&)> block) {
        hotActivityEventBlock = std::move(block);
    }
    void setHotActivityMoreClickBlock(std::function<void()> block) {
        hotActivityMoreClickBlock = std::move(block);
    }
    void moreActivityClickEvent();
    // A tap on the item at the position.
    void handleHotActivityItemEvent(long position,
                                    const std::shared_ptr<QVDiscoveryHotActivityListItem>& item);

    long collectionView_numberOfItemsInSection(platform::ui::CollectionView& cv,
                                               long section) override;
    std::shared_ptr<platform::ui::CollectionViewCell> collectionView_cellForItemAtIndexPath(
        platform::ui::CollectionView& cv, const platform::ui::IndexPath& indexPath) override;
    platform::ui::Size collectionView_layout_sizeForItemAtIndexPath(
        platform::ui::CollectionView& cv, platform::ui::CollectionViewLayout& layout,
        const platform::ui::IndexPath& indexPath) override;

    std::shared_ptr<platform::ui::Button> moreButton;
    std::function<void(const std::shared_ptr<QVDiscoveryHotActivityListItem>&)>
        hotActivityEventBlock;
    std::function<void()> hotActivityMoreClickBlock;

  private:
    std::vector<std::shared_ptr<QVDiscoveryHotActivityListItem>> hotActivityList_;
};

// ---- Operation banner

class QVDiscoveryHotActivityOperationCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVDiscoveryHotActivityOperationCell";
    explicit QVDiscoveryHotActivityOperationCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight();

    void setOperationItem(std::shared_ptr<QVDiscoveryHotActivityOperationItem> item);
    std::shared_ptr<QVDiscoveryHotActivityOperationItem> operationItem() const {
        return operationItem_;
    }
    void setOperationClickBlock(std::function<void()> block) {
        operationClickBlock = std::move(block);
    }
    void operationClickEvent();

    std::shared_ptr<platform::ui::ImageView> operationImageView;
    std::shared_ptr<platform::ui::Button> operationButton;
    std::function<void()> operationClickBlock;

  private:
    std::shared_ptr<QVDiscoveryHotActivityOperationItem> operationItem_;
};

// ---- Safeguards

class QVDiscoverySecurityCollectionViewCell : public platform::ui::CollectionViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVDiscoverySecurityCollectionViewCell";
    void init() override;
    void setDiscoverySafeguardItem(std::shared_ptr<QVDiscoverySafeguardItem> item);
    std::shared_ptr<QVDiscoverySafeguardItem> discoverySafeguardItem() const {
        return discoverySafeguardItem_;
    }
    void handleCellSelectedEvent();

    std::shared_ptr<platform::ui::ImageView> imageView;
    std::shared_ptr<platform::ui::View> lineView;
    std::shared_ptr<platform::ui::Button> clickButton;
    long index = 0;
    std::function<void(long index)> discoverySecurityCollectionViewCellClickBlock;

  private:
    std::shared_ptr<QVDiscoverySafeguardItem> discoverySafeguardItem_;
};

class QVDiscoverySecurityCell : public QVDiscoveryStripRow<QVDiscoverySecurityCollectionViewCell> {
  public:
    static constexpr const char* kReuseIdentifier = "QVDiscoverySecurityCell";
    explicit QVDiscoverySecurityCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight();
    static double tileSide();

    void setDiscoverySafeguardList(QVDiscoverySafeguardItemList list);
    const QVDiscoverySafeguardItemList& discoverySafeguardList() const {
        return discoverySafeguardList_;
    }
    void setDiscoverySecurityClickBlock(
        std::function<void(const std::shared_ptr<QVDiscoverySafeguardItem>&)> block) {
        discoverySecurityClickBlock = std::move(block);
    }
    void handleSafeguardTileEvent(long position);

    long collectionView_numberOfItemsInSection(platform::ui::CollectionView& cv,
                                               long section) override;
    std::shared_ptr<platform::ui::CollectionViewCell> collectionView_cellForItemAtIndexPath(
        platform::ui::CollectionView& cv, const platform::ui::IndexPath& indexPath) override;
    platform::ui::Size collectionView_layout_sizeForItemAtIndexPath(
        platform::ui::CollectionView& cv, platform::ui::CollectionViewLayout& layout,
        const platform::ui::IndexPath& indexPath) override;

    std::function<void(const std::shared_ptr<QVDiscoverySafeguardItem>&)>
        discoverySecurityClickBlock;

  private:
    QVDiscoverySafeguardItemList discoverySafeguardList_;
};

// ---- Platform information

class QVDiscoveryPlatformInfoCollectionViewCell : public platform::ui::CollectionViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVDiscoveryPlatformInfoCollectionViewCell";
    void init() override;
    // Keeps the record and settles its mark (a first sight stores the id, no mark).
    void setListItem(std::shared_ptr<QVDiscoveryPlatformInfoListItem> item);
    std::shared_ptr<QVDiscoveryPlatformInfoListItem> listItem() const { return listItem_; }
    void platformClickEvent();

    std::shared_ptr<platform::ui::View> containerView;
    std::shared_ptr<platform::ui::ImageView> platformInfoImageView;
    std::shared_ptr<platform::ui::ImageView> tagImageView;
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Button> clickButton;
    long index = 0;
    std::function<void(const std::shared_ptr<QVDiscoveryPlatformInfoListItem>&)> platformClickBlock;

  private:
    std::shared_ptr<QVDiscoveryPlatformInfoListItem> listItem_;
};

class QVDiscoveryPlatformInfoCell
    : public QVDiscoveryStripRow<QVDiscoveryPlatformInfoCollectionViewCell> {
  public:
    static constexpr const char* kReuseIdentifier = "QVDiscoveryPlatformInfoCell";
    explicit QVDiscoveryPlatformInfoCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight();
    static platform::ui::Size itemSize();

    void setPlatformInfoList(QVDiscoveryPlatformInfoList list);
    const QVDiscoveryPlatformInfoList& platformInfoList() const { return platformInfoList_; }
    void setPlatformEventBlock(
        std::function<void(const std::shared_ptr<QVDiscoveryPlatformInfoListItem>&)> block) {
        platformEventBlock = std::move(block);
    }
    void handlePlatformItemEvent(long position,
                                 const std::shared_ptr<QVDiscoveryPlatformInfoListItem>& item);

    long collectionView_numberOfItemsInSection(platform::ui::CollectionView& cv,
                                               long section) override;
    std::shared_ptr<platform::ui::CollectionViewCell> collectionView_cellForItemAtIndexPath(
        platform::ui::CollectionView& cv, const platform::ui::IndexPath& indexPath) override;
    platform::ui::Size collectionView_layout_sizeForItemAtIndexPath(
        platform::ui::CollectionView& cv, platform::ui::CollectionViewLayout& layout,
        const platform::ui::IndexPath& indexPath) override;

    std::function<void(const std::shared_ptr<QVDiscoveryPlatformInfoListItem>&)> platformEventBlock;

  private:
    QVDiscoveryPlatformInfoList platformInfoList_;
};
