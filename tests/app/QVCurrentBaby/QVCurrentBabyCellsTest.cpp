// The page's cells: row heights per screen class, the figures' unit styling, the buttons
// their records enable, the information row's titles and links, the tip line and the
// comparison pictures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVCurrentBaby/View/QVCurrentBabyFigureCells.h"
#include "QVCurrentBaby/View/QVCurrentBabyInfoCells.h"
#include "QVCurrentBaby/View/QVCurrentBabyRateCell.h"
#include "platform/ui/Screen.h"
#include "tests/app/QVCurrentBaby/QVCurrentBabyTestFixture.h"

namespace {

using platform::ui::AttributedString;
using platform::ui::Font;
using platform::ui::View;

// Each test makes a cell with no page around it, hands it a record, and reads the labels, buttons
// and constraints back. The cells take their sizes from the shared main screen, so a test sets the
// size class before it makes or measures a cell, and the tear-down puts it back. Only the links
// test also uses the navigation stack, because a tap there opens a web page. Several tests give
// one cell a second record, to tell the fields that keep an earlier text from those that clear it.
class QVCurrentBabyCellsTest : public QVCurrentBabyTest {
  protected:
    // The main screen is one object for the whole process. Without this reset the row height test
    // would leave class 5 behind for whatever runs next.
    void TearDown() override {
        platform::ui::Screen::mainScreen().setSizeClass(3);
        QVCurrentBabyTest::TearDown();
    }
    // The font drawn at the first character of `part` in the text.
    static std::optional<Font> fontAt(const AttributedString& text, const std::string& part) {
        // find counts UTF-8 bytes while the attributes are looked up by UTF-16 offset, so the
        // position is converted. In "18.62亿元" the "元" starts at byte 8 but at offset 6, since "亿"
        // takes three bytes and one unit. A part that is not there gives no font, which equals no
        // expected one.
        const auto at = text.string().find(part);
        if (at == std::string::npos) return std::nullopt;
        return text.attributesAt(platform::ui::utf16OffsetForUtf8(text.string(), at)).font;
    }
};

TEST_F(QVCurrentBabyCellsTest, RowHeightsPerScreenClass) {
    using Height = double (*)();
    struct Case {
        const char* cell;
        Height height;
        // Class 4 is written as a factor times 414, so the top cell is 0.336 * 414 = 139.104. The
        // information row's 4/15 is a float division widened afterwards: the same fraction in
        // double differs by more than EXPECT_DOUBLE_EQ allows.
        double perClass[5];  // classes 1 … 5
    } cases[] = {
        {"top", &QVCurrentBabyTopCell::cellHeight, {126, 126, 126, 0.336 * 414, 143}},
        {"head", &QVCurrentBabyUnloginTopCell::cellHeight, {99, 99, 99, 0.264 * 414, 135}},
        {"compliance head",
         &QVCurrentBabyComplianceCell::cellHeight,
         {99, 99, 99, 0.264 * 414, 135}},
        {"figures", &QVCurrentBabyAccumulateCell::cellHeight, {87, 87, 87, 0.232 * 414, 97}},
        {"compliance figures",
         &QVCurrentBabyComplianceBottomCell::cellHeight,
         {87, 87, 87, 0.232 * 414, 97}},
        {"rate", &QVCurrentBabyRateCell::cellHeight, {210, 210, 210, 0.56 * 414, 229}},
        {"info",
         &QVCurrentBabyBottomCell::cellHeight,
         {100, 100, 100, static_cast<double>(4.0f / 15.0f) * 414, 163}},
        {"tip", &QVCurrentBabyUnloginEarningRateCell::cellHeight, {35, 35, 35, 35, 35}},
        {"compare", &QVCurrentBabyUnLoginBottomCell::cellHeight, {1370, 1370, 1660, 1835, 1660}},
    };
    // The heights are held as function pointers and called only after the class is set, so each
    // call measures the current screen. Classes count from 1 and the array from 0.
    for (int sizeClass = 1; sizeClass <= 5; ++sizeClass) {
        platform::ui::Screen::mainScreen().setSizeClass(sizeClass);
        for (const auto& c : cases)
            EXPECT_DOUBLE_EQ(c.height(), c.perClass[sizeClass - 1])
                << c.cell << " on class " << sizeClass;
    }
}

TEST_F(QVCurrentBabyCellsTest, UnitsAreStyledOnlyWhenBothAreThere) {
    const Font face = Font::fontWithName("Aileron-UltraLight", 30);
    // `a` is the unit drawn at `size` and `b` the one drawn at 15. "1862.35元" has its "元" but no
    // "亿", so it must stay wholly unstyled.
    struct Case {
        const char* text;
        const char* a;
        double size;
        const char* b;
        bool styled;
    } cases[] = {
        {"18.62亿元", "亿", 25, "元", true},   {"1862.35元", "亿", 25, "元", false},
        {"326.5万人", "万", 25, "人", true},   {"3265478人", "万", 25, "人", false},
        {"12.86万元", "万元", 20, "元", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto text = QVCurrentBabyFigureCell::unitStyledText(c.text, face, c.a, c.size, c.b);
        EXPECT_EQ(text.string(), c.text);
        if (!c.styled) {
            // A single run proves that the one unit present was not styled by itself. It is
            // asserted because the next line reads that run.
            ASSERT_EQ(text.runs().size(), 1u);
            EXPECT_EQ(text.runs()[0].attributes.font, face);
            continue;
        }
        // The first unit keeps the face and changes only its size. In "12.86万元" the first unit
        // "万元" covers both characters at 20, then "元" is drawn over at 15, so the lookup of "万元"
        // still finds 20 at its first character.
        Font big = face;
        big.pointSize = c.size;
        EXPECT_EQ(fontAt(text, c.a), big);
        EXPECT_EQ(fontAt(text, c.b), Font::systemFont(15)) << "the later unit wins";
        EXPECT_EQ(fontAt(text, "."), face);
    }
}

TEST_F(QVCurrentBabyCellsTest, FigureCellsFillTheirLabelsAndEnableTheirButtons) {
    auto data = std::make_shared<QVCurrentBabyAccumulateItem>();
    data->complianceStatus = 1;
    data->productAverAmount = "12.86万元";
    data->productAverAmountDescription = "今日成交额";
    data->productAverOwner = "5832人";
    data->productAverAmountJumpType = 1;
    data->productAverOwnerJumpType = 2;
    // Each unit stands twice in these texts, so a cell that dropped only the first would show
    // "1862元" instead of "1862".
    data->accumulatedTurnover = "18元62元";
    data->registNumber = "32人65人";

    auto compliance = View::make<QVCurrentBabyComplianceBottomCell>();
    int taps = 0;
    // The left button adds 1 and the right one 10, so a total of 1 shows that the left block ran
    // once and the right one not at all.
    compliance->leftButtonClickBlock = [&] { ++taps; };
    compliance->rightButtonClickBlock = [&] { taps += 10; };
    compliance->setCurrentBabyAccumulateItem(data);
    EXPECT_TRUE(compliance->leftButton->isEnabled());
    EXPECT_FALSE(compliance->rightButton->isEnabled()) << "jump type 2";
    EXPECT_EQ(compliance->leftTitleLabel->text(), "今日成交额");
    EXPECT_EQ(fontAt(compliance->rightValueLabel->attributedText(), "人"), Font::systemFont(15));
    compliance->leftButton->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);

    // The plain figures drop every unit; an empty field empties its label.
    auto plain = View::make<QVCurrentBabyAccumulateCell>();
    plain->setCurrentBabyAccumulateItem(data);
    EXPECT_EQ(plain->leftValueLabel->text(), "1862");
    EXPECT_EQ(plain->rightValueLabel->text(), "3265");
    // The same record is emptied and set again, so the setter must read it afresh even when the
    // pointer has not changed.
    data->registNumber.clear();
    plain->setCurrentBabyAccumulateItem(data);
    EXPECT_EQ(plain->rightValueLabel->text(), "");

    // The full head: "%" and "元" at 22; an empty field keeps the earlier text.
    auto top = View::make<QVCurrentBabyTopCell>();
    auto head = std::make_shared<QVCurrentBabyTopItem>();
    head->hisAnnualizedRateRate = "4.2350%";
    head->extremeIncome = "1.1603";
    head->extremeIncomeTitle = "万份收益(元)";
    top->setCurrentBabyTopItem(head);
    EXPECT_EQ(fontAt(top->leftValueLabel->attributedText(), "%"), Font::systemFont(22));
    EXPECT_EQ(top->rightValueLabel->text(), "1.1603");
    head->extremeIncomeTitle.clear();
    top->setCurrentBabyTopItem(head);
    EXPECT_EQ(top->rightTitleLabel->text(), "万份收益(元)");
}

TEST_F(QVCurrentBabyCellsTest, InformationLabelsAlwaysMatchTheLinksTheyOpen) {
    // Each link ends in its own title, so the address a button should open can be worked out from
    // the label above it.
    auto item = [](std::vector<std::string> titles) {
        auto record = std::make_shared<QVCurrentBabyBottomItem>();
        for (const auto& title : titles) {
            auto entry = std::make_shared<QVDisplayInformationItem>();
            entry->informationTitle = title;
            entry->informationLinkUrl = "https://m.qvwealth.test/" + title;
            record->displayInformationItemList.push_back(entry);
        }
        return record;
    };
    auto cell = View::make<QVCurrentBabyBottomCell>();
    // Five entries leave "d" in the fourth label, which gives the shorter list below an old text
    // to clear on the same cell.
    cell->setCurrentBabyBottomItem(item({"a", "b", "c", "d", "e"}));
    EXPECT_EQ(cell->fouthLabel->text(), "d") << "only four are shown";

    // A shorter list: each label shows the entry its button opens, the rest show nothing.
    cell->setCurrentBabyBottomItem(item({"x", "y", "z"}));
    const std::vector<std::string> shown = {cell->firstLabel->text(), cell->secondLabel->text(),
                                            cell->thirdLabel->text(), cell->fouthLabel->text()};
    EXPECT_EQ(shown, (std::vector<std::string>{"x", "y", "z", ""}));
    for (long i = 0; i < 4; ++i) {
        const auto before = root_->viewControllers().size();
        cell->handleButtonClickEvent(cell->titleButtons[i]);
        settle();
        if (i < 3) {
            auto web = topAs<QVRecordingWebScreen>();
            ASSERT_TRUE(web) << i;
            EXPECT_EQ(web->url, "https://m.qvwealth.test/" + shown[i]);
            // The page is popped so that each tap starts from the same depth, and the fourth,
            // which compares only the depth, starts from there too.
            root_->popViewControllerAnimated(false);
            settle();
        } else {
            EXPECT_EQ(root_->viewControllers().size(), before) << "the fourth opens nothing";
        }
    }

    // On a 320-point screen the leading distances narrow.
    platform::ui::Screen::mainScreen().setSizeClass(2);
    // The cell is made after the class changes, so class 2 is found whether the distances are
    // chosen at creation or at layout.
    auto narrow = View::make<QVCurrentBabyBottomCell>();
    narrow->layoutIfNeeded();
    EXPECT_EQ(narrow->firstLeadingConstrait->constant(), 30);
    EXPECT_EQ(narrow->thirdLeadingConstrait->constant(), 30);
}

TEST_F(QVCurrentBabyCellsTest, TipLineAndComparisonPictures) {
    for (int sizeClass : {2, 3}) {
        platform::ui::Screen::mainScreen().setSizeClass(sizeClass);
        auto cell = View::make<QVCurrentBabyUnloginEarningRateCell>();
        auto tip = std::make_shared<QVCurrentBabyUnloginEarningRateItem>();
        // The tags must not reach the label, which shows the bare text.
        tip->demandTopTips = "<b>新用户</b>首次买入";
        cell->setCurrentBabyUnloginEarningRateItem(tip);
        EXPECT_EQ(cell->currentBabyUnloginEarningLabel->text(), "新用户首次买入");
        EXPECT_EQ(cell->currentBabyUnloginEarningLabel->font().pointSize, sizeClass == 2 ? 11 : 12);
        tip->demandTopTips.clear();
        cell->setCurrentBabyUnloginEarningRateItem(tip);
        EXPECT_EQ(cell->currentBabyUnloginEarningLabel->text(), "新用户首次买入") << "kept";
    }

    // More addresses than pictures fill only the pictures there are; an entry that is no
    // text leaves its picture alone.
    auto compare = View::make<QVCurrentBabyUnLoginBottomCell>();
    const auto& views = compare->currentBabyPlatformCompareImageView;
    std::vector<platform::ui::ImagePtr> before;
    // The pictures are remembered before the record is set, since the check is that each view
    // still holds the very same image.
    for (const auto& v : views) before.push_back(v->image());
    auto record = std::make_shared<QVCurrentBabyCompareItem>();
    record->imageUrlList = nlohmann::json::array({42, "", "", "", "", "", ""});
    compare->setCurrentBabyCompareItem(record);
    // Image work still queued gets its chance to run first, so a late replacement would be caught
    // as well.
    settle();
    for (std::size_t i = 0; i < views.size(); ++i) EXPECT_EQ(views[i]->image(), before[i]) << i;
}

}  // namespace
