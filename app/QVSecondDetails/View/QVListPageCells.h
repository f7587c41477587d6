#pragma once
// The rows of the ranking list and today's investors pages. Each cell is made from its
// interface file (the class name, registered by registerInterfaceFiles) and answers its
// height with cellHeight(). Other users' phone numbers arrive masked from the records.
//
// Main thread only.

#include <memory>
#include <string>

#include "QVSecondDetails/Model/QVRankingListModels.h"
#include "QVSecondDetails/Model/QVTodayInvestmentModels.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

namespace QVListPageCells {
void registerInterfaceFiles();
}  // namespace QVListPageCells

// The logged-in user's own ranking: round avatar, ranking line and detail line.
class QVRankingPictuerTableViewCell : public platform::ui::TableViewCell {
  public:
    using TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 164; }
    void setRankHeaderInfo(const QVRankHeaderInfo& info);

    std::shared_ptr<platform::ui::ImageView> HeadImageView() const { return headImageView_; }
    std::shared_ptr<platform::ui::Label> rankingLabel() const { return rankingLabel_; }
    std::shared_ptr<platform::ui::Label> rankingDetailLable() const { return rankingDetailLable_; }

  private:
    std::shared_ptr<platform::ui::ImageView> headImageView_;
    std::shared_ptr<platform::ui::Label> rankingLabel_, rankingDetailLable_;
};

// One leaderboard row: a medal for the first three places, else the place number; the
// (masked) phone and the amount.
class QVRankingListTableViewCell : public platform::ui::TableViewCell {
  public:
    using TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 50; }
    void setRankingListInfo(const QVLoadRankingListInfo& info);

    std::shared_ptr<platform::ui::ImageView> numberNameImg() const { return numberNameImg_; }
    std::shared_ptr<platform::ui::Label> numberLab() const { return numberLab_; }
    std::shared_ptr<platform::ui::Label> telNumber() const { return telNumber_; }
    std::shared_ptr<platform::ui::Label> moneyLab() const { return moneyLab_; }
    // The medal's image name for a place p (0..2), else "".
    static std::string medalImageName(long p);

  private:
    std::shared_ptr<platform::ui::ImageView> numberNameImg_;
    std::shared_ptr<platform::ui::Label> numberLab_, telNumber_, moneyLab_;
    std::shared_ptr<platform::ui::View> separator_;
};

// The fixed column titles of today's investors.
class QVTodayVestorHeaderTableViewCell : public platform::ui::TableViewCell {
  public:
    using TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 38; }

  private:
    std::shared_ptr<platform::ui::Label> timeTitle_, phoneTitle_, amountTitle_;
};

class QVTodayVestorTableViewCell : public platform::ui::TableViewCell {
  public:
    using TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 50; }
    void setTodayInvestmentInfo(const QVTodayInvestmentInfo& info);

    std::shared_ptr<platform::ui::Label> timeLabel() const { return timeLabel_; }
    std::shared_ptr<platform::ui::Label> phoneLabel() const { return phoneLabel_; }
    std::shared_ptr<platform::ui::Label> amountLabel() const { return amountLabel_; }

  private:
    std::shared_ptr<platform::ui::Label> timeLabel_, phoneLabel_, amountLabel_;
    std::shared_ptr<platform::ui::View> separator_;
};
