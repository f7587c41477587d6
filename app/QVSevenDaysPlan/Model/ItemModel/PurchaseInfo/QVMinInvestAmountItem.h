#pragma once
// The join limits of the seven-days plan, from the purchase information. The server sends
// whole yuan (numbers or numeric texts); they are held as exact money, so every limit the
// join page and the amount ruler compare is exact. yuan() gives the whole-yuan count the
// ruler works in.
//
// A plain record; main thread like its readers.

#include <cstdint>

#include "QVBaseLib/QVUtils/QVMoney.h"

struct QVMinInvestAmountItem {
    QVMoney minInvestAmount;   // least amount of a join; the page's start amount
    QVMoney baseAmount;        // a join is a whole multiple of it
    QVMoney planBalance;       // quota still open in the plan today
    QVMoney amountToInvest;    // the user's money that can pay today
    QVMoney singleLimitMoney;  // single limit of the bound card; 0 when none

    // Whole yuan of a limit (limits are whole yuan; fen below a yuan are dropped).
    static constexpr std::int64_t yuan(QVMoney amount) { return amount.fen() / 100; }
    static constexpr QVMoney fromYuan(std::int64_t yuan) { return QVMoney::fromFen(yuan * 100); }
};
