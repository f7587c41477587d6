#pragma once
// The binding page on a launched phone against qv-server in this process: a user without a
// card, the page pushed over an opener, and helpers that type the form as a person does
// (keystroke by keystroke, so the fields group their digits and the card number's lookups
// go out as typed) and wait for the replies.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QVBindCards/Controller/QVBindCardViewController.h"
#include "server/Ledger.h"
#include "server/Store.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"

class QVBindCardTest : public QVPaymentTest {
  protected:
    static constexpr const char* kHolderName = "张三";
    static constexpr const char* kHolderId = "11010119900307777X";
    static constexpr const char* kIcbcCard = "6222020200112233445";
    static constexpr const char* kAbcCard = "6228480012345678901";
    static constexpr const char* kBankPhone = "13900007777";

    // A signed-in user with neither card nor payment password.
    void makeCardlessUser(nlohmann::json state = nlohmann::json::object()) {
        state["isBindCard"] = 0;
        state["paymentPasswordStatus"] = 0;
        makeUser(std::move(state));
    }

    // The page with the code over the main frame (and an opener screen when given), once
    // its three start replies are in.
    std::shared_ptr<QVBindCardViewController> openPage(
        QVBindBankcardType code = QVBindBankcardTypeNone,
        std::shared_ptr<platform::ui::ViewController> opener = nullptr) {
        if (opener) push(opener);
        auto page = platform::ui::ViewController::make<QVBindCardViewController>();
        page->setBindBankcardType(code);
        push(page);
        EXPECT_TRUE(
            waitFor([&] { return !page->bankList().empty() && page->phoneNumDesc().has_value(); }));
        settle();
        window_->layoutIfNeeded();
        return page;
    }

    // Waits until no bank lookup is on its way (the server has answered them all).
    void waitForLookups(std::size_t expected) {
        EXPECT_TRUE(waitFor([&] { return requestsTo("/app/v1/bank/byBin").size() >= expected; }));
        settle();
        window_->layoutIfNeeded();
    }

    void typeInto(const std::string& identifier, const std::string& text) {
        window_->layoutIfNeeded();
        auto error = driver().typeText(text, platform::ui::Query::identifier(identifier));
        EXPECT_FALSE(error) << identifier << ": " << (error ? error->message : "");
        settle();
        window_->layoutIfNeeded();
    }

    // Holder, card number (its lookups answered) and phone, as a person types them.
    void fillForm(const std::shared_ptr<QVBindCardViewController>& page,
                  const std::string& card = kIcbcCard, const std::string& phone = kBankPhone) {
        typeInto("bindCardOwnerName", kHolderName);
        typeInto("bindCardOwnerIdNo", kHolderId);
        const std::size_t before = requestsTo("/app/v1/bank/byBin").size();
        typeInto("bindCardNumber", card);
        waitForLookups(before + (card.size() >= 10 ? 2 : 1));
        EXPECT_TRUE(waitFor([&] { return page->bankInfo() != nullptr; }));
        settle();
        window_->layoutIfNeeded();
        typeInto("bindCardPhone", phone);
    }

    // Asks for the SMS code and waits for the check-power reply.
    bool requestCode(const std::shared_ptr<QVBindCardViewController>& page) {
        page->handleGetVerifyCodeEvent();
        return waitFor([&] {
            return page->checkPowerId().has_value() || page->warningText() != "" ||
                   !toastText().empty();
        });
    }

    qvserver::Ledger& ledger() { return server_->ledger(); }
};
