#include "QVHome/View/QVHomeBannerCell.h"

#include <cmath>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVUtils/QVCountTimeTimer.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"

using namespace platform::ui;

QVHomeBannerCell::QVHomeBannerCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}
QVHomeBannerCell::~QVHomeBannerCell() = default;
void QVHomeBannerCell::init() { TableViewCell::init(); }
void QVHomeBannerCell::registerNib() {
    if (QVBaseUICommon::hasNib(kReuseIdentifier)) return;
    QVBaseUICommon::registerNib(kReuseIdentifier, [] {
        return std::vector<std::shared_ptr<View>>{View::make<QVHomeBannerCell>()};
    });
}
double QVHomeBannerCell::cellHeight() {
    if (QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize4S) return 152;
    return std::ceil(198 * QVDeviceInfo::uiScaleForWidth());
}
void QVHomeBannerCell::setBannerItems(const QVHomeBannerList& bannerItems) {
    bannerItems_ = bannerItems;
}
void QVHomeBannerCell::handleBannerTapEvent(const std::shared_ptr<View>&) {}
void QVHomeBannerCell::bannerChangeEvent() {}
void QVHomeBannerCell::layoutSubviews() { TableViewCell::layoutSubviews(); }
void QVHomeBannerCell::scrollViewDidScroll(ScrollView&) {}
void QVHomeBannerCell::scrollViewWillBeginDragging(ScrollView&) {}
void QVHomeBannerCell::scrollViewDidEndDragging(ScrollView&, bool) {}
QVCountTimeTimer& QVHomeBannerCell::countTimeTimer() {
    if (!countTimeTimer_) countTimeTimer_ = std::make_unique<QVCountTimeTimer>();
    return *countTimeTimer_;
}
void QVHomeBannerCell::layoutBannerViews() {}
