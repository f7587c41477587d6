/*
 * Holds the session in memory and mirrors it to an encrypted file. Creating the shared instance
 * sets the path and loads the file. saveUserAccount changes the fields at once and queues a write
 * that reads them again when it runs, while clearUserAccount empties the fields and removes the
 * file. One non-recursive mutex covers the text fields and the file work, so a method has to
 * release it before calling another that locks. The login test can clear the account, and both
 * request fragments go through it.
 */
#include "QVBaseLib/QVCommon/QVUserAccount.h"

#include <nlohmann/json.hpp>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVBuildSettings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/URL.h"

namespace {

constexpr const char kSessionFileName[] = "userInfo.dat";

std::string formValue(const std::string& value) { return platform::percentEncode(value); }

}  // namespace

QVUserAccount& QVUserAccount::sharedUserAccount() {
    return *platform::sharedInstance<QVUserAccount>("QVUserAccount", [] {
        // The constructor is private, so make_shared cannot reach it. The object has to be owned
        // by a shared_ptr because updateUserAccountFile calls shared_from_this, which throws
        // without such an owner.
        std::shared_ptr<QVUserAccount> account(new QVUserAccount());
        account->setUp();
        return account;
    });
}

QVUserAccount::QVUserAccount() = default;

// The path comes first, since loadUserAccount reads from it. The inner scope drops the lock before
// fileFullPath() and loadUserAccount() take it themselves.
void QVUserAccount::setUp() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        fileFullPath_ =
            platform::FileUtil::join(platform::Sandbox::documentsPath(), kSessionFileName);
    }
    isSevenDayYieldAnimated_ = true;
    // On a first start the file does not exist yet; the mark then follows at the next start.
    QVBaseLibCommon::addSkipBackupAttributeToItemAtPath(fileFullPath());
    loadUserAccount();
}

bool QVUserAccount::isLoginned() {
    {
        // This scope ends before clearUserAccount, which locks the same mutex; calling it with the
        // lock still held would deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!userId_.empty() && !token_.empty() && !phoneNumber_.empty()) return true;
    }
    clearUserAccount();
    return false;
}

void QVUserAccount::saveUserAccount(const std::string& userId, const std::string& token,
                                    const std::string& phoneNumber) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        userId_ = userId;
        token_ = token;
        phoneNumber_ = phoneNumber;
    }
    updateUserAccountFile();
}

void QVUserAccount::updateUserAccountFile() {
    // A queued write keeps the account alive, also past the end of its process.
    platform::DispatchQueue::globalQueue()->async(
        [self = shared_from_this()] { self->writeFileNow(); });
}

void QVUserAccount::writeFileNow() {
    // The lock spans reading the values and writing the file, so a clear cannot slip in
    // between and leave a stale session on disk.
    std::lock_guard<std::mutex> lock(mutex_);
    // This check makes a late write harmless: when a save is followed by a clear before the queue
    // runs, the fields are empty here and no file is created.
    if (fileFullPath_.empty() || userId_.empty() || token_.empty() || phoneNumber_.empty()) return;
    nlohmann::json object = {{"userId", userId_}, {"token", token_}, {"phone", phoneNumber_}};
    std::string text;
    // dump throws on text that is not UTF-8. Catching it here ends this write quietly and leaves
    // the file on disk as it was.
    try {
        text = object.dump(2);
    } catch (const nlohmann::json::exception&) {
        return;  // not valid UTF-8
    }
    if (text.empty()) return;
    auto encrypted = QVAppSign::encryptedAES256Data(text, KQVUserInfoFileKey);
    if (!encrypted || encrypted->empty()) return;
    // Mode 0600 lets only the file's owner read and write it. The result is not checked, so after
    // a failed write the session still holds in memory for this run.
    platform::FileUtil::writeAtomically(fileFullPath_, *encrypted, 0600);
}

// Without a file the fields stay as they are. A file that cannot be read, decrypted or parsed to
// an object is removed, so the next start does not meet it again.
void QVUserAccount::loadUserAccount() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!platform::FileUtil::exists(fileFullPath_)) return;
    auto bytes = platform::FileUtil::readFile(fileFullPath_);
    std::optional<std::string> plain;
    if (bytes) plain = QVAppSign::decryptedAES256Data(*bytes, KQVUserInfoFileKey);
    if (!plain || plain->empty()) {
        platform::FileUtil::removeItem(fileFullPath_);
        return;
    }
    auto parsed = platform::Json::parse(*plain);
    if (!parsed || !parsed->is_object()) {
        platform::FileUtil::removeItem(fileFullPath_);
        return;
    }
    const nlohmann::json& object = *parsed;
    // A missing or non-text entry reads as empty. A file without "phone", for example, loads with
    // an empty phone number, and the next isLoginned() then clears the account and the file. The
    // keys must match those in writeFileNow.
    auto text = [&](const char* key) -> std::string {
        auto it = object.find(key);
        return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    userId_ = text("userId");
    token_ = text("token");
    phoneNumber_ = text("phone");
}

void QVUserAccount::clearUserAccount() {
    // Held across the removal and the clearing, so a queued write runs either wholly before, and
    // its file is removed here, or wholly after, and finds empty fields.
    std::lock_guard<std::mutex> lock(mutex_);
    if (platform::FileUtil::exists(fileFullPath_)) platform::FileUtil::removeItem(fileFullPath_);
    userId_.clear();
    token_.clear();
    phoneNumber_.clear();
    encodeName_.clear();
}

std::string QVUserAccount::postDataWithUserInfo() {
    // A sign that cannot be made is left empty rather than sent in another form.
    std::string sign = QVPortMgr::verificationSign().value_or("");
    if (isLoginned()) {
        std::lock_guard<std::mutex> lock(mutex_);
        return "userId=" + userId_ + "&token=" + token_ + "&verificationSign=" + sign;
    }
    return "userId=&token=&verificationSign=" + sign;
}

std::string QVUserAccount::webViewPublicDataWithUserInfo() {
    if (isLoginned()) {
        std::lock_guard<std::mutex> lock(mutex_);
        return "userId=" + formValue(userId_) + "&token=" + formValue(token_);
    }
    return KQVLocalUserAccountNullValue;
}

std::string QVUserAccount::userId() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return userId_;
}
// The setters change memory only; the new value reaches the file with the next
// updateUserAccountFile().
void QVUserAccount::setUserId(const std::string& v) {
    std::lock_guard<std::mutex> lock(mutex_);
    userId_ = v;
}
std::string QVUserAccount::token() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return token_;
}
void QVUserAccount::setToken(const std::string& v) {
    std::lock_guard<std::mutex> lock(mutex_);
    token_ = v;
}
std::string QVUserAccount::phoneNumber() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return phoneNumber_;
}
void QVUserAccount::setPhoneNumber(const std::string& v) {
    std::lock_guard<std::mutex> lock(mutex_);
    phoneNumber_ = v;
}
std::string QVUserAccount::fileFullPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fileFullPath_;
}
// Later loads, writes and clears use the new path; a file at the old one is neither moved nor
// removed.
void QVUserAccount::setFileFullPath(const std::string& v) {
    std::lock_guard<std::mutex> lock(mutex_);
    fileFullPath_ = v;
}
std::string QVUserAccount::encodeName() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return encodeName_;
}
void QVUserAccount::setEncodeName(const std::string& v) {
    std::lock_guard<std::mutex> lock(mutex_);
    encodeName_ = v;
}
