// The settings page: its rows for each state of the account, its switches, the WeChat
// binding and the log-out, against qv-server.

#include <gtest/gtest.h>

#include <algorithm>

#include "QVBaseLib/QVCache/QVCacheMgr.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVSetting/Controller/QVMySettingViewController.h"
#include "QVSetting/Model/QVChangeThirdPartyBindStatus.h"
#include "QVSetting/View/QVSettingFooterView.h"
#include "QVTouchID/QVTouchID.h"
#include "platform/foundation/UserDefaults.h"
#include "server/routes/ThirdPartyLoginRoutes.h"
#include "tests/app/QVSetting/QVSettingTestFixture.h"

namespace {

using platform::ui::ViewController;

// Opens the settings page in a chosen account state, works its switches, buttons, alerts and reply
// handlers, and checks the rows, the stored flags and the session. Tests of purely local behaviour
// go offline first, so that the page's own status check cannot replace what open() set. Those on
// log-out and binding talk to the test server and read its request log. cellOf looks rows up by
// kind, because their positions move with the account's state. Offline mode and the installed
// routes are shared by the process, so they have to be put back before other tests need them.
class QVMySettingTest : public QVSettingTest {
  protected:
    std::shared_ptr<QVMySettingViewController> open(std::optional<std::int64_t> passwordStatus,
                                                    bool bound = false) {
        auto page = ViewController::make<QVMySettingViewController>();
        // The values are set before the push, so the page already has them when it appears. An
        // empty status means "not known yet", which is different from 0, no payment password.
        page->setPaymentPasswordStatus(passwordStatus);
        if (bound) {
            page->setIsBindWechat(true);
            page->setThirdPartyNickName("绑定微信（小橙）");
        }
        return push(page);
    }
    static std::vector<std::string> rowTitles(const QVMySettingViewController& page) {
        std::vector<std::string> out;
        for (const auto& item : page.dataArray()) out.push_back(item->title);
        return out;
    }
    // The cell of the first row of a kind.
    static std::shared_ptr<QVSettingCell> cellOf(QVMySettingViewController& page,
                                                 QVSettingUIType type) {
        // Row i of the table shows entry i of dataArray, so the index found in the data also picks
        // the cell. A kind that has no row at the moment gives null.
        const auto& rows = page.dataArray();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->settingUIType == type)
                return settingCellAt(*page.tableView(), static_cast<long>(i));
        return nullptr;
    }
    // Setting a switch from code does not send its event, so the event is sent by hand. The state
    // must change first, because the page's handler would otherwise see the old one.
    static void flip(const std::shared_ptr<QVSettingCell>& cell) {
        cell->rightSwitch()->setOn(!cell->rightSwitch()->isOn());
        cell->rightSwitch()->sendActionsForControlEvents(platform::ui::ControlEventValueChanged);
    }
};

// An unknown status shows no password row, 0 shows one for setting a password, and 1 shows two,
// for changing and recovering it. The gesture lock adds the shake row. That makes six, seven and
// nine rows, plus one on a device with biometrics.
TEST_F(QVMySettingTest, RowsFollowTheAccountsStates) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> passwordStatus;
        bool gesture;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"status not known yet",
         std::nullopt,
         false,
         {"账户安全", "更换手机号", "绑定微信", "功能开启", "手势密码", "推送提醒"}},
        {"no payment password",
         0,
         false,
         {"账户安全", "设置支付密码", "更换手机号", "绑定微信", "功能开启", "手势密码",
          "推送提醒"}},
        {"payment password, gesture lock on",
         1,
         true,
         {"账户安全", "修改支付密码", "找回支付密码", "更换手机号", "绑定微信", "功能开启",
          "手势密码", "摇一摇查收益", "推送提醒"}},
    };
    // Each case is copied, because the biometric row may be inserted into its expected rows.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        // The biometric row comes with a device that has biometrics.
        if (QVTouchID::deviceSupportTouchID()) {
            auto at = std::find(c.rows.begin(), c.rows.end(), "功能开启");
            // The header "功能开启" is in each list, so the position after it is valid. In the first
            // case it is entry 3 and the biometric row becomes entry 4.
            c.rows.insert(at + 1, QVTouchID::titleWord() + "设置");
        }
        QVBaseLibCommon::saveStateValue(c.gesture, KQVSettingGestureCodeKey);
        // Offline: the status check on appearance cannot change what the opener set.
        platform::HttpClient::setOffline(true);
        auto page = open(c.passwordStatus);
        platform::HttpClient::setOffline(false);
        EXPECT_EQ(rowTitles(*page), c.rows);
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

