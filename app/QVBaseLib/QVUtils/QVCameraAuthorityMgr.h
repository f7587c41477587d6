#pragma once
// Whether the camera may be used. When the user refused (or the device restricts) camera
// access it shows one alert leading to the app's page of the system settings.
// Main thread only.

class QVCameraAuthorityMgr {
  public:
    static QVCameraAuthorityMgr& sharedInstance();

    // YES for "not yet asked" and "authorised"; NO for "restricted" and "denied", after
    // showing the settings alert.
    bool deviceCameraAuthorityStatus();
    // The alert: empty title, "尚未开启摄像头权限", "设置" (opens the settings page when
    // the application can open it) and "取消" (no action), on the root stack's top screen.
    void handleCameraNotSettingTipEvent();

  private:
    QVCameraAuthorityMgr() = default;
};
