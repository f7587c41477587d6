#pragma once
// The row a plan's holdings lists share: name and date on the left, amount and status words
// on the right, a hairline under it and a button over the whole row, so a tap anywhere on
// it opens the record.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

struct QVPlanRecordRow {
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> dateLabel;
    std::shared_ptr<platform::ui::Label> amountLabel;
    std::shared_ptr<platform::ui::Label> statusLabel;
    std::shared_ptr<platform::ui::Button> coverButton;
};

// Lays the row out in content; the cover button carries buttonIdentifier for the simulator.
QVPlanRecordRow QVLayOutPlanRecordRow(const std::shared_ptr<platform::ui::View>& content,
                                      double statusFontSize, const std::string& buttonIdentifier);

// Shows the amount: one holding "元" gets the figure in the light face, right-aligned.
void QVSetPlanRecordAmount(platform::ui::Label& label, const std::string& amount);

// Fills the row's texts, the date in the light face.
void QVFillPlanRecordRow(const QVPlanRecordRow& row, const std::string& title,
                         const std::string& date, const std::string& amount,
                         const std::string& status);
