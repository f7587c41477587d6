#pragma once
// A launched phone against qv-server with a logged-in user who has a payment password, a
// bound card, a balance and seeded dream plans; helpers to put the list and detail pages on
// the root stack and to find the dialogs and mark toasts they host.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QVBaseUI/QVCheckMarkView/QVMarkToastViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanDetailDialogMgr.h"
#include "QVDreamPlan/Controller/QVDreamPlanDetailViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanListViewController.h"
#include "server/Ledger.h"
#include "server/routes/DreamPlanRoutes.h"
#include "server/routes/WithdrawalRoutes.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"

class QVDreamSaveInTestBase : public QVPaymentTest {
  protected:
    void seedPlans(const nlohmann::json& plans, std::int64_t demandFen) {
        std::string error;
        ASSERT_TRUE(server_->core().seedAccount(session_.userId, {{"dreamPlans", plans}}, &error))
            << error;
        ASSERT_TRUE(qvserver::applyAccountMoney(server_->store(), server_->ledger(),
                                                session_.userId, {{"demandFen", demandFen}},
                                                &error))
            << error;
    }
    std::int64_t demandFen() { return server_->ledger().holdingFen(session_.userId, "demand"); }
    std::int64_t savedFen(const std::string& id) {
        return qvserver::DreamPlanStore::savedFen(server_->ledger(), session_.userId, id);
    }
    int planStatus(const std::string& id) {
        auto plan = qvserver::DreamPlanStore::plan(server_->store(), session_.userId, id);
        return plan ? plan->status : -1;
    }
    // A detail page of the plan, loaded from the server.
    std::shared_ptr<QVDreamPlanDetailViewController> openDetail(const std::string& id) {
        auto page = platform::ui::ViewController::make<QVDreamPlanDetailViewController>();
        page->setDreamPlanId(id);
        page->setDreamPlanAssetsDetailListType(1);
        push(page);
        EXPECT_TRUE(waitFor([&] { return !page->rowKinds().empty(); }));
        settle(3);
        return page;
    }
    // The payment manager's status check travels; then the password pop-up is up.
    void waitForPasswordPopup(QVDreamPlanDetailViewController& page) {
        ASSERT_TRUE(
            waitFor([&] { return page.paymentMgr()->payPasswordViewController() != nullptr; }));
        settle();
    }
    template <class T>
    static std::shared_ptr<T> childOf(const std::shared_ptr<platform::ui::ViewController>& host) {
        if (!host) return nullptr;
        for (const auto& child : host->childViewControllers())
            if (auto found = std::dynamic_pointer_cast<T>(child)) return found;
        return nullptr;
    }
};
