/*
 * Supplies the paths and parameters of the account tab's network calls. The signed-in request
 * returns its parameters as JSON, while the visitor's builder sets its path on construction and
 * assembles a form string later, in buildPostData. Both send an imageType: the first is given it
 * by its maker, the second works it out from the screen.
 */
#include "QVAccount/Model/QVAccountRequests.h"

#include <nlohmann/json.hpp>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "platform/ui/Screen.h"

std::int64_t QVAccountImageType() {
    return static_cast<std::int64_t>(platform::ui::Screen::mainScreen().scale() + 1);
}

QVUpdateAccountRequest::QVUpdateAccountRequest(std::string registrationID, std::int64_t imageType)
    : registrationID_(std::move(registrationID)), imageType_(imageType) {}

std::string QVUpdateAccountRequest::requestUrl() const { return KQVUpdateAccountPath; }

std::optional<nlohmann::json> QVUpdateAccountRequest::requestParameters() const {
    return nlohmann::json{{"imageType", imageType_}, {"registrationID", registrationID_}};
}

QVUpdateAccountWithOutLoginBuilder::QVUpdateAccountWithOutLoginBuilder() {
    setRequestPath(KQVUpdateAccountWithOutLoginPath);
}

std::shared_ptr<QVUpdateAccountWithOutLoginBuilder>
QVUpdateAccountWithOutLoginBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVUpdateAccountWithOutLoginBuilder>();
}

void QVUpdateAccountWithOutLoginBuilder::buildPostData() {
    // The image type is computed anew on each build, and being a plain number it skips formValue.
    setPostData(QVBaseLibCommon::statistics() +
                "&packageName=" + formValue(QVAppInfo::packageName()) +
                "&imageType=" + std::to_string(QVAccountImageType()));
}

std::string QVUploadHeadImageRequest::requestUrl() const { return KQVUploadHeadImagePath; }
