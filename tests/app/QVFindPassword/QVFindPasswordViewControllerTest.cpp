// The payment-password reset against qv-server: the holder's name, the identity check, the
// SMS sheet with a wrong and a right code, then the new password and the way back.

#include <gtest/gtest.h>

#include "QVFindPassword/Controller/QVFindPasswordViewController.h"
#include "QVFindPassword/Model/QVFindPasswordRequests.h"
#include "QVPayPassword/Controller/QVSetPayPasswordController.h"
#include "platform/foundation/Base64.h"
#include "server/Sealing.h"
#include "server/Store.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"
#include "tests/support/KeyboardRise.h"

namespace {

using platform::ui::Rect;
using platform::ui::ViewController;

constexpr const char* kIdentity = "11010119900101123X";
constexpr const char* kForgetPath = "/app/password/forgetPaymentPassword";
constexpr const char* kCodePath = "/app/password/checkPaymentPwdAuthCode";

class QVFindPasswordViewControllerTest : public QVPaymentTest {
  protected:
    // An empty name makes a user whose holder name is unknown, which the screen shows as dashes.
    qvserver::NewUserSession makeHolder(const std::string& name = "张三") {
        return makeUser({{"userName", name}, {"identityCard", kIdentity}});
    }
    // Settings-like screen beneath, the reset screen on top with the openers' callback.
    std::shared_ptr<QVFindPasswordViewController> openReset() {
        // Kept so that a test can check that the finished reset returns to this very screen.
        below_ = push(ViewController::make<QVBaseViewController>());
        auto find = ViewController::make<QVFindPasswordViewController>();
        // The screen stores this block, so a strong pointer inside it would make the screen own
        // itself and never be freed.
        std::weak_ptr<QVFindPasswordViewController> weakFind = find;
        find->setFindPasswordCallBackBlock([weakFind] {
            auto screen = weakFind.lock();
            if (!screen) return;
            auto set = ViewController::make<QVSetPayPasswordController>();
            set->setSetPayPasswordFromType(QVSetPayPasswordFromTypeReset);
            // The new-password screen goes on top of the reset screen, so finishing must pop two
            // screens to reach the one below.
            screen->navigationController()->pushViewController(set, true);
        });
        push(find);
        return find;
    }
    // Replaces the number as a user would. The change handler is called by hand after the clearing
    // so that the screen takes note of the empty field, then the driver types the new number
    // through the field's own editing, which adds the grouping.
    void typeIdentity(QVFindPasswordViewController& find, const std::string& number) {
        find.identifyCardTextField()->setText("");
        find.handleTextFieldValueChangeEvent(nullptr);
        auto error =
            driver().typeText(number, platform::ui::Query::identifier("identifyCardTextField"));
        EXPECT_FALSE(error) << (error ? error->message : "");
    }

    std::shared_ptr<QVBaseViewController> below_;
};

TEST_F(QVFindPasswordViewControllerTest, ShowsTheHolderOrDashes) {
    makeHolder("");
    auto find = openReset();
    // The label is read after this request and its settling, so the dashes are not just what stood
    // there before any answer.
    ASSERT_TRUE(waitFor([&] { return !requestsTo("/app/v1/user/contract/emailAddress").empty(); }));
    settle();
    EXPECT_EQ(find->nameLabel()->text(), "--");
}

// While the keyboard is up the form rises under the bar: on every phone size the back item
// still takes its touch and the hint is out of sight, not drawn over the title; the form
// comes back below the bar when the keyboard goes.
TEST_F(QVFindPasswordViewControllerTest, TheRaisedFormStaysUnderTheBar) {
    makeHolder();
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        onScreenClass(sizeClass);
        auto find = openReset();
        settle(1);  // the keyboard comes up for the field and the form rises
        ASSERT_TRUE(find->isShowTextFieldKeyBoard());
        auto bar = find->navigationBar();
        qvtest::expectFieldRisenUnderAWholeBar(*window_, *bar, bar->leftBarItem(),
                                               *find->identifyCardTextField());
        // Converting to a null view gives window coordinates, so views with different parents can
        // be compared.
        const Rect barRect = bar->convertRectToView(bar->bounds(), nullptr);
        // Where the form may be seen: below the bar.
        auto stage = find->formStage();
        // Without the clipping, the part of the form that rises above the stage would be drawn
        // over the bar.
        ASSERT_TRUE(stage->clipsToBounds());
        const Rect seen = stage->convertRectToView(stage->bounds(), nullptr);
        EXPECT_DOUBLE_EQ(seen.minY(), barRect.maxY());
        auto form = find->containerView();
        // The form rises by 40 points: with a bar ending at 64, its top would stand at 24.
        EXPECT_DOUBLE_EQ(form->convertRectToView(form->bounds(), nullptr).minY(),
                         barRect.maxY() - 40);
        // The hint is found by its place as the form's first subview; another view put before it
        // breaks this lookup.
        auto hint = std::dynamic_pointer_cast<platform::ui::Label>(form->subviews().front());
        ASSERT_TRUE(hint);
        EXPECT_TRUE(hint->convertRectToView(hint->bounds(), nullptr).intersection(seen).isEmpty());

        find->identifyCardTextField()->resignFirstResponder();
        settle(1);
        EXPECT_DOUBLE_EQ(form->convertRectToView(form->bounds(), nullptr).minY(), barRect.maxY());
        const Rect hintNow = hint->convertRectToView(hint->bounds(), nullptr);
        // An intersection equal to the hint's own frame means that the whole hint is visible
        // again.
        EXPECT_EQ(hintNow.intersection(seen), hintNow);
    }
}

