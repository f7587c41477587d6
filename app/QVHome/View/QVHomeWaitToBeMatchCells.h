#pragma once
// The rows of the wait-to-be-matched page besides its head and its no-records row: the
// notice line, the heading above the transactions and one waiting transaction. Each is made from
// its interface file (registered under its class name, which is also its reuse
// identifier). Main thread only.

#include <memory>

#include "QVHome/Model/QVHomeWaitToBeMatchRequests.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

class QVHomeWaitToBeMatchTipsCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeWaitToBeMatchTipsCell";
    explicit QVHomeWaitToBeMatchTipsCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    // The tip's font: system 10 on the 320-point-wide screens, else 12.
    void init() override;
    static void registerNib();
    static double cellHeight() { return 37; }

    std::shared_ptr<platform::ui::Label> tipsLabel;
    std::shared_ptr<platform::ui::ImageView> leftImage;
    platform::ui::LayoutConstraintPtr tipsLabelLeftConstraint;
};

class QVHomeWaitToBeMatchNewestRankCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeWaitToBeMatchNewestRankCell";
    explicit QVHomeWaitToBeMatchNewestRankCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 37; }

    std::shared_ptr<platform::ui::Label> rankLabel;
};

class QVHomeWaitToBeMatchCalculateStateCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeWaitToBeMatchCalculateStateCell";
    explicit QVHomeWaitToBeMatchCalculateStateCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 120; }

    // Keeps the record and shows its four texts as sent.
    void setCalculateStateListItem(std::shared_ptr<QVHomeWaitToBeMatchCalculateStateListItem> item);
    std::shared_ptr<QVHomeWaitToBeMatchCalculateStateListItem> calculateStateListItem() const {
        return calculateStateListItem_;
    }

    std::shared_ptr<platform::ui::Label> toBeMatchLabel;
    std::shared_ptr<platform::ui::Label> stateDescriptionLabel;
    std::shared_ptr<platform::ui::Label> transactionTimeLabel;
    std::shared_ptr<platform::ui::Label> transactionAmountLabel;

  private:
    std::shared_ptr<QVHomeWaitToBeMatchCalculateStateListItem> calculateStateListItem_;
};
