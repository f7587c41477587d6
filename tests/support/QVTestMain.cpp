// The main of every test program: GoogleTest, with the network closed but for loopback.
// A test that sends a request to any other host fails, naming the host, instead of
// waiting on a name lookup that a build machine may or may not answer.

#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/HttpClient.h"

namespace {

class LoopbackOnlyListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        platform::HttpClient::setLoopbackOnly(true);
        platform::HttpClient::takeRefusedHosts();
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
