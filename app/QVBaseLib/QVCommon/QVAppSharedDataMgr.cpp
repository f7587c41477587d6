#include "QVBaseLib/QVCommon/QVAppSharedDataMgr.h"

QVAppSharedDataMgr& QVAppSharedDataMgr::sharedAppSharedDataMgr() {
    static QVAppSharedDataMgr* instance = new QVAppSharedDataMgr();
    return *instance;
}

void QVAppSharedDataMgr::updateTotalAssets(const std::string& totalAssets, double serverTime) {
    // A reply that left the server before the one already shown must not replace it.
    if (totalAssets_ && serverTime < totalAssetsServerTime_) return;
    totalAssetsServerTime_ = serverTime;
    totalAssets_ = totalAssets;
}

void QVAppSharedDataMgr::updateTotalEarnings(const std::string& totalEarnings, double serverTime) {
    if (totalEarnings_ && serverTime < totalEarningsServerTime_) return;
    totalEarningsServerTime_ = serverTime;
    totalEarnings_ = totalEarnings;
}

void QVAppSharedDataMgr::clearData() {
    totalEarnings_.reset();
    totalAssets_.reset();
    totalAssetsServerTime_ = 0;
    totalEarningsServerTime_ = 0;
}
