#pragma once
// Base of the older protocol's request builders. A builder knows its request's URL
// (rootURL, read from QVBaseLibCommon::baseURL() when the builder is created, followed by
// its path) and forms the form-encoded body.
//
// Bodies are key=value pairs joined by "&". Values go in as they are (formValue): Base64
// of RSA fields with its "+", "/" and "=", digits, codes, tokens. Free text a person types
// is escaped only as far as it could break the form (QVFormText.h).
//
// A subclass declares
//     static std::shared_ptr<QVFooBuilder> jsonBuilderWithSelfClass() {
//         return jsonBuilderWithClass<QVFooBuilder>();
//     }
// (its one reused instance under KQVJsonBuilderCacheIdentifier), sets requestURL in its
// constructor with setRequestPath() and offers buildPostData...() operations that call
// setPostData(). Builders are used on the main thread (the analytics start-up prepares one
// on a background queue).

#include <memory>
#include <string>
#include <string_view>

#include "QVBaseLib/QVCache/QVCacheMgr.h"

class QVJsonBuilder {
  public:
    // rootURL from QVBaseLibCommon::baseURL(), fixed for the builder's life.
    QVJsonBuilder();
    virtual ~QVJsonBuilder() = default;

    template <class T>
    static std::shared_ptr<T> jsonBuilderWithClass() {
        return QVCacheMgr::sharedCacheMgr().objectFromCache<T>(KQVJsonBuilderCacheIdentifier);
    }

    const std::string& rootURL() const { return rootURL_; }
    const std::string& requestURL() const { return requestURL_; }
    // The UTF-8 form body of the last body-forming call.
    const std::string& postData() const { return postData_; }

    // Forms the body of a request without arguments; the base does nothing.
    virtual void buildPostData();
    // Resets a reused builder; the base does nothing.
    virtual void clearData();

    // A form value as it is.
    static std::string formValue(std::string_view value);
    // "name=" followed by the value as it is.
    static std::string formPair(std::string_view name, std::string_view value);

  protected:
    // requestURL = rootURL followed by the path, unchanged (a leading "/" or trailing "?"
    // is part of it).
    void setRequestPath(std::string_view path);
    void setRequestURL(std::string url) { requestURL_ = std::move(url); }
    void setPostData(std::string body) { postData_ = std::move(body); }

  private:
    std::string rootURL_;
    std::string requestURL_;
    std::string postData_;
};
