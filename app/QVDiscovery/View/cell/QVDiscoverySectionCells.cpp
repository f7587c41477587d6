/*
 * Builds the discovery table's section rows: hot activities, an operation banner, safeguards and
 * platform information. Three of them hold a collection view; setting a row's list stores it and
 * reloads, and the collection view then asks the row for count, cells and sizes. A tap travels
 * back from the cover button through the item's block to the row, which reports a usage event and
 * calls its own block. Views are created in init, so init has to run before a setter. The platform
 * items also keep the last seen mark per position in the user defaults.
 */
#include "QVDiscovery/View/cell/QVDiscoverySectionCells.h"

#include <cmath>
#include <cstdio>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVDiscovery/View/QVDiscoveryRowLayout.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/Image.h"

using namespace platform::ui;

namespace {

// Three items fill the hot strip's one line.
constexpr long kDiscoveryHotPlaceholders = 3;
constexpr long kDiscoverySafeguardPlaceholders = 4;
// Four items fill the platform strip's two lines of two.
constexpr long kDiscoveryPlatformPlaceholders = 4;
// The title label ends at 12 + 22 = 34, and the strips start 8 or 10 below this height.
constexpr double kDiscoverySectionTitleHeight = 44;

std::shared_ptr<Label> discoverySectionTitle(const std::shared_ptr<View>& parent,
                                             const std::string& text) {
    auto label = View::make<Label>(Rect{QVDiscoveryMargin(), 12, 200, 22});
    label->setText(text);
    label->setFont(QVFont::fontSize(17));
    label->setTextColor(QVColor::colorWithValue(0xFF333333));
    parent->addSubview(label);
    return label;
}

// Lays a button over the whole parent. Callers add it last so that it lies above the pictures and
// receives the touch. The parent's views own the button and the button owns the action, so an
// action must hold its cell weakly or the cell would never be freed.
std::shared_ptr<Button> discoveryCoverButton(const std::shared_ptr<View>& parent,
                                             const std::string& identifier,
                                             std::function<void()> action) {
    auto button = View::make<Button>(parent->bounds());
    button->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    button->setAccessibilityIdentifier(identifier);
    auto target = std::make_shared<std::function<void()>>(std::move(action));
    button->addTarget([target](Control&) { (*target)(); }, ControlEventTouchUpInside);
    parent->addSubview(button);
    return button;
}

// An item's rounded container over its content, and the picture filling it (the default
// picture until the record's loads).
std::shared_ptr<ImageView> discoveryItemPicture(const std::shared_ptr<View>& content,
                                                std::shared_ptr<View>& container,
                                                const char* defaultImage) {
    container = View::make<View>(content->bounds());
    container->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    container->layer().setCornerRadius(2);
    // Without clipping, the picture would cover the container's rounded corners.
    container->setClipsToBounds(true);
    content->addSubview(container);
    auto picture = View::make<ImageView>(container->bounds());
    picture->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    picture->setContentMode(ContentMode::ScaleAspectFill);
    picture->setImage(platform::media::Image::named(defaultImage));
    container->addSubview(picture);
    return picture;
}

// Makes a strip that wraps its items into lines and does not scroll, so the caller's frame must be
// high enough for the lines it expects. The one spacing value serves both the gap between items
// and the gap between lines.
std::shared_ptr<CollectionView> discoveryStrip(const std::shared_ptr<View>& parent,
                                               const Rect& frame, double spacing,
                                               const std::string& identifier) {
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->setScrollDirection(CollectionViewScrollDirection::Vertical);
    layout->setMinimumLineSpacing(spacing);
    layout->setMinimumInteritemSpacing(spacing);
    auto strip = View::make<CollectionView>(frame, layout);
    strip->setBackgroundColor(Color::white());
    strip->setScrollEnabled(false);
    strip->setAccessibilityIdentifier(identifier);
    parent->addSubview(strip);
    return strip;
}

// The usage event of a tapped position, with the record's picture; none past the listed ones.
template <std::size_t N, class Record>
void discoveryRecordTap(const char* const (&events)[N], long position,
                        const std::shared_ptr<Record>& record) {
    // The sign is tested first because a negative position cast to size_t would become a huge
    // number. N comes from the event array, so a fourth hot item, position 3, reports nothing.
    if (position < 0 || static_cast<std::size_t>(position) >= N) return;
    QVBuriedPointTool::discoveryModuleBuriedPointEvent(
        events[position], record ? std::optional<std::string>(record->imageUrl) : std::nullopt);
}

}  // namespace

