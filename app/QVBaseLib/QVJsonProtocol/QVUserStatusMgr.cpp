/*
 * Runs the user-status checks and turns each answer into block calls. Both buy-check entry points
 * meet in startBuyCheck() and differ just in when their blocks are picked: the shared ones are
 * read at completion, handed-over ones are fixed at the start. A successful reply goes on to
 * answerBuyCheck(), which refuses the purchase or chooses the block by request type, with
 * answerBuyTypeCheck() deciding the plain buy case. The withdrawal check has a shorter path of its
 * own and answers through the shared blocks.
 */
#include "QVBaseLib/QVJsonProtocol/QVUserStatusMgr.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "platform/foundation/ProcessState.h"

QVUserStatusMgr& QVUserStatusMgr::sharedInstance() {
    // The constructor is private, so make_shared could not reach it and the factory calls new
    // itself.
    return *platform::sharedInstance<QVUserStatusMgr>(
        "QVUserStatusMgr", [] { return std::shared_ptr<QVUserStatusMgr>(new QVUserStatusMgr()); });
}

QVUserStatusMgr::CallBackBlocks QVUserStatusMgr::sharedBlocks() const {
    // The values are matched by position, so this order must follow the field order of
    // CallBackBlocks. They are copies: a block that replaces a shared one while running does not
    // change the set being answered.
    return {userStatusEventCallBackBlock_, userStatusCallBackBlock_, tolvStatusCallBackBlock_,
            bindAndPasswordStautsCallBackBlock_, userStopPlanStatusCallBackBlock_};
}

void QVUserStatusMgr::updateUserStatusNetRequestForBuy(std::int64_t userStatusBuyRequestType) {
    // The lambda holds a plain pointer to the manager, which relies on the manager living as long
    // as the process.
    startBuyCheck(userStatusBuyRequestType, [this] { return sharedBlocks(); });
}

void QVUserStatusMgr::updateUserStatusNetRequestForBuy(std::int64_t userStatusBuyRequestType,
                                                       CallBackBlocks blocks) {
    startBuyCheck(userStatusBuyRequestType, [blocks = std::move(blocks)] { return blocks; });
}

void QVUserStatusMgr::startBuyCheck(std::int64_t userStatusBuyRequestType,
                                    std::function<CallBackBlocks()> blocksAtCompletion) {
    // The request and its reader belong to the bind-cards feature; the shell hands them over.
    auto request = QVAppRoutes::shared().makeUserStatusRequest(false);
    // Without a request the check ends here and no block is called, not even with event 2.
    if (!request) return;
    request->startRequestWithCompletionBlock(
        [blocksAtCompletion = std::move(blocksAtCompletion), userStatusBuyRequestType](
            bool failed, std::shared_ptr<QVBaseResponse> response,
            std::optional<QVRequestError> error) {
            // Picked once per completion, so every call below answers the same set even when the
            // event 2 handler sets new shared blocks.
            const CallBackBlocks blocks = blocksAtCompletion();
            // Callers hide their loading indicator on this, whatever the outcome.
            if (auto block = blocks.userStatusEventCallBackBlock) block(2, std::nullopt);
            if (failed) {
                QVRequestError e = error.value_or(QVRequestError::errorWithNSError(std::nullopt));
                if (QVPortMgr::isKickedOffline(e.code())) return;  // answered elsewhere
                if (auto block = blocks.userStatusEventCallBackBlock) block(1, e.messageForError());
                return;
            }
            answerBuyCheck(blocks, response, userStatusBuyRequestType);
        });
}

void QVUserStatusMgr::handleUserStatusResponse(const std::shared_ptr<QVBaseResponse>& response,
                                               std::int64_t userStatusBuyRequestType) {
    answerBuyCheck(sharedBlocks(), response, userStatusBuyRequestType);
}

void QVUserStatusMgr::answerBuyCheck(const CallBackBlocks& blocks,
                                     const std::shared_ptr<QVBaseResponse>& response,
                                     std::int64_t userStatusBuyRequestType) {
    auto parser =
        QVAppRoutes::shared().readUserStatus(false, response ? response->data() : std::nullopt);
    // Nothing readable in the reply means silence after event 2: the caller gets neither a status
    // nor a failure message.
    if (!parser) return;

    // A buyStatus of 1 refuses before the request type is looked at, so the type's own block is
    // not called; the server's message goes to the event block instead.
    if (parser->buyStatus == 1) {
        if (auto block = blocks.userStatusEventCallBackBlock) {
            block(1, response ? response->message() : std::nullopt);
        }
        return;
    }
    switch (userStatusBuyRequestType) {
        case QVUserStatusRequestTypeBuy:
            answerBuyTypeCheck(blocks, *parser);
            break;
        case QVUserStatusRequestTypeBindAndPassword:
        case QVUserStatusRequestTypeBindAndPassword2:
            if (auto block = blocks.bindAndPasswordStautsCallBackBlock) {
                block(parser->bindCardStatus, parser->paymentPasswordStatus);
            }
            break;
        case QVUserStatusRequestTypeStopPlan:
            if (auto block = blocks.userStopPlanStatusCallBackBlock) {
                block(parser->bindCardStatus, parser->bankCardStatus,
                      parser->paymentPasswordStatus);
            }
            break;
        default:
            break;  // type 1 and unknown types end here
    }
}

void QVUserStatusMgr::handleUserStatusBuyRequestTypeCheck(const QVUserStatusInfo& parser) {
    answerBuyTypeCheck(sharedBlocks(), parser);
}

// Calls at most one block. For example, demandStatus 1 with bindCardStatus 1 gives tolvStatus (1);
// demandStatus 1 with bindCardStatus 0 and bankCardStatus 3 gives userStatus (3, none);
// demandStatus 2 gives tolvStatus (2) whatever the card fields say. Other demandStatus values call
// nothing.
void QVUserStatusMgr::answerBuyTypeCheck(const CallBackBlocks& blocks,
                                         const QVUserStatusInfo& parser) {
    if (parser.demandStatus == 1) {
        if (parser.bindCardStatus == 1) {
            if (auto block = blocks.tolvStatusCallBackBlock) block(1);
        } else if (auto block = blocks.userStatusCallBackBlock) {
            block(parser.bankCardStatus, std::nullopt);
        }
    } else if (parser.demandStatus == 2) {
        if (auto block = blocks.tolvStatusCallBackBlock) block(2);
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
            // Unlike the buy check, the code comes from the response rather than the error, and
            // counts as 0 when there is no response.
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
    // A non-zero isBindCard is reported as status 5 and hides approvalStatus. Otherwise
    // approvalStatus passes through up to 4, so it cannot be mistaken for that 5: a value of 2
    // gives (2, none), while 6 calls nothing.
    if (item->isBindCard != 0) {
        if (auto block = userStatusCallBackBlock_) block(5, std::nullopt);
    } else if (item->approvalStatus <= 4) {
        if (auto block = userStatusCallBackBlock_) block(item->approvalStatus, std::nullopt);
    }
}
