// A card replacement's last steps on the phone against qv-server: the face-check screen's
// orders for a card change and where they lead (result page or photo review), and the photo
// review itself: camera, the JPEG's size steps, the upload with the carrier's card line, its
// failures and the review status page.

#include <gtest/gtest.h>

#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVBaseLib/QVUtils/QVCameraAuthorityMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBindCards/Controller/QVBindCardStatusViewController.h"
#include "QVBindCards/Controller/QVBindCardViewController.h"
#include "QVBindCards/Controller/QVFaceIntroductionViewController.h"
#include "QVBindCards/Controller/QVMyBankCardsViewController.h"
#include "QVBindCards/Controller/QVTakePhotoViewController.h"
#include "QVBindCards/Model/QVChangeCardFaceRequests.h"
#include "QVBindCards/View/QVTakePhotoCell.h"
#include "platform/media/ImagePickerController.h"
#include "platform/services/Services.h"
#include "server/Ledger.h"
#include "server/routes/ChangeCardLedger.h"
#include "tests/app/QVBindCards/QVMyBankCardsTestFixture.h"
#include "tests/app/QVTradeResult/QVTradeFaultCases.h"

using namespace platform::ui;
using platform::media::Image;
using platform::media::ImagePickerController;
namespace services = platform::services;

namespace {

constexpr char kNewCard[] = "6217000011112222";
constexpr char kOldCard[] = "6222020200112233445";

class QVTakePhotoViewControllerTest : public QVMyBankCardsTest {
  protected:
    void SetUp() override {
        QVMyBankCardsTest::SetUp();
        ImagePickerController::resetForTesting();
        ImagePickerController::setCameraAuthorizationStatus(
            platform::media::AuthorizationStatus::Authorized);
    }
    void TearDown() override {
        ImagePickerController::resetForTesting();
        QVMyBankCardsTest::TearDown();
    }

