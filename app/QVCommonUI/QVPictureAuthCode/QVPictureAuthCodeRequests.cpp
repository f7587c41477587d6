/*
 * Builds the form bodies for the two captcha requests and reads their replies. Both bodies start
 * from commonBody, and the picture request adds the identifier that the first reply delivered, so
 * the identifier round trip has to finish first. Each parser leaves its result in a field that the
 * caller reads after parsing.
 */
#include "QVCommonUI/QVPictureAuthCode/QVPictureAuthCodeRequests.h"

#include <vector>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "platform/foundation/Base64.h"
#include "platform/ui/Screen.h"

namespace {
// "%@&packageName=%@&%@": session fragment, package, statistics.
std::string commonBody() {
    // Only the package name is escaped here; the session and statistics fragments are joined in as
    // they come.
    return QVUserAccount::sharedUserAccount().postDataWithUserInfo() +
           "&packageName=" + QVJsonBuilder::formValue(QVAppInfo::packageName()) + "&" +
           QVBaseLibCommon::statistics();
}
}  // namespace

QVGetOpenIdBuilder::QVGetOpenIdBuilder() { setRequestPath(KQVGetOpenIdPath); }

std::shared_ptr<QVGetOpenIdBuilder> QVGetOpenIdBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVGetOpenIdBuilder>();
}

void QVGetOpenIdBuilder::buildPostData() { setPostData(commonBody()); }

QVGetCodeBuilder::QVGetCodeBuilder() { setRequestPath(KQVGetCodePath); }

std::shared_ptr<QVGetCodeBuilder> QVGetCodeBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVGetCodeBuilder>();
}

void QVGetCodeBuilder::buildPostDataWithOpenId(const std::string& openId) {
    // The identifier is server text, so it is form-escaped: a raw "&" or "=" in it would split the
    // body into wrong fields.
    setPostData(commonBody() + "&openId=" + formValue(openId));
}

std::shared_ptr<QVGetOpenIdParser> QVGetOpenIdParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVGetOpenIdParser>();
}

void QVGetOpenIdParser::parseData(const nlohmann::json& data) {
    openId_ = QVSafety::stringValueForKey(data, "openId");
}

std::shared_ptr<QVGetCodeParser> QVGetCodeParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVGetCodeParser>();
}

void QVGetCodeParser::parseData(const nlohmann::json& data) {
    const std::string text = QVSafety::stringValueForKey(data, "imageData");
    if (text.empty()) return;
    auto bytes = platform::base64Decode(text);
    // Text that is present but does not decode clears the picture, unlike the empty text above,
    // which returns before touching it.
    if (!bytes || bytes->empty()) {
        authCodeImage_ = nullptr;
        return;
    }
    std::vector<std::uint8_t> data8(bytes->begin(), bytes->end());
    // The screen scale turns pixels into points: at scale 2, a picture 170 pixels wide measures 85
    // points.
    authCodeImage_ =
        platform::media::Image::imageWithData(data8, platform::ui::Screen::mainScreen().scale());
}
