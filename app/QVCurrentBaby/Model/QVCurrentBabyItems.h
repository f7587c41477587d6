#pragma once
// The current product's records, filled from the detail reply ("project/v5/loadDemandDetail")
// and the reservation reply. Texts are kept as the server sends them (numbers as their
// text); the cells add units and styling.
//
// Every record derives from QVCurrentBabyRecord so that the page's row list can hold them
// side by side and the presenter can tell them apart by class. The row records are the
// detail parser's own objects, refilled by each parse.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class QVCurrentBabyRecord {
  public:
    virtual ~QVCurrentBabyRecord() = default;
};

// The rows of the page, in display order; the manager refills it in place.
using QVCurrentBabyRowList = std::vector<std::shared_ptr<QVCurrentBabyRecord>>;

// The product and the page's state.
class QVCurrentBabyInfoItem : public QVCurrentBabyRecord {
  public:
    bool isLoadByCache = false;
    // 1 introduction layout, 2 full layout.
    std::int64_t userType = 0;
    double iosScale = 0;
    // 1 on sale, 2 not started, 3 not started and reserved by this user.
    std::uint64_t demandStatus = 0;
    // Sale start, seconds since 1970.
    double startTime = 0;
    // The reply's server time, milliseconds since 1970.
    std::int64_t serverTime = 0;
    std::string whyChooseMeLinkUrl;
    std::string overallGuaranteeUrl;
    std::string whyChooseMeDescription;
    std::int64_t newInterestStatus = 0;
};

// The head of the full layout.
class QVCurrentBabyTopItem : public QVCurrentBabyRecord {
  public:
    std::string hisAnnualizedRateRate;
    std::string hisAnnualizedRateTitle;
    std::string extremeIncome;
    std::string extremeIncomeTitle;
};

// The figures shared by the introduction head and the turnover row (filled from the same
// keys).
struct QVCurrentBabyFigureFields {
    std::int64_t complianceStatus = 0;
    std::string productAverAmount;
    std::string productAverAmountDescription;
    std::string productAverOwner;
    std::string productAverOwnerDescription;
    std::int64_t productAverAmountJumpType = 0;
    std::int64_t productAverOwnerJumpType = 0;
    std::string productAverAmountJumpUrl;
    std::string productAverOwnerJumpUrl;
    std::string accumulatedTurnover;
    std::string registNumber;
};

// The head of the introduction layout.
class QVCurrentBabyUnloginTopItem : public QVCurrentBabyRecord, public QVCurrentBabyFigureFields {};

// The turnover row of the full layout.
class QVCurrentBabyAccumulateItem : public QVCurrentBabyRecord, public QVCurrentBabyFigureFields {};

// One chart point.
class QVRateItem {
  public:
    std::string date;
    std::string rate;
};

// The rate chart row.
class QVCurrentBabyRatesItem : public QVCurrentBabyRecord {
  public:
    std::int64_t userType = 0;
    std::string extremePolylineTitle;
    std::uint64_t homeAddRateType = 0;
    std::string addRateIntroduceUrl;
    std::vector<std::shared_ptr<QVRateItem>> rateItemList;
    void clear() { rateItemList.clear(); }
};

// One information entry.
class QVDisplayInformationItem {
  public:
    std::string informationTitle;
    std::string informationLinkUrl;
    std::string informationDescription;
    std::string informationImageIconUrl;
};

// The information entries of the full layout.
class QVCurrentBabyBottomItem : public QVCurrentBabyRecord {
  public:
    std::vector<std::shared_ptr<QVDisplayInformationItem>> displayInformationItemList;
    void clear() { displayInformationItemList.clear(); }
};

// The tip line under the introduction head (HTML); its row is shown only when not empty.
class QVCurrentBabyUnloginEarningRateItem : public QVCurrentBabyRecord {
  public:
    std::string demandTopTips;
};

// The comparison pictures of the introduction layout: a JSON array (its entries should be
// address texts; others are skipped by the cell), absent when the reply has none.
class QVCurrentBabyCompareItem : public QVCurrentBabyRecord {
  public:
    std::optional<nlohmann::json> imageUrlList;
};

// The floating operations entry.
class QVCurrentBabyOperationsItem {
  public:
    // 1 show.
    std::int64_t showStatus = 0;
    // 1 seven-days plan page, 2 add-rate plan page, 3 web link.
    std::uint64_t jumpType = 0;
    std::string imageUrl;
    std::string linkUrl;
};

// The reservation's answer.
class QVReserveInvestmentItem {
  public:
    std::string appointmentTips;
};
