/*
 * Turns the platform's camera permission into a yes or no answer and, on a refusal, puts up an
 * alert whose first button leads to the system settings. The check raises the alert itself, so a
 * caller that gets false has nothing more to show.
 */
#include "QVBaseLib/QVUtils/QVCameraAuthorityMgr.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "platform/foundation/ProcessState.h"
#include "platform/media/ImagePickerController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

using platform::media::AuthorizationStatus;

QVCameraAuthorityMgr& QVCameraAuthorityMgr::sharedInstance() {
    return *platform::sharedInstance<QVCameraAuthorityMgr>("QVCameraAuthorityMgr", [] {
        return std::shared_ptr<QVCameraAuthorityMgr>(new QVCameraAuthorityMgr());
    });
}

bool QVCameraAuthorityMgr::deviceCameraAuthorityStatus() {
    auto status = platform::media::ImagePickerController::cameraAuthorizationStatus();
    if (status == AuthorizationStatus::Restricted || status == AuthorizationStatus::Denied) {
        handleCameraNotSettingTipEvent();
        return false;
    }
    // Not yet asked: the platform asks the user when the camera is first opened.
    return true;
}

void QVCameraAuthorityMgr::handleCameraNotSettingTipEvent() {
    QVAlertViewMgr::dismissAlertView();
    std::shared_ptr<platform::ui::ViewController> top;
    // Without a root stack top stays null and is handed on as it is.
    if (auto root = QVAppRoutes::shared().rootNavigationCotroller())
        top = root->topViewController();
    // The settings block captures nothing, so it does not depend on this manager or the screen
    // below still being there when the button is tapped.
    QVAlertViewMgr::showAlertView(
        top, "", "尚未开启摄像头权限", "设置",
        [] {
            auto& app = platform::ui::Application::sharedApplication();
            const std::string settings = platform::ui::ApplicationOpenSettingsURLString;
            // Asked first, so a settings page that cannot be opened makes the tap do nothing.
            if (app.canOpenURL(settings)) app.openURL(settings);
        },
        "取消", nullptr);
}
