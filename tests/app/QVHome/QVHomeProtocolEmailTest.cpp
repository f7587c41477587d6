// The agreement e-mail flow against qv-server: the stored address, the identity check with
// its ID-number rule, the sending with its time-out and the result page.

#include <gtest/gtest.h>

#include "QVBaseUI/QVDialogViewController.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBaseUI/QVTextField/QVTextField.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVHome/Controller/QVHomeCheckIdentificationCardViewController.h"
#include "QVHome/Controller/QVHomeDownloadProtocolViewController.h"
#include "QVHome/Controller/QVHomeSendProtocolResultViewController.h"
#include "QVHome/Controller/QVHomeSendProtocolViewController.h"
#include "QVHome/Model/QVHomeProtocolEmailRequests.h"
#include "platform/ui/Driver.h"
#include "tests/app/QVHome/QVHomeAssetsTestFixture.h"

namespace {

using platform::ui::ViewController;

// Eighteen characters with the X in last place. The fixture stores it for the user and the passing
// check types it, so both must keep using this one constant.
constexpr const char* kEmailIdentityCard = "11010119900101123X";

// Adds to the assets fixture a user whose name, ID number and address are known. Tests push pages
// on root_ and drive them by calling their handlers directly. They then look at the top
// controller, at the child controllers for dialogs, and at the requests the server recorded.
class QVHomeProtocolEmailTest : public QVHomeAssetsTest {
  protected:
    void SetUp() override {
        QVHomeAssetsTest::SetUp();
        // The store is reached through server_ and the update needs userId_, so this has to run
        // before the lines below.
        startServerWithUser();
        auto& store = server_->core().store();
        store.updateUserState(userId_, {{"userName", "张三"},
                                        {"identityCard", kEmailIdentityCard},
                                        {"email", "zhang@example.com"}});
    }
    void TearDown() override {
        // This flag is static, so it outlives a test. The flow turns it off once the sending page
        // is on top, and a test that stops there would leave it off for the next one.
        QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
        QVHomeAssetsTest::TearDown();
    }
    // Gives back whether the condition came true, so callers wrap it in ASSERT_TRUE and stop there
    // instead of reading pages that never arrived.
    template <class Condition>
    static bool waitFor(Condition condition) {
        return qvRunLoopUntil(std::move(condition));
    }
    // Opens the check page with the values the download page would hand over, so a test can start
    // in the middle of the flow. Jump type 1 is also what that page sets.
    std::shared_ptr<QVHomeCheckIdentificationCardViewController> openCheck() {
        auto check = ViewController::make<QVHomeCheckIdentificationCardViewController>();
        check->setHomeCheckIdentificationCardJumpType(1);
        check->setName("张三");
        check->setInvestId("invest-7");
        check->setEmail("li@example.org");
        check->setProtocolType(1);
        return push(check);
    }
    // Types into the focused ID field as a user would, key by key.
    static void typeCard(QVHomeCheckIdentificationCardViewController& page,
                         const std::string& text) {
        auto field = page.identifyCardTextField();
        field->becomeFirstResponder();
        // One insertText per character lets the field regroup the text after each key. Typing
        // 11010119900101123X this way leaves "110101 19900101 123X" in the field.
        for (char c : text) field->insertText(std::string(1, c));
    }
    // Counts the recorded requests whose path is exactly "/app/" plus the argument, so pass the
    // path without that prefix. The record grows during a test, so callers that open several pages
    // compare with a count taken earlier.
    std::size_t requestsTo(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& r : server_->core().requests())
            if (r.path == "/app/" + path) ++n;
        return n;
    }
};