// The page opens with no status, so the 1 seen later can only have come from the server. Checking
// that one title is there and the other is gone shows that the rows were rebuilt with it.
TEST_F(QVMySettingTest, PasswordRowsFollowTheServerOnEveryAppearance) {
    logInUser(true);
    auto page = open(std::nullopt);
    ASSERT_TRUE(waitFor([&] { return page->paymentPasswordStatus().has_value(); }));
    EXPECT_EQ(page->paymentPasswordStatus(), 1);
    auto rows = rowTitles(*page);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "修改支付密码"), rows.end());
    EXPECT_EQ(std::find(rows.begin(), rows.end(), "设置支付密码"), rows.end());
    // The phone's own records go with the row building.
    EXPECT_EQ(QVBaseLibCommon::stateObjectForKey(KQVCurrentUserPhoneNumberKey), kPhone);
}

TEST_F(QVMySettingTest, SwitchesStoreTheirStatesAndTheGestureMovesTheShakeRow) {
    platform::HttpClient::setOffline(true);
    auto page = open(1);
    // Gesture on: the shake row comes right above the push row, the shake flag untouched.
    auto gesture = cellOf(*page, QVSettingUITypeGestureCode);
    ASSERT_TRUE(gesture);
    // The flip below only reverses the switch, so it turns the lock on only if the switch starts
    // off.
    EXPECT_FALSE(gesture->rightSwitch()->isOn());
    flip(gesture);
    EXPECT_TRUE(QVBaseLibCommon::stateBoolForKey(KQVSettingGestureCodeKey));
    auto rows = rowTitles(*page);
    // The size is unsigned, so with fewer than two rows the subtraction below would wrap round to
    // a huge index. The test stops here in that case.
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[rows.size() - 2], "摇一摇查收益");
    EXPECT_EQ(rows.back(), "推送提醒");
    // The flag must be absent, not merely false: showing the row is not a choice made by the user
    // and must not be stored as one.
    EXPECT_FALSE(QVBaseLibCommon::stateObjectForKey(KQVSettingShakeKey).has_value());

    struct Case {
        QVSettingUIType type;
        const char* key;
    };
    // This loop relies on the gesture lock still being on, since otherwise there is no shake row
    // to find.
    for (const auto& c : {Case{QVSettingUITypeShake, KQVSettingShakeKey},
                          Case{QVSettingUITypePushNotice, KQVSettingPushSwitchKey}}) {
        SCOPED_TRACE(c.key);
        auto cell = cellOf(*page, c.type);
        ASSERT_TRUE(cell);
        // The starting state is read and not assumed, so the same steps suit switches with
        // different defaults.
        const bool before = cell->rightSwitch()->isOn();
        flip(cell);
        EXPECT_EQ(QVBaseLibCommon::stateBoolForKey(c.key), !before);
        // A reload shows the stored state again.
        page->tableView()->reloadData();
        // The cell is looked up again because a reload may give the row another one. A switch that
        // kept its state only in the old cell would fail here.
        EXPECT_EQ(cellOf(*page, c.type)->rightSwitch()->isOn(), !before);
        flip(cellOf(*page, c.type));
        EXPECT_EQ(QVBaseLibCommon::stateBoolForKey(c.key), before);
    }

    // Gesture off again: the shake row goes; its flag keeps what it was.
    QVBaseLibCommon::saveStateValue(true, KQVSettingShakeKey);
    // The shake flag was just set to true, so the last check can tell a flag that was kept from
    // one that was cleared along with its row.
    flip(cellOf(*page, QVSettingUITypeGestureCode));
    rows = rowTitles(*page);
    EXPECT_EQ(std::find(rows.begin(), rows.end(), "摇一摇查收益"), rows.end());
    EXPECT_TRUE(QVBaseLibCommon::stateBoolForKey(KQVSettingShakeKey));
}

