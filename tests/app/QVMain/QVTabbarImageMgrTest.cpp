// The tab-bar icon pack: plain names only, unpack into a temporary folder and swap, a bad
// pack never replaces the working one, an incomplete pack installs without images, and the
// whole road from the reply through the download against qv-server.

#include <filesystem>

#include "QVMain/Model/QVLoadTabDataRequest.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/Zip.h"
#include "server/QVTestServer.h"
#include "server/routes/ShellFrameRoutes.h"
#include "tests/app/QVBaseLib/QVPointAtServer.h"
#include "tests/app/QVMain/QVMainTestFixture.h"
#include "tests/support/QVLoopbackWait.h"

using platform::FileUtil;

namespace {
// A plain-coloured PNG of 25 by 25 at scale 2. Dividing by 255.0 keeps the colour a fraction, so
// 200 becomes about 0.78; another red value gives a pack whose files differ.
std::string iconBytes(std::uint8_t red) {
    auto png =
        platform::media::Image::imageWithColor({red / 255.0, 0, 0, 1}, {25, 25}, 2)->pngData();
    return std::string(png.begin(), png.end());
}

// One valid PNG for each file name the manager expects, in the manager's own order. Tests then
// spoil a single entry and leave the others good.
std::vector<std::pair<std::string, std::string>> fullPack(std::uint8_t red = 200) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& name : QVTabbarImageMgr::tabbarImageFileNames())
        entries.emplace_back(name, iconBytes(red));
    return entries;
}
}  // namespace

class QVTabbarImageMgrTest : public QVMainTest {
  protected:
    std::string documents() const { return platform::Sandbox::documentsPath(); }
    std::string folder(const std::string& id) const { return FileUtil::join(documents(), id); }

    // A downloaded archive with these entries, installed as the pack `id`.
    void install(const std::string& id,
                 const std::vector<std::pair<std::string, std::string>>& entries) {
        // The archive lies in the temporary folder, apart from documents where packs are
        // installed, so leftovers of a refused pack can be told from the download itself.
        const std::string download = FileUtil::join(platform::Sandbox::tmpPath(), "download.zip");
        ASSERT_TRUE(platform::zipCreate(download, entries).ok());
        QVTabbarImageMgr::sharedInstance()->handleLoadTabImageZipDataSuccess(id, download);
        // Lets the work started by the call finish, so that callers can check the result at once.
        settle();
    }

    // An empty optional means nothing is stored. That differs from a stored empty string, which is
    // what remains after a pack has been removed.
    std::optional<nlohmann::json> storedId() const {
        return QVBaseLibCommon::stateObjectForKey(kQVActivityTabbarID);
    }

    // The state a complete pack leaves: its id stored, four normal and four selected icons loaded,
    // its files in its own folder and no temporary folder left. It is also called after a failed
    // install, with the id of the pack that had to survive.
    void expectWorkingPack(const std::string& id) {
        auto manager = QVTabbarImageMgr::sharedInstance();
        EXPECT_EQ(storedId(), nlohmann::json(id));
        EXPECT_TRUE(manager->isExistDownloadTabbarImages());
        // Stops here when there are no icons, since the next lines dereference the array.
        ASSERT_TRUE(manager->normalTabbarImagesArray());
        EXPECT_EQ(manager->normalTabbarImagesArray()->size(), 4u);
        EXPECT_EQ(manager->selectedTabbarImagesArray()->size(), 4u);
        EXPECT_TRUE(FileUtil::exists(FileUtil::join(folder(id), "tab4_press.png")));
        EXPECT_FALSE(FileUtil::exists(manager->tabbarImageTempPath()));
    }
};

TEST_F(QVTabbarImageMgrTest, PlainNamesOnly) {
    for (const char* name : {"qvtabpack01", "pack-2019_spring", "tab1_default.png", "春节"})
        EXPECT_TRUE(QVTabbarImageMgr::isPlainName(name)) << name;
    // Refused are the empty name, the dot names, both kinds of slash, a leading dot and a line
    // break. A name such as ".." joined to the documents path would lead out of that folder, while
    // non-ASCII letters do no harm and are accepted above.
    for (const char* name : {"", ".", "..", "../evil", "a/b", "/abs", "a\\b", ".hidden", "a\nb"})
        EXPECT_FALSE(QVTabbarImageMgr::isPlainName(name)) << name;
}

TEST_F(QVTabbarImageMgrTest, InstallsAPackAndReplacesTheOldOneOnlyAfterSuccess) {
    install("p1", fullPack());
    expectWorkingPack("p1");
    install("p2", fullPack(100));
    expectWorkingPack("p2");
    // The old folder is removed once the new pack is in place, so packs do not pile up in
    // documents.
    EXPECT_FALSE(FileUtil::exists(folder("p1")));
}