TEST_F(QVFindPasswordViewControllerTest, NextNeedsAWholeGroupedNumberAndChecksTheRest) {
    makeHolder();
    auto find = openReset();
    // Seventeen characters, grouped as six, eight and the rest. The button needs the eighteenth,
    // and loses its enabled state again when that one is deleted.
    typeIdentity(*find, "11010119900101123");
    EXPECT_EQ(find->identifyCardTextField()->text(), "110101 19900101 123");
    EXPECT_FALSE(find->nextStepButton()->isEnabled());
    typeIdentity(*find, kIdentity);
    EXPECT_EQ(find->identifyCardTextField()->text(), "110101 19900101 123X");
    EXPECT_TRUE(find->nextStepButton()->isEnabled());
    driver().deleteBackward();
    EXPECT_FALSE(find->nextStepButton()->isEnabled());

    // The checks behind the button.
    find->identifyCardTextField()->setText("");
    // The disabled button would stop a tap, so the handler is called directly to reach its own
    // checks. Both the empty and the short number must end there, without a request.
    find->handleNextStepButtonEvent(nullptr);
    EXPECT_EQ(find->tripsLabel()->text(), "您输入的身份证号不能为空");
    EXPECT_FALSE(find->tripsLabel()->isHidden());
    find->identifyCardTextField()->setText("110101 1990");
    find->handleNextStepButtonEvent(nullptr);
    EXPECT_EQ(find->tripsLabel()->text(), "您输入的身份证号过短");
    EXPECT_TRUE(requestsTo(kForgetPath).empty());
}

