#pragma once
// The three rows of the password screens (set and change): the instruction, the six-box
// password view and the confirm button. Each cell answers its height and is dequeued by
// its identifier or made anew.
//
// Main thread only.

#include <memory>

#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVPayPassword/View/QVPayPasswordTextView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

// Row 0: the instruction.
class QVPayPasswordTextCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVPayPasswordTextCellIdentifier";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 60; }
    static std::shared_ptr<QVPayPasswordTextCell> cellWithTableView(
        platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::Label> titleLabel;
};

// Row 1: the six-box password view.
class QVPayPasswordCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVPayPasswordCellIdentifier";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    static double cellHeight() { return 50; }
    static std::shared_ptr<QVPayPasswordCell> cellWithTableView(platform::ui::TableView& tableView);
    std::shared_ptr<QVPayPasswordTextView> payPasswordTextView;
};

// Row 2: the confirm button.
class QVPayPasswordCertainButtonCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVPayPasswordCertainButtonCellIdentifier";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight();
    static std::shared_ptr<QVPayPasswordCertainButtonCell> cellWithTableView(
        platform::ui::TableView& tableView);
    std::shared_ptr<QVCommonButton> certainButton;
};
