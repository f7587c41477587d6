// The account tab: its rows and header per login state, where each entry leads (a visitor
// logs in first), the VIP row, the pull, the bar, the share red envelope, the red dots and
// the head image upload against qv-server.

#include <gtest/gtest.h>

#include "QVAccount/Controller/QVAccountViewController.h"
#include "QVBaseLib/QVCommon/QVAppSharedDataMgr.h"
#include "QVBaseUI/QVActionSheetView/QVActionSheetViewMgr.h"
#include "QVSetting/Controller/QVMySettingViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/ImagePickerController.h"
#include "server/Store.h"
#include "tests/app/QVAccount/QVAccountTestFixture.h"
#include "tests/support/QVLoopbackWait.h"

using namespace platform::ui;

namespace {

class QVAccountViewControllerTest : public QVAccountTest {
  protected:
    void TearDown() override {
        platform::media::ImagePickerController::resetForTesting();
        QVActionSheetViewMgr::dismissActionSheetView();
        QVAccountTest::TearDown();
    }
    static nlohmann::json visitorEnvelope(long type = 186) {
        return {{"control", {{"type", type}, {"error", 0}}},
                {"data",
                 {{"helpLinkUrl", "https://h5/help"},
                  {"experienceGoldUrl", "https://h5/gold"},
                  {"invitationLinkUrl", "https://h5/invite"}}}};
    }
    static nlohmann::json signedInData(std::uint64_t vip = 0) {
        return {{"vipInfo", {{"showVipStatus", vip}, {"vipLinkUrl", "https://h5/vip"}}},
                {"account",
                 {{"totalAssets", "1,000.00"},
                  {"experienceGoldUrl", "https://h5/gold2"},
                  {"invitationLinkUrl", "https://h5/invite2"},
                  {"wechatBindStatus", 1},
                  {"wechatNickName", "小橙"},
                  {"phoneStatus", 2}}}};
    }
    // Taps the row's button as a person does.
    static void tapRow(QVAccountViewController& tab, std::uint64_t type) {
        auto cell = cellOf<QVAccountCell>(tab, type);
        ASSERT_TRUE(cell) << type;
        cell->nextButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    }
    std::string topName() const { return root_->topViewController()->className(); }
};

TEST_F(QVAccountViewControllerTest, VisitorTabRowsAndHeader) {
    auto tab = showTab();
    using T = QVAccountUIType;
    const std::vector<std::uint64_t> rows = {T::QVAccountUITypeOperation,
                                             T::QVAccountUITypeBlank,
                                             T::QVAccountUITypeTradeRecords,
                                             T::QVAccountUITypeMyBanks,
                                             T::QVAccountUITypeExperienceGold,
                                             T::QVAccountUITypeInvite,
                                             T::QVAccountUITypeBlank,
                                             T::QVAccountUITypeHelpCenter,
                                             T::QVAccountUITypeContact,
                                             T::QVAccountUITypeWeChat,
                                             T::QVAccountUITypeFinanceExamination,
                                             T::QVAccountUITypeAbout};
    EXPECT_EQ(rowTypes(*tab), rows);
    EXPECT_EQ(tab->tableView()->contentInset().top, 245);
    EXPECT_TRUE(tab->settingButton()->isHidden());
    EXPECT_EQ(tab->accountHeaderWithOutLoginView()->superview(), tab->tableView());
    EXPECT_TRUE(tab->shareRedEnvelopeView()->isHidden());
    auto exam = cellOf<QVAccountCell>(*tab, T::QVAccountUITypeFinanceExamination);
    EXPECT_EQ(exam->descriptionLabel->text(), "未体检");

    // A reply of another type changes nothing but the toast.
    tab->handleAccountSuccess(visitorEnvelope(185));
    EXPECT_EQ(toastText(), "您请求的服务暂无响应");
    EXPECT_FALSE(tab->accountWithOutLoginInfo());
    tab->handleAccountSuccess(visitorEnvelope());
    EXPECT_EQ(tab->experienceGoldUrl(), "https://h5/gold");

    // Logging in elsewhere shows on the next selection: the signed-in header at -285.
    logIn();
    tab = showTab();
    EXPECT_EQ(tab->tableView()->contentInset().top, 285);
    EXPECT_EQ(tab->tableView()->contentOffset().y, -285);
    EXPECT_FALSE(tab->settingButton()->isHidden());
    EXPECT_FALSE(tab->accountWithOutLoginInfo());
    EXPECT_EQ(tab->experienceGoldUrl(), "https://h5/gold");  // kept until a signed-in reply
}

// Each entry: the screen it opens when signed in, the login (with the row's enter type) for
// a visitor.
TEST_F(QVAccountViewControllerTest, EntriesLeadToTheirScreensOrTheLogin) {
    using T = QVAccountUIType;
    struct Case {
        std::uint64_t row;
        long visitorLogin;  // -1: no login
        const char* screen;
        const char* url;  // for a web page
    };
    const Case cases[] = {
        {T::QVAccountUITypeTradeRecords, 12, "QVTradeRecordsViewController", nullptr},
        {T::QVAccountUITypeMyBanks, 13, "QVMyBankCardsViewController", nullptr},
        {T::QVAccountUITypeExperienceGold, 14, nullptr, "https://h5/gold2"},
        {T::QVAccountUITypeInvite, 15, nullptr, "https://h5/invite2"},
        {T::QVAccountUITypeFinanceExamination, 0, nullptr, ""},
        {T::QVAccountUITypeHelpCenter, -1, nullptr, "https://h5/help"},
    };
    auto tab = showTab();
    tab->handleAccountSuccess(visitorEnvelope());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        routes_->loginTypes.clear();
        root_->popToRootViewControllerAnimated(false);
        tapRow(*tab, c.row);
        settle();
        if (c.visitorLogin >= 0) {
            EXPECT_EQ(routes_->loginTypes, std::vector<long>{c.visitorLogin});
            EXPECT_EQ(root_->topViewController(), main_);
        } else {
            EXPECT_TRUE(routes_->loginTypes.empty());
        }
    }
    routes_->loginTypes.clear();
    tab->accountHeaderWithOutLoginView()->eventButton->sendActionsForControlEvents(
        ControlEventTouchUpInside);
    tab->headImageButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(routes_->loginTypes, (std::vector<long>{10, 10}));

