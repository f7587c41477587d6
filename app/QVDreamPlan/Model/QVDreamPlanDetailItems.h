#pragma once
// The records of one dream plan's detail reply, as its parser fills them and the detail page,
// its cards and its dialogs show them. Display texts (money with "元", labelled dates,
// picture names) are formed by the parser; amounts the page compares are exact (QVMoney).
//
// Plain holders; main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "QVBaseLib/QVUtils/QVMoney.h"

// The state of a plan ("dreamStatus"); 0 and values not listed show no state card.
enum QVDreamPlanStatus : std::uint64_t {
    QVDreamPlanStatusNone = 0,
    QVDreamPlanStatusSaving = 1,
    QVDreamPlanStatusFinished = 2,
    QVDreamPlanStatusStopped = 3,
    QVDreamPlanStatusExpired = 4,
};

// The state group of a plan as the history lists and the detail page know it ("dataType").
enum QVDreamPlanAssetsDetailListType : std::uint64_t {
    QVDreamPlanAssetsDetailListTypeSaving = 1,
    QVDreamPlanAssetsDetailListTypeFinished = 2,
    QVDreamPlanAssetsDetailListTypeStopped = 3,
};

inline constexpr const char KQVDreamPlanStopFaceIconName[] = "dreamPlan_stop_face_icon";
inline constexpr const char KQVDreamPlanStatusStoppedTitle[] = "提前终止";
inline constexpr const char KQVDreamPlanStatusExpiredTitle[] = "到期未完成";

struct QVDreamPlanDetailItem {
    QVMoney currentAssert;  // the user's demand balance, rounded to the fen
    std::uint64_t dreamStatus = 0;
    QVMoney surplusMoney;  // goal minus saved; negative when more than the goal was saved
    std::int64_t showOperationStatus = 0;
    std::string dreamPlanIntroduceUrl;
    std::int64_t dreamPlanSavingCount = 0;
};

struct QVDreamPlanDetailProgerssItem {
    std::string dreamPlanTitle;
    std::string goalDate;
    std::string dreamPlanTips;
    std::string dreamPlanPeriod;
    std::string backgroundImageUrl;
    double progressFloat = 0;  // a fraction for drawing only, never for money
    std::string dreamPlanTipsImageName;
    std::string surplusMoney;  // "还需: %@元"
};

struct QVDreamPlanDetailOpreationItem {
    std::string operationImageUrl;
    std::string operationLinkUrl;
};

// Stands for the save-in slider card in the page's rows; carries nothing a screen reads.
struct QVDreamPlanDetailSavingMoneyItem {};

struct QVDreamPlanDeatilSavingMoneyTipsItem {
    std::string tipsDescription;  // "只需再攒%@元就可以达成梦想了哦！"
};

struct QVDreamPlanDetailAccelerateItem {
    std::string savedMoney;  // "累计已攒入%@元"
};

// A plan's automatic turn-in state, mapped by name from "autoTurnInInfo".
struct QVDreamPlanAutoTurnInItem {
    std::uint64_t autoTurnInType = 0;    // 1: a turn-in is set up
    std::uint64_t manualTurnInType = 0;  // 1: the manual button reads "手动加速"
    std::uint64_t lastDealingType = 0;   // 1: the last deposit is processing (save-in off)
    std::uint64_t dealingType = 0;       // 1: a turn-in is processing (stopping refused)
    std::string lastDealingTips;

    // Members of another type keep their defaults.
    static std::shared_ptr<QVDreamPlanAutoTurnInItem> fromJSON(const nlohmann::json& info);
};

struct QVDreamPlanDetailFinishedItem {
    std::string dreamPlanCreateTime;
    std::string dreamPlanStopTime;
    std::string dreamPlanCreateTitle;
    std::string dreamPlanStopTitle;
    std::string dreamPlanStopSubTitle;
};

struct QVDreamPlanDetailStopItem {
    std::string goalMoney;             // "已攒金额: %@元" (the saved amount)
    std::string dreamPlanCreateTime;   // "梦想添加时间: %@"
    std::string dreamPlanStopTime;     // "梦想终止时间: %@"
    std::string dreamPlanStatusTitle;  // "梦想计划状态: %@"
    std::string dreamPlanStopDescription;
};

struct QVDreamPlanDetailDialogStopItem {
    std::string stopTitle;
    std::string stopSubTitle;
};
