#pragma once
// The signed-in user as the whole app sees it: user id, session token and registered
// phone number (kept across launches in the encrypted session file "userInfo.dat" in
// Documents) plus a few in-memory flags.
//
// Threading and ordering:
//  - The shared instance is created, read and changed on the main thread.
//  - updateUserAccountFile() (called by saveUserAccount) queues the file write on the
//    shared background queue; the write reads the values current when it runs, so the
//    last of several saves leaves the latest session on disk.
//  - The queued write and clearUserAccount() exclude each other under one lock: a clear
//    issued after a save always ends with no session file.
//  - A session file that cannot be decrypted or parsed is deleted at load; the app then
//    starts logged out. Nothing here logs the token or the phone number.
//  - isLoginned() on a partly filled account clears it (file included); the two
//    fragment getters ask isLoginned() and carry that effect.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// The web fragment of a logged-out user.
inline constexpr const char KQVLocalUserAccountNullValue[] = "userId=&token=";

class QVUserAccount : public std::enable_shared_from_this<QVUserAccount> {
  public:
    static QVUserAccount& sharedUserAccount();

    // YES when user id, token and phone number all hold characters; otherwise clears
    // the account (and its file) and answers NO.
    bool isLoginned();
    void saveUserAccount(const std::string& userId, const std::string& token,
                         const std::string& phoneNumber);
    void updateUserAccountFile();
    void loadUserAccount();
    void clearUserAccount();

    // "userId=..&token=..&verificationSign=.." with every value percent-escaped (form
    // encoding); user id and token empty when logged out.
    std::string postDataWithUserInfo();
    // "userId=..&token=.." (values percent-escaped) when logged in, else
    // KQVLocalUserAccountNullValue.
    std::string webViewPublicDataWithUserInfo();

    // Stored properties. Text values are empty when absent.
    std::string userId() const;
    void setUserId(const std::string& v);
    std::string token() const;
    void setToken(const std::string& v);
    std::string phoneNumber() const;
    void setPhoneNumber(const std::string& v);
    std::string fileFullPath() const;
    void setFileFullPath(const std::string& v);
    bool isBindCard() const { return isBindCard_; }
    void setIsBindCard(bool v) { isBindCard_ = v; }
    std::int64_t paymentPasswordStatus() const { return paymentPasswordStatus_; }
    void setPaymentPasswordStatus(std::int64_t v) { paymentPasswordStatus_ = v; }
    std::string encodeName() const;
    void setEncodeName(const std::string& v);
    bool isSevenDayYieldAnimated() const { return isSevenDayYieldAnimated_; }
    void setIsSevenDayYieldAnimated(bool v) { isSevenDayYieldAnimated_ = v; }

  private:
    QVUserAccount();
    void setUp();
    void writeFileNow();

    mutable std::mutex mutex_;  // guards the texts below and the file (write vs clear)
    std::string userId_;
    std::string token_;
    std::string phoneNumber_;
    std::string fileFullPath_;
    std::string encodeName_;
    bool isBindCard_ = false;
    std::int64_t paymentPasswordStatus_ = 0;
    bool isSevenDayYieldAnimated_ = true;
};
