#pragma once
// The rows of the my bank cards page: one bound card (QVMyBankCardsYESCell), the
// certification row, the header row, the no-card row, and the table's footer. Each is made
// from its interface file (registered under its class name) and reports taps through block
// properties run only when set. Main thread only.
//
// Card numbers, names and ID numbers are shown exactly as the server sends them and never
// logged.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "QVBindCards/Model/QVMyBankCardInfo.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

class QVMyBankCardsYESCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVMyBankCardsYESCellIdentifier";
    static constexpr const char* kNibName = "QVMyBankCardsYESCell";
    using ChangeCardActionBlock = std::function<void()>;

    explicit QVMyBankCardsYESCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();

    // 200 for a usable card, 170 in review or the old card of a change, 270 for an approved
    // change's new card, 150 otherwise; × 0.85 on 320 × 480 screens, else × uiScale.
    static double cellHeight(std::uint64_t bindStatus);
    void setBankcardInfo(const QVMyBankCardInfo& info);
    void handleChangeCardEvent();

    ChangeCardActionBlock changeCardActionBlock;

    std::shared_ptr<platform::ui::View> contentBgView;
    std::shared_ptr<platform::ui::ImageView> backgroundImageView;
    std::shared_ptr<platform::ui::ImageView> bankIconImageView;
    std::shared_ptr<platform::ui::Label> bankNameLabel;
    std::shared_ptr<platform::ui::Label> cardTypeLabel;
    std::shared_ptr<platform::ui::Label> cardNumberLabel;
    std::shared_ptr<platform::ui::Label> topTitleLabel;
    platform::ui::LayoutConstraintPtr topTitleConstraint;  // above the bank name
    std::shared_ptr<platform::ui::Label> statusLabel;
    std::shared_ptr<platform::ui::Label> reviewNoteLabel;
    std::shared_ptr<platform::ui::Label> bottomDescriptionLabel;
    std::shared_ptr<QVCommonButton> changeCardButton;
    std::shared_ptr<QVCommonButton> verifyButton;

  private:
    void loadBankIcon(const std::string& url);
};

class QVMyBankAuthenticationCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVMyBankAuthenticationCell";
    explicit QVMyBankAuthenticationCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 135; }

    std::shared_ptr<platform::ui::Label> nameLabel;
    std::shared_ptr<platform::ui::Label> idCardLabel;
};

class QVMybankHeaderCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVMybankHeaderCell";
    explicit QVMybankHeaderCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 35; }

    std::shared_ptr<platform::ui::Label> titleLabel;
};

class QVMyBankCardsNoCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVMyBankCardsNoCell";
    using AddBankCardButtonBlock = std::function<void()>;

    explicit QVMyBankCardsNoCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 100; }
    void handleAddBankCardButtonEvent();

    AddBankCardButtonBlock myBankAddBankCardButtonBlock;

    std::shared_ptr<platform::ui::Label> topTipLabel;
    std::shared_ptr<platform::ui::View> safeView;
    std::shared_ptr<QVCommonButton> addBankCardButton;
};

class QVMyBankCardsFooterView : public platform::ui::View {
  public:
    static constexpr const char* kNibName = "QVMyBankCardsFooterView";
    void init() override;
    static void registerNib();
    static std::shared_ptr<QVMyBankCardsFooterView> loadFromNib();

    // A non-empty hint replaces the laid-out tips with the hint; none changes nothing.
    void setHint(const std::string& hint);

    std::shared_ptr<platform::ui::ImageView> topTipImageView;
    std::shared_ptr<platform::ui::Label> topTipLabel;
    std::shared_ptr<platform::ui::ImageView> centerTipImageView;
    std::shared_ptr<platform::ui::Label> descriptionLabel;
    platform::ui::LayoutConstraintPtr descriptionTopConstraint;
};
