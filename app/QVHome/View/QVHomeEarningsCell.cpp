#include "QVHome/View/QVHomeEarningsCell.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVUtils/QVCountTimeTimer.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"

using namespace platform::ui;

QVHomeEarningsCell::QVHomeEarningsCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

QVHomeEarningsCell::~QVHomeEarningsCell() = default;

void QVHomeEarningsCell::init() { TableViewCell::init(); }

void QVHomeEarningsCell::registerNib() {
    if (QVBaseUICommon::hasNib(kReuseIdentifier)) return;
    QVBaseUICommon::registerNib(kReuseIdentifier, [] {
        return std::vector<std::shared_ptr<View>>{View::make<QVHomeEarningsCell>()};
    });
}

double QVHomeEarningsCell::cellHeight() {
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
            return 170;
        case KQVDeviceScreenSize5S:
            return 202;
        case KQVDeviceScreenSize6Plus:
            return 268;
        default:
            return 242;
    }
}

void QVHomeEarningsCell::awakeFromNib() {}
void QVHomeEarningsCell::setTotalAssets(const std::optional<std::string>& totalAssets) {
    totalAssets_ = totalAssets.value_or("");
}
void QVHomeEarningsCell::setTotalEarnings(const std::optional<std::string>& totalEarnings) {
    totalEarnings_ = totalEarnings.value_or("");
}
void QVHomeEarningsCell::setYesterdayEarnings(const std::string& yesterdayEarnings) {
    yesterdayEarnings_ = yesterdayEarnings;
}
void QVHomeEarningsCell::setExperienceGoldItem(std::shared_ptr<QVHomeExperienceGlodItem> item) {
    experienceGoldItem_ = std::move(item);
}
void QVHomeEarningsCell::setHomeEarningsItem(const std::shared_ptr<QVHomeEarningsItem>& item) {
    homeEarningsItem_ = item;
}
void QVHomeEarningsCell::setIsHiddenAmount(bool hidden) { isHiddenAmount_ = hidden; }
QVCountTimeTimer& QVHomeEarningsCell::animationTimeTimer() {
    if (!animationTimeTimer_) animationTimeTimer_ = std::make_unique<QVCountTimeTimer>();
    return *animationTimeTimer_;
}
std::shared_ptr<platform::NumberFormatter> QVHomeEarningsCell::animationNumberFormatter() {
    return animationNumberFormatter_;
}
const std::vector<platform::media::ImagePtr>& QVHomeEarningsCell::walletImagesArray() {
    if (!walletImagesArray_) walletImagesArray_.emplace();
    return *walletImagesArray_;
}
void QVHomeEarningsCell::handleYesterdayEarningsButtonEvent() {}
void QVHomeEarningsCell::handleTotalAssetsButtonEvent() {}
void QVHomeEarningsCell::handleTotalEarningsButtonEvent() {}
void QVHomeEarningsCell::showHiddenAction() {}
AttributedString QVHomeEarningsCell::getAttributedStringWithStarFont(const Font&, double) {
    return AttributedString(QVHomeStar);
}
void QVHomeEarningsCell::
    handleHomeEarningsStatusExperienceGoldCalculatingAndEarningTomorrowEventWithItem(
        const std::shared_ptr<QVHomeEarningsItem>&) {}
void QVHomeEarningsCell::handleHomeEarningsStatusMakeMoneyForInvestmentEventWithItem(
    const std::shared_ptr<QVHomeEarningsItem>&) {}
void QVHomeEarningsCell::handleHomeEarningsStatusNoEarningsEventWithItem(
    const std::shared_ptr<QVHomeEarningsItem>&) {}
void QVHomeEarningsCell::handleHomeEarningsStatusEarningsTomorrowEventWithItem(
    const std::shared_ptr<QVHomeEarningsItem>&) {}
void QVHomeEarningsCell::handleHomeEarningsStatusEarningCalculatingShowTomorrowEventWithItem(
    const std::shared_ptr<QVHomeEarningsItem>&) {}
void QVHomeEarningsCell::animationWithImageArray(const std::vector<platform::media::ImagePtr>&) {}
void QVHomeEarningsCell::drawTotal(const std::shared_ptr<Label>&, const std::string&) {}
void QVHomeEarningsCell::drawYesterdayEarnings() {}
const AttributedString& QVHomeEarningsCell::hiddenYesterdayString() {
    if (!hiddenYesterdayString_) hiddenYesterdayString_ = AttributedString(QVHomeStar);
    return *hiddenYesterdayString_;
}
const AttributedString& QVHomeEarningsCell::hiddenTotalString() {
    if (!hiddenTotalString_) hiddenTotalString_ = AttributedString(QVHomeStar);
    return *hiddenTotalString_;
}
