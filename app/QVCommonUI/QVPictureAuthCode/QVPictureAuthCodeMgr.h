#pragma once
// The one graphic-captcha manager. A screen hands it a block; the manager asks the server
// for a captcha identifier ("v3/captcha/getOpenId", type 197), then for the picture of
// that identifier ("v4/captcha/getCode", type 198), and calls the block with
// (openId, picture). The screen sends the typed characters with that openId in its own
// SMS-code request, and the server checks the pair.
//
// There is one block slot: each call replaces the block, so only the latest caller hears
// the answer. The block is not called when either request fails; failures show a toast on
// the visible top screen (nothing for kicked-offline codes, which the session manager
// answers). Main thread only: calls, replies and the block.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "platform/media/Image.h"

inline constexpr QVConnectionType QVConnectionTypeGetOpenId = 197;
inline constexpr QVConnectionType QVConnectionTypeGetCode = 198;

using QVPictureAuthCodeBlock =
    std::function<void(const std::string& openId, const platform::media::ImagePtr& image)>;

class QVPictureAuthCodeMgr : public QVConnectionItemDelegate,
                             public std::enable_shared_from_this<QVPictureAuthCodeMgr> {
  public:
    static std::shared_ptr<QVPictureAuthCodeMgr> shareInstance();
    ~QVPictureAuthCodeMgr() override;

    // Stores the block and starts a new captcha (always a new identifier first).
    void handleGetPictureAuthCodeEvent(QVPictureAuthCodeBlock block);

    // The identifier of the last successful identifier request.
    const std::string& openId() const { return openId_; }
    const QVPictureAuthCodeBlock& pictureAuthCodeBlock() const { return pictureAuthCodeBlock_; }

    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;

    void handleConnectionSuccess(const std::shared_ptr<QVConnectionItem>& item);
    void handleGetOpenIdDataSuccess(const nlohmann::json& response);
    void handleGetPictureAuthCodeDataSuccess(const nlohmann::json& response);

  private:
    QVPictureAuthCodeMgr() = default;
    void sendItem(const std::string& url, const std::string& body, QVConnectionType type);
    static void showToastWithText(const std::string& text);

    QVPictureAuthCodeBlock pictureAuthCodeBlock_;
    std::string openId_;
    bool hasOpenId_ = false;
};
