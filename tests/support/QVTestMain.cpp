// The main of every test program: GoogleTest, with the network closed but for loopback.
// A test that sends a request to any other host fails, naming the host, instead of
// waiting on a name lookup that a build machine may or may not answer. Every test starts
// on a fresh manual clock, so none reads the wall clock unless it installs the real one
// itself, and a test run alone sees the time it sees in the whole program.

#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/HttpClient.h"
#include "platform/foundation/RunLoop.h"

namespace {

class LoopbackOnlyListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        platform::HttpClient::setLoopbackOnly(true);
        platform::HttpClient::takeRefusedHosts();
        platform::RunLoop::main().useManualClock();
    }
    void OnTestEnd(const testing::TestInfo&) override {
        for (const auto& host : platform::HttpClient::takeRefusedHosts())
            ADD_FAILURE() << "the test sent a request to \"" << host
                          << "\": tests reach no host but loopback";
    }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    platform::HttpClient::setLoopbackOnly(true);
    testing::UnitTest::GetInstance()->listeners().Append(new LoopbackOnlyListener);
    return RUN_ALL_TESTS();
}