TEST_F(QVHomeProtocolEmailTest, StoredAddressFillsTheFieldAndTheNameIsKept) {
    auto page = ViewController::make<QVHomeDownloadProtocolViewController>();
    page->setInvestId("invest-7");
    page->setProtocolType(1);
    push(page);
    // The field is empty until the user's data arrives, so a non-empty text marks the reply.
    ASSERT_TRUE(waitFor([&] { return !page->emailTextField()->text().empty(); }));
    EXPECT_EQ(page->emailTextField()->text(), "zhang@example.com");
    EXPECT_TRUE(page->nextStepButton()->isEnabled());
    // The test set just the invest id and the protocol type, so the name must have come from the
    // server's reply.
    EXPECT_EQ(page->name(), "张三");

    // A malformed address shows the hint; a good one asks first, then opens the check.
    page->emailTextField()->setText("zhang@example");
    page->handelNextStepButtonEvent();
    EXPECT_FALSE(page->tipsView()->isHidden());
    page->emailTextField()->setText("zhang+1@mail.example.com");
    // The same page is used again, so this also proves that the hint left by the malformed address
    // is taken away.
    page->handelNextStepButtonEvent();
    EXPECT_TRUE(page->tipsView()->isHidden());
    settle();
    ASSERT_FALSE(page->childViewControllers().empty());
    // The confirmation is a child controller of the page and not a pushed page, so it is looked
    // for among the children, the newest last.
    auto dialog =
        std::dynamic_pointer_cast<QVDialogViewController>(page->childViewControllers().back());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->messageLabel()->text(),
              "协议将发送到zhang+1@mail.example.com邮箱,请确认邮箱地址填写正确");
    // Goes through the button's own touch event, so the wiring between the button and the page is
    // tested too.
    dialog->okButton()->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
    settle();
    EXPECT_TRUE(page->childViewControllers().empty());
    auto check = std::dynamic_pointer_cast<QVHomeCheckIdentificationCardViewController>(
        root_->topViewController());
    ASSERT_TRUE(check);
    // The address as edited goes on to the check, not the stored one that first filled the field.
    EXPECT_EQ(check->email(), "zhang+1@mail.example.com");
    EXPECT_EQ(check->name(), "张三");
    EXPECT_EQ(check->investId(), "invest-7");
    EXPECT_EQ(check->protocolType(), 1);
    EXPECT_EQ(check->homeCheckIdentificationCardJumpType(), 1u);
}

TEST_F(QVHomeProtocolEmailTest, EmptyStoredAddressLeavesTheButtonOff) {
    // Has to happen before the page is pushed, or the page could load the address set in SetUp.
    server_->core().store().updateUserState(userId_, {{"email", ""}});
    auto page = push(ViewController::make<QVHomeDownloadProtocolViewController>());
    // The name is kept even when no address is stored.
    ASSERT_TRUE(waitFor([&] { return page->name() == "张三"; }));
    EXPECT_EQ(page->emailTextField()->text(), "");
    EXPECT_FALSE(page->nextStepButton()->isEnabled());
}

// Calls the rule itself, so it needs no server or page. Fifteen digits pass, and so do seventeen
// digits followed by a digit, X or x. 110101199001011234 and 11010119900101123X share their first
// seventeen digits and both pass, so the last character is not checked against the others. An X or
// a space further forward is refused, and so are the lengths 14, 16 and 19.
TEST(QVHomeIdentityCardTest, OnlyFifteenOrEighteenDigitsAreWellFormed) {
    struct Case {
        const char* number;
        bool wellFormed;
    };
    for (const auto& c : {Case{"110101900101123", true}, Case{"11010119900101123X", true},
                          Case{"110101199001011234", true}, Case{"11010119900101123x", true},
                          Case{"1101011990010112", false}, Case{"11010119900101", false},
                          Case{"1101011990010112345", false}, Case{"11010119900X011234", false},
                          Case{"11010119900101 23X", false}, Case{"X10101900101123", false}}) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(QVHomeIsWellFormedIdentityCard(c.number), c.wellFormed);
    }
}

