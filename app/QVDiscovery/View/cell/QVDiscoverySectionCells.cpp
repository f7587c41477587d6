#include "QVDiscovery/View/cell/QVDiscoverySectionCells.h"

#include <cmath>
#include <cstdio>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/Image.h"

using namespace platform::ui;

namespace {

constexpr long kDiscoveryHotPlaceholders = 3;
constexpr long kDiscoverySafeguardPlaceholders = 4;
constexpr long kDiscoveryPlatformPlaceholders = 4;
constexpr double kDiscoverySectionTitleHeight = 44;

// The 320-point screens use narrower margins and their own size formulas.
bool discoveryIsSmallScreen() {
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    return type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S;
}

double discoveryMargin() { return discoveryIsSmallScreen() ? 15 : 20; }

std::shared_ptr<Label> discoverySectionTitle(const std::shared_ptr<View>& parent,
                                             const std::string& text) {
    auto label = View::make<Label>(Rect{discoveryMargin(), 12, 200, 22});
    label->setText(text);
    label->setFont(QVFont::fontSize(17));
    label->setTextColor(QVColor::colorWithValue(0xFF333333));
    parent->addSubview(label);
    return label;
}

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

template <class T>
void discoveryRegisterRow(const char* name) {
    if (QVBaseUICommon::hasNib(name)) return;
    QVBaseUICommon::registerNib(name, [] {
        auto cell = View::make<T>();
        if constexpr (requires(T & t) { t.awakeFromNib(); }) cell->awakeFromNib();
        return std::vector<std::shared_ptr<View>>{cell};
    });
}

const char* discoveryPositionEvent(const char* const* events, std::size_t count, long position) {
    if (position < 0 || static_cast<std::size_t>(position) >= count) return nullptr;
    return events[position];
}

}  // namespace

std::string QVDiscoveryOperationKey(long position) {
    char key[64];
    std::snprintf(key, sizeof key, KQVOperationKeyFormat, position);
    return key;
}

// ---- Hot activities

void QVDiscoveryHotActivityCollectionViewCell::init() {
    CollectionViewCell::init();
    auto content = contentView();
    containerView = View::make<View>(content->bounds());
    containerView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    containerView->layer().setCornerRadius(2);
    containerView->setClipsToBounds(true);
    content->addSubview(containerView);
    hotActivityImageView = View::make<ImageView>(containerView->bounds());
    hotActivityImageView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    hotActivityImageView->setContentMode(ContentMode::ScaleAspectFill);
    hotActivityImageView->setImage(
        platform::media::Image::named("discovery_hot_activity_small_default"));
    containerView->addSubview(hotActivityImageView);
    hotTagImageView = View::make<ImageView>(Rect{0, 0, 28, 14});
    hotTagImageView->setImage(platform::media::Image::named("discovery_hot_tag"));
    hotTagImageView->setHidden(true);
    hotTagImageView->setAccessibilityIdentifier("discoveryHotTag");
    containerView->addSubview(hotTagImageView);
    std::weak_ptr<QVDiscoveryHotActivityCollectionViewCell> weak =
        std::static_pointer_cast<QVDiscoveryHotActivityCollectionViewCell>(shared_from_this());
    clickButton = discoveryCoverButton(content, "discoveryHotActivityItem", [weak] {
        if (auto cell = weak.lock()) cell->hotActivityClickEvent();
    });
}

void QVDiscoveryHotActivityCollectionViewCell::setListItem(
    std::shared_ptr<QVDiscoveryHotActivityListItem> item) {
    listItem_ = std::move(item);
    if (!listItem_) return;
    QVImageLoader::setImageWithURL(hotActivityImageView, listItem_->imageUrl,
                                   "discovery_hot_activity_small_default");
    hotTagImageView->setHidden(listItem_->isShowHot != 1);
}

void QVDiscoveryHotActivityCollectionViewCell::hotActivityClickEvent() {
    if (hotActivityClickBlock) hotActivityClickBlock(listItem_);
}

