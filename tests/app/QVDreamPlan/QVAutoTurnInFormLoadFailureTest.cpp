// The turn-in form whose figures do not come: the network view and its reload over a form
// that never showed, a toast over one on show.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVDreamPlan/Controller/QVAutoTurnInController/QVAutoTurnInViewController.h"
#include "tests/app/QVDreamPlan/QVDreamSaveInTestFixture.h"

namespace {

class QVAutoTurnInFormLoadFailureTest : public QVDreamSaveInTestBase {};

TEST_F(QVAutoTurnInFormLoadFailureTest, AFormWithoutItsFiguresShowsTheNetworkViewAndReloads) {
    using qvserver::Fault;
    makeUser();
    seedPlans(nlohmann::json::array({{{"id", "dp1"},
                                      {"title", "去冰岛看极光"},
                                      {"goal", "20000.00"},
                                      {"saved", "5000.00"},
                                      {"goalDate", "2029-10-01"}}}),
              100000);
    server_->injectFault(
        {.kind = Fault::Kind::HttpStatus, .path = "v1/plan/dream/autoTurnIn/autofill"});
    auto detail = openDetail("dp1");
    detail->handleAutoTurnInEvent();
    settle();
    auto form = std::dynamic_pointer_cast<QVAutoTurnInViewController>(top());
    ASSERT_TRUE(form);
    auto bad = QVNetWorkBadView::sharedNetWorkBadView();
    ASSERT_TRUE(waitFor([&] { return bad->superview() == form->view(); }));
    EXPECT_EQ(form->view()->subviews().back(), form->navigationBar());

    bad->handleReloadButtonEvent(nullptr);
    ASSERT_TRUE(waitFor([&] { return form->autoTurnInCell() != nullptr; }));
    settle();
    EXPECT_EQ(bad->superview(), nullptr);

    // Once on show, a failed new figure keeps the form.
    server_->injectFault(
        {.kind = Fault::Kind::HttpStatus, .path = "v1/plan/dream/autoTurnIn/autofill"});
    form->loadAutoTurnInInfo();
    settle(3);
    EXPECT_NE(bad->superview(), form->view());
    EXPECT_NE(form->autoTurnInCell(), nullptr);
}

}  // namespace