// Fourteen digits show why the spaces must go before the length is judged. Grouped as "110101
// 19900101" they fill fifteen characters, which would count as a full old-style number if the
// spaces were included. The short tip proves that the digits alone are counted.
TEST_F(QVHomeProtocolEmailTest, IdNumbersAreCheckedWithoutTheirSpaces) {
    struct Case {
        const char* typed;
        const char* tip;  // nullptr: sent
    };
    // 13 and 14 digits are too short even with grouping spaces; 16 and 17 are malformed.
    const std::vector<Case> cases = {
        {"1101011990010", KQVIdentifyCardShortTip},
        {"11010119900101", KQVIdentifyCardShortTip},
        {"1101011990010112", KQVIdentifyCardMalformedTip},
        {"11010119900101123", KQVIdentifyCardMalformedTip},
        {"110101900101123", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto page = openCheck();
        EXPECT_FALSE(page->nextStepButton()->isEnabled());
        typeCard(*page, c.typed);
        EXPECT_TRUE(page->nextStepButton()->isEnabled());
        // Earlier cases may have sent requests already, so each case is measured against its own
        // starting count.
        const auto before = requestsTo("v1/user/contract/verify/identityCard");
        page->handleNextStepEvent();
        if (c.tip) {
            EXPECT_FALSE(page->tipsView()->isHidden());
            EXPECT_EQ(page->tipsLabel()->text(), c.tip);
            // Leaves time for a request sent by mistake to reach the server. Without the wait the
            // count below could match simply because it was read too early.
            settle(1.5);
            EXPECT_EQ(requestsTo("v1/user/contract/verify/identityCard"), before);
        } else {
            // What is proved here is that the number is sent, not that it is accepted: the stored
            // card is the eighteen-character one.
            ASSERT_TRUE(waitFor(
                [&] { return requestsTo("v1/user/contract/verify/identityCard") == before + 1; }));
        }
        // Each case opens a new check page, so the old one is removed first, whether it stayed
        // after a tip or went on to the server.
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
    // Nothing typed: the empty tip.
    auto page = openCheck();
    page->handleNextStepEvent();
    EXPECT_EQ(page->tipsLabel()->text(), KQVIdentifyCardEmptyTip);
}

// Twenty is eighteen characters plus the two grouping spaces, so the text set here is exactly
// full.
TEST_F(QVHomeProtocolEmailTest, TheFieldRefusesMoreThanTwentyCharacters) {
    auto page = openCheck();
    auto field = page->identifyCardTextField();
    field->setText("110101 19900101 123X");
    // The range is place and length. This adds one character at the end, giving 21, and the next
    // call puts two at the front, giving 22. Both are refused, so the limit depends on the
    // resulting length and not on where the text goes in.
    EXPECT_FALSE(page->textField(*field, {20, 0}, "1"));
    EXPECT_FALSE(page->textField(*field, {0, 0}, "12"));
}

TEST_F(QVHomeProtocolEmailTest, APassedCheckSendsAndTheResultLeadsToTheRoot) {
    auto page = openCheck();
    typeCard(*page, kEmailIdentityCard);
    EXPECT_EQ(page->identifyCardTextField()->text(), "110101 19900101 123X");
    page->handleNextStepEvent();
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<QVHomeSendProtocolViewController>(
                   root_->topViewController()) != nullptr;
    }));
    // A copy, so that the iterator found below and the end it is compared with belong to the same
    // list.
    const auto requests = server_->core().requests();
    auto check = std::find_if(requests.begin(), requests.end(), [](const auto& r) {
        return r.path == "/app/v1/user/contract/verify/identityCard";
    });
    ASSERT_NE(check, requests.end());
    // The field shows the number with spaces, but the server must get it without them.
    EXPECT_EQ(check->params.value("identityCard", ""), kEmailIdentityCard);
    // Swiping back is off while the sending page is on top. The result page's back action must
    // turn it on again, as checked at the end.
    EXPECT_FALSE(QVNavigationController::navigationInteractivePopGestureRecognizerEnable());

    // The reply, then the push 1 s later on the manual clock.
    std::shared_ptr<QVHomeSendProtocolResultViewController> result;
    ASSERT_TRUE(waitFor([&] {
        // The manual clock does not move by itself, so each poll moves it 0.05 s. Once the reply
        // is in, the 1 s delay takes about twenty polls.
        platform::RunLoop::main().advance(0.05);
        result = std::dynamic_pointer_cast<QVHomeSendProtocolResultViewController>(
            root_->topViewController());
        return result != nullptr;
    }));
    settle();
    EXPECT_EQ(result->emailLabel()->text(), "li@example.org");
    // The 30 s time-out was cancelled: the result page stays.
    settle(31);
    EXPECT_EQ(root_->topViewController(), result);

    // Going back from the result skips the sending and check pages beneath it and lands on the
    // root.
    result->handleBackEvent(nullptr);
    settle();
    EXPECT_EQ(root_->topViewController(), main_);
    EXPECT_TRUE(QVNavigationController::navigationInteractivePopGestureRecognizerEnable());
}

