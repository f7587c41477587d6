#pragma once
// QVModifyPasswordController
// Asks for the current six-digit payment password and has the server check it (check type
// 4, "password/v3/checkPaymentPassword", connection type 153). Type 0 (the settings page)
// then pushes the set-password screen for the new password; type 1 (the biometric
// settings, before biometric payment is turned on) reports the outcome to its
// completionBlock, shows "%@支付已开启" and leaves 1.5 s later.
//
// Guarantees:
//  - Main thread only; replies arrive through the delegate, and a released screen gets none.
//  - The digits travel only as the RSA of their upper-case MD5 and are kept no longer than
//    the box holds them.
//  - Wrong (-11, -10401) and locked (-12, -10402) passwords show a dialog with the way to
//    the reset; the number of tries is the server's to count.
//  - completionBlock hears (YES, 0) on a passed check, (NO, 1) on another refusal with type
//    1, (NO, 2) when the user leaves (back, "取消" on the locked dialog, "找回密码").

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVPayPassword/View/QVPayPasswordCells.h"

inline constexpr const char KQVModifyPayPassword[] = "修改支付密码";
inline constexpr const char KQVVerifyTouchID[] = "验证身份";

using QVModifyPasswordType = std::uint64_t;
inline constexpr QVModifyPasswordType QVModifyPasswordTypeChange = 0;
inline constexpr QVModifyPasswordType QVModifyPasswordTypeTouchID = 1;

class QVModifyPasswordController : public QVTableViewController, public QVConnectionItemDelegate {
  public:
    // (success, reason): reason 0 passed, 1 refused otherwise, 2 the user left.
    using CompletionBlock = std::function<void(bool success, std::uint64_t reason)>;
    static constexpr const char* kEntryTitle = "请输入当前支付密码";
    static constexpr std::uint64_t kAlertWrongPassword = 0;
    static constexpr std::uint64_t kAlertLocked = 1;

    ~QVModifyPasswordController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void handleBackEvent(QVSender sender) override;
    void touchesBegan(const std::vector<platform::ui::Touch>& touches) override;

    QVModifyPasswordType modifyPasswordType() const { return modifyPasswordType_; }
    void setModifyPasswordType(QVModifyPasswordType type) { modifyPasswordType_ = type; }
    const CompletionBlock& completionBlock() const { return completionBlock_; }
    void setCompletionBlock(CompletionBlock block) { completionBlock_ = std::move(block); }
    std::uint64_t payPasswordAlertViewType() const { return payPasswordAlertViewType_; }

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

    // ---- Check and its outcomes
    void netCheckPayPasswordRequest(const std::string& password);
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    void showAlertView(std::uint64_t type, const std::string& message);
    void handleAlertViewCancelEvent();
    void pushToForgetPayPasswordViewController();
    void pushToSetPayPasswordViewController();

    std::shared_ptr<QVPayPasswordTextView> payPasswordTextView();

  private:
    void tellCompletion(bool success, std::uint64_t reason);

    QVModifyPasswordType modifyPasswordType_ = QVModifyPasswordTypeChange;
    CompletionBlock completionBlock_;
    std::uint64_t payPasswordAlertViewType_ = kAlertWrongPassword;
    std::shared_ptr<QVPayPasswordTextCell> textCell_;
    std::shared_ptr<QVPayPasswordCell> passwordCell_;
};
