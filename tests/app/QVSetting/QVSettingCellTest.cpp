// The settings row: what each kind of row draws, what a reused cell keeps, and that a flip
// only reports (the screen stores the state).

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVTouchID/View/QVSettingCell.h"
#include "tests/app/QVSetting/QVSettingTestFixture.h"

namespace {

using platform::ui::TableViewCellAccessoryType;
using platform::ui::TableViewCellSelectionStyle;

// Builds settings cells directly, with no page or table around them, and checks what they show and
// report. Each test hands a cell an item whose type picks the controls, then reads those controls
// back or sends them an event. The switch states come from the key-value store behind
// QVBaseLibCommon, so that test sets the store before it hands over the item. The fixture still
// launches the app and a server around each test.
class QVSettingCellTest : public QVSettingTest {};

TEST_F(QVSettingCellTest, EachKindDrawsItsAccessory) {
    struct Case {
        QVSettingUIType type;
        TableViewCellAccessoryType accessory;
        bool switchShown;
        bool buttonShown;
        bool dividerShown;
    };
    const auto arrow = TableViewCellAccessoryType::DisclosureIndicator;
    const auto none = TableViewCellAccessoryType::None;
    const std::vector<Case> cases = {
        {QVSettingUITypeModifyPassword, arrow, false, false, true},
        {QVSettingUITypeThirdPartyBind, none, false, true, false},
        {QVSettingUITypeChangePhone, arrow, false, false, true},
        {QVSettingUITypeGestureCode, none, true, false, true},
        {QVSettingUITypeTouchIDSetting, arrow, false, false, true},
        {QVSettingUITypeTips, arrow, false, false, false},  // a title keeps the arrow it had
        {QVSettingUITypePushNotice, none, true, false, false},
        {static_cast<QVSettingUIType>(13), none, false, false, true},
    };
    // One cell reused through every kind, as a table reuses it.
    auto cell = platform::ui::View::make<QVSettingCell>();
    // The order of the cases matters, because each starts from what the one before left. The Tips
    // row expects an arrow only because the TouchIDSetting row before it drew one; placed after a
    // row with no accessory it would fail. The last case follows a row with a switch and no
    // divider, so the cell must drop the one and bring back the other.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        cell->setSettingItem(QVSettingItem::itemWithTitle("行", c.type));
        EXPECT_EQ(cell->accessoryType(), c.accessory);
        // A switch row is recognised by its accessory view, which must be null again for the other
        // kinds.
        EXPECT_EQ(cell->accessoryView() != nullptr, c.switchShown);
        EXPECT_EQ(!cell->rightDescButton()->isHidden(), c.buttonShown);
        EXPECT_EQ(!cell->divider()->isHidden(), c.dividerShown);
    }
}

TEST_F(QVSettingCellTest, SwitchesShowTheStoredStatesAndOnlyReportAFlip) {
    struct Case {
        QVSettingUIType type;
        const char* key;
    };
    for (const auto& c : {Case{QVSettingUITypeGestureCode, KQVSettingGestureCodeKey},
                          Case{QVSettingUITypeShake, KQVSettingShakeKey},
                          Case{QVSettingUITypePushNotice, KQVSettingPushSwitchKey},
                          Case{QVSettingUITypeTouchIDUnlock, KQVSettingTouchIDKey}}) {
        SCOPED_TRACE(c.key);
        auto cell = platform::ui::View::make<QVSettingCell>();
        // Clearing the key first keeps a value stored earlier from deciding the off check.
        QVBaseLibCommon::clearStateValueWithKey(c.key);
        cell->setSettingItem(QVSettingItem::itemWithTitle("开关", c.type));
        EXPECT_FALSE(cell->rightSwitch()->isOn()) << "nothing stored reads as off";
        QVBaseLibCommon::saveStateValue(true, c.key);
        cell->setSettingItem(QVSettingItem::itemWithTitle("开关", c.type));
        EXPECT_TRUE(cell->rightSwitch()->isOn());
        EXPECT_EQ(cell->selectionStyle(), TableViewCellSelectionStyle::None);

        std::vector<bool> reported;
        cell->setSwitchChangeBolck([&](bool on) { reported.push_back(on); });
        cell->rightSwitch()->setOn(false);
        cell->rightSwitch()->sendActionsForControlEvents(platform::ui::ControlEventValueChanged);
        // Exactly one entry: a second report, say from setOn itself, would fail here too.
        EXPECT_EQ(reported, std::vector<bool>{false});
        // The store still holds the true saved above while the switch now shows false, so a cell
        // that wrote the flip itself would be caught.
        EXPECT_TRUE(QVBaseLibCommon::stateBoolForKey(c.key)) << "the screen writes, not the cell";
    }
}

TEST_F(QVSettingCellTest, TheRightButtonReportsItsTap) {
    auto cell = platform::ui::View::make<QVSettingCell>();
    cell->setSettingItem(QVSettingItem::itemWithTitle("绑定微信", QVSettingUITypeThirdPartyBind));
    int taps = 0;
    cell->setRightDescButtonBolck([&] { ++taps; });
    cell->rightDescButton()->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);
    // The heights are static, so they can be asked for without a cell.
    EXPECT_EQ(QVSettingCell::cellHeight(), 55);
    EXPECT_EQ(QVSettingCell::cellHeightForTipItem(), 40);
}

}  // namespace
