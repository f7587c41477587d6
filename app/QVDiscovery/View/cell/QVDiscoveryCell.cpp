/*
 * Lays out one event row with fixed offsets from the top and a picture whose height follows the
 * screen width. init creates the views and must run before setDiscoveryItem, which fills them for
 * each record the cell shows. cellHeight, the layout in init and the picture all rest on
 * imageHeight, so a change to one offset has to be carried into the sum.
 */
#include "QVDiscovery/View/cell/QVDiscoveryCell.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVDiscovery/View/QVDiscoveryRowLayout.h"

using namespace platform::ui;

QVDiscoveryCell::QVDiscoveryCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVDiscoveryCell::registerNib() { QVRegisterViewNib<QVDiscoveryCell>(kReuseIdentifier); }

double QVDiscoveryCell::imageHeight() {
    const double W = QVDeviceInfo::screenWidth();
    // The subtracted 30 or 40 is twice QVDiscoveryMargin(). At width 375 this gives 335 * 23 / 67
    // = 115, and a row of 229.
    return (W - (QVDiscoveryIsSmallScreen() ? 30 : 40)) * 23 / 67;
}

// 25 above the title, 26 title, 20 summary, 10 gap, the picture, 25 and 8 below.
double QVDiscoveryCell::cellHeight() { return 114 + imageHeight(); }

void QVDiscoveryCell::init() {
    TableViewCell::init();
    auto content = QVDiscoveryRowSetUp(*this, cellHeight());
    const double W = QVDeviceInfo::screenWidth();
    const double m = QVDiscoveryMargin();
    itemTitleLabel = View::make<Label>(Rect{m, 25, W - 2 * m, 26});
    itemTitleLabel->setFont(QVFont::fontSize(17));
    itemTitleLabel->setTextColor(QVColor::colorWithValue(0xFF333333));
    itemTitleLabel->setAccessibilityIdentifier("discoveryEventTitle");
    content->addSubview(itemTitleLabel);
    itemSubTitleLabel = View::make<Label>(Rect{m, 51, W - 2 * m, 20});
    itemSubTitleLabel->setFont(QVFont::fontSize(13));
    itemSubTitleLabel->setTextColor(QVColor::colorWithValue(0xFF999999));
    content->addSubview(itemSubTitleLabel);
    itemImageView = View::make<ImageView>(Rect{m, 81, W - 2 * m, imageHeight()});
    itemImageView->setContentMode(ContentMode::ScaleAspectFill);
    content->addSubview(itemImageView);
    // The separator takes the last 8 points, which leaves 25 between the picture and it.
    itemHLineView = View::make<View>(Rect{0, cellHeight() - 8, W, 8});
    itemHLineView->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    content->addSubview(itemHLineView);
}

void QVDiscoveryCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    itemImageView->layer().setCornerRadius(3);
    // The corner radius cuts the picture itself only when the view clips to its bounds.
    itemImageView->setClipsToBounds(true);
}

void QVDiscoveryCell::setDiscoveryItem(std::shared_ptr<QVDiscoveryItem> item) {
    discoveryItem_ = std::move(item);
    // A reused cell shows this row only: what the row lacks is blank, never the last row's.
    const QVDiscoveryItem blank;
    // Binds to the local blank for a null item, so the lines below need no null checks.
    const QVDiscoveryItem& row = discoveryItem_ ? *discoveryItem_ : blank;
    QVImageLoader::setImageWithURL(itemImageView, row.imageUrl, "discovery_cell_new");
    itemTitleLabel->setText(row.eventTitle);
    itemSubTitleLabel->setText(row.eventSummary);
}
