// The reservation names the sale by its day on the server's calendar, on a phone in any zone.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "QVSevenDaysPlan/Model/ProtocolModel/Info/QVSevenDaysPlanDetailRequests.h"
#include "platform/foundation/DateTime.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"

namespace {

class QVSevenDaysReservationDayTest : public QVCoreTest {};

TEST_F(QVSevenDaysReservationDayTest, TheSaleIsBookedByItsChinaDayInEveryZone) {
    constexpr std::int64_t kJan2 = 1767283200000;  // 2026-01-02 00:00 China time
    constexpr std::int64_t kHour = 3600 * 1000;
    const struct {
        const char* zone;
        std::int64_t saleMs;
        const char* planTime;
    } cases[] = {
        {"Asia/Shanghai", kJan2 + 10 * kHour, "2026-01-02"},
        {"America/New_York", kJan2 + 10 * kHour, "2026-01-02"},  // the phone still on 01-01
        {"America/New_York", kJan2 + 2 * kHour, "2026-01-02"},
        {"Pacific/Kiritimati", kJan2 + 22 * kHour, "2026-01-02"},  // the phone already on 01-03
        {"Europe/London", kJan2 - 1, "2026-01-01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.planTime);
        ASSERT_TRUE(platform::setDeviceTimeZone(c.zone));
        EXPECT_EQ(
            QVSevenDaysPlanReservationRequest::planTimeForSaleTime(static_cast<double>(c.saleMs)),
            c.planTime);
    }
}

}  // namespace