QVDiscoveryHotActivityCell::QVDiscoveryHotActivityCell(TableViewCellStyle style,
                                                       std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVDiscoveryHotActivityCell::registerNib() {
    discoveryRegisterRow<QVDiscoveryHotActivityCell>(kReuseIdentifier);
}

Size QVDiscoveryHotActivityCell::itemSize() {
    const double W = QVDeviceInfo::screenWidth();
    const double w = (W - (discoveryIsSmallScreen() ? 40 : 50)) / 3;
    return Size{w, std::ceil(60 * w / 108)};
}

double QVDiscoveryHotActivityCell::cellHeight() { return 100 + itemSize().height; }

void QVDiscoveryHotActivityCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    const double W = QVDeviceInfo::screenWidth();
    setFrame(Rect{0, 0, W, cellHeight()});
    auto content = contentView();
    content->setBackgroundColor(Color::white());
    discoverySectionTitle(content, "热门活动");
    moreButton = View::make<Button>(Rect{W - discoveryMargin() - 110, 8, 110, 30});
    moreButton->setTitle("更多活动 >", ControlStateNormal);
    moreButton->setTitleColor(QVColor::colorWithValue(0xFF999999), ControlStateNormal);
    moreButton->setAccessibilityIdentifier("discoveryMoreActivity");
    std::weak_ptr<QVDiscoveryHotActivityCell> weak =
        std::static_pointer_cast<QVDiscoveryHotActivityCell>(shared_from_this());
    moreButton->addTarget(
        [weak](Control&) {
            if (auto cell = weak.lock()) cell->moreActivityClickEvent();
        },
        ControlEventTouchUpInside);
    content->addSubview(moreButton);
    const double m = discoveryMargin();
    const double spacing = (W - 2 * m - 3 * itemSize().width) / 2;
    collectionView = discoveryStrip(
        content, Rect{m, kDiscoverySectionTitleHeight + 8, W - 2 * m, itemSize().height + 1},
        std::max(0.0, std::floor(spacing)), "discoveryHotActivityStrip");
}

void QVDiscoveryHotActivityCell::awakeFromNib() {
    collectionView->registerClass<QVDiscoveryHotActivityCollectionViewCell>(
        QVDiscoveryHotActivityCollectionViewCell::kReuseIdentifier);
    auto self = std::static_pointer_cast<QVDiscoveryHotActivityCell>(shared_from_this());
    collectionView->setDataSource(std::static_pointer_cast<CollectionViewDataSource>(self));
    collectionView->setDelegate(std::static_pointer_cast<CollectionViewDelegate>(self));
}

void QVDiscoveryHotActivityCell::setHotActivityList(
    std::vector<std::shared_ptr<QVDiscoveryHotActivityListItem>> list) {
    hotActivityList_ = std::move(list);
    collectionView->reloadData();
}

void QVDiscoveryHotActivityCell::moreActivityClickEvent() {
    if (hotActivityMoreClickBlock) hotActivityMoreClickBlock();
}

void QVDiscoveryHotActivityCell::handleHotActivityItemEvent(
    long position, const std::shared_ptr<QVDiscoveryHotActivityListItem>& item) {
    static const char* const events[] = {"discovery01008", "discovery01009", "discovery01010"};
    if (auto event = discoveryPositionEvent(events, std::size(events), position))
        QVBuriedPointTool::discoveryModuleBuriedPointEvent(
            event, item ? std::optional<std::string>(item->imageUrl) : std::nullopt);
    if (hotActivityEventBlock) hotActivityEventBlock(item);
}

long QVDiscoveryHotActivityCell::collectionView_numberOfItemsInSection(CollectionView&, long) {
    return hotActivityList_.empty() ? kDiscoveryHotPlaceholders
                                    : static_cast<long>(hotActivityList_.size());
}

std::shared_ptr<CollectionViewCell>
QVDiscoveryHotActivityCell::collectionView_cellForItemAtIndexPath(CollectionView& cv,
                                                                  const IndexPath& indexPath) {
    auto item = std::dynamic_pointer_cast<QVDiscoveryHotActivityCollectionViewCell>(
        cv.dequeueReusableCellWithReuseIdentifier(
            QVDiscoveryHotActivityCollectionViewCell::kReuseIdentifier, indexPath));
    if (!item) return nullptr;
    const long position = indexPath.item();
    std::weak_ptr<QVDiscoveryHotActivityCell> weak =
        std::static_pointer_cast<QVDiscoveryHotActivityCell>(shared_from_this());
    item->hotActivityClickBlock =
        [weak, position](const std::shared_ptr<QVDiscoveryHotActivityListItem>& record) {
            if (auto row = weak.lock()) row->handleHotActivityItemEvent(position, record);
        };
    if (position >= 0 && position < static_cast<long>(hotActivityList_.size()))
        item->setListItem(hotActivityList_[static_cast<std::size_t>(position)]);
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
    discoveryRegisterRow<QVDiscoveryHotActivityOperationCell>(kReuseIdentifier);
}

double QVDiscoveryHotActivityOperationCell::cellHeight() {
    return 10 + 90 * QVDeviceInfo::uiScaleForWidth();
}

void QVDiscoveryHotActivityOperationCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    const double W = QVDeviceInfo::screenWidth();
    setFrame(Rect{0, 0, W, cellHeight()});
    auto content = contentView();
    content->setBackgroundColor(Color::white());
    operationImageView = View::make<ImageView>(Rect{0, 0, W, cellHeight() - 10});
    operationImageView->setContentMode(ContentMode::ScaleAspectFill);
    operationImageView->setClipsToBounds(true);
    operationImageView->setImage(
        platform::media::Image::named("discovery_hot_activity_big_default"));
    content->addSubview(operationImageView);
    std::weak_ptr<QVDiscoveryHotActivityOperationCell> weak =
        std::static_pointer_cast<QVDiscoveryHotActivityOperationCell>(shared_from_this());
    operationButton = discoveryCoverButton(content, "discoveryOperationBanner", [weak] {
        if (auto cell = weak.lock()) cell->operationClickEvent();
    });
}

void QVDiscoveryHotActivityOperationCell::setOperationItem(
    std::shared_ptr<QVDiscoveryHotActivityOperationItem> item) {
    operationItem_ = std::move(item);
    if (operationItem_)
        QVImageLoader::setImageWithURL(operationImageView, operationItem_->imageUrl,
                                       "discovery_hot_activity_big_default");
}

void QVDiscoveryHotActivityOperationCell::operationClickEvent() {
    if (operationClickBlock) operationClickBlock();
}

// ---- Safeguards

void QVDiscoverySecurityCollectionViewCell::init() {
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
    lineView->setAutoresizingMask(FlexibleLeftMargin | FlexibleHeight);
    lineView->setBackgroundColor(QVColor::colorWithValue(0xFFE5E5E5));
    content->addSubview(lineView);
    std::weak_ptr<QVDiscoverySecurityCollectionViewCell> weak =
        std::static_pointer_cast<QVDiscoverySecurityCollectionViewCell>(shared_from_this());
    clickButton = discoveryCoverButton(content, "discoverySafeguardTile", [weak] {
        if (auto cell = weak.lock()) cell->handleCellSelectedEvent();
    });
}

void QVDiscoverySecurityCollectionViewCell::setDiscoverySafeguardItem(
    std::shared_ptr<QVDiscoverySafeguardItem> item) {
    discoverySafeguardItem_ = std::move(item);
    if (!discoverySafeguardItem_) return;
    QVImageLoader::setImageWithURL(imageView, discoverySafeguardItem_->imageUrl,
                                   "discovery_safeguard_default");
    lineView->setHidden(discoverySafeguardItem_->isHiddenRightLine);
}

void QVDiscoverySecurityCollectionViewCell::handleCellSelectedEvent() {
    if (discoverySecurityCollectionViewCellClickBlock)
        discoverySecurityCollectionViewCellClickBlock(index);
}

