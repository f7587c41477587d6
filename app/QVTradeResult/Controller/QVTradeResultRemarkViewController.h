#pragma once
// QVTradeResultRemarkViewController
// The panel that asks what a withdrawal is for: up to four rows of purpose tags, a free
// text of at most 10 UTF-16 units, submit, close and a switch that turns the automatic
// offer off for this user ("<userId>KQVShowRemarkKey", YES = off). The success page owns
// it as a child screen and slides it in and out.
//
// The remark sent is what the user chose now: the selected tag, the typed text, or both
// as "tag-text". With neither, submit sends nothing (a remark composed earlier is never
// sent again).
//
// closeBlock hears 1 when the panel closes with the offer off, 2 with it on and 2 after a
// successful submit (1.5 s after the "备注成功" toast).
//
// Main thread only; the request's completion holds the panel weakly.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVTradeResult/Model/QVTradeResultRecords.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

// The user-defaults key of the remark switch follows the user id (YES = offer off).
inline constexpr const char KQVShowRemarkKey[] = "KQVShowRemarkKey";

class QVCommonButton;
class QVSimpleTagListView;
class QVBaseRequest;

class QVTradeResultRemarkViewController : public QVBaseViewController {
  public:
    using CloseBlock = std::function<void(std::uint64_t showType)>;
    static constexpr std::size_t kMaxLength = 10;
    static constexpr const char* kPlaceholder = "我有其他用途...";
    static constexpr const char* kSuccessToast = "备注成功";
    static constexpr const char* kSwitchedOffToast = "已关闭备注功能";
    static constexpr const char* kSwitchedOnToast = "已开启备注功能";
    static constexpr double kCloseAfterSuccessDelay = 1.5;

    QVTradeResultRemarkViewController();
    ~QVTradeResultRemarkViewController() override;

    void viewDidLoad() override;

    std::shared_ptr<QVWithdrawalRemarkItem> withdrawalRemarkItem() const { return remarkItem_; }
    void setWithdrawalRemarkItem(std::shared_ptr<QVWithdrawalRemarkItem> item) {
        remarkItem_ = std::move(item);
    }
    std::shared_ptr<QVWithdrawalResultItem> withdrawalResultItem() const { return resultItem_; }
    void setWithdrawalResultItem(std::shared_ptr<QVWithdrawalResultItem> item) {
        resultItem_ = std::move(item);
    }
    void setCloseBlock(CloseBlock block) { closeBlock_ = std::move(block); }

    // Fills the panel from the remark offer (tags are added once).
    void reloadSubView();
    // The per-user switch: YES when the user turned the offer off.
    static bool isShowRemark();
    static void setIsShowRemark(bool switchedOff);
    static std::string showRemarkKey();

    // ---- Actions
    void handleCommitEvent(QVSender sender);
    void handleCloseEvent(QVSender sender);
    void handleTapEvent(QVSender sender);
    void handleHiddingKeyboard(QVSender sender);
    void textFieldDidChange(QVSender sender);
    // Taps the tag at the index (select, or deselect when it is the selected one).
    void selectTagAtIndex(std::size_t index);
    // Composes and sends the remark; false (nothing sent) when there is nothing to send.
    bool hanldeSubmmitRequest();
    void handleConnectionSuccess();

    // ---- State
    const std::optional<std::string>& selectTagContent() const { return selectTagContent_; }
    const std::optional<std::string>& labelContent() const { return labelContent_; }
    std::shared_ptr<platform::ui::TextField> inputTextField() const { return inputTextField_; }
    std::shared_ptr<QVCommonButton> commitButton() const { return commitButton_; }
    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<platform::ui::Label> lengthLabel() const { return lengthLabel_; }
    std::shared_ptr<platform::ui::ImageView> selectImageView() const { return selectImageView_; }
    std::shared_ptr<QVSimpleTagListView> tagListView() const { return tagListView_; }
    // The remark the current choice gives, none when there is no choice.
    std::optional<std::string> composedRemark() const;

  private:
    void updateCommitEnabled();

    std::shared_ptr<QVWithdrawalRemarkItem> remarkItem_;
    std::shared_ptr<QVWithdrawalResultItem> resultItem_;
    CloseBlock closeBlock_;
    std::shared_ptr<QVSimpleTagListView> tagListView_;
    std::shared_ptr<platform::ui::View> contentBgView_;
    std::shared_ptr<QVCommonButton> commitButton_;
    std::shared_ptr<platform::ui::TextField> inputTextField_;
    std::shared_ptr<platform::ui::Label> lengthLabel_;
    std::shared_ptr<platform::ui::ImageView> selectImageView_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::optional<std::string> selectTagContent_;
    std::optional<std::string> labelContent_;
    std::shared_ptr<QVBaseRequest> request_;
    std::uint64_t closeTaskId_ = 0;
};
