/*
 * Declares cells that hold views but no model. The owner registers a class with registerNib(),
 * gets a cell by its reuse identifier, then writes the texts and sets the blocks through the
 * public members. The view pointers are null until init() has run, so nothing may be written to
 * them before that. cellHeight() is static, so a table can ask for a height before a cell exists.
 */
#pragma once
// The rows of the total-assets breakdown: the header with the total and its waiting and
// matched parts, the current-product row, the joined and not-joined plan rows, the
// withdrawing row, the invitation row and the add-rate processing row. Each is made from
// its interface file (registered under its class name, which is also its reuse
// identifier) and reports taps through block members, run only when set. Main thread only.

#include <functional>
#include <memory>

#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

using QVHomeTotalAssetsBlock = std::function<void()>;

// The tallest of the rows and the only one with two tap areas. Its labels for the amounts start
// empty, and the class never formats or adds up figures: the owner must keep the total in step
// with its two parts.
class QVHomeTotalAssetsInfoCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeTotalAssetsInfoCell";
    // Every argument has a default so that the registered factory can make the cell without any.
    // The constructor builds no views; init() does.
    explicit QVHomeTotalAssetsInfoCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    // 205 on screen classes 1 and 2, else 215.
    static double cellHeight();

    // Public, so they can also be called directly; the sender isn't used, and the effect is the
    // same as a tap.
    void handleJumpToWaitBeMatchAssetsVC(platform::ui::Control& sender);
    void handleJumpToHaveMatchAssetsVC(platform::ui::Control& sender);

    // Nothing in the class clears a block, so on a reused cell the old one stays until the owner
    // sets another. A block must not hold the cell's own shared_ptr: the cell owns the block and
    // would then keep itself alive.
    QVHomeTotalAssetsBlock homeTotalAssetsJumpToNotMatchEventBlock;
    QVHomeTotalAssetsBlock homeTotalAssetsJumpToHaveMatchEventBlock;

    std::shared_ptr<platform::ui::Label> totalAssetsAmountLabel;
    std::shared_ptr<platform::ui::Label> tobeMatchAssetsLabel;
    std::shared_ptr<platform::ui::Label> haveMatchAssetsLabel;
    // Buttons used as labels: they take no taps, so write the text with setTitle and expect no
    // event.
    std::shared_ptr<platform::ui::Button> toBeMatchEarningRateButton;
    std::shared_ptr<platform::ui::Button> haveMatchEarningRateButton;
    std::shared_ptr<platform::ui::Label> experienceMoneyLabel;
    std::shared_ptr<platform::ui::Label> tobeMatchAssetsDescriptionLabel;
    std::shared_ptr<platform::ui::Label> haveMatchAssetsDescriptionLabel;
    std::shared_ptr<platform::ui::Label> totalAssetsDescriptionLabel;
    // Shown at first, while totalAssetsDescriptionLabel is hidden. Both sit in the same place, so
    // the owner must hide one when showing the other, or the texts overlap. The total is placed
    // below this one.
    std::shared_ptr<platform::ui::Label> totalAssetsDescriptionWithoutExperienceMoneyLabel;
    // The waiting and the matched halves take the taps.
    std::shared_ptr<platform::ui::Button> toBeMatchButton;
    std::shared_ptr<platform::ui::Button> haveMatchButton;
    // This constraint and the next have less than required priority, so a larger constant always
    // moves the figure down, but a small one stops at the bottom of the caption.
    platform::ui::LayoutConstraintPtr haveMatchAmountTopLayoutConstraint;
    platform::ui::LayoutConstraintPtr notMatchAmountTopLayoutConstraint;
    platform::ui::LayoutConstraintPtr experienceMoneyTopLayoutConstraint;
    // Distance from the row's top to the divider, 121 at first. Raising it moves both lower halves
    // down and makes them less high, as they end at the row's bottom.
    platform::ui::LayoutConstraintPtr totalAssetsLayoutConstraint;
    platform::ui::LayoutConstraintPtr totalAssetsDescriptionLayoutConstraint;
};

