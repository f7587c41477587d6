/*
 * Assembles the sign-in request for the collector: the address goes to the base builder's URL and
 * the form text to its post data, replacing nothing else.
 */
#include "QVBaseLib/QVBuriedPoint/QVBuriedPointAuthenticationBuilder.h"

#include <cstdio>

void QVBuriedPointAuthenticationBuilder::buildPostData(const std::string& rootUrl,
                                                       const std::string& userId,
                                                       const std::string& appKey, std::int64_t rid,
                                                       double version) {
    char numbers[96];
    // Both numbers go in unescaped, since digits, signs and a decimal point need no form escaping.
    std::snprintf(numbers, sizeof numbers, "&rid=%lld&version=%f", static_cast<long long>(rid),
                  version);
    setRequestURL(rootUrl + KQVBuriedPointAuthenticationPath);
    setPostData("userid=" + formValue(userId) + "&appKey=" + formValue(appKey) + numbers);
}
