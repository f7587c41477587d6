// The account tab's header views and cells: what each state of the record shows, what an
// empty value leaves, and how taps are reported.

#include <gtest/gtest.h>

#include "QVAccount/View/QVAccountCell.h"
#include "QVAccount/View/QVAccountHeaderView.h"
#include "QVAccount/View/QVAccountOperationCell.h"
#include "QVBaseLib/QVCommon/QVAppSharedDataMgr.h"
#include "platform/ui/Screen.h"
#include "tests/app/QVAccount/QVAccountTestFixture.h"

using namespace platform::ui;

namespace {

using QVAccountViewsTest = QVAccountTest;

}  // namespace

// The signed-in header: certification strip only with status 1 and a text, else the tip
// title; an empty title or description keeps what was shown.
TEST_F(QVAccountViewsTest, SignedInHeaderStates) {
    // One state of the record and what the header must show for it. strip covers two views at
    // once: the certification strip is visible exactly when the tip title is hidden. tip is
    // compared even while the label is hidden, so the first row also proves that showing the strip
    // leaves the old title unwritten.
    struct Case {
        const char* name;
        std::int64_t showCertification;
        std::optional<std::string> certificationInfo;
        std::optional<std::string> title;
        bool strip;
        const char* tip;
    };
    const Case cases[] = {
        {"certification", 1, "请绑卡认证", "你好", true, "旧标题"},
        {"certification without text", 1, "", "你好", false, "你好"},
        {"certification off", 0, "请绑卡认证", "你好", false, "你好"},
        {"empty title keeps the old", 0, std::nullopt, "", false, "旧标题"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh header for each row, seeded with old texts, so that a kept value can be told
        // from a written one and nothing carries over from the row before.
        auto header = QVAccountHeaderView::loadFromNib();
        ASSERT_TRUE(header);
        header->headTipLabel->setText("旧标题");
        header->headDescriptionLabel->setText("旧描述");
        auto item = std::make_shared<QVUpdateAccountInfoItem>();
        item->showCertification = c.showCertification;
        item->certificationInfo = c.certificationInfo;
        item->headTipTitle = c.title;
        // Empty in every row, so the seeded description has to survive whichever branch the title
        // takes.
        item->headTipDescription = "";
        header->setUpdateAccountInfoItem(item);
        EXPECT_EQ(!header->accountCertificationBgView->isHidden(), c.strip);
        EXPECT_EQ(header->headTipLabel->isHidden(), c.strip);
        EXPECT_EQ(header->headTipLabel->text(), c.tip);
        EXPECT_EQ(header->headDescriptionLabel->text(), "旧描述");
        // The text is dereferenced here, so a row that expects the strip must also give a
        // certificationInfo.
        if (c.strip) {
            EXPECT_EQ(header->accountCertificationLabel->text(), *c.certificationInfo);
        }
    }
}

// The total comes from the shared figure: its first "元" in 20 points, none plain, an empty
// one leaves the previous text. A tap on the strip runs the block.
TEST_F(QVAccountViewsTest, SignedInHeaderTotalAndCertificationTap) {
    auto header = QVAccountHeaderView::loadFromNib();
    auto item = std::make_shared<QVUpdateAccountInfoItem>();
    auto& shared = QVAppSharedDataMgr::sharedAppSharedDataMgr();

    // The item stays blank throughout; the amount reaches the label only through the shared
    // manager, read when the item is set.
    shared.updateTotalAssets("1,200.00元", 1);
    header->setUpdateAccountInfoItem(item);
    ASSERT_TRUE(header->totalAssetsLabel->hasAttributedText());
    EXPECT_EQ(header->totalAssetsLabel->attributedText().string(), "1,200.00元");

    // The label still holds the attributed text of the first figure, so the checks below also
    // prove that a plain figure replaces it. Setting the same item again must still read the
    // shared total afresh.
    shared.clearData();
    shared.updateTotalAssets("88.00", 2);
    header->setUpdateAccountInfoItem(item);
    EXPECT_EQ(header->totalAssetsLabel->text(), "88.00");
    EXPECT_FALSE(header->totalAssetsLabel->hasAttributedText());

    // No figure follows the clearing, so the header finds an empty total and 88.00 stays.
    shared.clearData();
    header->setUpdateAccountInfoItem(item);
    EXPECT_EQ(header->totalAssetsLabel->text(), "88.00");

    int taps = 0;
    header->goToCertificationBlock = [&] { ++taps; };
    header->handleGoToCertificationEvent(*header->totalAssetsButton);
    EXPECT_EQ(taps, 1);
}

TEST_F(QVAccountViewsTest, VisitorHeaderKeepsWhatAnEmptyValueLeaves) {
    auto header = QVAccountHeaderWithOutLoginView::loadFromNib();
    ASSERT_TRUE(header);
    // Read from the loaded view instead of written out here, so the test holds when the default
    // wording changes.
    const std::string before = header->headDescriptionLabel->text();
    auto info = std::make_shared<QVUpdateAccountWithOutLoginInfo>();
    info->headTipDescription = "";
    header->setUpdateAccountWithOutLoginInfo(info);
    EXPECT_EQ(header->headDescriptionLabel->text(), before);
    info->headTipDescription = "新描述";
    header->setUpdateAccountWithOutLoginInfo(info);
    EXPECT_EQ(header->headDescriptionLabel->text(), "新描述");

    // Pressing tints the title and lifting the finger inside turns it white again. The pressed
    // colour is only required to differ from white.
    header->eventButton->sendActionsForControlEvents(ControlEventTouchDown);
    EXPECT_NE(header->headTipLabel->textColor(), Color::white());
    header->eventButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(header->headTipLabel->textColor(), Color::white());
}

// Always four tiles of a rounded-up quarter of the width; tiles past the list report a tap
// without a record; a fifth record is not shown.
TEST_F(QVAccountViewsTest, OperationRowTiles) {
    // These sizes hold for a screen 375 points wide; the fixture sets the size class before each
    // test, and another width needs other figures.
    EXPECT_EQ(QVAccountOperationCell::cellHeight(), 94);  // 375 / 4 = 93.75
    QVAccountOperationCell::registerNib();
    auto cell = std::dynamic_pointer_cast<QVAccountOperationCell>(
        QVBaseUICommon::loadNibNamed(QVAccountOperationCell::kReuseIdentifier).at(0));
    ASSERT_TRUE(cell);
    std::vector<std::shared_ptr<QVAccountOperationItem>> reported;
    // Set once and kept across both lists below. A tile without a record adds a nullptr, so blank
    // tiles are counted too.
    cell->operationEventBlock = [&](const std::shared_ptr<QVAccountOperationItem>& item) {
        reported.push_back(item);
    };
    // Two records leave two tiles blank, five are one too many. The cell is reused, so on the
    // second pass tiles 2 and 3 must change from blank to filled.
    for (std::size_t count : {2u, 5u}) {
        SCOPED_TRACE(count);
        std::vector<std::shared_ptr<QVAccountOperationItem>> list;
        for (std::size_t i = 0; i < count; ++i)
            list.push_back(std::make_shared<QVAccountOperationItem>());
        cell->setOperationArray(list);
        auto& cv = *cell->collectionView;
        EXPECT_EQ(cell->collectionView_numberOfItemsInSection(cv, 0), 4);
        reported.clear();
        for (long i = 0; i < 4; ++i) {
            // The cell is asked for its tiles directly, as a collection view would ask its data
            // source, so no layout pass is needed.
            auto tile = std::dynamic_pointer_cast<QVAccountOperationCollectionViewCell>(
                cell->collectionView_cellForItemAtIndexPath(cv, IndexPath::indexPathForItem(i, 0)));
            ASSERT_TRUE(tile);
            auto size = cell->collectionView_layout_sizeForItemAtIndexPath(
                cv, *cv.collectionViewLayout(), IndexPath::indexPathForItem(i, 0));
            // Four tiles fill the row exactly; the row is the quarter rounded up.
            EXPECT_EQ(size.width, 93.75);
            EXPECT_EQ(size.height, 94);
            tile->operationButton->sendActionsForControlEvents(ControlEventTouchUpInside);
        }
        // Stops the test before the loop below could index past the end of reported.
        ASSERT_EQ(reported.size(), 4u);
        // Tiles were tapped in index order, so reported[i] belongs to tile i. With two records the
        // expected values are list[0], list[1], nullptr, nullptr; with five they are list[0] to
        // list[3], and list[4] never appears. Pointers are compared, so the very same record must
        // come back.
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(reported[i], i < count ? list[i] : nullptr) << i;
    }
}

TEST_F(QVAccountViewsTest, EntryCellSizesItsTitleAndRunsItsBlock) {
    auto cell = View::make<QVAccountCell>();
    // Width and height differ, so a swapped or square frame would fail the checks.
    auto title = platform::media::Image::imageWithColor({1, 0, 0, 1}, {64, 18});
    cell->updateTitleImageView(title);
    EXPECT_EQ(cell->titleImageView->frame().size.width, 64);
    EXPECT_EQ(cell->titleImageView->frame().size.height, 18);
    int taps = 0;
    cell->accountButtonEventBlock = [&] { ++taps; };
    cell->nextButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);
}