// One key per position, used by both setListItem and platformClickEvent, so the tap updates the
// value the red mark is compared with. snprintf cuts a result longer than 63 characters instead of
// writing past the buffer.
std::string QVDiscoveryOperationKey(long position) {
    char key[64];
    std::snprintf(key, sizeof key, KQVOperationKeyFormat, position);
    return key;
}

// ---- Hot activities

void QVDiscoveryHotActivityCollectionViewCell::init() {
    CollectionViewCell::init();
    auto content = contentView();
    hotActivityImageView =
        discoveryItemPicture(content, containerView, "discovery_hot_activity_small_default");
    // The hot tag sits in the container's top left corner and stays hidden until a record asks for
    // it.
    hotTagImageView = View::make<ImageView>(Rect{0, 0, 28, 14});
    hotTagImageView->setImage(platform::media::Image::named("discovery_hot_tag"));
    hotTagImageView->setHidden(true);
    hotTagImageView->setAccessibilityIdentifier("discoveryHotTag");
    containerView->addSubview(hotTagImageView);
    std::weak_ptr<QVDiscoveryHotActivityCollectionViewCell> weak =
        std::static_pointer_cast<QVDiscoveryHotActivityCollectionViewCell>(shared_from_this());
    // The button goes in after the picture and the tag so that it covers both.
    clickButton = discoveryCoverButton(content, "discoveryHotActivityItem", [weak] {
        if (auto cell = weak.lock()) cell->hotActivityClickEvent();
    });
}

// Resets both the picture and the tag on each call, so a reused item keeps nothing of its former
// record. A null record loads with an empty URL and hides the tag.
void QVDiscoveryHotActivityCollectionViewCell::setListItem(
    std::shared_ptr<QVDiscoveryHotActivityListItem> item) {
    listItem_ = std::move(item);
    QVImageLoader::setImageWithURL(hotActivityImageView, listItem_ ? listItem_->imageUrl : "",
                                   "discovery_hot_activity_small_default");
    hotTagImageView->setHidden(!listItem_ || listItem_->isShowHot != 1);
}

// Passes the record as it stands, which is null for an item that was never given one.
void QVDiscoveryHotActivityCollectionViewCell::hotActivityClickEvent() {
    if (hotActivityClickBlock) hotActivityClickBlock(listItem_);
}

QVDiscoveryHotActivityCell::QVDiscoveryHotActivityCell(TableViewCellStyle style,
                                                       std::string reuseIdentifier)
    : QVDiscoveryStripRow(style, std::move(reuseIdentifier)) {}

void QVDiscoveryHotActivityCell::registerNib() {
    QVRegisterViewNib<QVDiscoveryHotActivityCell>(kReuseIdentifier);
}

// Three items share a line: 50 is two margins of 20 plus two gaps of 5, and 40 is the same with
// margins of 15. At width 375 an item is 325 / 3 = 108.33 wide and 60.19 high, rounded up to 61.
Size QVDiscoveryHotActivityCell::itemSize() {
    const double W = QVDeviceInfo::screenWidth();
    const double w = (W - (QVDiscoveryIsSmallScreen() ? 40 : 50)) / 3;
    return Size{w, std::ceil(60 * w / 108)};
}

// The strip starts at 52 and is one point higher than an item, so 47 points remain below it. At
// width 375 the row is 161 high.
double QVDiscoveryHotActivityCell::cellHeight() { return 100 + itemSize().height; }