TEST_F(QVTabbarImageMgrTest, ABadPackNeverReplacesTheWorkingOne) {
    install("p1", fullPack());
    // Kept for comparison after each case, because the icons in memory must stay the same as well
    // as the files.
    auto images = QVTabbarImageMgr::sharedInstance()->normalTabbarImagesArray();
    struct Case {
        std::string id;
        std::string badEntry;  // replaces the first entry's name; "" keeps the entries
        bool corrupt;
    };
    // Three cases put a path into an entry name, two put one into the pack id, and the last hands
    // over bytes that cannot be unpacked.
    const Case cases[] = {
        {"p2", "../tab1_default.png", false},
        {"p2", "sub/tab1_default.png", false},
        {"p2", "/tmp/tab1_default.png", false},
        {"../p2", "", false},
        {"p2/x", "", false},
        {"p2", "", true},  // not a zip archive at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + " " + c.badEntry);
        if (c.corrupt) {
            const std::string download = FileUtil::join(platform::Sandbox::tmpPath(), "bad.zip");
            FileUtil::writeAtomically(download, std::string_view("not a zip"));
            QVTabbarImageMgr::sharedInstance()->handleLoadTabImageZipDataSuccess(c.id, download);
            settle();
            // A refused download is deleted as well and does not stay behind in the temporary
            // folder.
            EXPECT_FALSE(FileUtil::exists(download));
        } else {
            auto entries = fullPack(10);
            // Just the first entry gets the bad name and the others remain valid, so the manager
            // has to refuse the whole pack and not merely skip one file.
            if (!c.badEntry.empty()) entries[0].first = c.badEntry;
            install(c.id, entries);
        }
        expectWorkingPack("p1");
        EXPECT_EQ(QVTabbarImageMgr::sharedInstance()->normalTabbarImagesArray(), images);
        // These are the places a wrong path would have reached: p2 in documents, which "p2/x"
        // would create as its parent, p2 in the home folder for "../p2", and the parent of
        // documents for the entry "../tab1_default.png".
        EXPECT_FALSE(FileUtil::exists(folder("p2")));
        EXPECT_FALSE(FileUtil::exists(FileUtil::join(platform::Sandbox::home(), "p2")));
        EXPECT_FALSE(FileUtil::exists(FileUtil::join(documents(), "../tab1_default.png")));
    }
}

TEST_F(QVTabbarImageMgrTest, AnIncompletePackInstallsWithoutImages) {
    auto entries = fullPack();
    // One expected file is now missing while the rest are good. The pack still counts as
    // installed, with its id stored, but the icon array is all or nothing and stays empty.
    entries.pop_back();
    install("p3", entries);
    auto manager = QVTabbarImageMgr::sharedInstance();
    EXPECT_EQ(storedId(), nlohmann::json("p3"));
    EXPECT_TRUE(manager->isExistDownloadTabbarImages());
    EXPECT_FALSE(manager->normalTabbarImagesArray());
    // A file that is no image counts as missing.
    entries = fullPack();
    entries[5].second = "not a png";
    install("p4", entries);
    EXPECT_FALSE(manager->normalTabbarImagesArray());
    // An incomplete pack also replaces the one before it, so the folder of p3 is gone once p4 is
    // in.
    EXPECT_FALSE(FileUtil::exists(folder("p3")));
}

TEST_F(QVTabbarImageMgrTest, AnInstalledPackIsLoadedWhenTheManagerIsCreated) {
    install("p1", fullPack());
    // Dropping the instance stands for a new process: the next manager has nothing but the stored
    // id and the files in documents to load the icons from.
    platform::ProcessState::resetInstance("QVTabbarImageMgr");
    auto manager = QVTabbarImageMgr::sharedInstance();
    ASSERT_TRUE(manager->normalTabbarImagesArray());
    EXPECT_EQ(manager->normalTabbarImagesArray()->size(), 4u);
}

TEST_F(QVTabbarImageMgrTest, BuilderSendsTheScreenScalePlusOne) {
    // The size class is not sent as it is: class 2 gives 3 while class 4 gives 4, which are the
    // screen scales 2 and 3 with one added.
    for (auto [sizeClass, imageType] : {std::pair{2, 3}, {4, 4}}) {
        platform::ui::Screen::mainScreen().setSizeClass(sizeClass);
        auto builder = QVLoadTabDataBuilder::jsonBuilderWithSelfClass();
        builder->buildPostData();
        EXPECT_NE(builder->postData().find("&imageType=" + std::to_string(imageType)),
                  std::string::npos);
        EXPECT_NE(builder->requestURL().find("home/tab/activity"), std::string::npos);
        EXPECT_EQ(builder->postData().rfind("userId=&token=&verificationSign=", 0), 0u);
    }
}

