#pragma once
// The records the seven-days purchase information fills besides the limits
// (QVMinInvestAmountItem.h): sale state, agreement, bottom tips, the operation banner and
// the grey spacer's marker. The compliance overlay's record is the purchase flow's
// (QVComplianceLayerItem, QVBuy/Model/QVBuyRecords.h).
//
// Plain records; main thread like their readers.

#include <cstdint>
#include <string>

#include "QVSevenDaysPlan/Model/ItemModel/PurchaseInfo/QVMinInvestAmountItem.h"

// "productSaleInfo".
struct QVProductSaleInfoItem {
    std::int64_t productSaleStatus = 0;  // 2: today's quota is sold out
    std::string productSaleTips;         // the sale notice's scrolling text
};

// "protocolInfo".
struct QVProtocolInfoItem {
    std::string protocolContent;  // carried, never shown
    std::string protocolLinkUrl;  // the page the agreement link opens
};

// "bottomTips".
struct QVBottomTipsItem {
    std::string bottomTips;
};

// The operation banner ("operationInfo.operationImageUrl", "operationInfo.operationContent",
// "operationInfo.showStatus") and the page's switches from the top level.
struct QVExperienceOperationItem {
    std::string operationImageUrl;
    std::string operationContent;
    std::string buttonImageUrl;            // picture over the join button; may be empty
    std::int64_t showStatus = 0;           // 1: the banner row, else the grey spacer
    std::int64_t showMySevenDaysPlan = 0;  // 1: the "我的7天计划" bar item
};

// The grey spacer row: its class alone tells the row kind.
struct QVArticleGreyItem {};
