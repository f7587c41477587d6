#pragma once
// The account tab's operation row: a horizontal collection of always four square tiles, a
// quarter of the screen width (rounded up) each; tile i shows record i of operationArray
// when there is one. A tap on a tile reports its record (none for an empty tile) through
// operationEventBlock. QVAccountContactTitleCell is the title row of a contact list with its
// close button. Each is made from its interface file. Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "QVAccount/Model/QVAccountRecords.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewCell.h"

using QVAccountOperationEventBlock =
    std::function<void(const std::shared_ptr<QVAccountOperationItem>& item)>;

class QVAccountOperationCollectionViewCell : public platform::ui::CollectionViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVAccountOperationCollectionViewCell";
    void init() override;
    void prepareForReuse() override;

    std::shared_ptr<QVAccountOperationItem> operationItem() const { return operationItem_; }
    // Loads the record's picture (no placeholder), then keeps the record.
    void setOperationItem(std::shared_ptr<QVAccountOperationItem> item);
    void handleOperationEvent(platform::ui::Control& sender);

    std::shared_ptr<platform::ui::View> lineView;
    QVAccountOperationEventBlock operationEventBlock;
    std::shared_ptr<platform::ui::ImageView> operationImageView;
    std::shared_ptr<platform::ui::Button> operationButton;

  private:
    std::shared_ptr<QVAccountOperationItem> operationItem_;
};

class QVAccountOperationCell : public platform::ui::TableViewCell,
                               public platform::ui::CollectionViewDataSource,
                               public platform::ui::CollectionViewDelegateFlowLayout {
  public:
    static constexpr const char* kReuseIdentifier = "QVAccountOperationCell";
    explicit QVAccountOperationCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    // The screen width divided by 4, rounded up.
    static double cellHeight();

    // Registers the tile and becomes the collection's data source and delegate.
    void awakeFromNib();
    const std::vector<std::shared_ptr<QVAccountOperationItem>>& operationArray() const {
        return operationArray_;
    }
    void setOperationArray(std::vector<std::shared_ptr<QVAccountOperationItem>> list);
    void handleOperationEvent(const std::shared_ptr<QVAccountOperationItem>& item);

    long collectionView_numberOfItemsInSection(platform::ui::CollectionView& cv,
                                               long section) override;
    std::shared_ptr<platform::ui::CollectionViewCell> collectionView_cellForItemAtIndexPath(
        platform::ui::CollectionView& cv, const platform::ui::IndexPath& indexPath) override;
    platform::ui::Size collectionView_layout_sizeForItemAtIndexPath(
        platform::ui::CollectionView& cv, platform::ui::CollectionViewLayout& layout,
        const platform::ui::IndexPath& indexPath) override;

    std::shared_ptr<platform::ui::CollectionView> collectionView;
    QVAccountOperationEventBlock operationEventBlock;

  private:
    std::vector<std::shared_ptr<QVAccountOperationItem>> operationArray_;
};

class QVAccountContactTitleCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVAccountContactTitleCell";
    explicit QVAccountContactTitleCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 47; }
    void handleCloseButtonEvent(platform::ui::Control& sender);

    std::function<void()> closeButtonEventBlock;
    std::shared_ptr<platform::ui::Button> closeButton;
};
