#pragma once
// The rows of the home feed and the extras handed over with each data arrival.
//
// A row is whatever the data manager put in the list, as on the phone: a record held by
// its own class (std::shared_ptr<QVHomeNoticeItem>, ...), the banner array
// (QVHomeBannerList) or a spacer row, a dictionary with one number under KQVHomeUIType
// (QVHomeUITypeDictionary). The kind of a row is the type it holds; the presenter tests
// them in a fixed order and gives anything else an empty row.
//
// The extras dictionary holds, under the keys below, a std::shared_ptr of the record
// named by the key and, for visitors, the award picture's address as a std::string.

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct QVHomeBannerItem;

inline constexpr const char* KQVHomeUIType = "QVHomeUIType";

inline constexpr const char* KQVHomeActivityItem = "QVHomeActivityItem";
inline constexpr const char* KQVHomeRestrictionBuyItem = "QVHomeRestrictionBuyItem";
inline constexpr const char* KQVHomePlanLayerItem = "QVHomePlanLayerItem";
inline constexpr const char* KQVHomeUnloginAwardItem = "KQVHomeUnloginAwardItem";

// The numbers a spacer row carries under KQVHomeUIType.
enum QVHomeUITypeNumber : long {
    QVHomeUITypeSpliteArea = 1,
    QVHomeUITypeUnloginBlackArea = 2,
    QVHomeUITypeUnloginSpliteArea = 3,
    QVHomeUITypeScrollTip = 5,
};

using QVHomeRow = std::any;
using QVHomeRowList = std::vector<QVHomeRow>;
using QVHomeBannerList = std::vector<std::shared_ptr<QVHomeBannerItem>>;
using QVHomeUITypeDictionary = std::map<std::string, long>;
using QVHomeExtras = std::map<std::string, std::any>;

// A spacer row: {KQVHomeUIType: number}.
inline QVHomeRow QVHomeUITypeRow(long number) {
    return QVHomeUITypeDictionary{{KQVHomeUIType, number}};
}
