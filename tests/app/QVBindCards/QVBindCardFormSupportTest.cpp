// The helpers both card forms share: the picked area's split, the countdown title, the bank
// row's hand-over when it is rebuilt as the other kind, and the code field's length.

#include <gtest/gtest.h>

#include "QVBindCards/Controller/QVBindCardFormSupport.h"
#include "tests/app/QVBindCards/QVMyBankCardsTestFixture.h"

using namespace platform::ui;
namespace kit = QVBindCardFormSupport;

namespace {

using QVBindCardFormSupportTest = QVMyBankCardsTest;

// Calls the shared helpers directly, on literal inputs and on cells made from a bare table view,
// and reads the outcome from their return values or from the cells' public fields. Elapsed time is
// a plain argument, so the countdown needs no clock here. Where a test changes a cell more than
// once, the order of the changes matters, as with the scan button.
TEST_F(QVBindCardFormSupportTest, AreaSplitsIntoProvinceAndCityOnlyWhenTwoParts) {
    struct Case {
        const char* area;
        const char* province;
        const char* city;
    };
    // One blank must part exactly two names. Two blanks in a row give three parts with an empty
    // one in the middle, so that area yields two empty strings, just as one or three names do.
    const Case cases[] = {{"广东省 深圳市", "广东省", "深圳市"},
                          {"北京市", "", ""},
                          {"广东省  深圳市", "", ""},  // an empty part counts
                          {"", "", ""},
                          {"广东省 深圳市 南山区", "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area);
        const auto [province, city] = kit::provinceAndCity(c.area);
        EXPECT_EQ(province, c.province);
        EXPECT_EQ(city, c.city);
    }
    EXPECT_EQ(kit::withoutBlanks(" 6222 0200 1234 "), "622202001234");
}

TEST_F(QVBindCardFormSupportTest, CountdownTitleRoundsUp) {
    EXPECT_EQ(kit::resendTitle(kit::secondsLeft(60, 0)), "60秒后重发");
    EXPECT_EQ(kit::resendTitle(kit::secondsLeft(60, 0.4)), "60秒后重发");
    // 60 - 59.5 leaves 0.5, which rounds up to 1, so 0 comes only when the whole 60 seconds are
    // over.
    EXPECT_EQ(kit::secondsLeft(60, 59.5), 1);
    EXPECT_EQ(kit::secondsLeft(60, 60), 0);
}

// The scan button goes with its icon while the field holds digits, so no empty spot takes a
// touch, and comes back with it, a scanned number hiding both as typing does.
TEST_F(QVBindCardFormSupportTest, TheScanButtonGoesAndComesWithItsIcon) {
    auto table = View::make<TableView>(Rect{0, 0, 375, 600}, TableViewStyle::Plain);
    auto cell = QVBindCardNumberCell::cellWithTableView(*table);
    // true comes last so that icon and button are showing when the scanned number arrives;
    // otherwise the two checks after the loop would pass even if it hid nothing.
    for (bool available : {false, true}) {
        SCOPED_TRACE(available);
        kit::setScanAffordance(cell, available);
        EXPECT_EQ(cell->ocrImageView->isHidden(), !available);
        EXPECT_EQ(cell->eventButton->isHidden(), !available);
        EXPECT_EQ(cell->eventButton->isEnabled(), available);
    }
    kit::takeScannedNumber(cell, "6222020200112233445");
    EXPECT_TRUE(cell->ocrImageView->isHidden());
    EXPECT_TRUE(cell->eventButton->isHidden());
}

TEST_F(QVBindCardFormSupportTest, RebuiltBankRowTakesOverFieldsAndCountdown) {
    auto table = View::make<TableView>(Rect{0, 0, 375, 600}, TableViewStyle::Plain);
    auto other = QVBindCardOtherBankCell::cellWithTableView(*table);
    other->phoneNumberTextField->setText("138 0013 8000");
    other->verifyCodeTextField->setText("123456");
    kit::setVerifyCodeButtons({other}, false, kit::resendTitle(42));

    for (bool onlyEmpty : {true, false}) {
        SCOPED_TRACE(onlyEmpty);
        auto made = QVBindCardCommunicationsBankCell::cellWithTableView(*table);
        made->phoneNumberTextField->setText("139 0000 0000");
        // With onlyEmpty the phone already in the new row stays and just its empty code field is
        // filled; without it the phone is replaced. The disabled button and its 42-second title go
        // across either way.
        kit::takeOverBankFields(*made, *other, onlyEmpty);
        EXPECT_EQ(made->phoneNumberTextField->text(),
                  onlyEmpty ? "139 0000 0000" : "138 0013 8000");
        EXPECT_EQ(made->verifyCodeTextField->text(), "123456");
        EXPECT_FALSE(made->verifyCodeButton->isEnabled());
        EXPECT_EQ(made->verifyCodeButton->titleForState(ControlStateDisabled), "42秒后重发");
    }
}

TEST_F(QVBindCardFormSupportTest, OnlyTheCodeFieldIsCutToSixCharacters) {
    auto table = View::make<TableView>(Rect{0, 0, 375, 600}, TableViewStyle::Plain);
    auto cell = QVBindCardOtherBankCell::cellWithTableView(*table);
    cell->verifyCodeTextField->setText("12345678");
    cell->phoneNumberTextField->setText("138 0013 8000");
    // The null entry stands for the row kind that is not built, so the code field has to be found
    // in the other one. The phone text has 13 characters and would shrink if it were cut too.
    const kit::BankCells cells{nullptr, cell};
    kit::capSmsCode(*cell->verifyCodeTextField, cells);
    kit::capSmsCode(*cell->phoneNumberTextField, cells);
    EXPECT_EQ(cell->verifyCodeTextField->text(), "123456");
    EXPECT_EQ(cell->phoneNumberTextField->text(), "138 0013 8000");
}

}  // namespace
