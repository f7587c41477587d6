#pragma once
// Rows of the rent or mortgage plan list and of a plan's payment records; every text as
// the server sent it ("" when missing). Main thread only.

#include <cstdint>
#include <string>

struct QVRentOrMortgagePlanListInfoItem {
    std::string planTitle;
    std::string planAmount;
    // 1 when another plan may be added.
    std::int64_t showAddNewPlanStatus = 0;
};

struct QVRentOrMortgagePlanListItem {
    std::string bankInfo;
    std::string nextDate;
    std::string planTitle;
    std::string planDateAndAmount;
    std::string rentOrMortgagePlanId;
    // 1 rent, 2 mortgage.
    std::int64_t planType = 0;
};

struct QVRentOrMortgagePlanRecordListItem {
    // The paging cursor: the next page starts after it.
    std::string indexId;
    std::string recordId;
    std::string recordTime;
    std::string recordTitle;
    std::uint64_t tradeType = 0;
    std::string recordAmount;
    std::string houseRecordId;
    std::uint64_t tradeStatus = 0;
    std::string recordDescription;
    std::string pageTitle;
};
