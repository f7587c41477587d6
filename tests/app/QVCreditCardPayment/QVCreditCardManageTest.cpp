// A card's management page against qv-server: the rows by the reminder state, switching the
// reminder (the day row follows at once, a refusal puts both back), choosing a day (the
// picker stays until the server agrees), and deleting the card back to the list.

#include <gtest/gtest.h>

#include "QVBaseUI/QVDialogViewController.h"
#include "QVCreditCardPayment/Controller/QVCreditCardListViewController.h"
#include "QVCreditCardPayment/Controller/creditCardManage/QVCreditCardManageViewController.h"
#include "QVCreditCardPayment/Controller/creditCardManage/QVCreditCardRemindDateViewController.h"
#include "server/routes/CreditCardRoutes.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"

namespace {

using nlohmann::json;
using platform::ui::ViewController;

class QVCreditCardManageTest : public QVPaymentTest {
  protected:
    void seedCard(const json& card) {
        std::string error;
        ASSERT_TRUE(server_->core().seedAccount(session_.userId,
                                                {{"creditCards", json::array({card})}}, &error))
            << error;
    }
    std::shared_ptr<QVCreditCardManageViewController> openManage(const std::string& id) {
        auto page = ViewController::make<QVCreditCardManageViewController>();
        page->setCreditCardId(id);
        push(page);
        EXPECT_TRUE(waitFor([&] { return page->manageInfoModel() != nullptr; }));
        settle();
        page->tableView()->layoutIfNeeded();
        return page;
    }
    static std::vector<long> kinds(QVCreditCardManageViewController& page) {
        std::vector<long> out;
        for (std::size_t i = 0; i < page.itemList().size(); ++i) out.push_back(page.rowKindAt(i));
        return out;
    }
    qvserver::CreditCardRecord card(const std::string& id) {
        auto found = qvserver::creditCardOf(server_->store(), session_.userId, id);
        EXPECT_TRUE(found);
        return found.value_or(qvserver::CreditCardRecord{});
    }
    // Moves the switch as a finger would and lets the request answer.
    void flip(QVCreditCardManageViewController& page, bool on) {
        page.remindSwitch()->setOn(on);
        page.handleRemindSwitchClickEvent(on);
        settleNetwork();
        settle();
    }
};

TEST_F(QVCreditCardManageTest, ReminderSwitchAndDay) {
    makeUser();
    seedCard({{"id", "cc1"}, {"bankSimpleCode", "CMB"}, {"lastFour", "1234"}, {"remind", 2}});
    auto page = openManage("cc1");
    // The server offers the automatic reservation for the card: a gap, then its switch.
    EXPECT_EQ(kinds(*page), (std::vector<long>{100, 1, 3, 101, 4}));
    EXPECT_EQ(page->manageInfoModel()->remindDate, 1) << "a missing day counts as 1";
    EXPECT_FALSE(page->remindSwitch()->isOn());

    flip(*page, true);
    EXPECT_EQ(kinds(*page), (std::vector<long>{100, 1, 2, 3, 101, 4}));
    EXPECT_EQ(card("cc1").remind, 1);
    EXPECT_EQ(card("cc1").remindDate, 1);
    EXPECT_EQ(page->manageInfoModel()->remindSwitchStatus, 1u);

    // A day: the request carries it; the picker stays until the answer, then closes.
    page->handleChangeRemindDateEvent();
    settle();
    auto picker = page->remindDateViewController();
    ASSERT_TRUE(picker);
    picker->pickerView_didSelectRow_inComponent(*picker->datePickerView(), 14, 0);
    picker->completionAction();
    EXPECT_EQ(picker->parentViewController(), page);
    settleNetwork();
    settle();
    EXPECT_EQ(card("cc1").remindDate, 15);
    EXPECT_EQ(page->remindDateLabel()->text(), "每月15日");
    EXPECT_EQ(picker->parentViewController(), nullptr);

    flip(*page, false);
    EXPECT_EQ(kinds(*page), (std::vector<long>{100, 1, 3, 101, 4}));
    EXPECT_EQ(card("cc1").remind, 2);
    EXPECT_EQ(page->manageInfoModel()->remindDate, 1);
}

TEST_F(QVCreditCardManageTest, RefusedSwitchGoesBack) {
    makeUser();
    seedCard({{"id", "cc1"}, {"bankSimpleCode", "CMB"}, {"remind", 1}, {"remindDate", 9}});
    auto page = openManage("cc1");
    EXPECT_EQ(kinds(*page), (std::vector<long>{100, 1, 2, 3, 101, 4}));
    EXPECT_TRUE(page->remindSwitch()->isOn());
    // The card went away on the server: the reminder request is refused.
    seedCard({{"id", "other"}, {"bankSimpleCode", "BOC"}});
    flip(*page, false);
    EXPECT_TRUE(page->remindSwitch()->isOn()) << "put back";
    EXPECT_EQ(kinds(*page), (std::vector<long>{100, 1, 2, 3, 101, 4}));
    EXPECT_EQ(page->manageInfoModel()->remindSwitchStatus, 1u);
    EXPECT_EQ(toastText(), "该信用卡不存在");
}

TEST_F(QVCreditCardManageTest, DeleteReturnsToTheList) {
    makeUser();
    seedCard({{"id", "cc1"}, {"bankSimpleCode", "CMB"}, {"lastFour", "1234"}});
    auto list = push(ViewController::make<QVCreditCardListViewController>());
    ASSERT_TRUE(waitFor([&] { return list->listModel() != nullptr; }));
    push(ViewController::make<QVBaseViewController>());
    auto page = openManage("cc1");
    page->handleDeleteEvent();
    settle();
    ASSERT_TRUE(page->hasDialogViewController());
    EXPECT_EQ(page->dialogViewController()->titleText(), "提示");
    page->loadCreditCardDeleteRequest();
    ASSERT_TRUE(waitFor([&] { return top() == list; }));
    EXPECT_TRUE(qvserver::creditCardsOf(server_->store(), session_.userId).empty());
    ASSERT_TRUE(waitFor([&] { return list->listModel()->creditCardList.empty(); }))
        << "the list reloads when shown again";
}

}  // namespace
