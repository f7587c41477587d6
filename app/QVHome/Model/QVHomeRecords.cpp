/*
 * Implements the records' few out-of-line methods; the login checks ask the shared account on each
 * call, so their answer can change while a record stays the same.
 */
#include "QVHome/Model/QVHomeRecords.h"

#include "QVBaseLib/QVCommon/QVUserAccount.h"

void QVHomeExperienceGlodItem::resetValues() {
    // Both optionals then hold a value that is not empty().
    experienceGoldDescriptionNormal = "  ";
    experienceGoldDescriptionHidden = "  ";
}

bool QVHomeTradeItem::isLoginned() const { return QVUserAccount::sharedUserAccount().isLoginned(); }

bool QVHomeDetailItem::isLoginned() const {
    return QVUserAccount::sharedUserAccount().isLoginned();
}

bool QVHomeSevenDayYieldItem::isLoginned() const {
    return QVUserAccount::sharedUserAccount().isLoginned();
}
