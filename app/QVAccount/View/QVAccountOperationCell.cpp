/*
 * Shows a row of four picture tiles and, separately, the contact title row with its close button.
 * The operation row is data source and delegate of its own collection view: setOperationArray
 * stores the list and reloads, and the collection then asks the row for tiles. A tap travels from
 * the tile's button through the tile's block to the row's handler and on to the row's block,
 * carrying the tile's item. awakeFromNib connects the collection, so it must run after init and
 * before tiles can appear.
 */
#include "QVAccount/View/QVAccountOperationCell.h"

#include <cmath>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVImageLoader.h"
#include "platform/media/Image.h"

using namespace platform::ui;

namespace {

// accountOperationSide divides by its own literal 4, so a change of this count has to be made
// there too.
constexpr long kAccountOperationTileCount = 4;

// Rounds up to whole points: a 375-point screen gives 93.75 and so 94. It serves as the height of
// both the row and its tiles, which therefore fit each other.
double accountOperationSide() { return std::ceil(QVDeviceInfo::screenWidth() / 4); }

}  // namespace

// ---- Tile

void QVAccountOperationCollectionViewCell::init() {
    CollectionViewCell::init();
    setBackgroundColor(Color::white());
    auto content = contentView();
    operationImageView = View::make<ImageView>(content->bounds());
    operationImageView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    operationImageView->setContentMode(ContentMode::ScaleAspectFit);
    content->addSubview(operationImageView);
    // A half-point divider on the tile's right edge; the flexible left margin keeps it there when
    // the tile is resized.
    lineView = View::make<View>(
        Rect{content->bounds().size.width - 0.5, 0, 0.5, content->bounds().size.height});
    lineView->setAutoresizingMask(FlexibleLeftMargin | FlexibleHeight);
    lineView->setBackgroundColor(QVColor::colorWithValue(0xFFE5E5E5));
    content->addSubview(lineView);
    // Added last so that it covers the picture and the divider and takes taps anywhere on the
    // tile.
    operationButton = View::make<Button>(content->bounds());
    operationButton->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    operationButton->setAccessibilityIdentifier("accountOperationTile");
    // Held weakly because the tile owns the button; a strong pointer would stop the tile from
    // being freed.
    std::weak_ptr<QVAccountOperationCollectionViewCell> weak =
        std::static_pointer_cast<QVAccountOperationCollectionViewCell>(shared_from_this());
    operationButton->addTarget(
        std::weak_ptr<const void>(weak.lock()),
        [weak](Control& sender) {
            if (auto tile = weak.lock()) tile->handleOperationEvent(sender);
        },
        ControlEventTouchUpInside);
    content->addSubview(operationButton);
}

// Clears the item as well as the picture. A slot beyond the end of the list is given no new item,
// so without this a reused tile could show and report its former one.
void QVAccountOperationCollectionViewCell::prepareForReuse() {
    operationItem_.reset();
    operationImageView->setImage(nullptr);
}

void QVAccountOperationCollectionViewCell::setOperationItem(
    std::shared_ptr<QVAccountOperationItem> item) {
    // The address is read before the item is moved into the field on the next step, because item
    // is null after the move. A null item asks the loader for an empty address.
    QVImageLoader::setImageWithURL(operationImageView,
                                   item ? item->operationImageUrl.value_or("") : std::string());
    operationItem_ = std::move(item);
}

// The item may be null when the tile has none, so receivers have to check it.
void QVAccountOperationCollectionViewCell::handleOperationEvent(Control&) {
    if (operationEventBlock) operationEventBlock(operationItem_);
}

// ---- Row

QVAccountOperationCell::QVAccountOperationCell(TableViewCellStyle style,
                                               std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVAccountOperationCell::registerNib() {
    if (QVBaseUICommon::hasNib(kReuseIdentifier)) return;
    QVBaseUICommon::registerNib(kReuseIdentifier, [] {
        std::vector<std::shared_ptr<View>> objects;
        auto cell = View::make<QVAccountOperationCell>();
        // Called by hand because the cell is built in code; a cell made without this step has no
        // data source and shows no tiles.
        cell->awakeFromNib();
        objects.push_back(cell);
        return objects;
    });
}

double QVAccountOperationCell::cellHeight() { return accountOperationSide(); }

void QVAccountOperationCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    const double side = cellHeight();
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), side});
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->setScrollDirection(CollectionViewScrollDirection::Horizontal);
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    collectionView = View::make<CollectionView>(contentView()->bounds(), layout);
    collectionView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    collectionView->setBackgroundColor(Color::white());
    // The four tiles fill the width, so there is nothing to scroll to.
    collectionView->setScrollEnabled(false);
    collectionView->setAccessibilityIdentifier("accountOperationCollection");
    contentView()->addSubview(collectionView);
}

