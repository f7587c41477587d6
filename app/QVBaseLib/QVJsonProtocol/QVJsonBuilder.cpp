/*
 * Forms request addresses and body values for the older protocol. The root address is read once at
 * construction and setRequestPath() appends to it, while the free functions escape typed text that
 * formValue() would pass through unchanged.
 */
#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVJsonProtocol/QVFormText.h"
#include "platform/foundation/URL.h"

QVJsonBuilder::QVJsonBuilder() : rootURL_(QVBaseLibCommon::baseURL()) {}

void QVJsonBuilder::buildPostData() {}

void QVJsonBuilder::clearData() {}

std::string QVJsonBuilder::formValue(std::string_view value) { return std::string(value); }

std::string QVJsonBuilder::formPair(std::string_view name, std::string_view value) {
    return std::string(name) + "=" + formValue(value);
}

std::string QVFormText(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        // The unsigned cast keeps UTF-8 bytes of 0x80 and above out of the control-character test,
        // which a negative char would pass. An "&" (0x26) splits into its two halves and comes out
        // as "%26".
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '%' || c == '&' || c == '=' || c == '+') {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

std::string QVFormTextPair(std::string_view name, std::string_view value) {
    return std::string(name) + "=" + QVFormText(value);
}

std::string QVFormNameText(std::string_view value) {
    return platform::percentEncode(value, "!$'()*,/:;?@");
}

void QVJsonBuilder::setRequestPath(std::string_view path) {
    requestURL_ = rootURL_ + std::string(path);
}
