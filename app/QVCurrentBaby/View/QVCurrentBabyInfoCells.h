#pragma once
// The current product page's rows of server texts, links and pictures: the information row
// at the end of the full layout (four titles, each opening its own web page), the tip line
// under the introduction head (a short HTML text) and the comparison row at the end of the
// introduction layout (a column of pictures loaded from the server).
//
// The information row always shows the titles of the entries its taps open: a list of
// fewer than four entries empties the labels it has no entry for, so a label never shows
// an earlier record's title over a new record's link.
//
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "QVBaseUI/QVTargetAction.h"
#include "QVCurrentBaby/Model/QVCurrentBabyItems.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

class QVCurrentBabyBottomCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVCurrentBabyBottomCell";
    static constexpr long kButtonBaseTag = 100;

    QVCurrentBabyBottomCell();
    void init() override;
    void layoutSubviews() override;
    // Wider than 375: 4/15 × the screen width; else 163 on class 5, else 100.
    static double cellHeight();

    void setCurrentBabyBottomItem(const std::shared_ptr<QVCurrentBabyBottomItem>& item);
    // Opens the link of entry (tag − 100) when there is one.
    void handleButtonClickEvent(QVSender sender);

    std::shared_ptr<platform::ui::Label> firstLabel;
    std::shared_ptr<platform::ui::Label> secondLabel;
    std::shared_ptr<platform::ui::Label> thirdLabel;
    std::shared_ptr<platform::ui::Label> fouthLabel;
    std::shared_ptr<platform::ui::LayoutConstraint> firstLeadingConstrait;
    std::shared_ptr<platform::ui::LayoutConstraint> secondLeadingConstrait;
    std::shared_ptr<platform::ui::LayoutConstraint> thirdLeadingConstrait;
    std::shared_ptr<QVCurrentBabyBottomItem> currentBabyBottomItem;
    // Tags 100 … 103, in the order of the labels.
    std::vector<std::shared_ptr<platform::ui::Button>> titleButtons;
};

class QVCurrentBabyUnloginEarningRateCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVCurrentBabyUnloginEarningRateCell";

    QVCurrentBabyUnloginEarningRateCell();
    void init() override;
    static double cellHeight() { return 35; }

    void setCurrentBabyUnloginEarningRateItem(
        const std::shared_ptr<QVCurrentBabyUnloginEarningRateItem>& item);

    std::shared_ptr<platform::ui::Label> currentBabyUnloginEarningLabel;
    platform::ui::AttributedString demandTopTipsString;
    std::shared_ptr<QVCurrentBabyUnloginEarningRateItem> currentBabyUnloginEarningRateItem;
};

class QVCurrentBabyUnLoginBottomCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVCurrentBabyUnLoginBottomCell";
    static constexpr int kCompareImageCount = 5;

    QVCurrentBabyUnLoginBottomCell();
    void init() override;
    void layoutSubviews() override;
    // 1370 on classes 1 and 2, 1835 on class 4, else 1660.
    static double cellHeight();

    void setCurrentBabyCompareItem(const std::shared_ptr<QVCurrentBabyCompareItem>& item);

    std::shared_ptr<platform::ui::LayoutConstraint> secondTopConstraint;
    std::shared_ptr<platform::ui::LayoutConstraint> thirdTopConstraint;
    std::shared_ptr<platform::ui::LayoutConstraint> fourthTopContraint;
    std::shared_ptr<platform::ui::LayoutConstraint> fifthTopContraint;
    std::vector<std::shared_ptr<platform::ui::ImageView>> currentBabyPlatformCompareImageView;
    std::shared_ptr<QVCurrentBabyCompareItem> currentBabyCompareItem;
};
