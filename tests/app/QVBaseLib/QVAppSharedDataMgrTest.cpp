#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVAppSharedDataMgr.h"

namespace {

class QVAppSharedDataMgrTest : public ::testing::Test {
  protected:
    void SetUp() override { mgr().clearData(); }
    void TearDown() override { mgr().clearData(); }
    static QVAppSharedDataMgr& mgr() { return QVAppSharedDataMgr::sharedAppSharedDataMgr(); }
};

TEST_F(QVAppSharedDataMgrTest, AnOlderReplyNeverReplacesANewerFigure) {
    EXPECT_FALSE(mgr().totalAssets());
    mgr().updateTotalAssets("1,000.00", 2000);
    mgr().updateTotalAssets("900.00", 1000);  // a late reply that left the server earlier
    EXPECT_EQ(mgr().totalAssets(), "1,000.00");
    EXPECT_EQ(mgr().totalAssetsServerTime(), 2000);
    mgr().updateTotalAssets("1,100.00", 2000);  // same time: the later update wins
    EXPECT_EQ(mgr().totalAssets(), "1,100.00");
    mgr().updateTotalAssets("1,200.00", 3000);
    EXPECT_EQ(mgr().totalAssets(), "1,200.00");

    mgr().updateTotalEarnings("5.00", 3000);
    mgr().updateTotalEarnings("4.00", 2999);
    EXPECT_EQ(mgr().totalEarnings(), "5.00");
    EXPECT_EQ(mgr().totalAssets(), "1,200.00");  // the two figures are independent
}

TEST_F(QVAppSharedDataMgrTest, ClearDataEmptiesBothAndAcceptsAnyNextFigure) {
    mgr().updateTotalAssets("1.00", 5000);
    mgr().updateTotalEarnings("2.00", 5000);
    mgr().clearData();
    EXPECT_FALSE(mgr().totalAssets());
    EXPECT_FALSE(mgr().totalEarnings());
    EXPECT_EQ(mgr().totalAssetsServerTime(), 0);
    EXPECT_EQ(mgr().totalEarningsServerTime(), 0);
    // The next user's first reply is taken whatever its time.
    mgr().updateTotalAssets("3.00", 100);
    EXPECT_EQ(mgr().totalAssets(), "3.00");
}

}  // namespace