// The whole road against qv-server: reply, download, unpack, frame icons; the same id again
// downloads nothing; a hostile pack is refused; an empty id brings the built-in icons back.
class QVTabbarImageServerTest : public QVTabbarImageMgrTest {
  protected:
    // The base class sets up first, so that the settings made here override its own. The server
    // must be running before the app is pointed at it, and the frame is made last, when requests
    // can already be answered.
    void SetUp() override {
        QVTabbarImageMgrTest::SetUp();
        platform::HttpClient::setOffline(false);
        // With test mode off the background work runs on its own time, so these tests wait for a
        // visible result before they check anything.
        platform::BackgroundQueues::setTestMode(false);
        server_ = std::make_unique<QVTestServer>();
        ASSERT_TRUE(server_->isRunning()) << server_->error();
        qvPointAppAtServer(*server_);
        qvserver::setShellFrameConfig({});
        main_ = platform::ui::ViewController::make<QVMainViewController>();
        showStack(main_);
        AppDelegate::setMainViewController(main_);
    }
    void TearDown() override {
        // The configuration is global and outlives the server object, so a tabId changed by one
        // test must be put back before the next.
        qvserver::setShellFrameConfig({});
        QVTabbarImageMgrTest::TearDown();
        // The server goes last, so the app is taken down while its server still answers.
        server_.reset();
    }

    // Sends the request and waits (really, loopback only) until `done`.
    bool requestUntil(const std::function<bool()>& done) {
        // A repeat of the same request within 1 s is dropped by the dispatcher.
        platform::RunLoop::main().advance(2);
        // Callers pass a condition that is not yet true, otherwise the wait would end before this
        // request has been answered.
        QVTabbarImageMgr::sharedInstance()->loadActivityTabbarImages();
        return qvRunLoopUntil(done);
    }
    // Counts pack downloads by their path alone, since the server also records the request for the
    // tab data. Clearing the server's record sets the count back to 0.
    std::size_t downloads() {
        std::size_t n = 0;
        for (const auto& r : server_->core().requests())
            if (r.path.rfind("/h5/tabbar/", 0) == 0) ++n;
        return n;
    }

    std::unique_ptr<QVTestServer> server_;
    std::shared_ptr<QVMainViewController> main_;
};

// The steps build on each other in one test, because each needs the pack left by the step before:
// install, same id again, refused pack, removal.
TEST_F(QVTabbarImageServerTest, ReplyDownloadInstallAndRemove) {
    auto manager = QVTabbarImageMgr::sharedInstance();
    // Taken before any pack arrives. A different icon shows that the pack is in use, and the
    // return of this one shows that it has been removed.
    auto builtIn = main_->homeButton()->imageForState(platform::ui::ControlStateNormal);
    ASSERT_TRUE(requestUntil([&] {
        return main_->homeButton()->imageForState(platform::ui::ControlStateNormal) != builtIn;
    }));
    expectWorkingPack("qvtabpack01");
    EXPECT_EQ(main_->homeButton()->imageForState(platform::ui::ControlStateNormal),
              manager->normalTabbarImagesArray()->at(0));
    EXPECT_EQ(downloads(), 1u);

    // The same id again: nothing is downloaded.
    server_->core().clearRequests();
    // Nothing visible changes when the id is the same, so the wait is for the request itself. The
    // next line lets its reply be handled, and only after that does a count of 0 downloads prove
    // anything.
    ASSERT_TRUE(requestUntil([&] { return server_->core().requests().size() >= 1; }));
    EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
    EXPECT_EQ(downloads(), 0u);

    // A hostile pack is refused; the working one stays.
    auto config = qvserver::shellFrameConfig();
    config.tabId = "qvtabpackbad";
    qvserver::setShellFrameConfig(config);
    // The record was cleared above, so a count of 1 is this pack's own download: it is fetched
    // first and refused afterwards.
    ASSERT_TRUE(requestUntil([&] { return downloads() == 1; }));
    EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
    expectWorkingPack("qvtabpack01");

    // No pack: the folder goes, "" is stored and the frame shows the built-in icons.
    config.tabId = "";
    qvserver::setShellFrameConfig(config);
    ASSERT_TRUE(requestUntil([&] {
        return main_->homeButton()->imageForState(platform::ui::ControlStateNormal) == builtIn;
    }));
    // Removal stores an empty string and does not delete the key.
    EXPECT_EQ(storedId(), nlohmann::json(""));
    EXPECT_FALSE(FileUtil::exists(folder("qvtabpack01")));
    EXPECT_FALSE(manager->isExistDownloadTabbarImages());
}

TEST_F(QVTabbarImageServerTest, TheAdvertStripsOwnPageIsServed) {
    platform::HttpRequest request;
    request.url = server_->core().origin() + "/extend/veveZoru/index.html";
    std::optional<platform::HttpResponse> answer;
    platform::HttpClient::shared().send(request,
                                        [&answer](platform::HttpResponse r) { answer = r; });
    // The optional tells "not answered yet" from an answer of whatever status, so a failed request
    // ends the wait too and is then caught by the status check.
    ASSERT_TRUE(qvRunLoopUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->statusCode, 200);
    // The text shows that the page itself was served and not just something with status 200.
    EXPECT_NE(answer->bodyText().find("精选活动"), std::string::npos);
}
