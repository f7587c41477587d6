#pragma once
// A table row with a block of tip text (13-point system font, wrapped to the screen width
// less 40) whose height follows the text. Laid out as its interface file
// "QVCommonTipsCell" describes. Main thread only.

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class QVCommonTipsCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVCommonTipsCell";
    static constexpr double kBaseHeight = 100;
    static constexpr double kTipsFontSize = 13;
    static constexpr double kHorizontalInset = 20;

    explicit QVCommonTipsCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    void layoutSubviews() override;
    // Registers the interface file "QVCommonTipsCell" (done once, also on first use).
    static void registerNib();

    // 100 for an empty text, else 100 + the wrapped text's height rounded up.
    static double cellHeight(const std::string& text);

    std::shared_ptr<platform::ui::Label> tipsLabel;
};