    // A user with a bound card and a new one waiting for its face check.
    void startChange(nlohmann::json state = nlohmann::json::object()) {
        state["userName"] = "张三";
        state["identityCard"] = "110101199003077777";
        startServerWithUser(state);
        putCard({{"bankCode", "ICBC"}, {"cardNo", kOldCard}});
        qvserver::PendingCardChange card;
        card.bankCode = "CCB";
        card.bankName = "建设银行";
        card.cardNo = kNewCard;
        qvserver::setPendingCardChange(server_->core().store(), userId(), card);
    }
    std::string userId() { return QVUserAccount::sharedUserAccount().userId(); }
    // The carrier as the new-card form fills it.
    static std::shared_ptr<QVTakePhotoPassby> carrier(bool withLine = true) {
        auto passby = std::make_shared<QVTakePhotoPassby>();
        passby->identityNo = "110101199003077777";
        passby->cardNo = kNewCard;
        passby->bankInfo = std::make_shared<QVBankInfo>();
        passby->bankInfo->bankName = "建设银行";
        passby->bankInfo->bankSimpleCode = "CCB";
        passby->bankInfo->bankIconImageUrl = "http://127.0.0.1:1/ccb.png";
        if (withLine)
            passby->userInfo =
                QVAppSign::encryptWithRSA(std::string("建设银行|") + kNewCard + "|CCB||")
                    .value_or("");
        return passby;
    }
    std::shared_ptr<QVFaceIntroductionViewController> openFace(
        std::shared_ptr<QVTakePhotoPassby> passby) {
        auto record = std::make_shared<QVFaceSignUpPassby>();
        record->encodedName = "*三";
        record->cardNo = kNewCard;
        auto face = ViewController::make<QVFaceIntroductionViewController>();
        face->setFaceSignUpPassby(record);
        face->setTakePhotoPassby(std::move(passby));
        face->setViewType(QVFaceVerifyViewTypeChangeCard);
        return push(face);
    }
    std::shared_ptr<QVTakePhotoViewController> openPhoto(
        std::shared_ptr<QVTakePhotoPassby> passby) {
        auto photo = ViewController::make<QVTakePhotoViewController>();
        photo->setTakePhotoPassby(std::move(passby));
        return push(photo);
    }
    std::vector<qvserver::LoggedRequest> requestsTo(const std::string& path) {
        std::vector<qvserver::LoggedRequest> found;
        for (auto& request : server_->core().requests())
            if (request.path == path) found.push_back(request);
        return found;
    }
    // Runs the loop (background work, replies, the manual clock) until the condition holds.
    // The clock moves only while no reply or background work is outstanding, so how far it
    // goes never depends on how fast the machine answers.
    bool waitFor(const std::function<bool()>& done) {
        return qvRunLoopUntil([&] {
            if (platform::BackgroundQueues::waitUntilIdle(1) &&
                platform::HttpClient::networkActivityCount() == 0)
                platform::RunLoop::main().advance(0.05);
            return done();
        });
    }
    // Takes a photo of the given size with the screen's button.
    void takePhoto(const std::shared_ptr<QVTakePhotoViewController>& photo, int side,
                   std::uint8_t shade = 0x80) {
        auto image =
            Image::imageWithColor({shade / 255.0, 0.5, 0.3, 1}, {double(side), double(side)});
        ImagePickerController::queuePickedImage(image);
        photo->takePhotoButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
        settle(0.5);
    }
    bool uploadsAnswered(std::size_t count) {
        return requestsTo(std::string("/app/") + KQVChangeCardImageUploadPath).size() >= count &&
               platform::HttpClient::networkActivityCount() == 0;
    }
    qvserver::CardRecord cardNumbered(const std::string& cardNo) {
        for (const auto& card : server_->ledger().cards(userId()))
            if (card.cardNo == cardNo) return card;
        return {};
    }
};

// A face check of a card change whose answer is lost, under each fault: the screen says the
// outcome is unknown and its button goes back to the cards page, which reloads the card the
// server holds; the check is not sent again.
TEST_F(QVTakePhotoViewControllerTest, AnUnknownFaceCheckOfACardChangeShowsTheCardsPage) {
    for (const auto& fault : kQVTradeFaults) {
        SCOPED_TRACE(fault.name);
        startChange();
        root_->popToRootViewControllerAnimated(false);
        settle();
        auto cards = push(ViewController::make<QVMyBankCardsViewController>());
        waitFor([] { return platform::HttpClient::networkActivityCount() == 0; });
        push(ViewController::make<QVBaseViewController>());  // the new-card form
        openFace(carrier());
        services::Services::shared().faceVerification().answers().enqueue(
            services::Answer<services::FaceVerifyResult>::success());
        qvArmTradeFault(*server_, fault, "v1/bankCard/change/face/auth");
        tap("faceNextButton");
        ASSERT_TRUE(qvToldOutcomeUnknown(*server_));
        EXPECT_EQ(cardNumbered(kNewCard).status == 0 && cardNumbered(kNewCard).id != 0,
                  fault.serverActs);
        const auto loads = requestsTo("/app/v1/user/bankCards").size();
        auto error = driver().tapAlertButton(QVTradeOutcomeUnknown::kButton);
        ASSERT_FALSE(error) << error->message;
        ASSERT_TRUE(waitFor(
            [&] { return top() == cards && requestsTo("/app/v1/user/bankCards").size() > loads; }));
        EXPECT_EQ(requestsTo("/app/v1/bankCard/change/face/auth").size(), 1u);
    }
}

// A passed face check ends on the result page (any level but 1) or on the photo review (1);
// the orders carry exactly the record's card number and the order's number.
TEST_F(QVTakePhotoViewControllerTest, FaceCheckOfACardChangeLeadsOn) {
    struct Case {
        const char* name;
        nlohmann::json state;
        bool photoReview;
    };
    const Case cases[] = {
        {"level 0", nlohmann::json::object(), false},
        {"level 2", {{"changeCardSecurityLevel", 2}}, false},
        {"level 1", {{"changeCardSecurityLevel", 1}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startChange(c.state);
        QVChangeCardResultParams handed;
        QVAppRoutes::registerScreen(
            KQVChangeCardResultViewControllerName, [&handed](const std::any& params) {
                if (auto p = std::any_cast<QVChangeCardResultParams>(&params)) handed = *p;
                return ViewController::make<QVBaseViewController>();
            });
        auto passby = carrier();
        auto face = openFace(passby);
        services::Services::shared().faceVerification().answers().enqueue(
            services::Answer<services::FaceVerifyResult>::success());
        tap("faceNextButton");
        ASSERT_TRUE(waitFor([&] {
            return !requestsTo("/app/v1/bankCard/change/face/auth").empty() &&
                   platform::HttpClient::networkActivityCount() == 0;
        }));
        settle(3);
        auto order = requestsTo("/app/v1/bankCard/change/face/tradeNo");
        ASSERT_EQ(order.size(), 1u);
        EXPECT_EQ(order[0].params, (nlohmann::json{{"cardNo", kNewCard}}));
        auto auth = requestsTo("/app/v1/bankCard/change/face/auth");
        ASSERT_EQ(auth.size(), 1u);
        EXPECT_EQ(auth[0].params["tradeNo"], face->faceSignUpPassby()->tradeNo);
        EXPECT_EQ(auth[0].params.size(), 1u);
        EXPECT_EQ(face->faceSignUpPassby()->name, "张三") << "the order decrypted";
        EXPECT_EQ(face->faceSignUpPassby()->cardNo, kNewCard);
        if (c.photoReview) {
            auto photo = topAs<QVTakePhotoViewController>();
            ASSERT_TRUE(photo);
            EXPECT_EQ(photo->takePhotoPassby(), passby);
            EXPECT_EQ(cardNumbered(kOldCard).status, 0) << "not replaced before the review";
        } else {
            EXPECT_EQ(top()->className(), "QVBaseViewController");
            EXPECT_EQ(handed.bankcardName, "建设银行");
            EXPECT_EQ(handed.bankcardNumber, kNewCard);
            EXPECT_EQ(handed.bankcardIconUrl, "http://127.0.0.1:1/ccb.png");
            EXPECT_EQ(cardNumbered(kNewCard).status, 0) << "the new card is bound";
        }
        root_->popToRootViewControllerAnimated(false);
        settle();
        server_.reset();
    }
}

// The whole review: photo, JPEG upload with the card line, the status page; the server has
// the change under review.
// The face-result reader is shared: a reply without data never hands on the last answer.
TEST(QVChangeCardFaceAuthParserTest, AReplyWithoutDataKeepsNoEarlierAnswer) {
    auto parser = QVChangeCardFaceAuthParser::jsonParserWithSelfClass();
    parser->setDataDictionary(nlohmann::json{{"securityLevel", 1}});
    ASSERT_EQ(parser->faceAuthItem()->securityLevel, 1u);
    for (const auto& data : {std::optional<nlohmann::json>(),
                             std::optional<nlohmann::json>(nlohmann::json::array())}) {
        parser->setDataDictionary(nlohmann::json{{"securityLevel", 1}});
        parser->setDataDictionary(data);
        EXPECT_EQ(
            QVChangeCardFaceAuthParser::jsonParserWithSelfClass()->faceAuthItem()->securityLevel,
            0u);
    }
}

TEST_F(QVTakePhotoViewControllerTest, PhotoGoesToReview) {
    startChange({{"changeCardSecurityLevel", 1}});
    // The face check asked for the photo of this card.
    auto face = openFace(carrier());
    services::Services::shared().faceVerification().answers().enqueue(
        services::Answer<services::FaceVerifyResult>::success());
    tap("faceNextButton");
    ASSERT_TRUE(waitFor([&] { return topAs<QVTakePhotoViewController>() != nullptr; }));
    settle();  // the push's animation
    auto photo = topAs<QVTakePhotoViewController>();
    window_->layoutIfNeeded();

    // The submit bar is the table's footer, below the row: scroll down to it.
    auto table = photo->tableView();
    table->setContentOffset(
        {0, std::max(0.0, table->contentSize().height - table->bounds().height())});
    window_->layoutIfNeeded();
    EXPECT_EQ(photo->navigationBar()->barTitle(), "提交持证照片");
    ASSERT_TRUE(photo->submitButton());
    EXPECT_FALSE(photo->submitButton()->isEnabled());
    takePhoto(photo, 64);
    EXPECT_TRUE(photo->submitButton()->isEnabled());
    EXPECT_EQ(photo->takePhotoButton()->titleForState(ControlStateNormal), "重 新 拍 摄");
    EXPECT_EQ(photo->photoImageView()->image(), photo->camaraPhotoImage());
    ASSERT_TRUE(photo->picker() == nullptr);

    photo->footerViewController()->submitButton()->sendActionsForControlEvents(
        ControlEventTouchUpInside);
    ASSERT_TRUE(waitFor([&] { return topAs<QVBindCardStatusViewController>() != nullptr; }));
    auto status = topAs<QVBindCardStatusViewController>();
    EXPECT_EQ(status->bankCardCheckingType(), QVBankCardCheckingTypePhotoSubmitted);
    EXPECT_EQ(photo->lastQuality(), 1.0);

    auto upload = server_->core().store().lastUpload();
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->fields.value("userInfo", ""), photo->takePhotoPassby()->userInfo);
    EXPECT_EQ(upload->filename, "filename.jpg");
    EXPECT_EQ(upload->fileBytes.substr(0, 2), "\xff\xd8");
    EXPECT_EQ(cardNumbered(kNewCard).status, 1);
    EXPECT_EQ(cardNumbered(kOldCard).extra.value("bindStatus", 0), 3);

    // Back on the photo page the photo is still in place.
    root_->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(top(), photo);
    EXPECT_TRUE(photo->photoImageView()->image());
}

// The size steps: 1.0 first, then 0.9, 0.8, ... while the data holds 1.5 MiB or more.
TEST_F(QVTakePhotoViewControllerTest, JpegQualitySteps) {
    constexpr std::size_t kLimit = QVTakePhotoViewController::kMaxImageBytes;
    struct Case {
        const char* name;
        int smallFrom;  // qualities of this many tenths or fewer give less than the limit
        double quality;
        int encodings;
    };
    const Case cases[] = {
        {"small at once", 10, 1.0, 1},
        {"exactly the limit at 1.0", 9, 0.9, 2},
        {"down to 0.3", 3, 0.3, 8},
        {"never small enough", -1, 0.0, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> tried;
        auto result = QVTakePhotoViewController::compressedJpegData([&](double quality) {
            tried.push_back(quality);
            const int tenths = static_cast<int>(quality * 10 + 0.5);
            return std::vector<std::uint8_t>(tenths <= c.smallFrom ? kLimit - 1 : kLimit, 0xFF);
        });
        EXPECT_EQ(result.quality, c.quality);
        EXPECT_EQ(static_cast<int>(tried.size()), c.encodings);
        EXPECT_EQ(result.data.size(), c.smallFrom < 0 ? kLimit : kLimit - 1);
    }
}

// What stops a photo or a submission before anything is sent.
TEST_F(QVTakePhotoViewControllerTest, NothingSentWithoutCameraPhotoOrUser) {
    startChange();
    auto photo = openPhoto(carrier());
    settleNetwork();
    server_->core().clearRequests();

    photo->handleSubmitUserInfoButtonEvent(nullptr);
    EXPECT_EQ(toastText(), "请拍摄持证照片");

    ImagePickerController::setSourceTypeAvailable(
        platform::media::ImagePickerControllerSourceType::Camera, false);
    QVToastView::sharedToastView()->hide();
    photo->handleTakePhotoEvent(nullptr);
    EXPECT_EQ(toastText(), "暂不支持拍照功能!");
    EXPECT_FALSE(photo->picker());
    ImagePickerController::setSourceTypeAvailable(
        platform::media::ImagePickerControllerSourceType::Camera, true);

    ImagePickerController::setCameraAuthorizationStatus(
        platform::media::AuthorizationStatus::Denied);
    photo->handleTakePhotoEvent(nullptr);
    settle();
    EXPECT_FALSE(photo->picker()) << "the permission alert instead";
    EXPECT_TRUE(QVAlertViewMgr::isShowAlertView());
    QVAlertViewMgr::dismissAlertView();
    ImagePickerController::setCameraAuthorizationStatus(
        platform::media::AuthorizationStatus::Authorized);

    takePhoto(photo, 32);
    QVUserAccount::sharedUserAccount().clearUserAccount();
    QVToastView::sharedToastView()->hide();
    photo->handleSubmitUserInfoButtonEvent(nullptr);
    settle();
    EXPECT_EQ(toastText(), "");
    EXPECT_TRUE(requestsTo(std::string("/app/") + KQVChangeCardImageUploadPath).empty());
}

// Cancelling keeps the photo; a second photo replaces the first and is the one sent.
TEST_F(QVTakePhotoViewControllerTest, CancelKeepsAndRetakeReplaces) {
    startChange({{"changeCardSecurityLevel", 1}});
    auto photo = openPhoto(carrier());
    takePhoto(photo, 32, 0x10);
    auto first = photo->camaraPhotoImage();
    ASSERT_TRUE(first);

    ImagePickerController::queueCancel();
    photo->handleTakePhotoEvent(nullptr);
    settle(0.5);
    EXPECT_EQ(photo->camaraPhotoImage(), first);
    EXPECT_TRUE(photo->submitButton()->isEnabled());
    EXPECT_FALSE(photo->picker());

    takePhoto(photo, 48, 0xF0);
    auto second = photo->camaraPhotoImage();
    ASSERT_NE(second, first);
    EXPECT_EQ(photo->photoImageView()->image(), second);
    EXPECT_EQ(second->pixelWidth(), 48) << "the whole picture, as the editor gives it";
}

// Refused uploads: a toast with the reason, none for the codes answered app-wide; the photo
// stays and can be sent again.
TEST_F(QVTakePhotoViewControllerTest, FailedUploads) {
    startChange({{"changeCardSecurityLevel", 1}});
    struct Case {
        const char* name;
        std::optional<qvserver::Fault> fault;
        std::string toast;
    };
    qvserver::Fault busy{.kind = qvserver::Fault::Kind::Error,
                         .errorCode = -500,
                         .message = "服务器繁忙，请稍后重试",
                         .path = KQVChangeCardImageUploadPath};
    qvserver::Fault kicked = busy;
    kicked.errorCode = -50301;
    kicked.message = "请升级";
    const Case cases[] = {
        {"server busy", busy, "服务器繁忙，请稍后重试"},
        {"upgrade forced", kicked, ""},
        // No face review of this card on the server: its refusal is shown as it comes.
        {"no review pending", std::nullopt, "当前换卡无需提交照片"},
    };
    auto photo = openPhoto(carrier());
    takePhoto(photo, 32);
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settleNetwork();
        QVToastView::sharedToastView()->hide();
        QVAlertViewMgr::dismissAlertView();
        if (c.fault) server_->core().injectFault(*c.fault);
        photo->handleSubmitUserInfoButtonEvent(nullptr);
        ASSERT_TRUE(waitFor([&] { return uploadsAnswered(sent + 1) && !photo->isSubmitting(); }));
        ++sent;
        settle(0.2);
        EXPECT_EQ(toastText(), c.toast);
        EXPECT_EQ(top(), photo);
        EXPECT_TRUE(photo->camaraPhotoImage());
        EXPECT_TRUE(photo->submitButton()->isEnabled());
    }
}

// Without the encrypted card line the row keeps the cell's own wording and height, and the
// form field goes empty; an answer after the screen has gone does nothing.
TEST_F(QVTakePhotoViewControllerTest, NoCardLineAndAnswerAfterLeaving) {
    startChange({{"changeCardSecurityLevel", 1}});
    auto photo = openPhoto(carrier(false));
    auto table = photo->tableView();
    EXPECT_EQ(photo->tableView_heightForRowAtIndexPath(*table, IndexPath{0, 0}),
              QVTakePhotoCell::cellHeight(std::nullopt));
    auto cell = std::dynamic_pointer_cast<QVTakePhotoCell>(
        photo->tableView_cellForRowAtIndexPath(*table, IndexPath{0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_NE(cell->headDescriptionLabel->text(), QVTakePhotoCell::kChangeCardDescription);
    takePhoto(photo, 32);
    qvserver::Fault busy{.kind = qvserver::Fault::Kind::Error,
                         .errorCode = -500,
                         .message = "服务器繁忙，请稍后重试",
                         .path = KQVChangeCardImageUploadPath};
    server_->core().injectFault(busy);
    photo->handleSubmitUserInfoButtonEvent(nullptr);
    ASSERT_TRUE(waitFor([&] { return uploadsAnswered(1) && !photo->isSubmitting(); }));
    auto upload = requestsTo(std::string("/app/") + KQVChangeCardImageUploadPath);
    ASSERT_EQ(upload.size(), 1u);
    EXPECT_NE(upload[0].body.find("name=\"userInfo\"\r\n\r\n\r\n--"), std::string::npos)
        << "the form field is there, empty";

    qvserver::Fault slow{.kind = qvserver::Fault::Kind::Delay,
                         .delaySeconds = 3600,  // held until the screen is gone
                         .path = KQVChangeCardImageUploadPath};
    server_->core().injectFault(slow);
    std::weak_ptr<QVTakePhotoViewController> weak = photo;
    photo->handleSubmitUserInfoButtonEvent(nullptr);
    settle(0);  // the JPEG is ready and the upload on its way
    root_->popToRootViewControllerAnimated(false);
    photo.reset();
    cell.reset();
    table.reset();
    settle();
    // The main frame's own requests end first, with their own toast; then the upload's reply.
    ASSERT_TRUE(waitFor([&] {
        return server_->core().pendingFaultCount() == 0 &&
               platform::HttpClient::networkActivityCount() == 1;
    }));
    settle();
    QVToastView::sharedToastView()->hide();
    server_->core().releaseDelays();
    ASSERT_TRUE(waitFor([&] { return uploadsAnswered(2); }));
    ASSERT_TRUE(qvRunLoopUntilRepliesDelivered());
    settle();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(toastText(), "");
    EXPECT_EQ(top(), main_);
}

// The background behind the table follows the scrolling, a third of the screen each way.
TEST_F(QVTakePhotoViewControllerTest, BackgroundFollowsScrolling) {
    auto photo = openPhoto(carrier());
    const double h = photo->view()->bounds().height();
    struct Case {
        double y;
        std::uint32_t view, bottom;
    };
    const Case cases[] = {{0, 0xFFEFEFF4, 0xFF373737},
                          {h / 3, 0xFF373737, 0xFF373737},
                          {-h / 3, 0xFFEFEFF4, 0xFFEFEFF4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        photo->tableView()->setContentOffset({0, c.y});
        photo->scrollViewDidScroll(*photo->tableView());
        EXPECT_EQ(photo->view()->backgroundColor(), QVColor::colorWithValue(c.view));
        EXPECT_EQ(photo->bottomBgView()->backgroundColor(), QVColor::colorWithValue(c.bottom));
    }
}

}  // namespace

namespace {

// How the page looks with the photo taken, on a small screen and on a tall one.
TEST_F(QVTakePhotoViewControllerTest, Looks) {
    auto photo = openPhoto(carrier());
    takePhoto(photo, 64);
    expectGoldens("takePhoto", [&] {
        photo->tableView()->reloadData();
        settle();
    });
}

}  // namespace