// None of these statuses may leave the settings page. Only status 2 shows the stored message; 0
// and 7 must not show it.
TEST_F(QVMySettingTest, ChangeOfNumberRowFollowsThePhoneStatus) {
    platform::HttpClient::setOffline(true);
    struct Case {
        std::int64_t status;
        bool pushes;
        const char* toast;
    };
    for (const auto& c :
         {Case{2, false, "资料审核未通过"}, Case{0, false, ""}, Case{7, false, ""}}) {
        SCOPED_TRACE(c.status);
        auto page = open(1);
        page->setPhoneStatus(c.status);
        // The message is set in each case, so its absence for 0 and 7 is due to the status and not
        // to a missing text.
        page->setNotCertifiedMessage("资料审核未通过");
        page->pushToChangeRegistPhoneNumberViewController();
        settle(0.1);
        EXPECT_EQ(top(), page);
        // This looks at the first character, so "" means that the refusal text must not be
        // showing. Another toast, such as one from a failed offline load, is still allowed.
        if (*c.toast) {
            EXPECT_EQ(toastText(), c.toast);
        } else {
            EXPECT_NE(toastText(), "资料审核未通过");
        }
        // The refusal toast of the first case would otherwise still be there when the next case
        // checks that it is absent.
        QVToastView::sharedToastView()->hide();
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

// The local session ends whether the server agrees, refuses or cannot be reached, so a user is
// never kept logged in by a failed request. Only the toast differs between the cases.
TEST_F(QVMySettingTest, LogOutAlwaysEndsTheLocalSession) {
    struct Case {
        const char* name;
        const char* phone;
        bool offline;
        std::optional<qvserver::Fault> fault;
        // A null pointer means that the toast is not checked, while "" means that it is checked
        // and must be empty.
        const char* toast;
    };
    qvserver::Fault refused;
    refused.kind = qvserver::Fault::Kind::Error;
    refused.errorCode = -1;
    refused.message = "退出失败";
    refused.path = "v1/logout";
    const std::vector<Case> cases = {
        {"reply 180", "13800002001", false, std::nullopt, ""},
        {"refused by the server", "13800002002", false, refused, "退出失败"},
        {"no network", "13800002003", true, std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logInUser(true, c.phone);
        auto page = open(1);
        settle();
        // The page's own loads end first: a late failure's toast would cover the logout's.
        settleNetwork();
        if (c.fault) server_->injectFault(*c.fault);
        // The network is cut only after the log-in and the page's own loads, so that it is the
        // log-out request which meets the failure.
        platform::HttpClient::setOffline(c.offline);
        page->footerView()->quitButton()->sendActionsForControlEvents(
            platform::ui::ControlEventTouchUpInside);
        auto alert = driver().frontAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "确认退出账号吗？");
        tapAlert("确定");
        // The log-out runs on after the tap, so the test waits for the session to end before it
        // reads the toast.
        ASSERT_TRUE(waitFor([] { return !QVUserAccount::sharedUserAccount().isLoginned(); }));
        if (c.toast) {
            EXPECT_EQ(toastText(), c.toast);
            // The loads the main frame starts on the way back end, and none covers it.
            settleNetwork();
            EXPECT_EQ(toastText(), c.toast);
        }
        settle();
        EXPECT_EQ(top(), main_);
        platform::HttpClient::setOffline(false);
        QVToastView::sharedToastView()->hide();
    }
}

// The error code is 0 and only the type is wrong: 181 where the log-out reply has 180. The user is
// told that the service did not answer, yet the session still ends.
TEST_F(QVMySettingTest, LogOutReplyOfAnotherTypeStillEndsTheSession) {
    logInUser(true);
    auto page = open(1);
    page->handleLogoutResponse(nlohmann::json{
        {"control", {{"type", 181}, {"error", 0}, {"serverTime", 1}}}, {"data", nullptr}});
    EXPECT_FALSE(QVUserAccount::sharedUserAccount().isLoginned());
    EXPECT_EQ(toastText(), "您请求的服务暂无响应");
    settle();
    EXPECT_EQ(top(), main_);
}

// The request may go out only after the alert is confirmed, so the server's log must hold no
// log-out at all.
TEST_F(QVMySettingTest, CancelledLogOutKeepsTheUser) {
    logInUser(true);
    auto page = open(1);
    page->handleUserLoginOutEvent();
    tapAlert("取消");
    settle();
    EXPECT_TRUE(QVUserAccount::sharedUserAccount().isLoginned());
    EXPECT_EQ(top(), page);
    EXPECT_EQ(requestsTo("v1/logout"), 0u);
}

// Captures the settings block the page hands the shell for WeChat's answer.
class QVSettingCaptureRoutes : public QVAppRoutes {
  public:
    explicit QVSettingCaptureRoutes(std::shared_ptr<platform::ui::NavigationController> root)
        : root_(std::move(root)) {}
    std::shared_ptr<platform::ui::NavigationController> rootNavigationCotroller() override {
        return root_;
    }
    // Keeps the block so that the test can call it itself, with or without a code, in place of a
    // real answer from WeChat.
    void setThirdPartySettingLoginBlock(ThirdPartyLoginBlock block) override {
        block_ = std::move(block);
    }
    // The result depends only on the receiver, "x" giving "x.1", so each run sees the same state
    // text.
    std::string issueWeChatAuthState(const std::string& receiver) override {
        return receiver + ".1";
    }
    ThirdPartyLoginBlock block_;
    std::shared_ptr<platform::ui::NavigationController> root_;
};

// The page hands the routes a block and waits for a code. An empty code must end there, while a
// real one goes to the server, whose reply changes the row's title and button.
TEST_F(QVMySettingTest, WeChatBindingFollowsTheReplyAndACancelSendsNothing) {
    logInUser(true);
    auto page = open(1);
    settle(1.5);
    auto routes = std::make_shared<QVSettingCaptureRoutes>(root_);
    QVAppRoutes::install(routes);
    page->handleThirdPartyBindSwitchEvent(1);
    ASSERT_TRUE(routes->block_);
    // WeChat came back without a code: nothing to bind, nothing sent.
    routes->block_("");
    settle(1.5);
    EXPECT_EQ(requestsTo("changeThirdPartyBindStatus"), 0u);

    // The code has to be known to the server before it is sent. The nickname registered here comes
    // back in the reply and appears in the row's title.
    qvserver::setWeChatIdentity(server_->core(), "code-1", {"wx-open-1", "小橙", ""});
    routes->block_("code-1");
    ASSERT_TRUE(waitFor([&] { return page->isBindWechat(); }));
    EXPECT_EQ(page->thirdPartyNickName(), "绑定微信（小橙）");
    auto cell = page->wechatBindCell();
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->titleLabel()->text(), "绑定微信（小橙）");
    EXPECT_EQ(cell->rightDescButton()->titleForState(platform::ui::ControlStateNormal), "取消绑定");
    // The body as the server read it.
    const auto requests = server_->core().requests();
    // Searches from the newest request backwards, so the last matching one is examined. The list
    // is kept in a local variable because the iterators point into it.
    auto sent = std::find_if(requests.rbegin(), requests.rend(), [](const auto& r) {
        return r.path == "/app/changeThirdPartyBindStatus";
    });
    ASSERT_NE(sent, requests.rend());
    // A field that was not sent reads as "", so a missing value fails the comparison like a wrong
    // one.
    EXPECT_EQ(sent->params.value("actionType", ""), "1");
    EXPECT_EQ(sent->params.value("thirdType", ""), "1");
    EXPECT_EQ(sent->params.value("tokenCode", ""), "code-1");
    // The capturing routes are removed and the app's own installed again, so that later tests do
    // not hand their blocks to this object.
    QVAppRoutes::install(nullptr);
    AppDelegate::installRoutes();
}

// The replies are fed to the handler one after another on a single page, and each check builds on
// the state left by the one before. The order therefore matters: the failed reply proves something
// only because the row was bound just before it.
TEST_F(QVMySettingTest, BindRepliesDecideTheRow) {
    platform::HttpClient::setOffline(true);
    auto page = open(1, true);
    // With status 1 the entries are the header, change password, recover password, change number
    // and then WeChat, which is index 4. The biometric row comes further down and does not shift
    // it.
    settingCellAt(*page->tableView(), 4);  // the WeChat row is drawn
    // The defaults make a well-formed reply of the binding type without an error, so a call names
    // only what it tests, as the failed one does with -1.
    auto reply = [](nlohmann::json data, long type = 189, long error = 0) {
        return nlohmann::json{{"control", {{"type", type}, {"error", error}, {"serverTime", 1}}},
                              {"data", std::move(data)}};
    };
    // A change proposed without its text or id: no alert, the row reads unbound.
    page->handleThirdPartyBindStatusResponse(
        reply({{"thirdPartyStatus", 2}, {"changeBindTips", ""}, {"uniqueBindId", "u1"}}));
    // The page was opened as bound, so this shows that the incomplete proposal really changed the
    // row.
    EXPECT_FALSE(page->isBindWechat());
    EXPECT_EQ(page->thirdPartyNickName(), "绑定微信");
    EXPECT_FALSE(driver().frontAlert());
    // A status given as text still reads as bound.
    page->handleThirdPartyBindStatusResponse(
        reply({{"thirdPartyStatus", "1"}, {"bindNickName", "小舟"}}));
    EXPECT_TRUE(page->isBindWechat());
    EXPECT_EQ(page->thirdPartyNickName(), "绑定微信（小舟）");
    // A failed reply keeps the row as it was.
    page->handleThirdPartyBindStatusResponse(reply({{"thirdPartyStatus", 0}}, 189, -1));
    // The data in that reply says unbound. The row stays bound because the error code is judged
    // before the data is used.
    EXPECT_TRUE(page->isBindWechat());
    // A full proposal asks first.
    page->handleThirdPartyBindStatusResponse(reply(
        {{"thirdPartyStatus", 2}, {"changeBindTips", "改绑到当前账号？"}, {"uniqueBindId", "u1"}}));
    auto alert = driver().frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "改绑到当前账号？");
}

// An empty token still appears as "tokenCode=", so the server always receives the four fields. The
// plus sign in "id+1" must stay as it is; escaping would turn it into "%2B".
TEST(QVChangeThirdPartyBindStatusBuilderTest, BodyCarriesEveryFieldUnescaped) {
    QVChangeThirdPartyBindStatusBuilder builder;
    builder.buildPostData(1, 3, "", "id+1");
    const auto& body = builder.postData();
    // Looking for one joined piece also checks the order of the fields, while leaving room for
    // whatever the builder puts before or after them.
    EXPECT_NE(body.find("&tokenCode=&thirdType=1&actionType=3&uniqueBindId=id+1"),
              std::string::npos)
        << body;
    EXPECT_NE(builder.requestURL().find("changeThirdPartyBindStatus"), std::string::npos);
}

}  // namespace
