/*
 * Checks gzip and zip handling against data the tests make themselves, so no sample files are
 * needed. The gzip tests pack generated bytes, or take streams built directly with zlib, then
 * damage, shorten or extend them and check the status and bytes that come out. The zip tests share
 * a fixture that gives each test its own temporary folder: they write an archive there, unpack it
 * into a destination folder and look at the disk afterwards. A failed unpack must leave the
 * destination and its parent folder as they were.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <string>

#include "platform/foundation/Gzip.h"
#include "platform/foundation/Zip.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The seed is fixed, so the bytes are the same in every run and a failure can be repeated. They
// hold no pattern for deflate to use, so packed noise stays about as long as its input.
std::string noise(std::size_t n, unsigned seed = 1) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

// The appended line is 71 bytes long and repeats, which makes the result very compressible.
// text(5000) appends it 71 times, to 5041 bytes, and cuts the last line short; text(0) never
// enters the loop.
std::string text(std::size_t n) {
    std::string s;
    while (s.size() < n)
        s += "{\"module\":\"buy\",\"activityType\":\"click\",\"occurrenceTime\":1767225600000}\n";
    s.resize(n);
    return s;
}

// windowBits picks the wrapper as well as the window: 15 gives a zlib stream, 31 (15 + 16) gzip,
// and -15 raw deflate with neither header nor checksum. Calling zlib here keeps these inputs
// independent of gzipCompress.
std::string zlibDeflate(std::string_view data, int windowBits) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so the single Z_FINISH call below has room for the
    // whole stream and needs no loop; total_out then tells how much of it to keep.
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(Gzip, RoundTripsOverManyLengths) {
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 256u, 1024u, 65536u, 300000u}) {
        for (const std::string& data : {text(n), noise(n)}) {
            SCOPED_TRACE(n);
            auto packed = gzipCompress(data);
            ASSERT_TRUE(packed);
            EXPECT_TRUE(isGzip(*packed));
            EXPECT_EQ(gzipUncompress(*packed), data);
            EXPECT_EQ(inflateBytes(*packed).bytes, data);
        }
    }
    // 65536 bytes in under 4096 is better than 16 to 1, which a compressor that merely stores its
    // input could not reach.
    EXPECT_LT(gzipCompress(text(65536))->size(), 4096u);
}

TEST(Gzip, AutoDetectsGzipZlibAndRawStreams) {
    const std::string data = text(5000);
    const std::pair<const char*, int> formats[] = {{"gzip", 31}, {"zlib", 15}, {"raw", -15}};
    for (const auto& [name, bits] : formats) {
        SCOPED_TRACE(name);
        auto result = inflateBytes(zlibDeflate(data, bits));
        EXPECT_EQ(result.status, InflateStatus::Ok);
        EXPECT_EQ(result.bytes, data);
    }
    // An explicit format does not guess: a zlib stream is not gzip.
    EXPECT_EQ(inflateBytes(zlibDeflate(data, 15), CompressionFormat::Gzip).status,
              InflateStatus::Corrupt);
    EXPECT_EQ(inflateBytes(zlibDeflate(data, -15), CompressionFormat::Raw).bytes, data);
}

TEST(Gzip, DamagedStreamsAreReportedAndNotTakenForData) {
    const std::string data = noise(20000);
    const std::string packed = *gzipCompress(data);

    std::string flipped = packed;
    // The gzip header and trailer are a few bytes at either end, so the middle is deflate data.
    // The changed bit has to show up in decoding or, at the latest, in the checksum.
    flipped[packed.size() / 2] ^= 0x40;
    EXPECT_EQ(inflateBytes(flipped).status, InflateStatus::Corrupt);
    EXPECT_EQ(gzipUncompress(flipped), std::nullopt);

    std::string badCrc = packed;
    // The trailer is 8 bytes, the CRC-32 and then the length, so the CRC spans size - 8 to size -
    // 5. The data itself still decodes in full; the checksum alone gives the damage away.
    badCrc[packed.size() - 6] ^= 0x01;  // inside the CRC-32 of the trailer
    EXPECT_EQ(inflateBytes(badCrc).status, InflateStatus::Corrupt);

    // Dropping 100 bytes loses the 8-byte trailer and 92 bytes before it. inflateBytes hands over
    // what it decoded up to there, while gzipUncompress is all or nothing and gives nullopt.
    auto cut = inflateBytes(std::string_view(packed).substr(0, packed.size() - 100));
    EXPECT_EQ(cut.status, InflateStatus::Truncated);
    EXPECT_FALSE(cut.bytes.empty());
    EXPECT_EQ(cut.bytes, data.substr(0, cut.bytes.size()));  // what came out is right
    EXPECT_EQ(gzipUncompress(packed.substr(0, packed.size() - 100)), std::nullopt);

    EXPECT_EQ(gzipUncompress("plain text, not gzip"), std::nullopt);
    EXPECT_FALSE(isGzip("\x1f"));
    EXPECT_TRUE(isGzip("\x1f\x8b"));
}

// One thread inflates stream after stream with the inflater it keeps: a damaged or cut
// stream, or another format, leaves nothing behind for the next.
TEST(Gzip, EachStreamStartsAfresh) {
    const std::string data = text(30000);
    const std::string packed = *gzipCompress(data);
    std::string flipped = packed;
    flipped[packed.size() / 2] ^= 0x40;
    // The second round puts the corrupt stream right after a good one, an order that a single pass
    // would not cover.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(inflateBytes(flipped).status, InflateStatus::Corrupt);
        EXPECT_EQ(gzipUncompress(packed), data);
        EXPECT_EQ(inflateBytes(packed.substr(0, packed.size() / 2)).status,
                  InflateStatus::Truncated);
        EXPECT_EQ(inflateBytes(zlibDeflate(data, 15)).bytes, data);
        EXPECT_EQ(inflateBytes(zlibDeflate(data, -15), CompressionFormat::Raw).bytes, data);
        // A limit of 100 against 30000 bytes abandons the stream midway, and the good stream after
        // it must still come out whole.
        EXPECT_EQ(inflateBytes(packed, CompressionFormat::Gzip, 100).status,
                  InflateStatus::TooLarge);
        EXPECT_EQ(gzipUncompress(packed), data);
    }
}

TEST(Gzip, InflationStopsAtTheOutputLimit) {
    const std::string packed = *gzipCompress(std::string(8 * 1024 * 1024, '\0'));
    EXPECT_LT(packed.size(), 64u * 1024u);
    // 8 MiB of zeros is asked for under a 1 MiB limit. Unlike a truncated stream, one that is too
    // large gives back no partial bytes.
    auto bomb = inflateBytes(packed, CompressionFormat::Auto, 1024 * 1024);
    EXPECT_EQ(bomb.status, InflateStatus::TooLarge);
    EXPECT_TRUE(bomb.bytes.empty());
    // The limit is inclusive: 5000 bytes under a limit of 5000 is still Ok.
    auto exact = inflateBytes(*gzipCompress(std::string(5000, 'a')), CompressionFormat::Gzip, 5000);
    EXPECT_EQ(exact.status, InflateStatus::Ok);
    EXPECT_EQ(exact.bytes.size(), 5000u);
}

TEST(Gzip, TheTrailersStatedSizeIsOnlyAHint) {
    // The output is sized from the last four bytes; bytes after the stream, or a trailer
    // that lies, must not change what comes out.
    const std::string data = noise(40000);
    const std::string packed = *gzipCompress(data);
    // Read as a little-endian length, the tails state 0, about 4 GB and 1, none of them the real
    // 40000. The last one needs its explicit length, or the string would end at the first NUL.
    for (const std::string& tail :
         {std::string(4, '\0'), std::string(4, '\xff'), std::string("\x01\0\0\0", 4)}) {
        auto result = inflateBytes(packed + tail, CompressionFormat::Gzip);
        EXPECT_EQ(result.status, InflateStatus::Ok);
        EXPECT_EQ(result.bytes, data);
    }
    std::string lying = packed;
    // The length is stored low byte first, so the last byte is the highest: 40000 becomes
    // 0x7f009c40. The decoded data no longer matches the stated length, hence Corrupt.
    lying[lying.size() - 1] = '\x7f';  // states about 2 GB
    EXPECT_EQ(inflateBytes(lying, CompressionFormat::Gzip).status, InflateStatus::Corrupt);
    auto limited = inflateBytes(packed, CompressionFormat::Gzip, data.size() - 1);
    EXPECT_EQ(limited.status, InflateStatus::TooLarge);
}

// ---- Zip

class ZipTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps parallel test processes apart and the counter keeps tests within
        // one process apart. A later process may get the same id, so leftovers are removed before
        // the folder is made.
        static std::atomic<int> counter{0};
        root = fs::temp_directory_path() /
               ("qv-ziptest-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(root);
        fs::create_directories(root);
        archive = root / "pack.zip";
        destination = root / "Documents" / "pack42";
    }
    void TearDown() override { fs::remove_all(root); }

    static std::string readFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void writeFile(const fs::path& p, std::string_view bytes) {
        fs::create_directories(p.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before a test reads or unpacks the file.
        std::ofstream(p, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // The destination's parent holds nothing but what the test put there.
    std::vector<std::string> parentListing() const {
        std::vector<std::string> names;
        if (!fs::exists(destination.parent_path())) return names;
        for (const auto& e : fs::directory_iterator(destination.parent_path())) {
            names.push_back(e.path().filename().string());
        }
        // Directory iteration has no fixed order; sorting lets callers compare against a literal
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }
    void makeExistingDestination() { writeFile(destination / "old.png", "old icon"); }
    // Checks three things: the old file's content, that it is still the one entry in the folder,
    // and that the parent holds nothing besides the folder.
    void expectDestinationUntouched() {
        EXPECT_EQ(readFile(destination / "old.png"), "old icon");
        EXPECT_EQ(std::distance(fs::directory_iterator(destination), fs::directory_iterator()), 1);
        EXPECT_EQ(parentListing(), std::vector<std::string>{"pack42"});  // no staging left behind
    }

    fs::path root, archive, destination;
};

TEST_F(ZipTest, ListsAndUnpacksEntriesReplacingTheOldFolder) {
    const std::string icon = noise(3000);
    // The name ending in a slash, with no content, makes a directory entry, which the listing
    // below must report as such.
    ASSERT_TRUE(
        zipCreate(archive, {{"tab1_default.png", icon}, {"sub/", ""}, {"sub/readme.txt", "hi"}})
            .ok());

    auto entries = zipListEntries(archive);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[0].name, "tab1_default.png");
    EXPECT_EQ((*entries)[0].size, 3000u);
    EXPECT_TRUE((*entries)[1].isDirectory());

    makeExistingDestination();
    ZipResult result = zipUnpack(archive, destination);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(readFile(destination / "tab1_default.png"), icon);
    EXPECT_EQ(readFile(destination / "sub" / "readme.txt"), "hi");
    // Unpacking replaces the folder rather than merging into it, so a file that the archive lacks
    // is gone.
    EXPECT_FALSE(fs::exists(destination / "old.png"));
    EXPECT_EQ(parentListing(), std::vector<std::string>{"pack42"});
}

TEST_F(ZipTest, EntryNamesThatCouldEscapeAreRefusedAndNothingIsWritten) {
    // Not all of these leave the destination: "./a" and "a//b" stay inside but are refused too, as
    // is a backslash used as a separator.
    const char* hostile[] = {"../x",        "/etc/evil", "a/../../x", "a\\..\\x",
                             "sub/../../x", "./a",       "a//b"};
    for (const char* name : hostile) {
        SCOPED_TRACE(name);
        // A good entry comes first, so a refusal that came only after writing earlier entries to
        // the destination would show.
        ASSERT_TRUE(zipCreate(archive, {{"fine.png", "ok"}, {name, "payload"}}).ok());
        makeExistingDestination();
        ZipResult result = zipUnpack(archive, destination);
        EXPECT_EQ(result.status, ZipStatus::BadEntryName);
        expectDestinationUntouched();
        EXPECT_FALSE(fs::exists(root / "x"));
        // Seen from Documents/pack42, "../x" and "a/../../x" both lead to Documents/x; the check
        // before this one looks a level higher.
        EXPECT_FALSE(fs::exists(root / "Documents" / "x"));
    }
}

TEST_F(ZipTest, SafeNamesAreAccepted) {
    // Two dots are refused only as a whole path component, so "..hidden" and "a..b" pass while
    // "a/.." below does not.
    for (const char* name : {"a.png", "dir/", "dir/b.png", "中文/图.png", "..hidden", "a..b"}) {
        EXPECT_TRUE(isSafeZipEntryName(name)) << name;
    }
    for (const char* name : {"", "/", "..", "../", "a/..", "a\\b", "a/\x01"}) {
        EXPECT_FALSE(isSafeZipEntryName(name)) << name;
    }
}

TEST_F(ZipTest, DamagedArchiveLeavesTheDestinationAsItWas) {
    const std::string big = noise(200000);
    // The small intact entry precedes the damaged one, so the failure comes with part of the
    // archive already good. That part must not reach the destination.
    ASSERT_TRUE(zipCreate(archive, {{"first.png", "small"}, {"second.png", big}}).ok());
    std::string bytes = readFile(archive);
    bytes[bytes.size() / 2] ^= 0x55;  // inside second.png's data
    writeFile(archive, bytes);

    makeExistingDestination();
    ZipResult result = zipUnpack(archive, destination);
    EXPECT_EQ(result.status, ZipStatus::Corrupt);
    expectDestinationUntouched();
}

TEST_F(ZipTest, MissingOrForeignFilesCannotBeOpened) {
    EXPECT_EQ(zipUnpack(root / "absent.zip", destination).status, ZipStatus::CannotOpen);
    writeFile(archive, "this is not a zip archive");
    EXPECT_EQ(zipUnpack(archive, destination).status, ZipStatus::CannotOpen);
    EXPECT_EQ(zipListEntries(archive), std::nullopt);
    EXPECT_FALSE(fs::exists(destination));
}

TEST_F(ZipTest, UnpackingStopsAtTheSizeLimit) {
    ASSERT_TRUE(
        zipCreate(archive, {{"a.bin", std::string(4000, 'a')}, {"b.bin", std::string(4000, 'b')}})
            .ok());
    // The limit is on the sum: each entry of 4000 fits in 6000 but the two together do not. 8000,
    // the exact total, is accepted below.
    EXPECT_EQ(zipUnpack(archive, destination, 6000).status, ZipStatus::TooLarge);
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_TRUE(parentListing().empty());
    EXPECT_TRUE(zipUnpack(archive, destination, 8000).ok());
}

}  // namespace