    routes_->loginTypes.clear();
    logIn();
    tab = showTab();
    tab->handleAccountResponse(signedInData(), signedInData().dump());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        root_->popToRootViewControllerAnimated(false);
        settle();
        tapRow(*tab, c.row);
        settle();
        if (c.screen) {
            EXPECT_EQ(topName(), c.screen);
        } else {
            auto web = topAs<QVRecordingWebScreen>();
            ASSERT_TRUE(web);
            if (c.row != T::QVAccountUITypeHelpCenter) {
                EXPECT_EQ(web->url, c.url);
            }
        }
    }
    EXPECT_TRUE(routes_->loginTypes.empty());
    root_->popToRootViewControllerAnimated(false);
    settle();
    tab->settingButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    settle();
    auto setting = topAs<QVMySettingViewController>();
    ASSERT_TRUE(setting);
    EXPECT_TRUE(setting->isBindWechat());
    EXPECT_EQ(setting->thirdPartyNickName(), "绑定微信（小橙）");
    EXPECT_EQ(setting->phoneStatus(), 2);
    root_->popToRootViewControllerAnimated(false);
    settle();
    tab->accountHeaderView()->totalAssetsButton->sendActionsForControlEvents(
        ControlEventTouchUpInside);
    settle();
    EXPECT_EQ(topName(), "QVHomeTotalAssetsViewController");
}

// The VIP row goes directly before the contact row once, whatever the number of replies,
// and any other status removes it.
TEST_F(QVAccountViewControllerTest, VipRowFollowsTheReply) {
    logIn();
    auto tab = showTab();
    auto indexOf = [&](std::uint64_t type) {
        auto rows = rowTypes(*tab);
        return std::find(rows.begin(), rows.end(), type) - rows.begin();
    };
    for (int i = 0; i < 2; ++i) tab->handleAccountResponse(signedInData(1), "{}");
    auto rows = rowTypes(*tab);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), QVAccountUITypeVipBelong), 1);
    EXPECT_EQ(indexOf(QVAccountUITypeVipBelong) + 1, indexOf(QVAccountUITypeContact));
    tab->handleAccountResponse(signedInData(2), "{}");
    rows = rowTypes(*tab);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), QVAccountUITypeVipBelong), 0);
}