QVDiscoverySecurityCell::QVDiscoverySecurityCell(TableViewCellStyle style,
                                                 std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVDiscoverySecurityCell::registerNib() {
    discoveryRegisterRow<QVDiscoverySecurityCell>(kReuseIdentifier);
}

double QVDiscoverySecurityCell::tileSide() { return std::ceil(QVDeviceInfo::screenWidth() / 3.5); }

double QVDiscoverySecurityCell::cellHeight() { return 89 + tileSide(); }

void QVDiscoverySecurityCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    const double W = QVDeviceInfo::screenWidth();
    setFrame(Rect{0, 0, W, cellHeight()});
    auto content = contentView();
    content->setBackgroundColor(Color::white());
    discoverySectionTitle(content, "安全保障");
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

void QVDiscoverySecurityCell::awakeFromNib() {
    collectionView->registerClass<QVDiscoverySecurityCollectionViewCell>(
        QVDiscoverySecurityCollectionViewCell::kReuseIdentifier);
    auto self = std::static_pointer_cast<QVDiscoverySecurityCell>(shared_from_this());
    collectionView->setDataSource(std::static_pointer_cast<CollectionViewDataSource>(self));
    collectionView->setDelegate(std::static_pointer_cast<CollectionViewDelegate>(self));
}

void QVDiscoverySecurityCell::setDiscoverySafeguardList(QVDiscoverySafeguardItemList list) {
    discoverySafeguardList_ = std::move(list);
    collectionView->reloadData();
}

void QVDiscoverySecurityCell::handleSafeguardTileEvent(long position) {
    if (position < 0 || position >= static_cast<long>(discoverySafeguardList_.size())) return;
    const auto& record = discoverySafeguardList_[static_cast<std::size_t>(position)];
    static const char* const events[] = {"discovery01012", "discovery01013", "discovery01014",
                                         "discovery01015"};
    if (auto event = discoveryPositionEvent(events, std::size(events), position))
        QVBuriedPointTool::discoveryModuleBuriedPointEvent(event, record->imageUrl);
    if (discoverySecurityClickBlock) discoverySecurityClickBlock(record);
}

long QVDiscoverySecurityCell::collectionView_numberOfItemsInSection(CollectionView&, long) {
    return discoverySafeguardList_.empty() ? kDiscoverySafeguardPlaceholders
                                           : static_cast<long>(discoverySafeguardList_.size());
}

std::shared_ptr<CollectionViewCell> QVDiscoverySecurityCell::collectionView_cellForItemAtIndexPath(
    CollectionView& cv, const IndexPath& indexPath) {
    auto tile = std::dynamic_pointer_cast<QVDiscoverySecurityCollectionViewCell>(
        cv.dequeueReusableCellWithReuseIdentifier(
            QVDiscoverySecurityCollectionViewCell::kReuseIdentifier, indexPath));
    if (!tile) return nullptr;
    const long position = indexPath.item();
    std::weak_ptr<QVDiscoverySecurityCell> weak =
        std::static_pointer_cast<QVDiscoverySecurityCell>(shared_from_this());
    tile->discoverySecurityCollectionViewCellClickBlock = [weak](long tapped) {
        if (auto row = weak.lock()) row->handleSafeguardTileEvent(tapped);
    };
    tile->index = position;
    if (position >= 0 && position < static_cast<long>(discoverySafeguardList_.size()))
        tile->setDiscoverySafeguardItem(
            discoverySafeguardList_[static_cast<std::size_t>(position)]);
    return tile;
}

Size QVDiscoverySecurityCell::collectionView_layout_sizeForItemAtIndexPath(CollectionView&,
                                                                           CollectionViewLayout&,
                                                                           const IndexPath&) {
    return Size{tileSide(), tileSide()};
}

// ---- Platform information

void QVDiscoveryPlatformInfoCollectionViewCell::init() {
    CollectionViewCell::init();
    auto content = contentView();
    containerView = View::make<View>(content->bounds());
    containerView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    containerView->layer().setCornerRadius(2);
    containerView->setClipsToBounds(true);
    content->addSubview(containerView);
    platformInfoImageView = View::make<ImageView>(containerView->bounds());
    platformInfoImageView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    platformInfoImageView->setContentMode(ContentMode::ScaleAspectFill);
    platformInfoImageView->setImage(
        platform::media::Image::named("discovery_platform_info_small_default"));
    containerView->addSubview(platformInfoImageView);
    titleLabel = View::make<Label>(
        Rect{8, 0, containerView->bounds().width() - 16, containerView->bounds().height()});
    titleLabel->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    titleLabel->setFont(QVFont::fontSize(14));
    titleLabel->setTextColor(Color::white());
    containerView->addSubview(titleLabel);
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

void QVDiscoveryPlatformInfoCollectionViewCell::setListItem(
    std::shared_ptr<QVDiscoveryPlatformInfoListItem> item) {
    listItem_ = std::move(item);
    if (!listItem_) return;
    QVImageLoader::setImageWithURL(platformInfoImageView, listItem_->imageUrl,
                                   "discovery_platform_info_small_default");
    titleLabel->setText(listItem_->title);
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    const std::string key = QVDiscoveryOperationKey(index);
    const auto stored = defaults.stringForKey(key);
    if (!stored) {
        defaults.setObject(listItem_->redPointId, key);
        defaults.synchronize();
        tagImageView->setHidden(true);
    } else {
        tagImageView->setHidden(*stored == listItem_->redPointId);
    }
}

void QVDiscoveryPlatformInfoCollectionViewCell::platformClickEvent() {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    const std::string key = QVDiscoveryOperationKey(index);
    const auto stored = defaults.stringForKey(key);
    if (!listItem_) {
        defaults.removeObjectForKey(key);
        defaults.synchronize();
        tagImageView->setHidden(true);
    } else if (!stored || *stored != listItem_->redPointId) {
        defaults.setObject(listItem_->redPointId, key);
        defaults.synchronize();
        tagImageView->setHidden(true);
    }
    if (platformClickBlock) platformClickBlock(listItem_);
}

QVDiscoveryPlatformInfoCell::QVDiscoveryPlatformInfoCell(TableViewCellStyle style,
                                                         std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVDiscoveryPlatformInfoCell::registerNib() {
    discoveryRegisterRow<QVDiscoveryPlatformInfoCell>(kReuseIdentifier);
}

Size QVDiscoveryPlatformInfoCell::itemSize() {
    const double W = QVDeviceInfo::screenWidth();
    const double w = (W - (discoveryIsSmallScreen() ? 40 : 50)) / 2;
    return Size{std::ceil(w), std::ceil(65 * w / 162)};
}

double QVDiscoveryPlatformInfoCell::cellHeight() {
    const double W = QVDeviceInfo::screenWidth();
    const double w = (W - (discoveryIsSmallScreen() ? 40 : 50)) / 2;
    return 96 + std::ceil(2 * (65 * w / 162)) + 10;
}

void QVDiscoveryPlatformInfoCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    const double W = QVDeviceInfo::screenWidth();
    setFrame(Rect{0, 0, W, cellHeight()});
    auto content = contentView();
    content->setBackgroundColor(Color::white());
    discoverySectionTitle(content, "平台信息");
    const double m = discoveryMargin();
    const auto item = itemSize();
    collectionView = discoveryStrip(
        content, Rect{m, kDiscoverySectionTitleHeight + 8, W - 2 * m, 2 * item.height + 10},
        std::max(0.0, std::floor(W - 2 * m - 2 * item.width)), "discoveryPlatformStrip");
    auto layout =
        std::static_pointer_cast<CollectionViewFlowLayout>(collectionView->collectionViewLayout());
    layout->setMinimumLineSpacing(10);
}

void QVDiscoveryPlatformInfoCell::awakeFromNib() {
    collectionView->registerClass<QVDiscoveryPlatformInfoCollectionViewCell>(
        QVDiscoveryPlatformInfoCollectionViewCell::kReuseIdentifier);
    auto self = std::static_pointer_cast<QVDiscoveryPlatformInfoCell>(shared_from_this());
    collectionView->setDataSource(std::static_pointer_cast<CollectionViewDataSource>(self));
    collectionView->setDelegate(std::static_pointer_cast<CollectionViewDelegate>(self));
}

void QVDiscoveryPlatformInfoCell::setPlatformInfoList(QVDiscoveryPlatformInfoList list) {
    platformInfoList_ = std::move(list);
    collectionView->reloadData();
}

void QVDiscoveryPlatformInfoCell::handlePlatformItemEvent(
    long position, const std::shared_ptr<QVDiscoveryPlatformInfoListItem>& item) {
    static const char* const events[] = {"discovery01016", "discovery01017", "discovery01018",
                                         "discovery01019"};
    if (auto event = discoveryPositionEvent(events, std::size(events), position))
        QVBuriedPointTool::discoveryModuleBuriedPointEvent(
            event, item ? std::optional<std::string>(item->imageUrl) : std::nullopt);
    if (platformEventBlock) platformEventBlock(item);
}

long QVDiscoveryPlatformInfoCell::collectionView_numberOfItemsInSection(CollectionView&, long) {
    return platformInfoList_.empty() ? kDiscoveryPlatformPlaceholders
                                     : static_cast<long>(platformInfoList_.size());
}

std::shared_ptr<CollectionViewCell>
QVDiscoveryPlatformInfoCell::collectionView_cellForItemAtIndexPath(CollectionView& cv,
                                                                   const IndexPath& indexPath) {
    auto item = std::dynamic_pointer_cast<QVDiscoveryPlatformInfoCollectionViewCell>(
        cv.dequeueReusableCellWithReuseIdentifier(
            QVDiscoveryPlatformInfoCollectionViewCell::kReuseIdentifier, indexPath));
    if (!item) return nullptr;
    const long position = indexPath.item();
    std::weak_ptr<QVDiscoveryPlatformInfoCell> weak =
        std::static_pointer_cast<QVDiscoveryPlatformInfoCell>(shared_from_this());
    item->platformClickBlock =
        [weak, position](const std::shared_ptr<QVDiscoveryPlatformInfoListItem>& record) {
            if (auto row = weak.lock()) row->handlePlatformItemEvent(position, record);
        };
    item->index = position;
    item->clickButton->setAccessibilityIdentifier("discoveryPlatformItem" +
                                                  std::to_string(position));
    if (position >= 0 && position < static_cast<long>(platformInfoList_.size()))
        item->setListItem(platformInfoList_[static_cast<std::size_t>(position)]);
    return item;
}

Size QVDiscoveryPlatformInfoCell::collectionView_layout_sizeForItemAtIndexPath(
    CollectionView&, CollectionViewLayout&, const IndexPath&) {
    return itemSize();
}
