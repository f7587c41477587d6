#pragma once
// The collector's batch upload ("report/upload"). Each batch field is JSON bytes gzipped,
// Base64-encoded in lines of 64 characters joined by CR LF, then percent-escaped
// ("+" %2B, "/" %2F, "=" %3D, CR LF %0D%0A; letters and digits stay).
//
// Reused per class (jsonBuilderWithSelfClass); main thread. The encoders are pure.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"

inline constexpr const char KQVBuriedPointUploadPath[] = "report/upload";

class QVBuriedPointDataUploadBuilder : public QVJsonBuilder {
  public:
    static std::shared_ptr<QVBuriedPointDataUploadBuilder> jsonBuilderWithSelfClass() {
        return jsonBuilderWithClass<QVBuriedPointDataUploadBuilder>();
    }

    using QVJsonBuilder::buildPostData;
    // requestURL = rootUrl + "report/upload";
    // body "rid=<n>&version=<%f>&ticket=<t>&data=<d>&public=<p>&view=<v>", each batch field
    // encoded as above; a field whose bytes are absent is written as "".
    void buildPostData(const std::string& rootUrl, std::int64_t rid, double version,
                       const std::string& ticket, const std::optional<std::string>& buriedPointData,
                       const std::optional<std::string>& withPublicData,
                       const std::optional<std::string>& withViewData);
    // The same with the batch fields already encoded (handleGZipJsonDataStringEvent, ""
    // for an absent field), so the encoding can run off the main thread.
    void buildPostDataWithEncodedFields(const std::string& rootUrl, std::int64_t rid,
                                        double version, const std::string& ticket,
                                        const std::string& dataField,
                                        const std::string& publicField,
                                        const std::string& viewField);

    // gzip, Base64 (64-character lines, CR LF) and percent-escaping; "" when gzip fails.
    static std::string handleGZipJsonDataStringEvent(std::string_view data);
    // Percent-escapes every character but letters, digits and "-._~".
    static std::string handleEncodeToPercentEscapeStringEvent(std::string_view text);
};