// The bar fades in over the bar's height; a pull of more than 30 points refreshes once until
// the table stops; the ring follows the pull.
TEST_F(QVAccountViewControllerTest, PullBarAndRing) {
    auto tab = showTab();
    auto table = tab->tableView();
    const double rest = -245;
    struct Case {
        double y;
        double alpha;
        long refresh;
        double ring;
        double top;
    };
    const Case cases[] = {
        {rest, 0, 0, 0, 60},        {rest + 22, 0.5, 0, 0, 38},  {rest + 50, 1, 0, 0, 10},
        {rest - 30, 0, 0, 0.3, 90}, {rest - 31, 0, 1, 0.31, 91}, {rest - 50, 0, 1, 0.5, 110},
        {rest - 140, 0, 1, 1, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        table->setContentOffset(Point{0, c.y});
        tab->scrollViewDidScroll(*table);
        EXPECT_DOUBLE_EQ(tab->navigationBar()->alpha(), c.alpha);
        EXPECT_EQ(tab->refreshcount(), c.refresh);
        ASSERT_TRUE(tab->headImageLayer());
        EXPECT_NEAR(tab->headImageLayer()->strokeEnd, c.ring, 1e-9);
        EXPECT_EQ(tab->headImageContainerView()->frame().origin.y, c.top);
    }
    // The bar's title is its picture alone, no text drawn with it.
    auto bar = tab->navigationBar();
    ASSERT_TRUE(bar->titleImageView()->image());
    EXPECT_EQ(bar->barTitleLabel()->text(), "");
    tab->scrollViewDidEndDecelerating(*table);
    EXPECT_EQ(tab->refreshcount(), 0);
    table->setContentOffset(Point{0, rest - 10});
    tab->scrollViewDidScroll(*table);
    EXPECT_TRUE(tab->isHeadImageDraggable() == false);
    table->setContentOffset(Point{0, rest + 10});
    tab->scrollViewDidScroll(*table);
    EXPECT_TRUE(tab->isHeadImageDraggable());
}

// The red dots of the About and experience-gold rows follow the shell's answers.
TEST_F(QVAccountViewControllerTest, RedTips) {
    logIn();
    auto tab = showTab();
    routes_->versionSeen = false;
    routes_->goldSeen = false;
    EXPECT_FALSE(cellOf<QVAccountCell>(*tab, QVAccountUITypeAbout)->redTipImageView->isHidden());
    EXPECT_FALSE(
        cellOf<QVAccountCell>(*tab, QVAccountUITypeExperienceGold)->redTipImageView->isHidden());
    routes_->versionSeen = true;
    tab->handleUpdateRedTipViewEvent();
    EXPECT_EQ(routes_->tipUpdates, std::vector<QVBaseViewType>{KQVBaseViewTypeAccount});
    EXPECT_TRUE(cellOf<QVAccountCell>(*tab, QVAccountUITypeAbout)->redTipImageView->isHidden());

    // Opening experience gold marks it seen.
    tab->handleEnterExperienceGoldEvent();
    settle();
    EXPECT_TRUE(
        cellOf<QVAccountCell>(*tab, QVAccountUITypeExperienceGold)->redTipImageView->isHidden());
    // Visitors never see a gold dot: the shell answers for the logged-in user only.
}

// A red envelope shows once its picture has loaded, unless this device closed that id.
TEST_F(QVAccountViewControllerTest, ShareRedEnvelope) {
    startServer(true);
    auto tab = showTab();
    // The tab's own request first, so its reply cannot land between the cases.
    ASSERT_TRUE(qvRunLoopUntil([&] { return tab->accountInfoItem() != nullptr; }));
    settle();
    auto reply = signedInData();
    reply["redEnvelope"] = {
        {"redEnvelopeId", "R7"},
        {"redEnvelopeStatus", 1},
        {"redEnvelopeImageUrl", server_->core().origin() + "/home/img/award.png"}};
    struct Case {
        const char* name;
        const char* closedId;
        const char* image;
        bool shown;
    };
    const Case cases[] = {
        {"new id", "R6", "/home/img/award.png", true},
        {"closed id", "R7", "/home/img/award.png", false},
        {"picture missing", "", "/home/img/none.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::UserDefaults::standardUserDefaults().setObject(std::string(c.closedId),
                                                                 KQVShareRedEnvelopeID);
        reply["redEnvelope"]["redEnvelopeImageUrl"] = server_->core().origin() + c.image;
        tab->handleAccountResponse(reply, reply.dump());
        if (c.shown) {
            EXPECT_TRUE(qvRunLoopUntil([&] { return !tab->shareRedEnvelopeView()->isHidden(); }));
        } else {
            EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
            EXPECT_TRUE(tab->shareRedEnvelopeView()->isHidden());
        }
    }
    // Closing stores the id for the device.
    tab->handleCancelShareRedEnvelopeEvent(*tab->shareRedEnvelopeButton());
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey(KQVShareRedEnvelopeID),
              "R7");
}

