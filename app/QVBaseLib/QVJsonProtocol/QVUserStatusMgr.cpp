#include "QVBaseLib/QVJsonProtocol/QVUserStatusMgr.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "platform/foundation/ProcessState.h"

QVUserStatusMgr& QVUserStatusMgr::sharedInstance() {
    return *platform::sharedInstance<QVUserStatusMgr>(
        "QVUserStatusMgr", [] { return std::shared_ptr<QVUserStatusMgr>(new QVUserStatusMgr()); });
}

void QVUserStatusMgr::updateUserStatusNetRequestForBuy(std::int64_t userStatusBuyRequestType) {
    // The request and its reader belong to the bind-cards feature; the shell hands them over.
    auto request = QVAppRoutes::shared().makeUserStatusRequest(false);
    if (!request) return;
    request->startRequestWithCompletionBlock(
        [this, userStatusBuyRequestType](bool failed, std::shared_ptr<QVBaseResponse> response,
                                         std::optional<QVRequestError> error) {
            // Callers hide their loading indicator on this, whatever the outcome.
            if (auto block = userStatusEventCallBackBlock_) block(2, std::nullopt);
            if (failed) {
                QVRequestError e = error.value_or(QVRequestError::errorWithNSError(std::nullopt));
                if (QVPortMgr::isKickedOffline(e.code())) return;  // answered elsewhere
                if (auto block = userStatusEventCallBackBlock_) block(1, e.messageForError());
                return;
            }
            handleUserStatusResponse(response, userStatusBuyRequestType);
        });
}

void QVUserStatusMgr::handleUserStatusResponse(const std::shared_ptr<QVBaseResponse>& response,
                                               std::int64_t userStatusBuyRequestType) {
    auto parser =
        QVAppRoutes::shared().readUserStatus(false, response ? response->data() : std::nullopt);
    if (!parser) return;

    if (parser->buyStatus == 1) {
        if (auto block = userStatusEventCallBackBlock_) {
            block(1, response ? response->message() : std::nullopt);
        }
        return;
    }
    switch (userStatusBuyRequestType) {
        case QVUserStatusRequestTypeBuy:
            handleUserStatusBuyRequestTypeCheck(*parser);
            break;
        case QVUserStatusRequestTypeBindAndPassword:
        case QVUserStatusRequestTypeBindAndPassword2:
            if (auto block = bindAndPasswordStautsCallBackBlock_) {
                block(parser->bindCardStatus, parser->paymentPasswordStatus);
            }
            break;
        case QVUserStatusRequestTypeStopPlan:
            if (auto block = userStopPlanStatusCallBackBlock_) {
                block(parser->bindCardStatus, parser->bankCardStatus,
                      parser->paymentPasswordStatus);
            }
            break;
        default:
            break;  // type 1 and unknown types end here
    }
}

void QVUserStatusMgr::handleUserStatusBuyRequestTypeCheck(const QVUserStatusInfo& parser) {
    if (parser.demandStatus == 1) {
        if (parser.bindCardStatus == 1) {
            if (auto block = tolvStatusCallBackBlock_) block(1);
        } else if (auto block = userStatusCallBackBlock_) {
            block(parser.bankCardStatus, std::nullopt);
        }
    } else if (parser.demandStatus == 2) {
        if (auto block = tolvStatusCallBackBlock_) block(2);
    }
}

void QVUserStatusMgr::updateUserStatusNetRequestForWithdrawal() {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    auto request = QVAppRoutes::shared().makeUserStatusRequest(true);
    if (!request) return;
    request->startRequestWithCompletionBlock([this](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        if (failed) {
            long code = response ? static_cast<long>(response->error()) : 0;
            if (QVPortMgr::isKickedOffline(code)) return;
            QVRequestError e = error.value_or(QVRequestError::errorWithNSError(std::nullopt));
            if (auto block = userStatusEventCallBackBlock_) block(1, e.messageForError());
            return;
        }
        handleUserStatusResponseForWithdrawal(response ? response->data() : std::nullopt);
    });
}

void QVUserStatusMgr::handleUserStatusResponseForWithdrawal(
    const std::optional<nlohmann::json>& data) {
    auto item = QVAppRoutes::shared().readUserStatus(true, data);
    if (!item) return;
    if (item->isBindCard != 0) {
        if (auto block = userStatusCallBackBlock_) block(5, std::nullopt);
    } else if (item->approvalStatus <= 4) {
        if (auto block = userStatusCallBackBlock_) block(item->approvalStatus, std::nullopt);
    }
}
