#pragma once
// The current product page's figure rows: two figures side by side, each lying on a button
// that opens a statistics page or a web page. The full layout's head (rate, income per
// ten thousand), the introduction head (turnover, registered users) and its compliance
// variant, the full layout's figures row and its compliance variant.
//
// Each cell is made from the interface file of its own name (the reuse identifier is the
// class name) and answers its row height by screen class. A setter overwrites only what
// its record supplies, so a reused cell keeps earlier texts for empty fields. The buttons
// report through copied blocks; a disabled button ignores taps. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVTargetAction.h"
#include "QVCurrentBaby/Model/QVCurrentBabyItems.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

using QVCurrentBabyCellBlock = std::function<void()>;

// What the five cells share: the two buttons, their blocks and the pressed shading.
class QVCurrentBabyFigureCell : public platform::ui::TableViewCell {
  public:
    explicit QVCurrentBabyFigureCell(std::string reuseIdentifier);
    void init() override;
    // Both buttons darken while pressed.
    void layoutSubviews() override;

    void handleLeftButtonClickEvent(QVSender sender = nullptr);
    void handleRightButtonClickEvent(QVSender sender = nullptr);

    std::shared_ptr<platform::ui::Label> leftValueLabel;
    std::shared_ptr<platform::ui::Label> leftTitleLabel;
    std::shared_ptr<platform::ui::Button> leftButton;
    std::shared_ptr<platform::ui::Label> rightValueLabel;
    std::shared_ptr<platform::ui::Label> rightTitleLabel;
    std::shared_ptr<platform::ui::Button> rightButton;
    QVCurrentBabyCellBlock leftButtonClickBlock;
    QVCurrentBabyCellBlock rightButtonClickBlock;

    // The text with its first `a` in the label's face at `size` and then its first `b` in
    // the system font at 15, only when it holds both; otherwise plain in the label's font.
    static platform::ui::AttributedString unitStyledText(const std::string& text,
                                                         const platform::ui::Font& labelFont,
                                                         const std::string& a, double size,
                                                         const std::string& b);
    // The text with its first `part` (when there is one) in the system font at `size`.
    static platform::ui::AttributedString partStyledText(const std::string& text,
                                                         const platform::ui::Font& labelFont,
                                                         const std::string& part, double size);

  protected:
    virtual void buildFigureCell() = 0;
};

class QVCurrentBabyTopCell : public QVCurrentBabyFigureCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVCurrentBabyTopCell";
    QVCurrentBabyTopCell() : QVCurrentBabyFigureCell(kReuseIdentifier) {}
    static double cellHeight();
    void setCurrentBabyTopItem(const std::shared_ptr<QVCurrentBabyTopItem>& item);

    std::shared_ptr<platform::ui::LayoutConstraint> leftTitleLabelTopConstraint;
    std::shared_ptr<QVCurrentBabyTopItem> currentBabyTopItem;

  protected:
    void buildFigureCell() override;
};

class QVCurrentBabyUnloginTopCell : public QVCurrentBabyFigureCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVCurrentBabyUnloginTopCell";
    QVCurrentBabyUnloginTopCell() : QVCurrentBabyFigureCell(kReuseIdentifier) {}
    static double cellHeight();
    void awakeFromNib();
    void setCurrentBabyUnloginTopItem(const std::shared_ptr<QVCurrentBabyUnloginTopItem>& item);

    std::shared_ptr<platform::ui::LayoutConstraint> leftValueLabelTopConstraint;
    std::shared_ptr<QVCurrentBabyUnloginTopItem> currentBabyUnloginTopItem;

  protected:
    explicit QVCurrentBabyUnloginTopCell(std::string reuseIdentifier)
        : QVCurrentBabyFigureCell(std::move(reuseIdentifier)) {}
    void buildFigureCell() override;
};

class QVCurrentBabyComplianceCell : public QVCurrentBabyUnloginTopCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVCurrentBabyComplianceCell";
    QVCurrentBabyComplianceCell() : QVCurrentBabyUnloginTopCell(kReuseIdentifier) {}
    static double cellHeight() { return QVCurrentBabyUnloginTopCell::cellHeight(); }
    void setCurrentBabyUnloginTopItem(const std::shared_ptr<QVCurrentBabyUnloginTopItem>& item);

    std::shared_ptr<platform::ui::ImageView> leftImageView;
    std::shared_ptr<platform::ui::ImageView> rightImageView;

  protected:
    void buildFigureCell() override;
};

class QVCurrentBabyAccumulateCell : public QVCurrentBabyFigureCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVCurrentBabyAccumulateCell";
    QVCurrentBabyAccumulateCell() : QVCurrentBabyFigureCell(kReuseIdentifier) {}
    static double cellHeight();
    void awakeFromNib();
    void setCurrentBabyAccumulateItem(const std::shared_ptr<QVCurrentBabyAccumulateItem>& item);

    std::shared_ptr<platform::ui::LayoutConstraint> topMarginConstraint;
    std::shared_ptr<QVCurrentBabyAccumulateItem> currentBabyAccumulateItem;

  protected:
    explicit QVCurrentBabyAccumulateCell(std::string reuseIdentifier)
        : QVCurrentBabyFigureCell(std::move(reuseIdentifier)) {}
    void buildFigureCell() override;
};

class QVCurrentBabyComplianceBottomCell : public QVCurrentBabyAccumulateCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVCurrentBabyComplianceBottomCell";
    QVCurrentBabyComplianceBottomCell() : QVCurrentBabyAccumulateCell(kReuseIdentifier) {}
    static double cellHeight() { return QVCurrentBabyAccumulateCell::cellHeight(); }
    void setCurrentBabyAccumulateItem(const std::shared_ptr<QVCurrentBabyAccumulateItem>& item);

  protected:
    void buildFigureCell() override;
};
