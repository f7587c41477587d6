/*
 * Lays out one article row in code and fills it from a shared record. init() builds the subviews
 * with fixed positions and widths taken from the screen; setDiscoveryOperationInfo then only
 * changes their content, so it needs init() to have run.
 */
#include "QVDiscovery/View/MediaReports/QVMediaReportsCell.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVDiscovery/View/QVDiscoveryRowLayout.h"

using namespace platform::ui;

namespace {

std::shared_ptr<Label> mediaReportsLabel(const std::shared_ptr<View>& parent, const Rect& frame,
                                         double size, std::uint32_t colour) {
    auto label = View::make<Label>(frame);
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(colour));
    parent->addSubview(label);
    return label;
}

}  // namespace

QVMediaReportsCell::QVMediaReportsCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVMediaReportsCell::registerNib() { QVRegisterViewNib<QVMediaReportsCell>(kReuseIdentifier); }

void QVMediaReportsCell::init() {
    TableViewCell::init();
    auto content = QVDiscoveryRowSetUp(*this, cellHeight());
    const double W = QVDeviceInfo::screenWidth();
    iconImageView = View::make<ImageView>(Rect{15, 12, 88, 66});
    iconImageView->setContentMode(ContentMode::ScaleAspectFill);
    // Aspect fill can make the picture larger than its frame; clipping keeps it off the text.
    iconImageView->setClipsToBounds(true);
    content->addSubview(iconImageView);
    // The icon's right edge, 15 + 88 = 103, plus a gap of 10.
    const double x = 113;
    // Leaves a right margin of 15: on a screen 375 wide the title gets 375 - 113 - 15 = 247.
    titleUILabel = mediaReportsLabel(content, Rect{x, 10, W - x - 15, 20}, 15, 0xFF333333);
    titleUILabel->setAccessibilityIdentifier("mediaReportsTitle");
    summaryLabel = mediaReportsLabel(content, Rect{x, 32, W - x - 15, 30}, 12, 0xFF666666);
    summaryLabel->setNumberOfLines(2);
    sourceLabel = mediaReportsLabel(content, Rect{x, 66, 120, 16}, 11, 0xFF999999);
    // Ends at the same margin: at width 375 it runs from 260 to 360, clear of the source label,
    // which ends at 233.
    dateLabel = mediaReportsLabel(content, Rect{W - 115, 66, 100, 16}, 11, 0xFF999999);
    dateLabel->setTextAlignment(TextAlignment::Right);
    // Starts at the icon's left edge and runs to the screen's right edge, within the last half
    // point of the row.
    lineImageView = View::make<ImageView>(Rect{15, cellHeight() - 0.5, W - 15, 0.5});
    lineImageView->setBackgroundColor(QVColor::colorWithValue(0xFFE5E5E5));
    content->addSubview(lineImageView);
}

void QVMediaReportsCell::setDiscoveryOperationInfo(std::shared_ptr<QVDiscoveryOperationInfo> info) {
    discoveryOperationInfo_ = std::move(info);
    // A reused cell shows this report only: what it lacks is blank, never the last one's.
    const QVDiscoveryOperationInfo blank;
    // Binds to one of two existing objects without copying, which is why blank is a named local
    // that lives until the end of the method.
    const auto& i = discoveryOperationInfo_ ? *discoveryOperationInfo_ : blank;
    // Called even for an empty URL, since skipping it would leave a reused cell with its previous
    // picture.
    QVImageLoader::setImageWithURL(iconImageView, i.imageUrl, "discovery_banner_default");
    titleUILabel->setText(i.title);
    summaryLabel->setText(i.summary);
    sourceLabel->setText(i.source);
    dateLabel->setText(i.date);
}