// The sending page is pushed directly with an open id that the server never gave out, so the send
// is refused. The message must show while the page is still on top, and the page closes afterwards
// onto the check page beneath it.
TEST_F(QVHomeProtocolEmailTest, AFailedSendClosesThePageAfterItsMessage) {
    auto check = openCheck();
    auto send = ViewController::make<QVHomeSendProtocolViewController>();
    send->setOpenId("not-issued");
    send->setInvestId("invest-7");
    send->setEmail("li@example.org");
    send->setProtocolType(1);
    push(send);
    ASSERT_TRUE(waitFor([&] { return toastText() == "身份验证已失效，请重新验证"; }));
    EXPECT_EQ(root_->topViewController(), send);
    settle(1.6);
    EXPECT_EQ(root_->topViewController(), check);
}

TEST_F(QVHomeProtocolEmailTest, NoAnswerWithinThirtySecondsClosesTheSendingPage) {
    qvserver::Fault slow;
    slow.kind = qvserver::Fault::Kind::Delay;
    slow.delaySeconds = 3600;  // no answer at all: the server's stop ends the wait
    // Unlike the recorded paths, this one is given without the "/app/" prefix. The fault is set
    // before the page is pushed, so that it is in place when the page sends.
    slow.path = "v1/user/contract/email";
    server_->injectFault(slow);
    auto check = openCheck();
    auto send = ViewController::make<QVHomeSendProtocolViewController>();
    send->setEmail("li@example.org");
    push(send);
    // Moves just the 30 s of the time-out, so a longer time-out in the page would make this test
    // fail.
    settle(30);
    EXPECT_EQ(root_->topViewController(), check);
}

}  // namespace

namespace {

// One page serves all the addresses, so each case also checks that the state left by the one
// before is replaced. Endings of two and three letters pass, while ".c" and ".comms" do not. A
// space, a trailing dot, a missing @ or a character outside ASCII before the @ is refused.
TEST_F(QVHomeProtocolEmailTest, AddressFormDecidesBetweenHintAndConfirmation) {
    auto page = push(ViewController::make<QVHomeDownloadProtocolViewController>());
    struct Case {
        const char* address;
        bool accepted;
    };
    for (const auto& c : {Case{"li@example.cn", true}, Case{"li+tag@example.com", true},
                          Case{"li%x@example.com", true}, Case{"li@mail.corp.example.com", true},
                          Case{"li@example.c", false}, Case{"li@example.comms", false},
                          Case{"li.example.com", false}, Case{"li @example.com", false},
                          Case{"li@example.com.", false}, Case{"李@example.com", false}}) {
        SCOPED_TRACE(c.address);
        page->emailTextField()->setText(c.address);
        page->handelNextStepButtonEvent();
        EXPECT_EQ(page->tipsView()->isHidden(), c.accepted);
        // An accepted address opens the confirmation and a refused one must open nothing, so the
        // children tell the two apart.
        EXPECT_EQ(!page->childViewControllers().empty(), c.accepted);
        // Closes the confirmation before the next address. Left open, it would make a refused
        // address look accepted.
        for (const auto& child : page->childViewControllers())
            if (auto dialog = std::dynamic_pointer_cast<QVDialogViewController>(child))
                dialog->hidden();
        settle(0.1);
    }
}

}  // namespace
