#pragma once
// The two seven-days yield rows of the home feed. QVHomeSevenDayYieldCell shows a
// logged-in user the yield (a server text such as "4.56%") as one large styled text;
// QVHomeSevenDayYieldUnloginCell shows a visitor a text of the form d.dd% in five labels
// whose digits roll like an odometer once per app run, after the launch cover has gone
// ("KQVSevenDayYieldAnimationNotification", posted by the launch cover). A tap on either calls
// homeSevenDayYieldButtonBlock.
//
// Guarantees:
//  - Main thread only. Both are made from their interface files (registerNib).
//  - The roll ticks every 0.07 s on the main run loop: at tick k every digit label whose
//    digit d has k <= d + 10 shows k mod 10, so each digit runs once through 1 ... 9, 0
//    and stops on itself at tick d + 10; the roll ends after 10 + the largest digit
//    ticks, drops its timer (a cell rolls at most once) and sets
//    QVUserAccount::isSevenDayYieldAnimated to NO.
//  - While that flag is YES a new d.dd% text is not written: the roll will show it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

class QVCountTimeTimer;

class QVHomeSevenDayYieldCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeSevenDayYieldCell";
    using HomeSevenDayYieldButtonBlock = std::function<void()>;

    explicit QVHomeSevenDayYieldCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    // ceil(100 × H) on class 1, 74 on class 2, 108 on class 5, else ceil(96 × H).
    static double cellHeight();
    void awakeFromNib();

    const std::string& sevenDayYield() const { return sevenDayYield_; }
    void setSevenDayYield(const std::string& sevenDayYield);
    void handleBackgroundButtonEvent();

    HomeSevenDayYieldButtonBlock homeSevenDayYieldButtonBlock;

    std::shared_ptr<platform::ui::Label> sevenDayYieldLabel;
    // The styled text's buffer, made on first use.
    std::optional<platform::ui::AttributedString> sevenDayYieldMutableAttributedString;
    std::shared_ptr<platform::ui::ImageView> bubbleImageView;
    platform::ui::LayoutConstraintPtr bubbleImageViewXLayoutConstraint;
    platform::ui::LayoutConstraintPtr bubbleImageViewWidthLayoutConstraint;
    platform::ui::LayoutConstraintPtr topBubbleImageViewLayoutConstraint;
    platform::ui::LayoutConstraintPtr sevenDayYieldLabelTopConstraint;
    std::shared_ptr<platform::ui::Button> backgroundButton;

  private:
    std::string sevenDayYield_;
    // The yield's box ends its font's descent under the baseline.
    platform::ui::LayoutConstraintPtr yieldBottom_;
};

class QVHomeSevenDayYieldUnloginCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeSevenDayYieldUnloginCell";
    using HomeSevenDayYieldButtonBlock = std::function<void()>;
    static constexpr double kRollInterval = 0.07;

    explicit QVHomeSevenDayYieldUnloginCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    ~QVHomeSevenDayYieldUnloginCell() override;
    void init() override;
    static void registerNib();
    // ceil(102 × H) on class 1, 134 on class 5, else ceil(96 × H).
    static double cellHeight();
    // Shadows, the roll's timer (stopped) and the notification's observer.
    void awakeFromNib();
    void layoutSubviews() override;

    const std::string& sevenDayYield() const { return sevenDayYield_; }
    void setSevenDayYield(const std::string& sevenDayYield);
    void handleBackgroundButtonEvent();
    // Starts the roll; nothing once the roll has ended.
    void startTimer();

    HomeSevenDayYieldButtonBlock homeSevenDayYieldButtonBlock;

    std::shared_ptr<platform::ui::View> sevenDayYieldView;
    // Digit, point, digit, digit, per-cent sign.
    std::vector<std::shared_ptr<platform::ui::Label>> sevenDayYieldLabelList;
    std::shared_ptr<platform::ui::Label> sevenDayYieldLabel;
    std::vector<std::string> numberArray;
    long count = 0;
    double maxValue = 0;
    std::shared_ptr<platform::ui::ImageView> bubbleImageView;
    platform::ui::LayoutConstraintPtr bubbleImageViewXLayoutConstraint;
    platform::ui::LayoutConstraintPtr bubbleImageViewWidthLayoutConstraint;
    platform::ui::LayoutConstraintPtr bubbleImageViewTopConstraint;
    platform::ui::LayoutConstraintPtr sevenDayYieldViewCenterYConstraint;
    std::shared_ptr<platform::ui::Button> backgroundButton;

    // The roll's clock; nullptr once the roll has ended.
    QVCountTimeTimer* countTimeTimer() const { return countTimeTimer_.get(); }

  private:
    void rollStep();

    std::string sevenDayYield_;
    std::unique_ptr<QVCountTimeTimer> countTimeTimer_;
    platform::ObserverToken animationObserver_;
};