// The tab's total meets the other pages' by server time: its own reply, newer than the
// figure the home stored, replaces it on the header; a reply older than the figure held (the
// cached one carries no time) leaves it.
TEST_F(QVAccountViewControllerTest, TheTabsReplyReplacesAnOlderTotalOfAnotherPage) {
    startServer(true);
    auto& shared = QVAppSharedDataMgr::sharedAppSharedDataMgr();
    shared.updateTotalAssets("8,000.00", 1);
    auto tab = showTab();
    ASSERT_TRUE(qvRunLoopUntil([&] { return tab->accountInfoItem() != nullptr; }));
    settle();
    EXPECT_EQ(shared.totalAssets(), "0.00");  // the books of a new user
    EXPECT_GT(shared.totalAssetsServerTime(), 1);
    EXPECT_EQ(tab->accountHeaderView()->totalAssetsLabel->text(), "0.00");

    const double held = shared.totalAssetsServerTime();
    auto reply = signedInData();  // 1,000.00
    tab->handleAccountResponse(reply, reply.dump(), 0);
    tab->handleAccountResponse(reply, reply.dump(), held - 1);
    EXPECT_EQ(shared.totalAssets(), "0.00");
    EXPECT_EQ(tab->accountHeaderView()->totalAssetsLabel->text(), "0.00");
    tab->handleAccountResponse(reply, reply.dump(), held + 1);
    EXPECT_EQ(shared.totalAssets(), "1,000.00");
    EXPECT_EQ(tab->accountHeaderView()->totalAssetsLabel->text(), "1,000.00");
}

// A picture from the camera goes up as the form's one part; the tab then asks again and
// shows the picture the server names. A failed upload keeps the old picture.
TEST_F(QVAccountViewControllerTest, HeadImageUpload) {
    startServer(true);
    auto tab = showTab();
    ASSERT_TRUE(qvRunLoopUntil([&] { return tab->accountInfoItem() != nullptr; }));
    const auto placeholder = tab->headImageView()->image();

    auto pick = platform::media::Image::imageWithColor({0.8, 0.5, 0.1, 1}, {200, 200});
    platform::media::ImagePickerController::queuePickedImage(pick, pick);
    tab->headImageButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    auto sheet = QVActionSheetViewMgr::sharedInstance().actionSheet();
    ASSERT_TRUE(sheet);
    tab->actionSheet(*sheet, 0);
    ASSERT_TRUE(qvRunLoopUntil([&] { return toastText() == "头像上传成功"; }));
    auto upload = server_->store().lastUpload();
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->fileField, "file");
    EXPECT_EQ(upload->filename, "filename.jpg");
    EXPECT_EQ(upload->userId, userId_);
    EXPECT_EQ(upload->fileBytes.substr(0, 2), "\xff\xd8");
    ASSERT_TRUE(qvRunLoopUntil([&] {
        return tab->accountInfoItem()->headImageUrl.value_or("").find("/account/head/") !=
               std::string::npos;
    }));
    ASSERT_TRUE(qvRunLoopUntil([&] { return tab->headImageView()->image() != placeholder; }));
    const auto shown = tab->headImageView()->image();
    EXPECT_EQ(shown->size().width, 200);

    platform::HttpClient::setOffline(true);
    QVToastView::sharedToastView()->hide();
    tab->netAccountUploadHeadImageRequest(upload->fileBytes);
    ASSERT_TRUE(qvRunLoopUntil([&] { return toastText() == "头像上传失败"; }));
    EXPECT_EQ(tab->headImageView()->image()->pngData(), shown->pngData());
}

// The picture is encoded at falling quality only while it is 512 KiB or more.
TEST_F(QVAccountViewControllerTest, HeadImageCompression) {
    auto small = platform::media::Image::imageWithColor({0.2, 0.4, 0.6, 1}, {100, 100});
    EXPECT_EQ(QVAccountViewController::compressedHeadImageData(*small), [&] {
        auto d = small->jpegData(1.0);
        return std::string(d.begin(), d.end());
    }());
    // Noise does not compress: a big noisy picture needs lower qualities.
    std::vector<std::uint8_t> pixels(1200 * 1200 * 4);
    std::uint32_t seed = 7;
    for (auto& p : pixels) p = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    auto noisy = platform::media::Image::create(1200, 1200, std::move(pixels));
    ASSERT_TRUE(noisy);
    ASSERT_GE(noisy->jpegData(1.0).size(), 524288u);
    const auto data = QVAccountViewController::compressedHeadImageData(*noisy);
    EXPECT_LT(data.size(), noisy->jpegData(1.0).size());
}

}  // namespace
