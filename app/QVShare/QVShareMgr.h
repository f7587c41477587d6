#pragma once
// The single entry of every share in the app. A page's owner fills a QVShareInfo and calls
// handleShareEvent: a record with show type 0 offers no sharing; action types 1..5 share at
// once to WeChat friend, WeChat moments, Weibo, QQ friend or QQ zone; any other action type
// lets the user choose on the share sheet. A missing client app brings up an install alert.
// The outcome in the client app is not observed.
//
// handleSetupShareSetting registers the platforms with the sharing library once; it may run
// on a background queue. Everything else runs on the main thread.

#include <cstdint>
#include <memory>
#include <string>

#include "QVBaseLib/QVCommon/QVShareInfo.h"

class QVShareSheetViewController;

namespace platform::services {
class ShareParams;
}

class QVShareMgr {
  public:
    static QVShareMgr& sharedInstance();

    // Registers WeChat, QQ and Weibo with the sharing library (once per process).
    static void handleSetupShareSetting();
    // The entry of every share; the record may be absent.
    static void handleShareEvent(const std::shared_ptr<QVShareInfo>& shareInfo);

    // The record of the share under way (never cleared).
    std::shared_ptr<QVShareInfo> shareInfo() const { return shareInfo_; }
    // The share sheet, created on first use.
    std::shared_ptr<QVShareSheetViewController> shareSheetViewController();

    // Shares the current record to the target of index 0..4 (the sheet's numbering).
    void handleShareButtonClickEvent(std::uint64_t index);
    // Platform handlers: platform number and library content type.
    void handleWeChatEvent(int platformType, int contentType);
    void handleQQShareEvent(int platformType, int contentType);
    void handleSinaWeiboShareEvent(int platformType, int contentType);
    void handleShareActionEvent(int platformType, const platform::services::ShareParams& params);
    // The install alert on the top screen of the root navigation stack.
    void handleAlertViewEvent(const std::string& message, const std::string& jumpLinkUrl);

  private:
    QVShareMgr() = default;

    std::shared_ptr<QVShareInfo> shareInfo_;
    std::shared_ptr<QVShareSheetViewController> shareSheetViewController_;
};