void QVDiscoveryHotActivityCell::init() {
    TableViewCell::init();
    auto content = QVDiscoveryRowSetUp(*this, cellHeight());
    const double W = QVDeviceInfo::screenWidth();
    discoverySectionTitle(content, "热门活动");
    moreButton = View::make<Button>(Rect{W - QVDiscoveryMargin() - 110, 8, 110, 30});
    moreButton->setTitle("更多活动 >", ControlStateNormal);
    moreButton->setTitleColor(QVColor::colorWithValue(0xFF999999), ControlStateNormal);
    moreButton->setAccessibilityIdentifier("discoveryMoreActivity");
    std::weak_ptr<QVDiscoveryHotActivityCell> weak =
        std::static_pointer_cast<QVDiscoveryHotActivityCell>(shared_from_this());
    // The row owns the button, so the handler holds the row weakly to avoid a cycle.
    moreButton->addTarget(
        [weak](Control&) {
            if (auto cell = weak.lock()) cell->moreActivityClickEvent();
        },
        ControlEventTouchUpInside);
    content->addSubview(moreButton);
    const double m = QVDiscoveryMargin();
    // What three items leave of the strip's width, split over two gaps: (375 - 40 - 325) / 2 = 5.
    // Rounding down keeps the line from growing wider than the strip, which would push the third
    // item onto a second line that the frame has no room for.
    const double spacing = (W - 2 * m - 3 * itemSize().width) / 2;
    collectionView = discoveryStrip(
        content, Rect{m, kDiscoverySectionTitleHeight + 8, W - 2 * m, itemSize().height + 1},
        std::max(0.0, std::floor(spacing)), "discoveryHotActivityStrip");
}

// The list is replaced before the reload because the count and the cells are read from it.
void QVDiscoveryHotActivityCell::setHotActivityList(
    std::vector<std::shared_ptr<QVDiscoveryHotActivityListItem>> list) {
    hotActivityList_ = std::move(list);
    collectionView->reloadData();
}

void QVDiscoveryHotActivityCell::moreActivityClickEvent() {
    if (hotActivityMoreClickBlock) hotActivityMoreClickBlock();
}

// Reports the usage event first, then calls the row's block. A position past the third has no
// event but still reaches the block, and the record may be null.
void QVDiscoveryHotActivityCell::handleHotActivityItemEvent(
    long position, const std::shared_ptr<QVDiscoveryHotActivityListItem>& item) {
    static const char* const events[] = {"discovery01008", "discovery01009", "discovery01010"};
    discoveryRecordTap(events, position, item);
    if (hotActivityEventBlock) hotActivityEventBlock(item);
}

// The count comes from itemCount and may differ from the list's size, so cells look their record
// up through recordAt and not by plain indexing.
long QVDiscoveryHotActivityCell::collectionView_numberOfItemsInSection(CollectionView&, long) {
    return itemCount(hotActivityList_.size(), kDiscoveryHotPlaceholders);
}

std::shared_ptr<CollectionViewCell>
QVDiscoveryHotActivityCell::collectionView_cellForItemAtIndexPath(CollectionView& cv,
                                                                  const IndexPath& indexPath) {
    auto item = dequeueItem(cv, indexPath);
    if (!item) return nullptr;
    const long position = indexPath.item();
    // Set on each request because a reused item may come back at another position, and its tap
    // must report the new one.
    item->hotActivityClickBlock =
        itemTapBlock(position, &QVDiscoveryHotActivityCell::handleHotActivityItemEvent);
    // A position without a record skips the setter; its tap block is in place all the same.
    if (auto record = recordAt(hotActivityList_, position)) item->setListItem(*record);
    return item;
}

Size QVDiscoveryHotActivityCell::collectionView_layout_sizeForItemAtIndexPath(CollectionView&,
                                                                              CollectionViewLayout&,
                                                                              const IndexPath&) {
    return itemSize();
}

// ---- Operation banner

