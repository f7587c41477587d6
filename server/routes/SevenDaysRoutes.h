#pragma once
// The seven-days plan's product page, reservation and exit, new protocol:
//   "v2/sevenDaysPlan/detail/info"     (GET)  the sale state for the caller (visitors too)
//   "v2/sevenDaysPlan/reserve"         (POST) books the next sale ("planTime" yyyy-MM-dd)
//   "v1/sevenDaysPlan/turnOut/info"    (GET)  today's exit limits
//   "v1/sevenDaysPlan/turnOut/submit"  (POST) an exit: "amount" (whole yuan), "password"
//                                             (MD5 of the payment password), "passwordType" 1
//
// The sale: every day (China time) a quota goes on sale at kSevenDaysSaleOpenHour; before
// that the plan waits for the sale (status 3, a user may reserve it), then it is on sale
// (1) until the quota is sold (2, the next sale is the next day's). The quota lives in the
// server's sale book; what is sold is the day's joins in the ledger, so the page's sold share
// moves with every join, and the join routes refuse what the page does not offer.
//
// Money: the user's holding is the ledger's product "sevenDays". An exit is one trade of kind
// "sevenDaysExit" moving exact fen from it to "demand" (the balance).
// An exit is a whole multiple of kSevenDaysExitBaseYuan and at most today's maximum: the
// holding in whole yuan, capped by kSevenDaysDailyExitLimitYuan less what was exited today.
//
// User state written here: "sevenDaysReservedDate" (the China date of the reserved sale).
// Account seeding (qv-sim's `account`, ServerCore::seedAccount): "sevenDaysFen" sets the
// seven-days holding in fen.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace qvserver {

class Router;

inline constexpr char kSevenDaysProduct[] = "sevenDays";
inline constexpr int kSevenDaysSaleOpenHour = 10;                   // China time
inline constexpr std::int64_t kSevenDaysDailyQuotaFen = 100000000;  // 1,000,000.00 yuan
inline constexpr std::int64_t kSevenDaysExitBaseYuan = 100;
inline constexpr std::int64_t kSevenDaysDailyExitLimitYuan = 50000;

// One day's sale as the routes see it at a moment.
struct SevenDaysSale {
    int saleStatus = 3;           // 1 on sale, 2 sold out, 3 waiting for the sale
    std::string saleDate;         // China date of today's sale (yyyy-MM-dd)
    std::int64_t quotaFen = 0;    // today's quota
    std::int64_t soldFen = 0;     // sold today
    std::int64_t nextSaleMs = 0;  // start of the next sale (today's when waiting)
    std::string nextSaleDate;     // its China date
};

class Ledger;

// The server's sale book: today's quota; the sold amount is the ledger's joins of the day
// (every user's), plus what a test says was sold before. Thread-safe.
class SevenDaysSaleBook {
  public:
    SevenDaysSale saleAt(std::int64_t nowMs, Ledger& ledger) const;
    // Tests: the quota of every day, and what is already sold today besides the ledger's joins.
    void setQuotaFen(std::int64_t fen);
    // Tests and the simulator: the China hour the sale opens every day.
    void setOpenHour(int hour);
    void setSoldTodayFen(std::int64_t nowMs, std::int64_t fen);

  private:
    mutable std::mutex mutex_;
    std::int64_t quotaFen_ = kSevenDaysDailyQuotaFen;
    int openHour_ = kSevenDaysSaleOpenHour;
    std::string soldDate_;
    std::int64_t soldFen_ = 0;
};

void registerSevenDaysRoutes(Router& router);

// The sale book of the server whose routes were registered on this router (null before).
std::shared_ptr<SevenDaysSaleBook> sevenDaysSaleBook(const Router& router);

}  // namespace qvserver