TEST_F(QVFindPasswordViewControllerTest, WrongThenRightCodeLeadsToTheNewPassword) {
    auto session = makeHolder();
    auto find = openReset();
    // The name is sent along with the identity check, so it has to be on the screen before the
    // button is tapped.
    ASSERT_TRUE(waitFor([&] { return find->nameLabel()->text() == "张三"; }));

    // A wrong number: the server's message in the warning line, no sheet.
    typeIdentity(*find, "110101199001011231");
    // This number has all eighteen characters and differs only in the last one, so it passes the
    // length check and is left for the server to refuse.
    tap("nextStepButton");
    ASSERT_TRUE(waitFor([&] { return !find->tripsLabel()->isHidden(); }));
    EXPECT_FALSE(find->tripsLabel()->text().empty());
    EXPECT_FALSE(find->payActionViewController());

    typeIdentity(*find, kIdentity);
    tap("nextStepButton");
    ASSERT_TRUE(waitFor([&] { return find->payActionViewController() != nullptr; }));
    // The refused number is in the log too, so the last entry is the one to look at.
    const auto forget = requestsTo(kForgetPath).back();
    EXPECT_EQ(forget.params.value("identityCard", ""), platform::base64Encode(kIdentity))
        << "the bare number, without the grouping's spaces";
    EXPECT_EQ(forget.params.value("name", ""), "张三");
    auto sheet = find->payActionViewController();
    EXPECT_EQ(sheet->textTitle()->text(), QVFindPasswordViewController::kSmsTitle);
    // The sheet asks for its code half a second after it opens.
    settle(0.5);
    ASSERT_TRUE(waitFor([&] { return server_->lastSmsCode(kPhone).has_value(); }));
    const std::string code = *server_->lastSmsCode(kPhone);

    // The wrong code is chosen against the real one: should the server have issued "000000",
    // "111111" is typed instead.
    typeDigits(code == "000000" ? "111111" : "000000");
    tap("payActionConfirmButton");
    ASSERT_TRUE(waitFor([&] { return requestsTo(kCodePath).size() == 1 && !toastText().empty(); }));
    EXPECT_EQ(find->payActionViewController(), sheet) << "the sheet stays for another try";
    EXPECT_EQ(requestsTo(kCodePath).front().params.value("type", ""), "6");

    settle(3);
    // The field takes six characters at most, so the refused code must go before the right one can
    // be typed.
    sheet->textFieldCode()->setText("");
    sheet->textFieldCode()->becomeFirstResponder();
    typeDigits(code);
    tap("payActionConfirmButton");
    // This only shows that the screen dropped its pointer; that the sheet also left its parent is
    // checked separately below.
    ASSERT_TRUE(waitFor([&] { return !find->payActionViewController(); }));
    settle();
    EXPECT_FALSE(sheet->parentViewController());
    auto set = std::dynamic_pointer_cast<QVSetPayPasswordController>(top());
    ASSERT_TRUE(set);
    EXPECT_EQ(set->setPayPasswordFromType(), QVSetPayPasswordFromTypeReset);

    settle();
    set->view()->layoutIfNeeded();
    // The same six digits go in twice, as the new password and its repeat.
    typeDigits("975310");
    typeDigits("975310");
    tap("certainButton");
    ASSERT_TRUE(waitFor([&] {
        // The request alone does not prove a change, so the wait also asks the server's store
        // whether the saved secret matches the new password's MD5.
        return !requestsTo("/app/password/setPaymentPassword").empty() &&
               qvserver::secretMatches(server_->core()
                                           .store()
                                           .userById(session.userId)
                                           ->state.value("paymentPasswordMd5", ""),
                                       md5Of("975310"));
    }));
    // The way back is checked only once the toast has gone.
    ASSERT_TRUE(waitFor([&] {
        auto toast = QVToastView::sharedToastView();
        return !toast->superview() || toast->isHidden();
    }));
    settle(2);
    settle();
    EXPECT_EQ(top(), below_) << "back past the reset screen";
}

TEST_F(QVFindPasswordViewControllerTest, CancelKeepsTheNumberAndAskAgainOpensANewSheet) {
    makeHolder();
    auto find = openReset();
    ASSERT_TRUE(waitFor([&] { return find->nameLabel()->text() == "张三"; }));
    typeIdentity(*find, kIdentity);
    tap("nextStepButton");
    ASSERT_TRUE(waitFor([&] { return find->payActionViewController() != nullptr; }));
    // Holding the first sheet keeps its address from being reused, so the later comparison really
    // tells two sheets apart.
    auto first = find->payActionViewController();
    settle(0.5);
    tap("payActionCancelButton");
    EXPECT_FALSE(find->payActionViewController());
    EXPECT_FALSE(first->parentViewController());
    EXPECT_EQ(find->identifyCardTextField()->text(), "110101 19900101 123X");

    settle(1.5);
    tap("nextStepButton");
    ASSERT_TRUE(waitFor([&] { return find->payActionViewController() != nullptr; }));
    EXPECT_NE(find->payActionViewController(), first);
    // Asking again repeats the identity check; the earlier success is not remembered.
    EXPECT_EQ(requestsTo(kForgetPath).size(), 2u);
}

TEST_F(QVFindPasswordViewControllerTest, BuildersFormTheirBodies) {
    QVUserAccount::sharedUserAccount().saveUserAccount("u1", "t1", "13800001234");
    auto code = QVCheckPayPasswordCodeBuilder::jsonBuilderWithSelfClass();
    code->buildPostDataWithAuthCode("123456", 7);
    EXPECT_NE(code->requestURL().find("password/checkPaymentPwdAuthCode"), std::string::npos);
    // The code and the type are matched as one piece, so their order in the body counts too.
    EXPECT_NE(code->postData().find("&authCode=123456&type=7"), std::string::npos);
    auto forget = QVForgetPayPwdJsonBuilder::jsonBuilderWithSelfClass();
    // The grouped number goes in, yet the body must hold the Base64 of the bare one: the spaces
    // have to be removed before the encoding, as afterwards they could no longer be found.
    forget->buildPostData("110101 19900101 123X", "--");
    EXPECT_NE(forget->postData().find("identityCard=" +
                                      QVJsonBuilder::formValue(platform::base64Encode(kIdentity))),
              std::string::npos);
    EXPECT_EQ(forget->postData().find(' '), std::string::npos);
}

}  // namespace
