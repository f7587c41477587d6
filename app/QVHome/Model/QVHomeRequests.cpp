/*
 * Puts together the post bodies of two older-protocol requests, the home feed and the page of
 * assets waiting to be matched. Each constructor sets its path once, so a reused builder only
 * needs buildPostData before the next send. That call joins the user fragment, the statistics and
 * the request's own values into one string.
 */
#include "QVHome/Model/QVHomeRequests.h"

#include <cmath>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "platform/ui/Screen.h"

QVHomeBuilder::QVHomeBuilder() { setRequestPath(KQVHomeInfoPath); }

long QVHomeBuilder::splashImageTypeForScreenSizeType(long screenSizeType) {
    // Classes 1 to 4 go out unchanged and 5 becomes 6, while 0, 6 or 7 all end up as 3.
    switch (screenSizeType) {
        case 1:
        case 2:
        case 3:
        case 4:
            return screenSizeType;
        case 5:
            return 6;
        default:
            return 3;
    }
}

void QVHomeBuilder::buildPostData() {
    // The floor drops a fractional scale: 2.0 gives 3, and 2.6 gives 3 as well.
    const auto imageType =
        static_cast<long>(std::floor(platform::ui::Screen::mainScreen().scale() + 1));
    const long splashImageType =
        splashImageTypeForScreenSizeType(static_cast<long>(QVDeviceInfo::deviceScreenSizeType()));
    // The values go in as they are: the fragment and the statistics bring their own names.
    setPostData(QVUserAccount::sharedUserAccount().postDataWithUserInfo() + "&imageType=" +
                std::to_string(imageType) + "&splashImageType=" + std::to_string(splashImageType) +
                "&" + QVBaseLibCommon::statistics() + "&packageName=" + QVAppInfo::packageName() +
                "&registrationID=" + QVAppRoutes::shared().pushClientId());
}

QVLoadToBeMatchAssetsBuilder::QVLoadToBeMatchAssetsBuilder() {
    setRequestPath(KQVLoadWaitMatchAssetsPath);
}

void QVLoadToBeMatchAssetsBuilder::buildPostData(const std::string& startIndex, long count) {
    setPostData(QVUserAccount::sharedUserAccount().postDataWithUserInfo() +
                "&packageName=" + QVAppInfo::packageName() + "&" + QVBaseLibCommon::statistics() +
                "&startIndex=" + startIndex + "&count=" + std::to_string(count));
}
