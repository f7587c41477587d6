#pragma once
// Asks the WeChat app for an authorization code. The answer does not come back here: the
// WeChat library hands it to the application delegate, which passes the code to the block
// installed for the request's state (login step one or the settings page).
//
// Main thread only. One manager for the process.

#include <functional>
#include <string>

// The outside services a user can log in with; only WeChat exists.
enum QVThirdPartyType : long {
    QVThirdPartyTypeWeChat = 1,
};

// The states by which an authorization answer finds its screen again.
inline constexpr const char KQVThirdPartyStateFirstRegist[] = "QVFirstRegistViewController";
inline constexpr const char KQVThirdPartyStateMySetting[] = "QVMySettingViewController";
// The scope asked of WeChat.
inline constexpr const char KQVWeChatAuthScope[] = "snsapi_userinfo";
// The name handed to the uninstalled block.
inline constexpr const char KQVWeChatDisplayName[] = "微信";

class QVThirdPartyLoginMgr {
  public:
    using UninstalledThirdPartyEventBlock = std::function<void(const std::string& name)>;

    static QVThirdPartyLoginMgr& sharedThirdPartyLoginMgr();

    // Each asking screen sets its own block just before it asks; it stays until replaced.
    const UninstalledThirdPartyEventBlock& uninstalledThirdPartyEventBlock() const {
        return uninstalledThirdPartyEventBlock_;
    }
    void setUninstalledThirdPartyEventBlock(UninstalledThirdPartyEventBlock block) {
        uninstalledThirdPartyEventBlock_ = std::move(block);
    }

    // Type 1 with WeChat installed: sends the authorization request with a new one-time
    // state for that receiver (QVAppRoutes::issueWeChatAuthState, answered by the shell).
    // Type 1 without WeChat: the uninstalled block gets "微信". Any other type: nothing.
    void handleThirdPartyAuthorization(long thirdPartyType, const std::string& state);

  private:
    QVThirdPartyLoginMgr() = default;

    UninstalledThirdPartyEventBlock uninstalledThirdPartyEventBlock_;
};