QVDiscoveryHotActivityOperationCell::QVDiscoveryHotActivityOperationCell(
    TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVDiscoveryHotActivityOperationCell::registerNib() {
    QVRegisterViewNib<QVDiscoveryHotActivityOperationCell>(kReuseIdentifier);
}

// The 90-point picture grows with the width scale while the 10 points below it stay fixed: a scale
// of 1 gives 100, a scale of 1.2 gives 118.
double QVDiscoveryHotActivityOperationCell::cellHeight() {
    return 10 + 90 * QVDeviceInfo::uiScaleForWidth();
}

void QVDiscoveryHotActivityOperationCell::init() {
    TableViewCell::init();
    auto content = QVDiscoveryRowSetUp(*this, cellHeight());
    const double W = QVDeviceInfo::screenWidth();
    // Takes off the 10 points again, so the row's white background shows as a gap beneath the
    // picture.
    operationImageView = View::make<ImageView>(Rect{0, 0, W, cellHeight() - 10});
    operationImageView->setContentMode(ContentMode::ScaleAspectFill);
    operationImageView->setClipsToBounds(true);
    operationImageView->setImage(
        platform::media::Image::named("discovery_hot_activity_big_default"));
    content->addSubview(operationImageView);
    std::weak_ptr<QVDiscoveryHotActivityOperationCell> weak =
        std::static_pointer_cast<QVDiscoveryHotActivityOperationCell>(shared_from_this());
    // The button covers the full content view, so a tap in the gap counts as well.
    operationButton = discoveryCoverButton(content, "discoveryOperationBanner", [weak] {
        if (auto cell = weak.lock()) cell->operationClickEvent();
    });
}

// Unlike the hot items, a null record is stored but leaves the shown picture alone.
void QVDiscoveryHotActivityOperationCell::setOperationItem(
    std::shared_ptr<QVDiscoveryHotActivityOperationItem> item) {
    operationItem_ = std::move(item);
    if (operationItem_)
        QVImageLoader::setImageWithURL(operationImageView, operationItem_->imageUrl,
                                       "discovery_hot_activity_big_default");
}

// The block gets no argument; whoever needs the record reads it from elsewhere.
void QVDiscoveryHotActivityOperationCell::operationClickEvent() {
    if (operationClickBlock) operationClickBlock();
}

// ---- Safeguards

void QVDiscoverySecurityCollectionViewCell::init() {
    // A tile is a picture that fits inside its square with a thin line on the right as the divider
    // to the next tile.
    CollectionViewCell::init();
    setBackgroundColor(Color::white());
    auto content = contentView();
    imageView = View::make<ImageView>(content->bounds());
    imageView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    imageView->setContentMode(ContentMode::ScaleAspectFit);
    imageView->setImage(platform::media::Image::named("discovery_safeguard_default"));
    content->addSubview(imageView);
    lineView =
        View::make<View>(Rect{content->bounds().width() - 0.5, 0, 0.5, content->bounds().height()});
    // The flexible left margin keeps the half-point line on the right edge when the tile is
    // resized from its first bounds.
    lineView->setAutoresizingMask(FlexibleLeftMargin | FlexibleHeight);
    lineView->setBackgroundColor(QVColor::colorWithValue(0xFFE5E5E5));
    content->addSubview(lineView);
    std::weak_ptr<QVDiscoverySecurityCollectionViewCell> weak =
        std::static_pointer_cast<QVDiscoverySecurityCollectionViewCell>(shared_from_this());
    clickButton = discoveryCoverButton(content, "discoverySafeguardTile", [weak] {
        if (auto cell = weak.lock()) cell->handleCellSelectedEvent();
    });
}

// A null record is stored, but the picture and the divider keep their state. Otherwise the record
// itself decides whether the divider shows.
void QVDiscoverySecurityCollectionViewCell::setDiscoverySafeguardItem(
    std::shared_ptr<QVDiscoverySafeguardItem> item) {
    discoverySafeguardItem_ = std::move(item);
    if (!discoverySafeguardItem_) return;
    QVImageLoader::setImageWithURL(imageView, discoverySafeguardItem_->imageUrl,
                                   "discovery_safeguard_default");
    lineView->setHidden(discoverySafeguardItem_->isHiddenRightLine);
}

// Hands back only the tile's index; the row finds the record. The row must therefore set index
// whenever it hands the tile out.
void QVDiscoverySecurityCollectionViewCell::handleCellSelectedEvent() {
    if (discoverySecurityCollectionViewCellClickBlock)
        discoverySecurityCollectionViewCellClickBlock(index);
}

QVDiscoverySecurityCell::QVDiscoverySecurityCell(TableViewCellStyle style,
                                                 std::string reuseIdentifier)
    : QVDiscoveryStripRow(style, std::move(reuseIdentifier)) {}

void QVDiscoverySecurityCell::registerNib() {
    QVRegisterViewNib<QVDiscoverySecurityCell>(kReuseIdentifier);
}

// Three and a half tiles fit the width, and the half tile shows that the strip goes on. At width
// 375 the side is 107.14 rounded up to 108, so four tiles take 432 and have to scroll.
double QVDiscoverySecurityCell::tileSide() { return std::ceil(QVDeviceInfo::screenWidth() / 3.5); }

// The strip starts at 54 and is one tile high, which leaves 35 points below it. At width 375 the
// row is 197 high.
double QVDiscoverySecurityCell::cellHeight() { return 89 + tileSide(); }

void QVDiscoverySecurityCell::init() {
    TableViewCell::init();
    auto content = QVDiscoveryRowSetUp(*this, cellHeight());
    const double W = QVDeviceInfo::screenWidth();
    discoverySectionTitle(content, "安全保障");
    // This strip has its own layout because it scrolls sideways, whereas discoveryStrip makes
    // strips that wrap and stand still. The gaps are zero since the tiles draw their own dividers.
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->setScrollDirection(CollectionViewScrollDirection::Horizontal);
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    layout->setSectionInset(EdgeInsets{0, 0, 0, 0});
    collectionView = View::make<CollectionView>(
        Rect{0, kDiscoverySectionTitleHeight + 10, W, tileSide()}, layout);
    collectionView->setBackgroundColor(Color::white());
    collectionView->setShowsHorizontalScrollIndicator(false);
    collectionView->setAccessibilityIdentifier("discoverySafeguardStrip");
    content->addSubview(collectionView);
}

void QVDiscoverySecurityCell::setDiscoverySafeguardList(QVDiscoverySafeguardItemList list) {
    discoverySafeguardList_ = std::move(list);
    collectionView->reloadData();
}

// Checks the position against the list as it is at the time of the tap. A tile without a record,
// such as one shown while the list is empty, thus causes neither an event nor a call of the block.
void QVDiscoverySecurityCell::handleSafeguardTileEvent(long position) {
    if (position < 0 || position >= static_cast<long>(discoverySafeguardList_.size())) return;
    const auto& record = discoverySafeguardList_[static_cast<std::size_t>(position)];
    static const char* const events[] = {"discovery01012", "discovery01013", "discovery01014",
                                         "discovery01015"};
    // Positions past the fourth report no event, yet the block below still receives their record.
    discoveryRecordTap(events, position, record);
    if (discoverySecurityClickBlock) discoverySecurityClickBlock(record);
}

long QVDiscoverySecurityCell::collectionView_numberOfItemsInSection(CollectionView&, long) {
    return itemCount(discoverySafeguardList_.size(), kDiscoverySafeguardPlaceholders);
}

std::shared_ptr<CollectionViewCell> QVDiscoverySecurityCell::collectionView_cellForItemAtIndexPath(
    CollectionView& cv, const IndexPath& indexPath) {
    auto tile = dequeueItem(cv, indexPath);
    if (!tile) return nullptr;
    const long position = indexPath.item();
    std::weak_ptr<QVDiscoverySecurityCell> weak =
        std::static_pointer_cast<QVDiscoverySecurityCell>(shared_from_this());
    // The row owns the collection view and so its tiles; a strong pointer to the row in a tile's
    // block would close a cycle.
    tile->discoverySecurityCollectionViewCellClickBlock = [weak](long tapped) {
        if (auto row = weak.lock()) row->handleSafeguardTileEvent(tapped);
    };
    // A reused tile still carries its former position, and handleSafeguardTileEvent would look up
    // the wrong record with it.
    tile->index = position;
    if (auto record = recordAt(discoverySafeguardList_, position))
        tile->setDiscoverySafeguardItem(*record);
    return tile;
}

Size QVDiscoverySecurityCell::collectionView_layout_sizeForItemAtIndexPath(CollectionView&,
                                                                           CollectionViewLayout&,
                                                                           const IndexPath&) {
    return Size{tileSide(), tileSide()};
}

// ---- Platform information

void QVDiscoveryPlatformInfoCollectionViewCell::init() {
    // Stacks the picture, the title, the red mark and the cover button in that order, so the text
    // and mark stay visible over the picture while the button takes the taps.
    CollectionViewCell::init();
    auto content = contentView();
    platformInfoImageView =
        discoveryItemPicture(content, containerView, "discovery_platform_info_small_default");
    // The title keeps 8 points free on either side and spans the full height of the picture.
    titleLabel = View::make<Label>(
        Rect{8, 0, containerView->bounds().width() - 16, containerView->bounds().height()});
    titleLabel->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    titleLabel->setFont(QVFont::fontSize(14));
    titleLabel->setTextColor(Color::white());
    containerView->addSubview(titleLabel);
    // An 8-point square with a corner radius of 4 is drawn as a dot, 4 points from the top and
    // right edges. The flexible left margin holds it there when the item is resized.
    tagImageView = View::make<ImageView>(Rect{containerView->bounds().width() - 12, 4, 8, 8});
    tagImageView->setAutoresizingMask(FlexibleLeftMargin);
    tagImageView->setBackgroundColor(QVColor::colorWithValue(0xFFF5483B));
    tagImageView->layer().setCornerRadius(4);
    tagImageView->setHidden(true);
    tagImageView->setAccessibilityIdentifier("discoveryPlatformNewMark");
    containerView->addSubview(tagImageView);
    std::weak_ptr<QVDiscoveryPlatformInfoCollectionViewCell> weak =
        std::static_pointer_cast<QVDiscoveryPlatformInfoCollectionViewCell>(shared_from_this());
    clickButton = discoveryCoverButton(content, "discoveryPlatformItem", [weak] {
        if (auto cell = weak.lock()) cell->platformClickEvent();
    });
}

// Shows the record and decides on the red mark by comparing the record's redPointId with the one
// stored for this position. The key is built from index, so index must be set before this call.
void QVDiscoveryPlatformInfoCollectionViewCell::setListItem(
    std::shared_ptr<QVDiscoveryPlatformInfoListItem> item) {
    listItem_ = std::move(item);
    QVImageLoader::setImageWithURL(platformInfoImageView, listItem_ ? listItem_->imageUrl : "",
                                   "discovery_platform_info_small_default");
    titleLabel->setText(listItem_ ? listItem_->title : std::string());
    // Without a record there is nothing to compare, and the stored id is left untouched.
    if (!listItem_) {
        tagImageView->setHidden(true);
        return;
    }
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    const std::string key = QVDiscoveryOperationKey(index);
    const auto stored = defaults.stringForKey(key);
    // First sight of this position: the id is stored as already seen, so a fresh install shows no
    // mark. With "7" stored, a later record with "8" shows the mark until it is tapped.
    if (!stored) {
        defaults.setObject(listItem_->redPointId, key);
        defaults.synchronize();
        tagImageView->setHidden(true);
    } else {
        // The new id is not stored here, so the mark survives reloads and restarts until
        // platformClickEvent stores it.
        tagImageView->setHidden(*stored == listItem_->redPointId);
    }
}

// Marks the shown record as seen, then passes the tap on.
void QVDiscoveryPlatformInfoCollectionViewCell::platformClickEvent() {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    const std::string key = QVDiscoveryOperationKey(index);
    const auto stored = defaults.stringForKey(key);
    if (!listItem_) {
        // With the stored id gone, the next record at this position counts as first sight and
        // shows no mark.
        defaults.removeObjectForKey(key);
        defaults.synchronize();
        tagImageView->setHidden(true);
    } else if (!stored || *stored != listItem_->redPointId) {
        // Storing the tapped id makes the comparison in setListItem equal from now on. When the
        // ids already match, nothing is written.
        defaults.setObject(listItem_->redPointId, key);
        defaults.synchronize();
        tagImageView->setHidden(true);
    }
    // Called after the mark is settled, and with a null record when the item has none.
    if (platformClickBlock) platformClickBlock(listItem_);
}

QVDiscoveryPlatformInfoCell::QVDiscoveryPlatformInfoCell(TableViewCellStyle style,
                                                         std::string reuseIdentifier)
    : QVDiscoveryStripRow(style, std::move(reuseIdentifier)) {}

void QVDiscoveryPlatformInfoCell::registerNib() {
    QVRegisterViewNib<QVDiscoveryPlatformInfoCell>(kReuseIdentifier);
}

// Two items share a line. At width 375, (375 - 50) / 2 = 162.5 is rounded up to 163, and the
// height 65 * 162.5 / 162 = 65.2 to 66.
Size QVDiscoveryPlatformInfoCell::itemSize() {
    const double W = QVDeviceInfo::screenWidth();
    const double w = (W - (QVDiscoveryIsSmallScreen() ? 40 : 50)) / 2;
    return Size{std::ceil(w), std::ceil(65 * w / 162)};
}

double QVDiscoveryPlatformInfoCell::cellHeight() {
    const double W = QVDeviceInfo::screenWidth();
    const double w = (W - (QVDiscoveryIsSmallScreen() ? 40 : 50)) / 2;
    // Works from the unrounded item height: at width 375, two lines take 130.4, rounded up to 131,
    // and the row is 96 + 131 + 10 = 237. The strip in init uses the rounded height instead and
    // ends at 52 + 142 = 194.
    return 96 + std::ceil(2 * (65 * w / 162)) + 10;
}

void QVDiscoveryPlatformInfoCell::init() {
    TableViewCell::init();
    auto content = QVDiscoveryRowSetUp(*this, cellHeight());
    const double W = QVDeviceInfo::screenWidth();
    discoverySectionTitle(content, "平台信息");
    const double m = QVDiscoveryMargin();
    const auto item = itemSize();
    // The frame holds two lines of items and the 10 points between them. The gap within a line is
    // what the rounded widths leave: 375 - 40 - 326 = 9; the lower bound of 0 rules out a negative
    // gap.
    collectionView = discoveryStrip(
        content, Rect{m, kDiscoverySectionTitleHeight + 8, W - 2 * m, 2 * item.height + 10},
        std::max(0.0, std::floor(W - 2 * m - 2 * item.width)), "discoveryPlatformStrip");
    // The cast holds because discoveryStrip created the layout as a flow layout.
    auto layout =
        std::static_pointer_cast<CollectionViewFlowLayout>(collectionView->collectionViewLayout());
    // discoveryStrip set the line gap to the item gap as well; it is raised to the 10 points that
    // the strip's height allows for.
    layout->setMinimumLineSpacing(10);
}

void QVDiscoveryPlatformInfoCell::setPlatformInfoList(QVDiscoveryPlatformInfoList list) {
    platformInfoList_ = std::move(list);
    collectionView->reloadData();
}

// Works like the hot row's handler, with events for the first four positions; the block is called
// for the others too.
void QVDiscoveryPlatformInfoCell::handlePlatformItemEvent(
    long position, const std::shared_ptr<QVDiscoveryPlatformInfoListItem>& item) {
    static const char* const events[] = {"discovery01016", "discovery01017", "discovery01018",
                                         "discovery01019"};
    discoveryRecordTap(events, position, item);
    if (platformEventBlock) platformEventBlock(item);
}

long QVDiscoveryPlatformInfoCell::collectionView_numberOfItemsInSection(CollectionView&, long) {
    return itemCount(platformInfoList_.size(), kDiscoveryPlatformPlaceholders);
}

std::shared_ptr<CollectionViewCell>
QVDiscoveryPlatformInfoCell::collectionView_cellForItemAtIndexPath(CollectionView& cv,
                                                                   const IndexPath& indexPath) {
    auto item = dequeueItem(cv, indexPath);
    if (!item) return nullptr;
    const long position = indexPath.item();
    item->platformClickBlock =
        itemTapBlock(position, &QVDiscoveryPlatformInfoCell::handlePlatformItemEvent);
    // Must come before setListItem, which builds its defaults key from index. With a reused item's
    // old index, the record would be compared with, or stored for, another position.
    item->index = position;
    // Replaces the common identifier from init, so that the items can be told apart by position.
    item->clickButton->setAccessibilityIdentifier("discoveryPlatformItem" +
                                                  std::to_string(position));
    if (auto record = recordAt(platformInfoList_, position)) item->setListItem(*record);
    return item;
}

Size QVDiscoveryPlatformInfoCell::collectionView_layout_sizeForItemAtIndexPath(
    CollectionView&, CollectionViewLayout&, const IndexPath&) {
    return itemSize();
}
