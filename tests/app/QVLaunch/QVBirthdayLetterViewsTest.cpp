// The envelope's pictures and the letter's friends' row.
#include <gtest/gtest.h>

#include "QVLayerMgr/QVBirthday/QVLayerBirthdayMgr.h"
#include "tests/app/QVLaunch/QVLaunchTestFixture.h"

namespace ui = platform::ui;

namespace {

// Builds an event of the kind with a friends' row. The titles f0, f1 and so on let the test check
// which friend landed in which cell; a count of 0 gives an empty array.
std::shared_ptr<QVBirthdayModel> friendsEvent(int count) {
    nlohmann::json friends = nlohmann::json::array();
    for (int i = 0; i < count; ++i) friends.push_back({{"title", "f" + std::to_string(i)}});
    return QVBirthdayModel::fromJson(
        {{"birthdayLayerType", 2}, {"birthdayLayerName", "n"}, {"friendsBirthdayInfo", friends}});
}

class QVBirthdayLetterViewsTest : public QVLaunchTest {};

TEST_F(QVBirthdayLetterViewsTest, EnvelopeLaysOutByItsPictures) {
    auto envelope = ui::View::make<QVBirthdayEnvelopeView>();
    // Checked first because the sizes below are read through these images.
    for (const auto& view :
         {envelope->lidImageView(), envelope->lidOpenImageView(), envelope->bodayBeforeImageView(),
          envelope->letterPaperImageView(), envelope->shreddedPaperImageView()})
        ASSERT_TRUE(view->image()) << "artwork missing";
    const auto lid = envelope->lidImageView()->image()->size();
    EXPECT_EQ(envelope->lidImageView()->frame().size.width, lid.width);
    // The open lid is placed by the closed lid's height: a closed lid 100 points high would put
    // its top at 82.
    EXPECT_EQ(envelope->lidOpenImageView()->frame().origin.y, 182 - lid.height);
    // Only the letter's top 113 points lie inside its window at first.
    const auto letter = envelope->letterPaperImageView()->frame();
    // A letter 300 points high would start at 187, leaving 113 points above y = 300.
    EXPECT_EQ(letter.origin.y, letter.size.height - 113);
    EXPECT_TRUE(envelope->letterPaperImageView()->isHidden());
}

TEST_F(QVBirthdayLetterViewsTest, FriendsRowSharesWidthAndMarksTheFourth) {
    struct Case {
        int friends;
        std::size_t cells;
        bool moreAtFourth;
    };
    // Covers an empty row, a short one, both sides of the step from three to four, and a row too
    // long to fit.
    for (const Case& c : {Case{0, 0, false}, Case{1, 1, false}, Case{3, 3, false}, Case{4, 4, true},
                          Case{6, 6, true}}) {
        auto envelope = ui::View::make<QVBirthdayEnvelopeView>();
        envelope->setBirthdayModel(friendsEvent(c.friends));
        auto desc = envelope->userDescView();
        ASSERT_TRUE(desc);
        // The collection view must exist even with no friends at all.
        ASSERT_TRUE(desc->collectionView());
        const auto cells = desc->friendCells();
        ASSERT_EQ(cells.size(), c.cells) << c.friends;
        const double w = desc->collectionViewWidth();
        double total = 0;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            total += cells[i]->frame().size.width;
            // Only index 3 carries the "more" picture, and only once there are four friends. Its
            // name isn't checked; the cells after it show names again.
            const bool more = c.moreAtFourth && i == 3;
            EXPECT_EQ(cells[i]->moreImageView()->isHidden(), !more) << c.friends << " " << i;
            if (!more) {
                EXPECT_EQ(cells[i]->nameLabel()->text(), "f" + std::to_string(i));
            }
        }
        // Up to four cells share the full width. With none the total is 0, and beyond four it
        // exceeds w, so both are left out.
        if (c.friends >= 1 && c.friends <= 4) {
            EXPECT_DOUBLE_EQ(total, w) << c.friends;
        }
        // More than four: the row scrolls sideways to reach the rest.
        EXPECT_DOUBLE_EQ(desc->collectionView()->contentSize().width, total);
    }
}

}  // namespace
