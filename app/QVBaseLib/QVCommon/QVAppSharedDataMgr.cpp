/*
 * Keeps two figures in memory, each with the server time of the reply it came from. The figures
 * are guarded separately, so a late assets reply has no effect on the earnings.
 */
#include "QVBaseLib/QVCommon/QVAppSharedDataMgr.h"

#include "platform/foundation/ProcessState.h"

QVAppSharedDataMgr& QVAppSharedDataMgr::sharedAppSharedDataMgr() {
    return *platform::sharedInstance<QVAppSharedDataMgr>("QVAppSharedDataMgr", [] {
        return std::shared_ptr<QVAppSharedDataMgr>(new QVAppSharedDataMgr());
    });
}

// The first figure after start or clearData() is taken whatever its time. With time 100 held, a
// reply of 99 is dropped and another of 100 replaces it.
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