// A row with a fixed title and an amount. The whole row is one tap area, and the owner sets the
// amount and the block.
class QVHomeTotalAssetsCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeTotalAssetsCell";
    explicit QVHomeTotalAssetsCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    // Equals the frame height set in init(); keep the two the same.
    static double cellHeight() { return 50; }

    void handleTotalAssetsEvent(platform::ui::Control& sender);
    QVHomeTotalAssetsBlock homeTotalAssetsEventBlock;

    std::shared_ptr<platform::ui::Label> totalAssetTitleLabel;
    std::shared_ptr<platform::ui::Label> totalAssetAmountLabel;
    std::shared_ptr<platform::ui::Button> backgroundButton;
    platform::ui::LayoutConstraintPtr bottomLineLeftLayoutConstraint;
};

// One cell for each joined plan. It keeps no plan identity, so the owner must set the name, the
// amount and the block together whenever the cell is reused.
class QVHomeTatalAssetsPlanJoinedCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeTatalAssetsPlanJoinedCell";
    explicit QVHomeTatalAssetsPlanJoinedCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 50; }

    void handelHomeTotalAssetsPlanJoinedButtonEvent(platform::ui::Control& sender);
    QVHomeTotalAssetsBlock homeTotalAssetsPlanJoinedBlock;

    std::shared_ptr<platform::ui::Label> planNameLabel;
    std::shared_ptr<platform::ui::Label> planAmountLabel;
    std::shared_ptr<platform::ui::Button> planButton;
    platform::ui::LayoutConstraintPtr lineImageViewLeftConstraint;
};

// Offers a plan with a button in place of the amount and the arrow; the tap area is the button
// alone.
class QVHomeTotalAssetsPlanUnJoinCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeTotalAssetsPlanUnJoinCell";
    explicit QVHomeTotalAssetsPlanUnJoinCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 50; }

    void handlePlanUnJoinButtonEvent(platform::ui::Control& sender);
    QVHomeTotalAssetsBlock homeTotalAssetsPlanUnJoinBlock;

    std::shared_ptr<platform::ui::Label> planNameLabel;
    std::shared_ptr<QVCommonButton> joinButton;
    // 80 at first. The button's right edge is fixed, so a larger constant makes it grow to the
    // left, towards the name.
    platform::ui::LayoutConstraintPtr joinButtonWidthConstraint;
    platform::ui::LayoutConstraintPtr lineImageViewLeftConstraint;
};

// Carries its own line at the top as well as at the bottom, so it is set off even when the row
// above it draws none.
class QVHomeTotalAssetsWithdrawalCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeTotalAssetsWithdrawalCell";
    explicit QVHomeTotalAssetsWithdrawalCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 50; }

    void handleHomeTotalAssetsWithdrawalEvent(platform::ui::Control& sender);
    QVHomeTotalAssetsBlock homeTotalAssetsWithdrawalBlock;

    std::shared_ptr<platform::ui::Label> totalAssetAmountLabel;
    std::shared_ptr<platform::ui::Button> backgroundButton;
    std::shared_ptr<platform::ui::ImageView> topImageView;
    // The top line's left inset.
    platform::ui::LayoutConstraintPtr topImageViewLeftCpmstraint;
};

// The only row here painted grey instead of white. Its texts are fixed in init(), so the owner has
// just the block to set.
class QVHomeTotalAssetsInvitationCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeTotalAssetsInvitationCell";
    explicit QVHomeTotalAssetsInvitationCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 50; }

    void handlehomeInvitationButtonEvent(platform::ui::Control& sender);
    QVHomeTotalAssetsBlock homeTotalAssetsInvitationBlock;

    // Public so that the owner can change the title; its left edge follows the caption in the row.
    std::shared_ptr<platform::ui::Button> invitationButton;
};

// An add-rate amount in processing; not placed in the breakdown.
class QVAddRateProcessingCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVAddRateProcessingCell";
    explicit QVAddRateProcessingCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    // 10 less than the other single-line rows, in step with the frame set in init().
    static double cellHeight() { return 40; }

    void handelAddRateProcessionBtn(platform::ui::Control& sender);
    // Takes no argument in spite of its name, so an amount has to be captured by the block when
    // the owner sets it.
    QVHomeTotalAssetsBlock homeTotalAssetsAddRateDetailWithAmountBlock;

    std::shared_ptr<platform::ui::Label> addRateProcessionAmonutLabel;
    std::shared_ptr<platform::ui::Button> addRateProcessionBtn;
};
