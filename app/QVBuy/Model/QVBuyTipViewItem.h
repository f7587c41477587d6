#pragma once
// The notice that must be confirmed before a payment, as the pay-status and routing
// replies carry it. A plain record; filled and read on the main thread.

#include <cstdint>
#include <string>

struct QVBuyTipViewItem {
    std::int64_t isShowTipViewStatus = 0;  // 1: show the notice before paying
    std::string tipViewTitle;
    std::string tipViewDescription;
};
