#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "platform/foundation/URL.h"

QVJsonBuilder::QVJsonBuilder() : rootURL_(QVBaseLibCommon::baseURL()) {}

void QVJsonBuilder::buildPostData() {}

void QVJsonBuilder::clearData() {}

std::string QVJsonBuilder::formValue(std::string_view value) {
    return platform::percentEncode(value);
}

std::string QVJsonBuilder::formPair(std::string_view name, std::string_view value) {
    return std::string(name) + "=" + formValue(value);
}

void QVJsonBuilder::setRequestPath(std::string_view path) {
    requestURL_ = rootURL_ + std::string(path);
}
