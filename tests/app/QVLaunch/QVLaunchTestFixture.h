/*
 * Tests reach the launch managers through their shared instances, looked up on each call rather
 * than cached, and all times come from the main run loop's clock, so advancing that clock also
 * ages stored adverts. An advert consists of a picture file and a table row that share one id;
 * storeAdvert writes the file first, so a stored row has its picture.
 */
#pragma once
// The shell frame's fresh phone plus fresh launch-cover, guide, layer and announcement
// managers, and helpers to store launch adverts as an earlier refresh would.

#include "QVGuide/QVGuideMgr.h"
#include "QVLaunch/Controller/QVLaunchDataMgr.h"
#include "QVLaunch/Controller/QVLaunchMgr.h"
#include "QVLayerMgr/QVLayerMgr.h"
#include "QVLayerMgr/QVVersionUpdate/QVLayerVersionUpdateMgr.h"
#include "QVNotice/QVAnnouncementMgr.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/app/QVMain/QVMainTestFixture.h"

class QVLaunchTest : public QVMainTest {
  protected:
    void SetUp() override { QVMainTest::SetUp(); }
    void TearDown() override { QVMainTest::TearDown(); }
    static platform::UserDefaults& defaults() {
        return platform::UserDefaults::standardUserDefaults();
    }
    static std::shared_ptr<QVLaunchDataMgr> data() { return QVLaunchDataMgr::sharedInstance(); }
    static std::shared_ptr<QVLaunchMgr> launch() { return QVLaunchMgr::sharedInstance(); }
    // The run loop counts in seconds while advert rows hold milliseconds, hence the factor of
    // 1000.
    static double nowMs() { return platform::RunLoop::main().now() * 1000; }

    // Stores an advert row with a picture file, as a finished download does.
    static void storeAdvert(const char* table, const std::string& id, double startMs, double endMs,
                            std::int64_t duration = 3, std::int64_t jump = 1) {
        QVLaunchListItem item;
        item.launchId = id;
        item.imageUrl = "http://127.0.0.1/x.png";
        item.startDate = static_cast<std::int64_t>(startMs);
        item.endDate = static_cast<std::int64_t>(endMs);
        item.duration = duration;
        item.jumpOverStatus = jump;
        // The tiny 4 x 4 size lets a test tell this picture from the shipped default by its pixel
        // width.
        auto image = platform::media::Image::imageWithColor({1, 0, 0, 1}, {4, 4});
        auto bytes = image->pngData();
        // A failed write ends this helper before the row is inserted, so no row is left without
        // its picture. The assertion returns from the helper alone; the calling test continues,
        // marked as failed.
        ASSERT_TRUE(platform::FileUtil::writeAtomically(*data()->createImagePatch(id),
                                                        std::span<const std::uint8_t>(bytes)));
        data()->insertLaunchData(item, table);
    }
    // For id "d1" this gives d1launch.jpg in the documents folder.
    static std::string picturePath(const std::string& id) {
        return platform::FileUtil::join(platform::Sandbox::documentsPath(), id + "launch.jpg");
    }
};
