// The reply parsers of the dream plan with its automatic turn-in, the salary plan and the
// rent-or-mortgage plan. Each input reaches every parser below (see ReplyParsers.h).

#include <cstdint>

#include "QVDreamPlan/Model/ProtocolModel/QVAutoTurnIn/QVAutoTurnInRequests.h"
#include "QVDreamPlan/Model/QVDreamPlanCreateRequests.h"
#include "QVDreamPlan/Model/QVDreamPlanDetailRequests.h"
#include "QVDreamPlan/Model/QVDreamPlanListRequests.h"
#include "QVDreamPlan/Model/QVDreamPlanPhotoTemplateRequests.h"
#include "QVDreamPlan/Model/QVDreamPlanSaveInRequests.h"
#include "QVRentOrMortgagePlan/Model/NewProtocolModel/QVRentOrMortgagePlanDetailRequests.h"
#include "QVRentOrMortgagePlan/Model/NewProtocolModel/QVRentOrMortgagePlanSettingRequests.h"
#include "QVRentOrMortgagePlan/Model/ProtocolModel/QVRentOrMortgagePlanProtocolRequests.h"
#include "QVSalaryPlan/Model/NewProtocolModel/QVSalaryPlanDetailRequests.h"
#include "QVSalaryPlan/Model/NewProtocolModel/QVSalaryPlanRecordsRequests.h"
#include "QVSalaryPlan/Model/NewProtocolModel/QVSalaryPlanSettingRequests.h"
#include "QVSalaryPlan/Model/ProtocolModel/QVSalaryPlanModifyPlanBuilder.h"
#include "fuzz/ReplyParsers.h"

// Before any parser runs, replayReply checks that the decoded reply is no deeper than
// platform::Json::kMaxDepth. Depth counts nested objects and arrays: in {"a":[1]} the number
// counts 0, the array 1 and the object 2.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return qvfuzz::replayReply(data, size, [](const qvfuzz::Reply& reply) {
        // The comma fold runs these from left to right, so a parser that aborts keeps the later
        // ones, and the older-protocol list below, from seeing that input. When a crash is being
        // traced, the list order tells which parsers had already finished.
        qvfuzz::toNewProtocolParsers<
            QVAutoTurnInComputeParser, QVAutoTurnInManageParser, QVAutoTurnInSettingInfoParser,
            QVAutoTurnInUpdateParser, QVDreamPlanAutoTurnInAddParser, QVDreamPlanDetailParser,
            QVDreamPlanUpdateBgImageParser, QVDreamPlanAssetsDetailParser,
            QVPhotosTemplateListParser, QVDreamPlanStopParser, QVRentOrMortgagePlanDetailParser,
            QVRentOrMortgagePlanStopPlanParser, QVRentOrMortgagePlanLoadSettingDataParser,
            QVSalaryPlanAlreadySettingParser, QVSalaryPlanStopPlanParser,
            QVSalaryPlanTradeRecordParser, QVSalaryPlanAddPlanParser, QVSalaryPlanSettingParser>(
            reply);
        // These read the envelope themselves, so they get reply.whole rather than the extracted
        // data. After the last of them the lambda returns and replayReply runs the main loop until
        // it is idle, which keeps work queued for one input from spilling into the next.
        qvfuzz::toOlderProtocolParsers<
            QVDreamPlanCreatParser, QVDreamPlanSettingParser, QVDreamPlanListParser,
            QVDreamPlanSavingMoneyParser, QVRentOrMortgagePlanListParser,
            QVRentOrMortgagePlanRecordListParser, QVRentOrMortgagePlanSettingResultParser,
            QVSalaryPlanModifyPlanParser, QVRentOrMortgagePlanAddPlanParser,
            QVRentOrMortgagePlanModifyPlanParser>(reply);
    });
}
