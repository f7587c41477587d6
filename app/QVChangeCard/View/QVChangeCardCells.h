#pragma once
// The rows of the replacement entry: the card row, the two option rows, the procedure panels
// of the high and the low security level, the transfer-all panel with its two methods, the
// no-assets panel and the safety-tips row. Each is made from its interface file (registered
// under its class name, which is also its reuse identifier), answers its own height and
// reports taps through block properties that run only when set; the screen decides what a
// tap leads to. Heights scale with s = QVDeviceInfo::uiScaleForWidth(). Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// The two options and the methods of the transfer-all panel.
enum QVChangeCardCellType : std::uint64_t {
    QVChangeCardCellTypeAvailable = 1,  // the card still works
    QVChangeCardCellTypeLost = 2,       // the card is lost or cancelled
};
enum QVChangeCardTransferType : std::uint64_t {
    QVChangeCardTransferTypeNone = 0,
    QVChangeCardTransferTypeMethodOne = 1,  // move the assets out first
    QVChangeCardTransferTypeMethodTwo = 2,  // replace without moving them
};

inline constexpr const char KQVChangeCardUpIndex[] = "changeCard_upIndex";
inline constexpr const char KQVChangeCardDownIndex[] = "changeCard_downIndex";

class QVChangeCardTopCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVChangeCardTopCell";
    explicit QVChangeCardTopCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeightWithAssetsStatus(std::uint64_t assetsStatus);

    std::uint64_t assetsStatus() const { return assetsStatus_; }
    // Shows the tip line only for an account with assets.
    void setAssetsStatus(std::uint64_t status);

    std::shared_ptr<platform::ui::ImageView> bankcardImageView;
    std::shared_ptr<platform::ui::Label> bankcardLabel;
    std::shared_ptr<platform::ui::Label> bottomTipLabel;

  private:
    std::uint64_t assetsStatus_ = 0;
};

class QVChangeCardTypeCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVChangeCardTypeCell";
    explicit QVChangeCardTypeCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 50; }

    std::uint64_t cellType() const { return cellType_; }
    void setCellType(std::uint64_t type) { cellType_ = type; }
    // The arrow's picture by name (kept, so the arrow's direction can be read back).
    void setArrowImageName(const std::string& name);
    const std::string& arrowImageName() const { return arrowImageName_; }

    std::shared_ptr<platform::ui::Label> bankcardLabel;
    std::shared_ptr<platform::ui::ImageView> upOrDownImageView;
    std::shared_ptr<platform::ui::View> lineView;

  private:
    std::uint64_t cellType_ = 0;
    std::string arrowImageName_;
};

// The procedure panels: a title by type over the steps, and one button.
class QVChangeCardPanelCell : public platform::ui::TableViewCell {
  public:
    using ChangeCardEventBlock = std::function<void()>;
    using platform::ui::TableViewCell::TableViewCell;

    static constexpr const char* kAvailableTitle = "当前账户有不可转出资产，请按以下流程申请换卡：";
    // clang-format off
    static constexpr const char* kLostTitle =
        "您的银行卡因丢失、注销、办理补卡等原因，需要使用新卡号重新更换新银行卡才可以使用，请按以下流程申请换卡：";
    // clang-format on

    std::uint64_t cellType() const { return cellType_; }
    // Type 1 the short title as plain text; any other the long one, for type 2 with line
    // spacing 4.
    void setCellType(std::uint64_t type);
    void handleChangeCardEvent();

    ChangeCardEventBlock changeCardEventBlock;
    std::shared_ptr<platform::ui::Label> contentTitleLabel;
    std::shared_ptr<QVCommonButton> changeCardButton;

  protected:
    // Builds the title, the steps (one line each) and the button at the given top.
    void buildPanel(const std::shared_ptr<platform::ui::View>& parent, bool withFace,
                    bool withPhoto);
    void layoutSubviews() override;

  private:
    std::uint64_t cellType_ = 0;
    std::shared_ptr<platform::ui::View> stepsView_;
};

class QVChangeCardDetailsCell : public QVChangeCardPanelCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVChangeCardDetailsCell";
    explicit QVChangeCardDetailsCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    void layoutSubviews() override;
    static void registerNib();
    static double cellHeightWithCellType(std::uint64_t cellType);

    std::shared_ptr<platform::ui::View> contentBgView;
};

class QVChangeCardDetailsLowSecurityLevelCell : public QVChangeCardPanelCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVChangeCardDetailsLowSecurityLevelCell";
    explicit QVChangeCardDetailsLowSecurityLevelCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeightWithCellType(std::uint64_t cellType);
};

class QVChangeCardCanTransferAllCell : public platform::ui::TableViewCell {
  public:
    using TransferTypeBlock = std::function<void(std::uint64_t transferType)>;
    static constexpr const char* kReuseIdentifier = "QVChangeCardCanTransferAllCell";
    explicit QVChangeCardCanTransferAllCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    void layoutSubviews() override;
    static void registerNib();
    static double cellHeightWithSecurityLevel(std::uint64_t securityLevel);

    std::uint64_t securityLevel() const { return securityLevel_; }
    void setSecurityLevel(std::uint64_t level) { securityLevel_ = level; }
    std::uint64_t transferType() const { return transferType_; }
    void setTransferType(std::uint64_t type) { transferType_ = type; }

    void handleSwitchToMethodOne();
    void handleSwitchToMethodTwo();
    void handleChangeCardEvent();

    TransferTypeBlock changeCardEventBlock;
    TransferTypeBlock changeTapEventBlock;

    std::shared_ptr<platform::ui::View> contentBgView;
    std::shared_ptr<platform::ui::View> typeOneView;
    std::shared_ptr<platform::ui::View> typeTwoView;
    std::shared_ptr<platform::ui::Label> typeOneLabel;
    std::shared_ptr<platform::ui::Label> typeTwoLabel;
    std::shared_ptr<platform::ui::View> methodOneView;
    std::shared_ptr<platform::ui::View> methodTwoWithHighLevelView;
    std::shared_ptr<platform::ui::View> methodTwoWithLowLevelView;
    std::shared_ptr<QVCommonButton> changeCardTransferButton;
    std::shared_ptr<QVCommonButton> changeCardNotTransferAndHighLevelButton;
    std::shared_ptr<QVCommonButton> changeCardNotTransferAndLowLevelButton;

  private:
    // The tabs' colours and the method views for the type.
    void applyTransferType(std::uint64_t type);

    std::uint64_t securityLevel_ = 0;
    std::uint64_t transferType_ = QVChangeCardTransferTypeNone;
};

class QVChangeCardNoAssetsCell : public platform::ui::TableViewCell {
  public:
    using ChangeCardEventBlock = std::function<void()>;
    static constexpr const char* kReuseIdentifier = "QVChangeCardNoAssetsCell";
    explicit QVChangeCardNoAssetsCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight();
    void handleChangeCardEvent();

    ChangeCardEventBlock changeCardEventBlock;
    std::shared_ptr<QVCommonButton> changeCardButton;
};

class QVChangeCardBottomCell : public platform::ui::TableViewCell {
  public:
    using EventBlock = std::function<void()>;
    static constexpr const char* kReuseIdentifier = "QVChangeCardBottomCell";
    explicit QVChangeCardBottomCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 40; }
    void handleLostBankCardButtonEvent();

    EventBlock changeCardBottomCellEventBlock;
    std::shared_ptr<platform::ui::Button> tipsButton;
};
