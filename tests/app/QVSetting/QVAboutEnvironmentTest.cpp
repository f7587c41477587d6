// The About page's rows, its hidden environment switch (only in test editions), the picker
// and the custom-root page, and what applying an environment does.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCache/QVCacheMgr.h"
#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVNetWork/QVNetworkConfig.h"
#include "QVLayerMgr/QVVersionUpdate/QVVerstionUpdateMgr.h"
#include "QVSetting/Controller/QVAboutViewController.h"
#include "QVSetting/Controller/QVEnvironmentInputViewController.h"
#include "QVSetting/Controller/QVEnvironmentPickerViewController.h"
#include "QVSetting/Model/QVChangeThirdPartyBindStatus.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "tests/app/QVSetting/QVSettingTestFixture.h"

namespace {

using platform::ui::ViewController;

// Drives the About page, the environment picker and the root input page through their own
// handlers, then checks what was stored, shown or sent. A test opens its page with openAbout or
// picker, turns the wheel or calls a button's handler, settles between steps and reads the result
// back through storedEnvironment or the library's state functions. Edition, switch override and
// latest version are shared by the whole process, so TearDown resets them; offline mode is
// switched back inside the test that uses it. The final test walks the longest path: shake, custom
// row, typed roots, log-out, new base address and return to the main page.
class QVAboutEnvironmentTest : public QVSettingTest {
  protected:
    // The three values live in statics and a shared instance, so they outlast the test object.
    // Left set, they would decide the edition, the switch and the update row for whichever test
    // runs next. The base class tears down last.
    void TearDown() override {
        QVAboutViewController::setEnvironmentSwitchAvailableOverride(std::nullopt);
        QVAppInfo::setEditionForTesting(std::nullopt);
        QVVerstionUpdateMgr::sharedInstance().versionUpdateInfo()->latestVersion.clear();
        QVSettingTest::TearDown();
    }
    std::shared_ptr<QVAboutViewController> openAbout() {
        return push(ViewController::make<QVAboutViewController>());
    }
    // A picker shown alone over a host page, as the About page shows it.
    std::shared_ptr<QVEnvironmentPickerViewController> picker(std::vector<bool>* answers) {
        auto host = push(ViewController::make<QVBaseViewController>());
        auto p = ViewController::make<QVEnvironmentPickerViewController>();
        // The block holds the caller's raw pointer, so the vector must outlive the last submit on
        // this picker. Each answer is appended, which lets a test check the order and number of
        // calls as well as their values.
        p->setEnvironmentPickerClickBlock([answers](bool custom) { answers->push_back(custom); });
        p->showInViewController(host);
        settle();
        return p;
    }
    // A missing value and a value that is not a string both come back as "", so an empty result
    // means only that no environment name is stored.
    static std::string storedEnvironment() {
        auto v = platform::UserDefaults::standardUserDefaults().objectForKey(KQVEnvironmentKey);
        return v && v->is_string() ? v->get<std::string>() : "";
    }
    // A name that is not in the list gives the list's size, one past the last row: among five
    // titles the third gives 2 and an unknown one gives 5. A misspelt name therefore never matches
    // a real row.
    static long rowOf(const QVEnvironmentPickerViewController& p, const std::string& name) {
        const auto& t = p.titleArray();
        return static_cast<long>(std::find(t.begin(), t.end(), name) - t.begin());
    }
};

// With equal versions the praise flag alone decides between two and four rows. A latest version
// that differs from the app's, lower or higher, brings the full list even with the flag at 0. Both
// inputs are written before the page is opened, so each page is built from its own case.
TEST_F(QVAboutEnvironmentTest, RowsFollowTheVersionAndThePraiseSwitch) {
    struct Case {
        const char* name;
        std::string latest;
        int praise;
        std::vector<std::string> rows;
    };
    // Read at run time, so the "same version" cases stay equal whatever version the build carries.
    const std::string app = QVAppInfo::appVersion();
    const std::vector<std::string> all = {"", "橙木舟介绍", "给我鼓励", "版本更新"};
    const std::vector<Case> cases = {
        {"same version, praise off", app, 0, {"", "橙木舟介绍"}},
        {"same version, praise on", app, 1, all},
        {"app newer than the latest", "0.0.1", 0, all},
        {"app older than the latest", "99.0.0", 0, all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVVerstionUpdateMgr::sharedInstance().versionUpdateInfo()->latestVersion = c.latest;
        platform::UserDefaults::standardUserDefaults().setObject(c.praise, KQVShowPraiseKey);
        auto about = openAbout();
        EXPECT_EQ(about->cellTitleArray(), c.rows);
        // The table's own count is compared with the same list, so the title array and what the
        // table draws cannot drift apart unnoticed.
        EXPECT_EQ(about->tableView()->numberOfRowsInSection(0), static_cast<long>(c.rows.size()));
        // Takes the page off the stack so that the next case starts from the root with a newly
        // made page.
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

// An empty host value leaves the decision to the edition. The last case pairs the release edition,
// which keeps the picker shut in the first case, with a host value of true, so there only the
// override can have opened it.
TEST_F(QVAboutEnvironmentTest, ShakeOpensThePickerOnlyInTestEditions) {
    struct Case {
        const char* name;
        std::optional<long> edition;
        std::optional<bool> host;
        bool opens;
    };
    // A shipped edition talks to its own servers, which a test does not reach; the picker
    // needs none.
    platform::HttpClient::setOffline(true);
    const std::vector<Case> cases = {
        {"release edition", QVAppEditionTypeDefault, std::nullopt, false},
        {"second edition", QVAppEditionTypeSecond, std::nullopt, false},
        {"test edition", QVAppEditionTypeTest, std::nullopt, true},
        {"a host that allows it (the simulator)", QVAppEditionTypeDefault, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVAppInfo::setEditionForTesting(c.edition);
        QVAboutViewController::setEnvironmentSwitchAvailableOverride(c.host);

        auto about = openAbout();
        // The sound list belongs to the shared application and still holds what earlier cases
        // played. Only its growth is compared: one more entry when the picker opens, none when it
        // stays shut.
        const auto sounds =
            platform::ui::Application::sharedApplication().playedSystemSounds().size();
        platform::ui::Application::sharedApplication().shake();
        settle();
        // The picker object exists even when it is not on screen, so having one proves nothing.
        // Being a child of the About page is what counts as shown.
        const bool shown =
            about->environmentPickerViewController()->parentViewController() == about;
        EXPECT_EQ(shown, c.opens);
        EXPECT_EQ(platform::ui::Application::sharedApplication().playedSystemSounds().size(),
                  sounds + (c.opens ? 1 : 0));
        // This runs in the closed cases too, so cancelling must also work on a picker that was
        // never shown.
        about->environmentPickerViewController()->handleCancelEvent();
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
    // The loop uses only EXPECT checks, so a failing case still gets here. An ASSERT inside it
    // would return early and skip this line, leaving the shared client offline.
    platform::HttpClient::setOffline(false);
}

// One picker is shown again and again, and the answers pile up over the steps: none after an
// unchanged confirm or a cancel, {false} after a listed environment, {false, true, true} after two
// custom choices. The value tells the page whether it has to ask for roots.
TEST_F(QVAboutEnvironmentTest, PickerStoresOnlyANewChoice) {
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(KQVEnvironmentKey);
    std::vector<bool> answers;
    auto p = picker(&answers);
    // Nothing stored: "测试4"; confirming it changes nothing.
    EXPECT_EQ(p->selectedIndex(), rowOf(*p, KQVEnvironmentTest4));
    // Confirming the row already in force closes the picker but neither stores the name nor calls
    // the block, so the page is not told to switch to where it already is.
    p->handleSubmitEvent();
    EXPECT_EQ(storedEnvironment(), "");
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(p->parentViewController());

    // Cancel stores nothing either.
    p->showInViewController(top());
    p->dataPickerView()->selectRowByUser(rowOf(*p, KQVEnvironmentUAT), 0);
    p->handleCancelEvent();
    EXPECT_EQ(storedEnvironment(), "");

    p->showInViewController(top());
    // The row is picked again after reopening, so the check does not depend on whether the
    // cancelled wheel position was kept.
    p->dataPickerView()->selectRowByUser(rowOf(*p, KQVEnvironmentUAT), 0);
    p->handleSubmitEvent();
    EXPECT_EQ(storedEnvironment(), KQVEnvironmentUAT);
    EXPECT_EQ(answers, std::vector<bool>{false});

    // The custom environment asks for its roots every time.
    for (int i = 0; i < 2; ++i) {
        // The second pass shows that choosing custom twice is not taken for an unchanged choice:
        // the block is called again with true. The stored name stays at the earlier environment
        // meanwhile.
        p->showInViewController(top());
        p->dataPickerView()->selectRowByUser(rowOf(*p, KQVEnvironmentCustom), 0);
        p->handleSubmitEvent();
    }
    EXPECT_EQ(storedEnvironment(), KQVEnvironmentUAT) << "stored only with its roots";
    EXPECT_EQ(answers, (std::vector<bool>{false, true, true}));
}

TEST_F(QVAboutEnvironmentTest, PickerOpensOnTheStoredName) {
    std::vector<bool> answers;
    // The name must be stored before the picker is made and shown, since this test checks the row
    // it opens on.
    QVBaseLibCommon::saveStateValue(std::string(KQVEnvironmentTest2), KQVEnvironmentKey);
    auto p = picker(&answers);
    EXPECT_EQ(p->defaultSelectedIndex(), rowOf(*p, KQVEnvironmentTest2));
    // A tap on a row turns the wheel to it.
    auto row = p->dataPickerView()->viewForRow(rowOf(*p, KQVEnvironmentTest1), 0);
    // The wheel need not have a view for each row, so the tap is tried only once this one is known
    // to exist.
    ASSERT_TRUE(row);
    std::dynamic_pointer_cast<platform::ui::Control>(row)->sendActionsForControlEvents(
        platform::ui::ControlEventTouchUpInside);
    EXPECT_EQ(p->selectedIndex(), rowOf(*p, KQVEnvironmentTest1));
}

// Wherever the wheel stands, the rows it shows lie whole inside it, below the toolbar's
// buttons: none is cut by the wheel's edge or drawn over 取消 and 确定.
TEST_F(QVAboutEnvironmentTest, PickerRowsStayBelowItsToolbar) {
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(KQVEnvironmentKey);
    std::vector<bool> answers;
    auto p = picker(&answers);
    auto wheel = p->dataPickerView();
    auto panel = wheel->superview();
    ASSERT_TRUE(panel);
    const double barBottom = p->cancelButton()->frame().maxY();
    const long rows = static_cast<long>(p->titleArray().size());
    for (long selected = 0; selected < rows; ++selected) {
        SCOPED_TRACE(selected);
        // The wheel is turned without animation, so the row frames read just below are already the
        // final ones for this selection.
        wheel->selectRow(selected, 0, false);
        long shown = 0;
        for (long r = 0; r < rows; ++r) {
            auto row = wheel->viewForRow(r, 0);
            // Rows without a view are not on the wheel at this position and have no frame to
            // check. The count of the others is tested after the loop, because a wheel that drew
            // nothing would otherwise pass.
            if (!row) continue;
            ++shown;
            // A row's bounds are in its own coordinates, while the wheel's frame is given in its
            // superview's. Converting to the panel puts both in one space, so the edges can be
            // compared directly.
            const auto frame = row->convertRectToView(row->bounds(), panel.get());
            EXPECT_GE(frame.minY(), barBottom) << "row " << r;
            EXPECT_LE(frame.maxY(), wheel->frame().maxY()) << "row " << r;
        }
        EXPECT_GE(shown, 1);
    }
}

TEST(QVEnvironmentRootTest, OnlyHttpAddressesAreRoots) {
    struct Case {
        const char* root;
        bool accepted;
    };
    for (const auto& c :
         {Case{"https://api.example.test/app/", true}, Case{"http://127.0.0.1:8080/app/", true},
          Case{"", false}, Case{"   ", false}, Case{"ftp://api.example.test/", false},
          Case{"api.example.test/app/", false}, Case{"https://", false},
          Case{"https://api example.test/", false}, Case{"javascript:alert(1)", false}}) {
        SCOPED_TRACE(c.root);
        // The function returns the problem it found, so an accepted root is one for which the
        // optional is empty. The negation turns that into the table's meaning.
        EXPECT_EQ(!QVEnvironmentRootProblem(c.root).has_value(), c.accepted);
    }
}

TEST_F(QVAboutEnvironmentTest, CustomRootsAreCheckedAndTheInputPageCanBeCancelled) {
    QVAboutViewController::setEnvironmentSwitchAvailableOverride(true);
    auto about = openAbout();
    auto input = about->environmentInputViewController();
    input->showInViewController(about);
    settle();
    ASSERT_EQ(about->presentedViewController(), input);
    // Taken before anything is typed, so the later comparisons show that neither a refused OK nor
    // a cancel wrote to the stored root. It is dereferenced below, so a root must already be
    // stored when the page opens.
    const auto storedApi = QVBaseLibCommon::stateObjectForKey(KQVEnvironmentInterfaceKey);

    // An entered field is filled with its stored root.
    input->interfaceTextfield()->becomeFirstResponder();
    EXPECT_EQ(input->interfaceTextfield()->text(), storedApi->get<std::string>());

    input->interfaceTextfield()->setText("");
    // This field is valid, so the tip can only be about the empty server address.
    input->h5Textfield()->setText("https://m.example.test/");
    input->handleOKEvent();
    settle();
    EXPECT_FALSE(input->tipsLabel()->isHidden());
    EXPECT_EQ(input->tipsLabel()->text(), "请填写服务器地址");
    EXPECT_EQ(about->presentedViewController(), input);
    EXPECT_EQ(QVBaseLibCommon::stateObjectForKey(KQVEnvironmentInterfaceKey), storedApi);

    // Only the server field changes; the other keeps its valid value. The address is no longer
    // empty but has the wrong scheme, so a different tip has to replace the first one.
    input->interfaceTextfield()->setText("ftp://api.example.test/");
    input->handleOKEvent();
    EXPECT_EQ(input->tipsLabel()->text(), "服务器地址须以http://或https://开头");

    // Cancel: the page closes and the roots stay.
    input->handleCancelEvent();
    settle();
    EXPECT_FALSE(about->presentedViewController());
    EXPECT_EQ(QVBaseLibCommon::stateObjectForKey(KQVEnvironmentInterfaceKey), storedApi);
    EXPECT_EQ(top(), about);
}

// Choosing custom opens the input page but must not store the choice yet. If it did, a cancel
// would leave the app set to custom with roots that nobody had confirmed.
TEST_F(QVAboutEnvironmentTest, CancellingTheCustomRootsKeepsTheEnvironmentForTheNextStart) {
    QVAboutViewController::setEnvironmentSwitchAvailableOverride(true);
    QVBaseLibCommon::saveStateValue(KQVEnvironmentTest1, KQVEnvironmentKey);
    // A custom root is planted beside the listed environment. If the cancelled choice still took
    // effect, baseURL could return this address instead of the root of the stored environment, and
    // the last check would notice.
    QVBaseLibCommon::saveStateValue("http://198.51.100.7/app/", KQVEnvironmentInterfaceKey);
    auto about = openAbout();
    auto p = about->environmentPickerViewController();
    p->showInViewController(about);
    settle();
    p->dataPickerView()->selectRowByUser(rowOf(*p, KQVEnvironmentCustom), 0);
    p->handleSubmitEvent();
    settle();
    auto input = about->environmentInputViewController();
    ASSERT_EQ(about->presentedViewController(), input);
    input->handleCancelEvent();
    settle();
    EXPECT_EQ(storedEnvironment(), KQVEnvironmentTest1);
    EXPECT_EQ(QVBaseLibCommon::baseURL(), KQVRootURLTest1) << "what the next start reads";
}

// The order is what matters here: the old session has to be ended at the old root before requests
// start using the new one. Otherwise the old token would travel to another environment, or the old
// server would keep the session active.
TEST_F(QVAboutEnvironmentTest, ApplyingAnEnvironmentRepointsLogsOutAndGoesHome) {
    logInUser(true);
    QVAboutViewController::setEnvironmentSwitchAvailableOverride(true);
    auto about = openAbout();
    // Taken before the switch and kept, so that the end of the test can tell whether the pool
    // still hands out the same builder, which would carry the old root.
    auto builder = QVChangeThirdPartyBindStatusBuilder::jsonBuilderWithSelfClass();
    // The new root is on the same test server under a longer path. Requests to it are really
    // received, and the "/app/v2/" prefix tells them from those sent to the old root.
    const auto newApi = server_->baseURL() + "v2/";

    // A shake, the custom environment, its roots.
    platform::ui::Application::sharedApplication().shake();
    settle();
    auto p = about->environmentPickerViewController();
    ASSERT_EQ(p->parentViewController(), about);
    p->dataPickerView()->selectRowByUser(rowOf(*p, KQVEnvironmentCustom), 0);
    p->handleSubmitEvent();
    settle();
    auto input = about->environmentInputViewController();
    ASSERT_EQ(about->presentedViewController(), input);
    input->interfaceTextfield()->setText(newApi);
    input->h5Textfield()->setText(server_->core().origin() + "/");
    // Read before OK is pressed, because the log-out ends the session it belongs to. It is needed
    // afterwards to look up that session on the server and to search the requests.
    const std::string oldToken = QVUserAccount::sharedUserAccount().token();
    // Forgets what opening the pages sent, so the log searched below begins with the change of
    // environment.
    server_->core().clearRequests();
    input->handleOKEvent();
    // Logged out first: the logout went to the old root with the old session, and nothing
    // carrying that session goes to the new one.
    EXPECT_FALSE(QVUserAccount::sharedUserAccount().isLoginned());
    // The toast is read after a short wait; the longer one that follows gives the page time to go
    // home.
    settle(0.1);
    EXPECT_EQ(toastText(), "切换网络环境成功");
    settle(3);
    // The logout travels to the old server on its own threads: wait for it to be served.
    EXPECT_TRUE(qvRunLoopUntil([&] {
        // A session that cannot be found counts as not finished yet, so the wait ends only when
        // the server knows the token and no longer holds it active.
        const auto session = server_->store().session(oldToken);
        return session && session->status != qvserver::SessionStatus::Active;
    })) << "the old session is still active";
    for (const auto& r : server_->core().requests()) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test: "/app/v2/x" goes on to the check and "/app/v1/x" is skipped.
        if (r.path.rfind("/app/v2/", 0) != 0) continue;
        // Joins the places where a token could travel, namely the header, the query, the raw body
        // and the parsed parameters, so that one search covers them. A missing header counts as
        // empty text.
        const std::string carried =
            r.header("Authorization").value_or("") + r.query + r.body + r.params.dump();
        EXPECT_EQ(carried.find(oldToken), std::string::npos) << r.path;
    }
    EXPECT_EQ(QVBaseLibCommon::stateObjectForKey(KQVEnvironmentInterfaceKey), newApi);
    // Storing the root is not enough: the shared network configuration must change as well, or the
    // running app would go on using the old address.
    EXPECT_EQ(QVNetworkConfig::sharedInstance().baseUrl(), newApi);
    // Pooled builders were dropped: a new one takes the new root.
    EXPECT_NE(QVChangeThirdPartyBindStatusBuilder::jsonBuilderWithSelfClass(), builder);
    EXPECT_EQ(QVChangeThirdPartyBindStatusBuilder::jsonBuilderWithSelfClass()->rootURL(), newApi);
    EXPECT_FALSE(QVUserAccount::sharedUserAccount().isLoginned());
    EXPECT_EQ(top(), main_);
}

}  // namespace
