#pragma once
// A record list's next page asked for before a reload, under both orders of their answers
// (qv-server holds back one or the other), and one asked while a reload runs: the list must
// end on the reload's first page, once and in order. `path` is the route both requests go to (as
// qv-server routes it); `settle` lets every reply run.

#include <gtest/gtest.h>

#include <string>

#include "server/QVTestServer.h"
#include "tests/support/QVLoopbackWait.h"

template <class List, class LoadMore, class Reload, class Settle>
void qvExpectReloadDropsEarlierNextPage(QVTestServer& server, const std::string& path, List& list,
                                        LoadMore loadMore, Reload reload, Settle settle) {
    const auto firstPage = list.itemList();
    struct Case {
        const char* name;
        double nextPageDelay, reloadDelay;
    };
    for (const auto& c : {Case{"the next page answers last", 1.5, 0},
                          Case{"the next page answers first", 0.2, 1.5}}) {
        SCOPED_TRACE(c.name);
        const auto delay = [&](double seconds) {
            if (seconds <= 0) return;
            qvserver::Fault fault;
            fault.kind = qvserver::Fault::Kind::Delay;
            fault.delaySeconds = seconds;
            fault.path = path;
            server.core().injectFault(fault);
        };
        delay(c.nextPageDelay);
        loadMore();
        ASSERT_TRUE(qvRunLoopUntil([&] { return server.core().delayedInFlight() == 1; }));
        delay(c.reloadDelay);
        reload();
        ASSERT_TRUE(qvRunLoopUntil(
            [&] { return server.core().delayedInFlight() == 0 && !list.isLoadingNewData(); }));
        settle();
        ASSERT_EQ(list.itemList().size(), firstPage.size());
        for (std::size_t i = 0; i < firstPage.size(); ++i)
            EXPECT_EQ(list.itemList()[i]->indexId, firstPage[i]->indexId) << i;
    }

    // The other way round: a next page asked while a reload runs waits for it, so no page of
    // the old cursor lands after the reload's first page.
    {
        SCOPED_TRACE("the next page asked during a reload");
        qvserver::Fault fault;
        fault.kind = qvserver::Fault::Kind::Delay;
        fault.delaySeconds = 2;
        fault.path = path;
        server.core().injectFault(fault);
        reload();
        ASSERT_TRUE(qvRunLoopUntil([&] { return server.core().delayedInFlight() == 1; }));
        // Asked at once after the reload is seen held; were it sent, it would answer last.
        fault.delaySeconds = 10;
        server.core().injectFault(fault);
        loadMore();
        ASSERT_TRUE(qvRunLoopUntil(
            [&] { return server.core().delayedInFlight() == 0 && !list.isLoadingNewData(); }));
        settle();
        server.core().clearFaults();
        ASSERT_EQ(list.itemList().size(), firstPage.size());
        for (std::size_t i = 0; i < firstPage.size(); ++i)
            EXPECT_EQ(list.itemList()[i]->indexId, firstPage[i]->indexId) << i;
    }
}
