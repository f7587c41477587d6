/*
 * Checks how notifications reach their observers and when an observer stops being called.
 * Callbacks append to a shared log, and the tests compare that log with the exact order expected.
 * Observers are registered in two ways: with a token that removes them when it goes, or tied to an
 * owner object whose end also ends them. The harder cases change the registrations while a post is
 * being delivered, or let the center go before its token.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"

using platform::Notification;
using platform::NotificationCenter;
using platform::ObserverToken;

namespace {

class NotificationCenterTest : public ::testing::Test {
  protected:
    // Each test has its own center, so observers of other tests cannot disturb the log or the
    // counts.
    NotificationCenter center;
    std::vector<std::string> log;
};

TEST_F(NotificationCenterTest, DeliversToObserversOfTheNameInRegistrationOrder) {
    // The returned token has to be kept in a variable; dropping it would remove the observer
    // before the post.
    auto a = center.addObserverForName("KQVLoginSuccessNotification", [&](const Notification& n) {
        log.push_back("a:" + n.name);
        ASSERT_NE(n.objectAs<int>(), nullptr);
        EXPECT_EQ(*n.objectAs<int>(), 2);
        // Asking for a type other than the one posted gives null and does not convert: the payload
        // is an int.
        EXPECT_EQ(n.objectAs<std::string>(), nullptr);
        EXPECT_EQ(n.userInfo["k"], "v");
    });
    auto other =
        center.addObserverForName("other", [&](const Notification&) { log.push_back("x"); });
    auto b = center.addObserverForName("KQVLoginSuccessNotification",
                                       [&](const Notification&) { log.push_back("b"); });

    center.postNotificationName("KQVLoginSuccessNotification", 2, {{"k", "v"}});
    EXPECT_EQ(log, (std::vector<std::string>{"a:KQVLoginSuccessNotification", "b"}));
    log.clear();
    center.postNotificationName("nobody listens");
    EXPECT_TRUE(log.empty());
}

TEST_F(NotificationCenterTest, TokensRemoveTheirObserverWhenGoneOrMoved) {
    // The optional lets the test destroy the moved-from token at a chosen point, while the new one
    // lives on.
    std::optional<ObserverToken> token =
        center.addObserverForName("n", [&](const Notification&) { log.push_back("t"); });
    ObserverToken moved = std::move(*token);
    token.reset();  // the moved-from token owns nothing
    center.postNotificationName("n");
    // The one entry shows that destroying the old token did not take the observer with it.
    EXPECT_EQ(log.size(), 1u);
    EXPECT_TRUE(moved.isActive());

    moved = ObserverToken();  // assigning over a live token removes its observer
    center.postNotificationName("n");
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(center.observerCount("n"), 0u);
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringDeliveryIsNotCalledAfterwards) {
    // Declared before the callbacks because these capture the tokens by reference and use them
    // during delivery.
    ObserverToken first, second, third, late;
    first = center.addObserverForName("n", [&](const Notification&) {
        log.push_back("first");
        second.remove();  // a later observer of the same post
        first.remove();   // itself, while running
    });
    second = center.addObserverForName("n", [&](const Notification&) { log.push_back("second"); });
    third = center.addObserverForName("n", [&](const Notification&) {
        log.push_back("third");
        // Without this check the second post would assign a new observer over the live token and
        // so remove the one that is about to run.
        if (!late.isActive()) {
            // Added during delivery: it waits for the next post.
            late =
                center.addObserverForName("n", [&](const Notification&) { log.push_back("late"); });
        }
    });
    // The first post logs "first" and "third", as "second" is removed before its turn and "late"
    // has just been added. In the second post "first" is gone too, leaving "third" and "late".
    center.postNotificationName("n");
    center.postNotificationName("n");
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third", "third", "late"}));
}

TEST_F(NotificationCenterTest, ObserversMayPostRecursively) {
    auto outer = center.addObserverForName("outer", [&](const Notification&) {
        log.push_back("outer-begin");
        // The nested post is delivered before this call returns, so "inner" lands between the two
        // outer entries.
        center.postNotificationName("inner");
        log.push_back("outer-end");
    });
    auto inner =
        center.addObserverForName("inner", [&](const Notification&) { log.push_back("inner"); });
    center.postNotificationName("outer");
    EXPECT_EQ(log, (std::vector<std::string>{"outer-begin", "inner", "outer-end"}));
}

// An owner for observers. It only borrows the log, which belongs to the fixture and must outlive
// it.
struct Screen {
    std::vector<std::string>* log;
    void handle(const Notification& n) { log->push_back("screen:" + n.name); }
};

TEST_F(NotificationCenterTest, OwnedObserversEndWithTheirOwner) {
    auto screen = std::make_shared<Screen>(Screen{&log});
    // The callback receives its owner as an argument. Capturing the shared pointer in it would
    // keep the screen alive and the observer would never end.
    center.addObserver(screen, "a", [](Screen& s, const Notification& n) { s.handle(n); });
    center.addObserver(screen, "b", [](Screen& s, const Notification& n) { s.handle(n); });
    center.postNotificationName("a");
    EXPECT_EQ(log, std::vector<std::string>{"screen:a"});

    // Removal goes by owner and name together: "b" of the same screen stays registered.
    center.removeObserver(screen.get(), "a");
    center.postNotificationName("a");
    center.postNotificationName("b");
    EXPECT_EQ(log, (std::vector<std::string>{"screen:a", "screen:b"}));

    // This was the last reference, so the observer of "b" goes without any call to the center.
    screen.reset();
    EXPECT_EQ(center.observerCount("b"), 0u);
    center.postNotificationName("b");
    EXPECT_EQ(log.size(), 2u);

    // An owner that releases itself from inside its own observer is not called again.
    auto other = std::make_shared<Screen>(Screen{&log});
    std::weak_ptr<Screen> weak = other;
    // Captures the test's own pointer by reference, so that the reset inside drops the real owner
    // and not a copy.
    center.addObserver(other, "c", [&](Screen& s, const Notification& n) {
        s.handle(n);
        other.reset();  // the call keeps the owner alive until it returns
        EXPECT_EQ(weak.expired(), false);
    });
    center.postNotificationName("c");
    EXPECT_TRUE(weak.expired());
    // The owner is gone, so nothing more is logged: the three entries are those for "a", "b" and
    // "c".
    center.postNotificationName("c");
    EXPECT_EQ(log.back(), "screen:c");
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(NotificationCenterTest, TokenOutlivingItsCenterIsHarmless) {
    ObserverToken token;
    {
        // The center ends with this block while the token lives on. The token must notice this,
        // report itself inactive and let remove() do nothing.
        NotificationCenter local;
        token = local.addObserverForName("n", [](const Notification&) {});
        EXPECT_TRUE(token.isActive());
    }
    EXPECT_FALSE(token.isActive());
    token.remove();
}

}  // namespace
