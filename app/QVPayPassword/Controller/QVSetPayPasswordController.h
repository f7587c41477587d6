#pragma once
// QVSetPayPasswordController
// Sets the six-digit payment password: typed once, typed again, compared on the device and
// sent to the server ("password/setPaymentPassword", connection type 155) as the RSA of its
// upper-case MD5. After the server accepts it the screen leaves by a route chosen from the
// navigation stack beneath it (by class name: card binding, face check, reset, change).
//
// Guarantees:
//  - Main thread only; the reply arrives through the delegate, and a released screen
//    gets none (it leaves QVNetInterface when it goes).
//  - The digits are kept only between the two entries and the request; they are never
//    logged and never leave the device unhashed.
//  - A refused request never reports success: the repeat state stays, both entries kept.
//  - The success toast's completion holds the screen weakly.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVPayPassword/Model/QVPaymentPasswordItem.h"
#include "QVPayPassword/View/QVPayPasswordCells.h"

// What the set-password screen was opened for.
using QVSetPayPasswordFromType = std::uint64_t;
constexpr QVSetPayPasswordFromType QVSetPayPasswordFromTypeFirst = 0;
constexpr QVSetPayPasswordFromType QVSetPayPasswordFromTypeModify = 1;
constexpr QVSetPayPasswordFromType QVSetPayPasswordFromTypeReset = 2;

// The card binding's opener codes the routes after success tell apart (1000 buy with the
// type itself in QVPaymentPasswordItem.h).
inline constexpr QVBindBankcardType QVBindBankcardTypeWithdrawal = 1001;
inline constexpr QVBindBankcardType QVBindBankcardTypeWeb = 1008;
inline constexpr QVBindBankcardType QVBindBankcardTypeSevenDaysPlan = 1009;

inline constexpr QVConnectionType QVConnectionTypeSetPaymentPassword = 155;
inline constexpr const char KQVSetPaymentPasswordPath[] = "password/setPaymentPassword";
inline constexpr const char KQVSetPayPassword[] = "设置支付密码";

// The body of "password/setPaymentPassword": the session fragment, the RSA of the
// password's upper-case MD5, the statistics and the package name. One reused instance.
class QVSetPayPasswordBuilder : public QVJsonBuilder {
  public:
    QVSetPayPasswordBuilder();
    static std::shared_ptr<QVSetPayPasswordBuilder> jsonBuilderWithSelfClass();
    // The password as already hashed and encrypted.
    void buildPostData(const std::string& encryptedPassword);
    using QVJsonBuilder::buildPostData;
    // Forgets the last body (it holds the protected password).
    void clearData() override;
};

class QVSetPayPasswordController : public QVTableViewController,
                                   public QVConnectionItemDelegate,
                                   public QVPayPasswordTextViewDelegate {
  public:
    static constexpr const char* kTitle = KQVSetPayPassword;
    static constexpr const char* kFirstEntryTitle = "为保障您的交易安全，请设置支付密码";
    static constexpr const char* kRepeatEntryTitle = "请再次输入设置的支付密码";
    static constexpr const char* kMismatchMessage = "两次输入的支付密码不一致，请重新设置支付密码";
    static constexpr const char* kSuccessMessage = "支付密码设置成功";

    ~QVSetPayPasswordController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void handleBackEvent(QVSender sender) override;

    // ---- Opener's settings
    QVSetPayPasswordFromType setPayPasswordFromType() const { return setPayPasswordFromType_; }
    void setSetPayPasswordFromType(QVSetPayPasswordFromType type) {
        setPayPasswordFromType_ = type;
    }
    QVBindBankcardType bindBankcardType() const { return bindBankcardType_; }
    void setBindBankcardType(QVBindBankcardType type) { bindBankcardType_ = type; }
    long viewType() const { return viewType_; }
    void setViewType(long type) { viewType_ = type; }

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

    // ---- Entering, confirming, sending
    void handleTapEvent(QVSender sender);
    void notifyQVTextInputChange(const std::string& text) override;
    void handleCertainButtonClickEvent(QVSender sender);
    void netSetPayPasswordRequest();
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    void handleSetPayPasswordSuccessEvent();

    // ---- State (tests, the simulator)
    bool isFirstComplete() const { return isFirstComplete_; }
    bool isFirstLoadCell() const { return isFirstLoadCell_; }
    bool hasFirstEntry() const { return !payPasswordString_.empty(); }
    std::shared_ptr<platform::ui::Label> titleLabel();
    std::shared_ptr<QVPayPasswordTextView> payPasswordTextView();
    std::shared_ptr<QVCommonButton> certainButton();

  private:
    void showFirstEntry();
    void leaveAfterFaceCheck(
        const std::vector<std::shared_ptr<platform::ui::ViewController>>& stack);
    void popToScreenAt(const std::vector<std::shared_ptr<platform::ui::ViewController>>& stack,
                       std::size_t index);

    QVSetPayPasswordFromType setPayPasswordFromType_ = QVSetPayPasswordFromTypeFirst;
    QVBindBankcardType bindBankcardType_ = 0;
    long viewType_ = 0;
    std::string payPasswordString_;
    bool isFirstComplete_ = false;
    bool isFirstLoadCell_ = false;
    std::string titleText_ = kFirstEntryTitle;
    bool certainButtonHidden_ = true;
    bool certainButtonEnabled_ = false;
    std::shared_ptr<QVPayPasswordTextCell> textCell_;
    std::shared_ptr<QVPayPasswordCell> passwordCell_;
    std::shared_ptr<QVPayPasswordCertainButtonCell> buttonCell_;
};