void QVAccountOperationCell::awakeFromNib() {
    // The tile class has to be registered under the identifier that the data source later dequeues
    // with.
    collectionView->registerClass<QVAccountOperationCollectionViewCell>(
        QVAccountOperationCollectionViewCell::kReuseIdentifier);
    auto self = std::static_pointer_cast<QVAccountOperationCell>(shared_from_this());
    collectionView->setDataSource(std::static_pointer_cast<CollectionViewDataSource>(self));
    collectionView->setDelegate(std::static_pointer_cast<CollectionViewDelegate>(self));
}

// Replaces the whole list, sharing the items and not copying them. An empty list still gives four
// tiles, all blank, and items after the fourth are not shown.
void QVAccountOperationCell::setOperationArray(
    std::vector<std::shared_ptr<QVAccountOperationItem>> list) {
    operationArray_ = std::move(list);
    collectionView->reloadData();
}

void QVAccountOperationCell::handleOperationEvent(
    const std::shared_ptr<QVAccountOperationItem>& item) {
    if (operationEventBlock) operationEventBlock(item);
}

// Fixed whatever the list's length, so the row keeps its four columns; the tile method below copes
// with missing items.
long QVAccountOperationCell::collectionView_numberOfItemsInSection(CollectionView&, long) {
    return kAccountOperationTileCount;
}

std::shared_ptr<CollectionViewCell> QVAccountOperationCell::collectionView_cellForItemAtIndexPath(
    CollectionView& cv, const IndexPath& indexPath) {
    auto tile = std::dynamic_pointer_cast<QVAccountOperationCollectionViewCell>(
        cv.dequeueReusableCellWithReuseIdentifier(
            QVAccountOperationCollectionViewCell::kReuseIdentifier, indexPath));
    if (!tile) return nullptr;
    const long index = indexPath.item();
    // With three items, index 3 fails this test and its tile stays blank, though it still gets the
    // tap block and reports a null item.
    if (index >= 0 && index < static_cast<long>(operationArray_.size()))
        tile->setOperationItem(operationArray_[static_cast<std::size_t>(index)]);
    std::weak_ptr<QVAccountOperationCell> weak =
        std::static_pointer_cast<QVAccountOperationCell>(shared_from_this());
    // Set on each request, so a reused tile reports to the row that is showing it. The weak
    // pointer avoids a cycle from row to collection to tile and back.
    tile->operationEventBlock = [weak](const std::shared_ptr<QVAccountOperationItem>& item) {
        if (auto row = weak.lock()) row->handleOperationEvent(item);
    };
    return tile;
}

Size QVAccountOperationCell::collectionView_layout_sizeForItemAtIndexPath(CollectionView&,
                                                                          CollectionViewLayout&,
                                                                          const IndexPath&) {
    // Four tiles share the width exactly: a quarter rounded up (103.5 to 104 on a 414-point
    // phone) would push the last one past the edge.
    return Size{QVDeviceInfo::screenWidth() / kAccountOperationTileCount, accountOperationSide()};
}

// ---- Contact title

QVAccountContactTitleCell::QVAccountContactTitleCell(TableViewCellStyle style,
                                                     std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVAccountContactTitleCell::registerNib() {
    if (QVBaseUICommon::hasNib(kReuseIdentifier)) return;
    QVBaseUICommon::registerNib(kReuseIdentifier, [] {
        std::vector<std::shared_ptr<View>> objects;
        objects.push_back(View::make<QVAccountContactTitleCell>());
        return objects;
    });
}

// Laid out for 375 points: the close button starts at 331 and is 44 wide, so it ends flush with
// the right edge, and its flexible left margin holds it there on wider rows.
void QVAccountContactTitleCell::init() {
    TableViewCell::init();
    setFrame(Rect{0, 0, 375, cellHeight()});
    textLabel()->setText("联系我们");
    closeButton = View::make<Button>(Rect{331, 0, 44, cellHeight()});
    closeButton->setAutoresizingMask(FlexibleLeftMargin);
    closeButton->setImage(platform::media::Image::named("homenoticeclose"), ControlStateNormal);
    closeButton->setAccessibilityIdentifier("accountContactCloseButton");
    std::weak_ptr<QVAccountContactTitleCell> weak =
        std::static_pointer_cast<QVAccountContactTitleCell>(shared_from_this());
    closeButton->addTarget(
        std::weak_ptr<const void>(weak.lock()),
        [weak](Control& sender) {
            if (auto cell = weak.lock()) cell->handleCloseButtonEvent(sender);
        },
        ControlEventTouchUpInside);
    contentView()->addSubview(closeButton);
}

// The row does not remove itself; closing is left to the owner's block, and without one a tap does
// nothing.
void QVAccountContactTitleCell::handleCloseButtonEvent(Control&) {
    if (closeButton && closeButtonEventBlock) closeButtonEventBlock();
}
