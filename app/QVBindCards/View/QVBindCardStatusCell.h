#pragma once
// The step cell of the card review status page: its texts follow the checking type (0 a
// new binding in review, 1 a card change in review, 2 a card change whose photos were just
// submitted) and its height the screen class. Main thread only.

#include <cstdint>
#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

using QVBindCardStatusCheckingType = std::int64_t;

class QVBindCardStatusCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVBindCardStatusCell";
    static constexpr const char* kChangeSubmittedTitle =
        "第四步，您的换卡申请已成功提交，审核人员会在一个工作日内完成审核。";
    // clang-format off
    static constexpr const char* kChangeTip = "您的更换银行卡申请已进入审核阶段,一个工作日内完成审核，审核结果会短信通知。\n为保证换卡成功，请勿在橙木舟使用原卡买入。";
    // clang-format on

    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight(QVBindCardStatusCheckingType bankCardCheckingType);
    static std::shared_ptr<QVBindCardStatusCell> cellWithTableView(
        platform::ui::TableView& tableView);

    void setBankCardCheckingType(QVBindCardStatusCheckingType type);
    QVBindCardStatusCheckingType bankCardCheckingType() const { return bankCardCheckingType_; }

    std::shared_ptr<platform::ui::View> middleBgView;
    std::shared_ptr<platform::ui::Label> topTitleLabel;
    std::shared_ptr<platform::ui::Label> bottomTitleLabel;
    std::shared_ptr<platform::ui::Label> bottomTipLabel;

  private:
    QVBindCardStatusCheckingType bankCardCheckingType_ = 0;
};
