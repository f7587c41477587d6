#pragma once
// The user's latest total assets and total earnings, in memory only, so that the home
// tab, the account tab and the assets and earnings pages show the same figures.
//
// Main thread only. An update carrying an older server time than the figure already
// held is ignored (a late reply must not replace a newer figure); equal or newer times
// replace it. clearData() (logout) empties both.

#include <optional>
#include <string>

class QVAppSharedDataMgr {
  public:
    static QVAppSharedDataMgr& sharedAppSharedDataMgr();

    void updateTotalAssets(const std::string& totalAssets, double serverTime);
    void updateTotalEarnings(const std::string& totalEarnings, double serverTime);
    void clearData();

    const std::optional<std::string>& totalAssets() const { return totalAssets_; }
    double totalAssetsServerTime() const { return totalAssetsServerTime_; }
    const std::optional<std::string>& totalEarnings() const { return totalEarnings_; }
    double totalEarningsServerTime() const { return totalEarningsServerTime_; }

  private:
    QVAppSharedDataMgr() = default;
    std::optional<std::string> totalAssets_;
    double totalAssetsServerTime_ = 0;
    std::optional<std::string> totalEarnings_;
    double totalEarningsServerTime_ = 0;
};
