#pragma once
// QVHomeEarningsCell
// The head row of a logged-in user's home feed: total assets (counting up from "0.00元"
// when the figure changes), yesterday's earnings, total earnings, the experience-gold
// note, and an earnings-status area whose picture loops wallet frames while earnings are
// being worked out. An eye button hides every amount behind "****"; the choice is stored
// under KQVShowHomeAmountKey and survives restarts.
//
// Guarantees:
//  - Main thread only. Made from its interface file ("QVHomeEarningsCell", registerNib).
//  - Every amount setter draws by isHiddenAmount at the time of the call; while hidden the
//    new text is not stored, so the first fill after revealing compares with the figure
//    stored before hiding. setIsHiddenAmount itself redraws only the eye.
//  - Amounts are server texts drawn as they come; nothing is computed on them.
//  - The status frames tick every 0.15 s on the main run loop from a status of 2, 5 or 6
//    until a status of 0, 1, 3 or 4 or the cell's release; setting the record whose two
//    texts the labels already show changes nothing, so a reload never restarts the loop.
//  - Taps report through homeEarningsEventBlock: 0 yesterday's earnings, 1 total assets,
//    2 total earnings, 4 the eye; nothing without a block.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NumberFormat.h"
#include "platform/media/Image.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

class QVCountTimeTimer;
struct QVHomeEarningsItem;
struct QVHomeExperienceGlodItem;

// The user-defaults key of the eye (YES: amounts hidden).
inline constexpr const char* KQVShowHomeAmountKey = "KQVShowHomeAmountKey";
// What a hidden amount reads.
inline constexpr const char* QVHomeStar = "****";

class QVHomeEarningsCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeEarningsCell";
    using HomeEarningsEventBlock = std::function<void(std::uint64_t code)>;

    explicit QVHomeEarningsCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    ~QVHomeEarningsCell() override;
    void init() override;
    // Registers the interface file under kReuseIdentifier (once).
    static void registerNib();

    // 170 on class 1, 202 on class 2, 268 on class 4, 242 otherwise.
    static double cellHeight();
    // A total as the row shows it, at rest as at the end of a count-up: "11000.00" reads
    // "11,000.00元"; a text that is no amount stays as it is.
    static std::string totalText(const std::string& amount);

    // What the interface file's loading does: button backgrounds, start-up constraints,
    // the note's font, the eye shown.
    void awakeFromNib();

    const std::string& totalAssets() const { return totalAssets_; }
    // nullopt or "" empties the label.
    void setTotalAssets(const std::optional<std::string>& totalAssets);
    const std::string& totalEarnings() const { return totalEarnings_; }
    void setTotalEarnings(const std::optional<std::string>& totalEarnings);
    const std::string& yesterdayEarnings() const { return yesterdayEarnings_; }
    void setYesterdayEarnings(const std::string& yesterdayEarnings);
    const std::shared_ptr<QVHomeExperienceGlodItem>& experienceGoldItem() const {
        return experienceGoldItem_;
    }
    void setExperienceGoldItem(std::shared_ptr<QVHomeExperienceGlodItem> item);
    const std::shared_ptr<QVHomeEarningsItem>& homeEarningsItem() const {
        return homeEarningsItem_;
    }
    void setHomeEarningsItem(const std::shared_ptr<QVHomeEarningsItem>& item);
    bool isHiddenAmount() const { return isHiddenAmount_; }
    void setIsHiddenAmount(bool hidden);
    const HomeEarningsEventBlock& homeEarningsEventBlock() const { return homeEarningsEventBlock_; }
    void setHomeEarningsEventBlock(HomeEarningsEventBlock block) {
        homeEarningsEventBlock_ = std::move(block);
    }

    // Made on first use.
    QVCountTimeTimer& animationTimeTimer();
    std::shared_ptr<platform::NumberFormatter> animationNumberFormatter();
    const std::vector<platform::media::ImagePtr>& walletImagesArray();

    // Taps.
    void handleYesterdayEarningsButtonEvent();
    void handleTotalAssetsButtonEvent();
    void handleTotalEarningsButtonEvent();
    void showHiddenAction();

    // "****" in the font, every character moved by the baseline offset.
    static platform::ui::AttributedString getAttributedStringWithStarFont(
        const platform::ui::Font& starFont, double starLineOffset);

    // The status area's handlers by earnings status (2, 3, 4, 5, 6).
    void handleHomeEarningsStatusExperienceGoldCalculatingAndEarningTomorrowEventWithItem(
        const std::shared_ptr<QVHomeEarningsItem>& item);
    void handleHomeEarningsStatusMakeMoneyForInvestmentEventWithItem(
        const std::shared_ptr<QVHomeEarningsItem>& item);
    void handleHomeEarningsStatusNoEarningsEventWithItem(
        const std::shared_ptr<QVHomeEarningsItem>& item);
    void handleHomeEarningsStatusEarningsTomorrowEventWithItem(
        const std::shared_ptr<QVHomeEarningsItem>& item);
    void handleHomeEarningsStatusEarningCalculatingShowTomorrowEventWithItem(
        const std::shared_ptr<QVHomeEarningsItem>& item);
    // Replaces the timer's tick with one showing the frames in turn (second frame first).
    void animationWithImageArray(const std::vector<platform::media::ImagePtr>& images);

    // ---- Outlets
    std::shared_ptr<platform::ui::ImageView> backgroundImageView;
    std::shared_ptr<platform::ui::View> earningStatusView;
    std::shared_ptr<platform::ui::ImageView> animationImageView;
    std::shared_ptr<platform::ui::Label> topDescriptionLabel;
    std::shared_ptr<platform::ui::Label> bottomDescriptionLabel;
    std::shared_ptr<platform::ui::View> yesterdayContainerView;
    std::shared_ptr<platform::ui::View> yesterdayEarningsContainerView;
    std::shared_ptr<platform::ui::Label> yesterdayEarningsLabel;
    std::shared_ptr<platform::ui::Label> yesterdayEarningsTipsLabel;
    std::shared_ptr<platform::ui::Label> totalAssetsLabel;
    std::shared_ptr<platform::ui::Label> totalEarningsLabel;
    std::shared_ptr<platform::ui::Label> experienceGodLabel;
    std::shared_ptr<platform::ui::Button> showHiddenAmountButton;
    std::shared_ptr<platform::ui::ImageView> showHiddenAmountImageView;
    std::shared_ptr<platform::ui::Button> animationViewButton;
    // Over yesterday's earnings, total assets and total earnings, in that order.
    std::vector<std::shared_ptr<platform::ui::Button>> backgroundButtonList;
    platform::ui::LayoutConstraintPtr verLineTopLayoutConstraint;
    platform::ui::LayoutConstraintPtr heightYesterdayEarningsContainerView;
    platform::ui::LayoutConstraintPtr animationImageViewHeight;
    platform::ui::LayoutConstraintPtr topDescriptionTopMargin;
    platform::ui::LayoutConstraintPtr bottomDesLabelTopMargin;
    platform::ui::LayoutConstraintPtr animationImageViewLeftMargin;
    platform::ui::LayoutConstraintPtr topDescriptionRightMargin;
    platform::ui::LayoutConstraintPtr bottomExperienceGodLabelLayoutConstraint;
    platform::ui::LayoutConstraintPtr totalAssetsLabelBottomMarginConstraint;
    platform::ui::LayoutConstraintPtr bottomTotalAssertsContainerViewLayoutConstraint;
    platform::ui::LayoutConstraintPtr totalEarningsLabelBottomMarginConstraint;
    platform::ui::LayoutConstraintPtr bottomTotalEarningsContainerViewLayoutConstraint;

  private:
    void drawTotal(const std::shared_ptr<platform::ui::Label>& label, const std::string& amount);
    void updateText();
    const platform::ui::AttributedString& hiddenYesterdayString();
    const platform::ui::AttributedString& hiddenTotalString();

    std::string totalAssets_;
    std::string totalEarnings_;
    std::string yesterdayEarnings_;
    std::shared_ptr<QVHomeExperienceGlodItem> experienceGoldItem_;
    std::shared_ptr<QVHomeEarningsItem> homeEarningsItem_;
    bool isHiddenAmount_ = false;
    HomeEarningsEventBlock homeEarningsEventBlock_;
    std::unique_ptr<QVCountTimeTimer> animationTimeTimer_;
    std::shared_ptr<platform::NumberFormatter> animationNumberFormatter_;
    std::optional<std::vector<platform::media::ImagePtr>> walletImagesArray_;
    std::optional<platform::ui::AttributedString> hiddenYesterdayString_;
    std::optional<platform::ui::AttributedString> hiddenTotalString_;
};
