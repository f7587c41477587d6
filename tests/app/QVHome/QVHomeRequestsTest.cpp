// The home feed and wait-to-be-matched bodies per screen class, for a visitor and a user,
// with and without a push registration id; the empty-state row of the wait-to-be-matched
// page per screen class.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVHome/Model/QVHomeRequests.h"
#include "QVHome/View/QVHomeWaitToBeMatchHaveNoRecordsCell.h"
#include "platform/ui/Screen.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"

namespace {

// Routes that answer only the push registration id.
class QVHomePushIdRoutes : public QVAppRoutes {
  public:
    // The id is fixed for the life of the object, so a test that needs another id installs another
    // instance.
    explicit QVHomePushIdRoutes(std::string id) : id_(std::move(id)) {}
    std::string pushClientId() override { return id_; }

  private:
    std::string id_;
};

std::string homeFormField(const std::string& body, const std::string& name) {
    const std::string key = name + "=";
    std::size_t at = body.rfind("&" + key);
    // The first field has no "&" before it, so it is accepted just at position 0. Searching for
    // the bare key anywhere would also match the tail of a longer name, such as "Id=" in
    // "userId=".
    at = at == std::string::npos ? (body.rfind(key, 0) == 0 ? 0 : std::string::npos) : at + 1;
    if (at == std::string::npos) return "<none>";
    const std::size_t from = at + key.size();
    return body.substr(from, body.find('&', from) - from);
}

class QVHomeRequestsTest : public QVCoreTest {
  protected:
    void TearDown() override {
        // The screen and the installed routes are shared by all tests in the process, so both go
        // back to their defaults here.
        platform::ui::Screen::mainScreen().reset();
        QVAppRoutes::reset();
        QVCoreTest::TearDown();
    }
};

TEST_F(QVHomeRequestsTest, HomeBodyPerScreenClass) {
    struct Case {
        int sizeClass;
        const char* splash;
    };
    // The splash type equals the class for 1 to 4, but class 5 gives 6, so the number can't simply
    // be passed through.
    const Case cases[] = {{1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}, {5, "6"}};
    QVAppRoutes::install(std::make_shared<QVHomePushIdRoutes>("push-7"));
    for (const auto& c : cases) {
        // The class is set before the body is built, because the body takes its image types from
        // the current screen.
        platform::ui::Screen::mainScreen().setSizeClass(c.sizeClass);
        auto builder = QVHomeBuilder::jsonBuilderWithSelfClass();
        builder->buildPostData();
        const std::string body = builder->postData();
        SCOPED_TRACE(body);
        const auto scale = platform::ui::Screen::mainScreen().scale();
        EXPECT_EQ(homeFormField(body, "imageType"),
                  std::to_string(static_cast<long>(std::floor(scale + 1))));
        EXPECT_EQ(homeFormField(body, "splashImageType"), c.splash);
        EXPECT_TRUE(body.starts_with("userId=&token=&verificationSign=")) << "a visitor's body";
        EXPECT_EQ(homeFormField(body, "packageName"), QVAppInfo::packageName());
        // With an "&" on both sides, the statistics text must stand as whole fields between
        // others, neither first nor last.
        EXPECT_NE(body.find("&" + QVBaseLibCommon::statistics() + "&"), std::string::npos);
        EXPECT_TRUE(body.ends_with("&registrationID=push-7"));
        EXPECT_TRUE(builder->requestURL().ends_with("v3/home/info"));
    }
    // A class outside 1 to 5 falls back to the value of class 3.
    EXPECT_EQ(QVHomeBuilder::splashImageTypeForScreenSizeType(0), 3) << "outside the classes";
}

TEST_F(QVHomeRequestsTest, UserBodyAndNoRegistrationId) {
    QVUserAccount::sharedUserAccount().saveUserAccount("u9", "tok", "13800009999");
    auto builder = QVHomeBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData();
    EXPECT_TRUE(builder->postData().starts_with("userId=u9&token=tok&verificationSign="));
    // No routes are installed here, so there is no id. The field is still sent, with an empty
    // value.
    EXPECT_TRUE(builder->postData().ends_with("&registrationID="));
    // Both calls return the same object, so a body read from one holder is the one built last by
    // any other.
    EXPECT_EQ(QVHomeBuilder::jsonBuilderWithSelfClass(), builder) << "one reused builder";
}

TEST_F(QVHomeRequestsTest, WaitToBeMatchedBodyCarriesCursorAndCount) {
    auto builder = QVLoadToBeMatchAssetsBuilder::jsonBuilderWithSelfClass();
    EXPECT_TRUE(builder->requestURL().ends_with("profile/v2/loadWaitMatchAssets"));
    // The cursor is text and goes into the body unchanged, whether it is "-1" or a value such as
    // T20240101.
    builder->buildPostData("-1", 20);
    EXPECT_EQ(homeFormField(builder->postData(), "startIndex"), "-1");
    EXPECT_TRUE(builder->postData().ends_with("&startIndex=-1&count=20"));
    // The same builder is filled again, and the new cursor must take the place of the old one at
    // the end of the body.
    builder->buildPostData("T20240101", 20);
    EXPECT_TRUE(builder->postData().ends_with("&startIndex=T20240101&count=20"));
}

TEST_F(QVHomeRequestsTest, EmptyStateRowPerScreenClass) {
    struct Case {
        int sizeClass;
        double height;
        double top;
    };
    // Just class 1 has the low row of 200. The top distance does not grow with the class: 5 goes
    // back to the 63 of class 3, which is also used for a class outside the list.
    const Case cases[] = {{1, 200, 15}, {2, 400, 20}, {3, 400, 63}, {4, 400, 83}, {5, 400, 63}};
    for (const auto& c : cases) {
        // Must come before the cell is made, since both the cell's top distance and the static
        // height depend on the current class.
        platform::ui::Screen::mainScreen().setSizeClass(c.sizeClass);
        auto cell = QVBaseUICommon::cellFromIdentifier(
            QVHomeWaitToBeMatchHaveNoRecordsCell::kReuseIdentifier, nullptr);
        auto noRecords = std::dynamic_pointer_cast<QVHomeWaitToBeMatchHaveNoRecordsCell>(cell);
        ASSERT_TRUE(noRecords) << c.sizeClass;
        EXPECT_EQ(noRecords->listItemTopLayoutConstraint->constant(), c.top) << c.sizeClass;
        EXPECT_EQ(QVHomeWaitToBeMatchHaveNoRecordsCell::cellHeight(), c.height) << c.sizeClass;
    }
    EXPECT_EQ(QVHomeWaitToBeMatchHaveNoRecordsCell::listItemTopForScreenSizeType(0), 63);
}

}  // namespace
