#include "QVBaseLib/QVBuriedPoint/QVBuriedPoint.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>

#include "QVBaseLib/QVBuriedPoint/QVBuriedPointJournal.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/KeyValueStore.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/Reachability.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/TextUtil.h"
#include "platform/foundation/UUID.h"
#include "platform/ui/Application.h"

namespace {

// Milliseconds since 1970 on the main loop's clock, rounded down.
std::int64_t nowMilliseconds() {
    return static_cast<std::int64_t>(std::floor(platform::RunLoop::main().now() * 1000.0));
}

std::string orEmpty(const std::optional<std::string>& text) { return text ? *text : std::string(); }

const std::string& recordTextOrEmpty(const std::optional<std::string>& text) {
    static const std::string empty;
    return text ? *text : empty;
}

bool isTrue(const nlohmann::json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    return false;
}

// A stored switch: a truth value, or an array whose first element is one.
bool isModuleSwitchOn(const nlohmann::json& value) {
    if (value.is_array()) return !value.empty() && isTrue(value.front());
    return isTrue(value);
}

// JSON text as the store writes it (nlohmann's compact dump, invalid UTF-8 replaced).
// As the JSON library writes a string (UTF-8 kept, control characters escaped), without
// building a JSON value; text that is not UTF-8 is left to the library's replacement.
void appendRecordString(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    const std::size_t mark = out.size();
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // Plain characters are copied a stretch at a time.
        std::size_t plain = i;
        while (plain < text.size()) {
            const unsigned char c = static_cast<unsigned char>(text[plain]);
            if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
            ++plain;
        }
        out.append(text.data() + i, plain - i);
        i = plain;
        if (i == text.size()) break;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t n = platform::utf8SequenceLength(text, i);
            if (n == 0) {
                out.resize(mark);
                out += nlohmann::json(std::string(text))
                           .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                return;
            }
            out.append(text.data() + i, n);
            i += n;
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default: {
                const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0x0F]};
                out.append(escaped, sizeof escaped);
            }
        }
        ++i;
    }
    out += '"';
}

void appendRecordNumber(std::string& out, double number) {
    if (number == 0 && !std::signbit(number)) {
        out += "0.0";
        return;
    }
    // Every event carries the same few numbers (the position, the version): each is written
    // by the JSON library once and then copied.
    struct Written {
        double number = 0;
        std::string text;
    };
    thread_local Written recent[4];
    thread_local std::size_t next = 0;
    for (const auto& w : recent) {
        if (!w.text.empty() && std::memcmp(&w.number, &number, sizeof number) == 0) {
            out += w.text;
            return;
        }
    }
    auto& w = recent[next++ % std::size(recent)];
    w.number = number;
    w.text = nlohmann::json(number).dump();
    out += w.text;
}

// The number of a row id the client gave (ids count up per table); 0 for any other id.
std::int64_t recordedRowNumber(std::string_view id) {
    std::int64_t number = 0;
    auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), number);
    return ec == std::errc() && end == id.data() + id.size() ? number : 0;
}

// A key after the record's first one.
void appendRecordKey(std::string& out, std::string_view key) {
    out += ",\"";
    out += key;
    out += "\":";
}

}  // namespace

// Writes batches of rows into the store, one transaction each, in the order given; a job
// given between them (deleting an accepted batch) runs in its place in that order. The rows'
// texts are those kept in the journals, which the writer holds until its last batch is
// written.
struct QVBuriedPoint::Writer {
    using Job = std::function<void(platform::KeyValueStore&)>;
    struct Batch {
        std::vector<platform::KeyValueRowView> rows;
        Job job;
    };

    Writer(std::shared_ptr<platform::KeyValueStore> target,
           std::vector<std::shared_ptr<QVBuriedPointJournal>> texts)
        : store(std::move(target)), journals(std::move(texts)) {
        thread = std::thread([this] { run(); });
    }
    ~Writer() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        thread.join();  // after the batches already given
    }
    // The batch's number: batches are numbered 1, 2, ... in the order given.
    std::uint64_t push(std::vector<platform::KeyValueRowView> rows) {
        return add({std::move(rows), {}});
    }
    std::uint64_t push(Job job) { return add({{}, std::move(job)}); }
    // The number of the last batch given (0: none).
    std::uint64_t lastGiven() {
        std::lock_guard lock(mutex);
        return pushed;
    }
    void waitIdle() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return batches.empty() && !busy; });
    }
    // Until the batch of that number and every one before it is written.
    void waitFor(std::uint64_t number) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return written >= number; });
    }
    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stopping || !batches.empty(); });
            if (batches.empty()) return;
            auto batch = std::move(batches.front());
            batches.pop_front();
            std::uint64_t last = written + 1;
            // Batches that queued up while the last transaction ran go in with this one:
            // each commit writes and checkpoints the log, so fewer commits keep up with a
            // burst. Still in the order recorded.
            while (!batch.job && !batches.empty() && !batches.front().job &&
                   batch.rows.size() < kMostRowsPerTransaction) {
                auto& next = batches.front().rows;
                batch.rows.insert(batch.rows.end(), std::make_move_iterator(next.begin()),
                                  std::make_move_iterator(next.end()));
                batches.pop_front();
                ++last;
            }
            busy = true;
            lock.unlock();
            if (batch.job) {
                batch.job(*store);
            } else {
                store->putRows(batch.rows);
            }
            lock.lock();
            busy = false;
            written = last;
            changed.notify_all();
        }
    }

    std::uint64_t add(Batch batch) {
        std::uint64_t number = 0;
        {
            std::lock_guard lock(mutex);
            batches.push_back(std::move(batch));
            number = ++pushed;
        }
        changed.notify_all();
        return number;
    }

    static constexpr std::size_t kMostRowsPerTransaction = 4 * KQVBuriedPointMaxBatchCount;

    std::shared_ptr<platform::KeyValueStore> store;
    std::vector<std::shared_ptr<QVBuriedPointJournal>> journals;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Batch> batches;
    std::uint64_t pushed = 0;   // batches given
    std::uint64_t written = 0;  // batches in the database
    bool busy = false;
    bool stopping = false;
    std::thread thread;
};

QVBuriedPoint::QVBuriedPoint() = default;
QVBuriedPoint::~QVBuriedPoint() = default;

std::shared_ptr<QVBuriedPoint> QVBuriedPoint::sharedInstance() {
    // Dropped with its requests and its scheduled look; work in flight may still hold it.
    // The rows still waiting stay in the journal when the process ends without a flush, as
    // a crash would leave them; the next client writes them into the database.
    return platform::sharedInstance<QVBuriedPoint>(
        "QVBuriedPoint",
        [] {
            auto client = std::make_shared<QVBuriedPoint>();
            client->observeSystem();
            return client;
        },
        [](QVBuriedPoint& client) {
            client.clearInFlight();
            auto& loop = platform::RunLoop::main();
            if (client.pollTask_) loop.cancel(client.pollTask_);
            client.pollTask_ = 0;
            if (client.flushTask_) loop.cancel(client.flushTask_);
            client.flushTask_ = 0;
            client.pending_.clear();
            QVNetInterface::sharedNetInterface().removeConnectionItem(&client);
            platform::NotificationCenter::defaultCenter().removeObserver(&client);
        });
}

void QVBuriedPoint::observeSystem() {
    auto& center = platform::NotificationCenter::defaultCenter();
    auto self = shared_from_this();
    center.addObserver(
        self, platform::kReachabilityChangedNotification,
        [](QVBuriedPoint& client, const platform::Notification&) { client.ipAddress_.reset(); });
    for (const char* name : {platform::ui::ApplicationDidEnterBackgroundNotification,
                             platform::ui::ApplicationWillTerminateNotification}) {
        center.addObserver(self, name, [](QVBuriedPoint& client, const platform::Notification&) {
            client.settleRows();
        });
    }
}

void QVBuriedPoint::setAddressSource(AddressSource source) {
    addressSource_ = std::move(source);
    ipAddress_.reset();
}

void QVBuriedPoint::setUserId(const std::string& userId) {
    QVBuriedPointConfig::sharedInstance().setUserId(userId);
}

void QVBuriedPoint::setNetType(const std::string& netType) {
    QVBuriedPointConfig::sharedInstance().setNetType(netType);
    // Another network, perhaps another address.
    sharedInstance()->ipAddress_.reset();
}

void QVBuriedPoint::setLatitude(double latitude, double longitude) {
    auto& config = QVBuriedPointConfig::sharedInstance();
    config.setLatitude(latitude);
    config.setLongitude(longitude);
}

void QVBuriedPoint::setLocation(const QVLocation& location) {
    setLatitude(location.coordinate.latitude, location.coordinate.longitude);
}

void QVBuriedPoint::event(const std::optional<std::string>& module,
                          const std::optional<std::string>& eventId) {
    event(module, eventId, std::nullopt);
}

void QVBuriedPoint::event(const std::optional<std::string>& module,
                          const std::optional<std::string>& eventId,
                          const std::optional<std::string>& content) {
    if (!module || module->empty() || !eventId || eventId->empty()) return;
    auto client = sharedInstance();
    if (!client->isModuleEnabled(*module)) return;
    client->handleBuriedPointInsertDataEvent(*module, *eventId, recordedContent(orEmpty(content)));
}

void QVBuriedPoint::addViewDataToWareHouseOpen(const std::string& pageName,
                                               std::uint64_t withType) {
    sharedInstance()->openViewDataForSaveToWareHouse(pageName, withType);
}

void QVBuriedPoint::addViewDataToWareHouseClose(const std::string& pageName,
                                                std::uint64_t withType) {
    sharedInstance()->closeViewDataForSaveToWareHouse(pageName, withType);
}

std::shared_ptr<platform::KeyValueStore> QVBuriedPoint::keyValueStoreMgr() {
    if (!openStore()) return nullptr;
    settleRows();
    return store_;
}

namespace {

std::map<std::string, bool, std::less<>> readModuleSwitches(platform::KeyValueStore& store) {
    std::map<std::string, bool, std::less<>> modules;
    for (const auto& item : store.getAllItems(KQVBuriedPointAuthenticationTable))
        modules[item.id] = isModuleSwitchOn(item.value);
    return modules;
}

// The largest row number of an event or view table. The client numbers rows one past the
// largest, in the order it writes them (an earlier process's journal is written in number
// order too), so the row written last holds it: one row read, however long the backlog.
std::int64_t largestRowNumber(platform::KeyValueStore& store, const char* table) {
    auto last = store.lastId(table);
    if (!last) return 0;
    if (const std::int64_t number = recordedRowNumber(*last); number > 0) return number;
    // A row the client did not number: every id is looked at.
    std::int64_t largest = 0;
    for (const auto& item : store.getAllItems(table))
        largest = std::max(largest, recordedRowNumber(item.id));
    return largest;
}

}  // namespace

QVBuriedPoint::PreparedStore QVBuriedPoint::openLocalStore(const std::string& documents) {
    PreparedStore prepared;
    platform::FileUtil::createDirectories(documents);
    auto store = platform::KeyValueStore::open(
        platform::FileUtil::join(documents, KQVBuriedPointDatabaseName));
    if (!store) return prepared;
    for (const char* table :
         {KQVBuriedPointAuthenticationParameterTable, KQVBuriedPointAuthenticationTable,
          KQVBuriedPointDataUploadTable, KQVBuriedPointViewTable}) {
        store->createTable(table);
    }
    std::vector<platform::KeyValueRow> left;
    int journalIndex = 0;
    for (const char* name : {KQVBuriedPointJournalName, KQVBuriedPointSecondJournalName}) {
        auto& journal = prepared.journals[journalIndex++];
        journal = QVBuriedPointJournal::open(platform::FileUtil::join(documents, name),
                                             KQVBuriedPointJournalCapacity);
        if (!journal) continue;
        auto rows = journal->records();
        left.insert(left.end(), std::make_move_iterator(rows.begin()),
                    std::make_move_iterator(rows.end()));
    }
    if (!left.empty()) {
        // Rows an earlier process recorded and perhaps never wrote: their ids are still free,
        // as nothing took an id since. Ids count up in recording order within each table.
        std::stable_sort(left.begin(), left.end(), [](const auto& a, const auto& b) {
            return recordedRowNumber(a.id) < recordedRowNumber(b.id);
        });
        store->putRows(left);
        for (auto& journal : prepared.journals)
            if (journal) journal->clear();
    }
    prepared.modules = readModuleSwitches(*store);
    prepared.store = std::move(store);
    return prepared;
}

void QVBuriedPoint::prepareStore() {
    if (store_ || preparedStore_.valid()) return;
    // Opening the database and reading its schema costs milliseconds the launch can spend
    // elsewhere.
    preparedStore_ = std::async(
        std::launch::async,
        [documents = platform::Sandbox::documentsPath()] { return openLocalStore(documents); });
}

platform::KeyValueStore* QVBuriedPoint::openStore() {
    if (store_) return store_.get();
    auto prepared = preparedStore_.valid() ? preparedStore_.get()
                                           : openLocalStore(platform::Sandbox::documentsPath());
    if (!prepared.store) return nullptr;
    // Nothing wrote the switches since they were read: every writer opens the store first.
    if (!modules_) modules_ = std::move(prepared.modules);
    for (int i = 0; i < 2; ++i) journals_[i] = std::move(prepared.journals[i]);
    activeJournal_ = journals_[0] ? 0 : 1;
    store_ = std::move(prepared.store);
    writer_ = std::make_shared<Writer>(
        store_, std::vector<std::shared_ptr<QVBuriedPointJournal>>{journals_[0], journals_[1]});
    return store_.get();
}

void QVBuriedPoint::flushPendingRows() {
    if (flushTask_) platform::RunLoop::main().cancel(flushTask_);
    flushTask_ = 0;
    if (pending_.empty() || !writer_) return;
    journalBatches_[activeJournal_] = writer_->push(std::move(pending_));
    pending_.clear();
    pending_.reserve(KQVBuriedPointFlushCount);
}

void QVBuriedPoint::prepareUpload(std::uint64_t sequence) {
    flushPendingRows();
    // The read takes its place among the writes: it sees every row recorded before this look
    // and none recorded after, which wait for the next batch.
    auto batch = std::make_shared<PreparedBatch>();
    const std::uint64_t read =
        writer_->push([batch](platform::KeyValueStore& store) { batch->read(store); });
    if (!batchQueue_) batchQueue_ = platform::DispatchQueue::createSerial("QVBuriedPoint batches");
    std::weak_ptr<QVBuriedPoint> weak = weak_from_this();
    batchQueue_->async([weak, sequence, writer = writer_, read, batch,
                        publicRecord = handleGetPublicDataNSDictionary()] {
        writer->waitFor(read);
        batch->encode(publicRecord);
        platform::RunLoop::main().post(
            [weak, sequence, batch] {
                if (auto client = weak.lock())
                    client->sendPreparedBatch(sequence, std::move(*batch));
            },
            "analytics batch");
    });
}

void QVBuriedPoint::writeInTurn(std::function<void(platform::KeyValueStore&)> job) {
    if (!openStore()) return;
    flushPendingRows();
    writer_->push(std::move(job));
}

void QVBuriedPoint::deleteUploadedRows() {
    if ((dataForKeyArray_.empty() && viewDataForKeyArray_.empty()) || !openStore()) return;
    writer_->push(
        [data = dataForKeyArray_, view = viewDataForKeyArray_](platform::KeyValueStore& store) {
            if (!data.empty()) store.deleteIds(KQVBuriedPointDataUploadTable, data);
            if (!view.empty()) store.deleteIds(KQVBuriedPointViewTable, view);
        });
}

void QVBuriedPoint::waitUntilWritten() {
    if (writer_) writer_->waitIdle();
}

void QVBuriedPoint::settleRows() {
    flushPendingRows();
    waitUntilWritten();
    // Every row of the journals is in the database now.
    for (int i = 0; i < 2; ++i) {
        if (journals_[i]) journals_[i]->clear();
        journalBatches_[i] = 0;
    }
}

void QVBuriedPoint::switchJournal() {
    flushPendingRows();
    const int other = 1 - activeJournal_;
    if (!journals_[other]) {
        settleRows();
        return;
    }
    // Usually written long ago: the writer had the whole of this journal's filling to do it.
    if (journalBatches_[other] && writer_) writer_->waitFor(journalBatches_[other]);
    journals_[other]->clear();
    journalBatches_[other] = 0;
    activeJournal_ = other;
}

void QVBuriedPoint::appendRow(const char* table, std::string_view json) {
    auto* store = openStore();
    if (!store) return;
    const std::string id = nextRowId(table);
    std::optional<platform::KeyValueRowView> row;
    if (auto* journal = journals_[activeJournal_].get()) {
        row = journal->append(table, id, json);
        if (!row) {
            switchJournal();
            row = journals_[activeJournal_]->append(table, id, json);
        }
    }
    if (!row) {
        // Nothing would keep the row through a crash, or larger than a whole journal: written
        // before the call returns, after the rows before it.
        settleRows();
        const platform::KeyValueRowView direct{table, id, json};
        store->putRows(std::span(&direct, 1));
        return;
    }
    pending_.push_back(*row);
    if (pending_.size() >= KQVBuriedPointFlushCount) {
        flushPendingRows();
        return;
    }
    if (flushTask_ == 0) {
        std::weak_ptr<QVBuriedPoint> weak = weak_from_this();
        flushTask_ = platform::RunLoop::main().postDelayed(KQVBuriedPointFlushDelay, [weak] {
            if (auto client = weak.lock()) {
                client->flushTask_ = 0;
                client->flushPendingRows();
            }
        });
    }
}

bool QVBuriedPoint::isModuleEnabled(const std::string& module) {
    if (!modules_) {
        auto* store = openStore();
        if (!store) return false;
        if (!modules_) modules_ = readModuleSwitches(*store);
    }
    auto found = modules_->find(module);
    return found != modules_->end() && found->second;
}

// A number no row of the table holds: one past the largest id seen, never reused while the
// client lives (a reused id could alias a row that an upload in flight will delete).
std::string QVBuriedPoint::nextRowId(std::string_view table) {
    auto found = nextRowIds_.find(table);
    if (found == nextRowIds_.end()) {
        auto* store = openStore();
        const std::string name(table);
        const std::int64_t largest = store ? largestRowNumber(*store, name.c_str()) : 0;
        found = nextRowIds_.emplace(name, largest + 1).first;
    }
    return std::to_string(found->second++);
}

std::string QVBuriedPoint::recordedContent(std::string content) {
    // No more bytes than units: nothing to cut (the common case, without a pass over it).
    if (content.size() <= KQVBuriedPointMaxContentLength) return content;
    return platform::utf16Prefix(content, KQVBuriedPointMaxContentLength);
}

nlohmann::json QVBuriedPoint::eventRecord(const std::string& module, const std::string& eventId,
                                          const std::string& content) {
    auto& config = QVBuriedPointConfig::sharedInstance();
    const std::string advertising = handleGetIdentifierForAdvertising();
    const std::string userId = orEmpty(config.userId());
    const std::string netType = orEmpty(config.netType());
    return {
        {"module", module},
        {"activityType", eventId},
        {"userId", userId.empty() ? advertising : userId},
        {"tempUid", advertising},
        {"occurrenceTime", nowMilliseconds()},
        {"latitude", config.latitude()},
        {"longitude", config.longitude()},
        {"ipAddress", cachedIPAddress()},
        {"appVersion", handleGetAppVersion()},
        {"packageName", handleGetAppPackageName()},
        {"deviceId", advertising},
        {"model", cachedModelName()},
        {"platform", "iOS"},
        {"netType", netType},
        {"openApp", ""},
        {"version", KQVBuriedPointVersion},
        {"channel", "App Store"},
        {"content", content},
        {"operSystem", platform::Device::currentDevice().systemVersion()},
        {"idfa", advertising},
        {"idfv", orEmpty(platform::DeviceIdentifiers::identifierForVendor())},
        {"screen", screenText()},
        {"tranceId", orEmpty(config.tranceId())},
    };
}

struct QVBuriedPoint::RecordTemplate {
    // What the text was written from.
    std::string appVersion, advertising, vendor, ipAddress, model, netType, system, package, screen,
        tranceId, userId;
    double latitude = 0, longitude = 0;
    // The configuration and identifier stamps the fields above were read under.
    const QVBuriedPointConfig* config = nullptr;
    std::uint64_t configStamp = 0, idsStamp = 0;
    // The record's text between the event's own fields: after "activityType", after
    // "content", after "module" and after "occurrenceTime".
    std::string afterEventId, afterContent, afterModule, tail;
};

namespace {
bool sameRecordNumber(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

// Written key by key in the store's order (sorted, as nlohmann's object keeps them), so no
// JSON object is built per event. Only the event's module, id, content and time change
// from one event to the next: the text around them is kept and written again only when
// one of the values it shows has changed.
std::string QVBuriedPoint::eventRecordText(const std::string& module, const std::string& eventId,
                                           const std::string& content) {
    std::string out;
    writeEventRecordText(out, module, eventId, content);
    return out;
}

void QVBuriedPoint::writeEventRecordText(std::string& out, const std::string& module,
                                         const std::string& eventId, const std::string& content) {
    auto& config = QVBuriedPointConfig::sharedInstance();
    // Stamps first: values read after them are at least as new.
    const std::uint64_t configStamp = config.generation();
    const std::uint64_t idsStamp = platform::DeviceIdentifiers::generation();
    const std::string system = platform::Device::currentDevice().systemVersion();
    const std::string screen = screenText();
    const std::string& appVersion = cachedAppVersion();
    const std::string& ipAddress = cachedIPAddress();
    const std::string& model = cachedModelName();
    const std::string& package = cachedPackageName();
    auto& t = recordTemplate_;
    // The configuration and the identifiers are copied and compared only when their stamps
    // moved: most events find both unchanged.
    const bool stampsHold =
        t && t->config == &config && t->configStamp == configStamp && t->idsStamp == idsStamp;
    if (!stampsHold || t->system != system || t->screen != screen || t->appVersion != appVersion ||
        t->ipAddress != ipAddress || t->model != model || t->package != package)
        makeRecordTemplate(config, configStamp, idsStamp, system, screen);
    writeRecordFromTemplate(out, module, eventId, content);
}

void QVBuriedPoint::makeRecordTemplate(const QVBuriedPointConfig& config, std::uint64_t configStamp,
                                       std::uint64_t idsStamp, const std::string& system,
                                       const std::string& screen) {
    const auto fields = config.recordFields();
    const auto ids = platform::DeviceIdentifiers::current();
    const std::string advertising = advertisingText(ids);
    const std::string& vendor = recordTextOrEmpty(ids.vendor);
    const std::string& netType = recordTextOrEmpty(fields.netType);
    const std::string& tranceId = recordTextOrEmpty(fields.tranceId);
    const std::string& userId =
        fields.userId && !fields.userId->empty() ? *fields.userId : advertising;
    const std::string& appVersion = cachedAppVersion();
    const std::string& ipAddress = cachedIPAddress();
    const std::string& model = cachedModelName();
    const std::string& package = cachedPackageName();

    auto& t = recordTemplate_;
    if (!t || t->advertising != advertising || t->vendor != vendor || t->system != system ||
        t->screen != screen || t->netType != netType || t->tranceId != tranceId ||
        t->userId != userId || t->appVersion != appVersion || t->ipAddress != ipAddress ||
        t->model != model || t->package != package ||
        !sameRecordNumber(t->latitude, fields.latitude) ||
        !sameRecordNumber(t->longitude, fields.longitude)) {
        auto made = std::make_shared<RecordTemplate>();
        made->appVersion = appVersion;
        made->advertising = advertising;
        made->vendor = vendor;
        made->ipAddress = ipAddress;
        made->model = model;
        made->netType = netType;
        made->system = system;
        made->package = package;
        made->screen = screen;
        made->tranceId = tranceId;
        made->userId = userId;
        made->latitude = fields.latitude;
        made->longitude = fields.longitude;
        using Field = std::pair<const char*, const std::string*>;
        const auto strings = [](std::string& out, std::initializer_list<Field> list) {
            for (const auto& [name, value] : list) {
                appendRecordKey(out, name);
                appendRecordString(out, *value);
            }
        };
        const auto literal = [](std::string& out, const char* name, const char* text) {
            appendRecordKey(out, name);
            out += text;
        };
        std::string a, b, c, d;
        strings(a, {{"appVersion", &made->appVersion}});
        literal(a, "channel", "\"App Store\"");
        literal(a, "content", "");
        strings(b, {{"deviceId", &made->advertising},
                    {"idfa", &made->advertising},
                    {"idfv", &made->vendor},
                    {"ipAddress", &made->ipAddress}});
        literal(b, "latitude", "");
        appendRecordNumber(b, made->latitude);
        literal(b, "longitude", "");
        appendRecordNumber(b, made->longitude);
        strings(b, {{"model", &made->model}});
        literal(b, "module", "");
        strings(c, {{"netType", &made->netType}});
        literal(c, "occurrenceTime", "");
        literal(d, "openApp", "\"\"");
        strings(d, {{"operSystem", &made->system}, {"packageName", &made->package}});
        literal(d, "platform", "\"iOS\"");
        strings(d, {{"screen", &made->screen},
                    {"tempUid", &made->advertising},
                    {"tranceId", &made->tranceId},
                    {"userId", &made->userId}});
        literal(d, "version", "");
        appendRecordNumber(d, KQVBuriedPointVersion);
        d += '}';
        made->afterEventId = std::move(a);
        made->afterContent = std::move(b);
        made->afterModule = std::move(c);
        made->tail = std::move(d);
        t = std::move(made);
    }
    t->config = &config;
    t->configStamp = configStamp;
    t->idsStamp = idsStamp;
}

void QVBuriedPoint::writeRecordFromTemplate(std::string& out, const std::string& module,
                                            const std::string& eventId,
                                            const std::string& content) {
    const auto& t = recordTemplate_;
    char time[24];
    const auto written = std::to_chars(time, time + sizeof time, nowMilliseconds()).ptr;
    out.clear();
    out.reserve(t->afterEventId.size() + t->afterContent.size() + t->afterModule.size() +
                t->tail.size() + eventId.size() + content.size() + module.size() + 64);
    out += "{\"activityType\":";
    appendRecordString(out, eventId);
    out += t->afterEventId;
    appendRecordString(out, content);
    out += t->afterContent;
    appendRecordString(out, module);
    out += t->afterModule;
    out.append(time, written);
    out += t->tail;
}

const std::string& QVBuriedPoint::cachedIPAddress() {
    if (!ipAddress_) ipAddress_ = handleGetIPAddress(true);
    return *ipAddress_;
}

// The bundle's version and identifier do not change while the process lives.
const std::string& QVBuriedPoint::cachedAppVersion() {
    if (!appVersion_) appVersion_ = handleGetAppVersion();
    return *appVersion_;
}

const std::string& QVBuriedPoint::cachedPackageName() {
    if (!packageName_) packageName_ = handleGetAppPackageName();
    return *packageName_;
}

const std::string& QVBuriedPoint::cachedModelName() {
    if (!modelName_) modelName_ = handleGetDeveiceInfoEvent();
    return *modelName_;
}

void QVBuriedPoint::handleBuriedPointInsertDataEvent(const std::string& module,
                                                     const std::string& eventId,
                                                     const std::string& content) {
    writeEventRecordText(recordText_, module, eventId, content);
    appendRow(KQVBuriedPointDataUploadTable, recordText_);
}

namespace {
std::string viewRecordText(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

std::string QVBuriedPoint::viewTypeText(const std::string& pageName, std::uint64_t type) {
    static const char* const kPopups[] = {
        "QVDialogViewController",        "QVPayPasswordViewController",
        "QVBirthdayViewController",      "QVGiveMePraiseController",
        "QVOpenNoticeViewController",    "QVNotificationViewController",
        "QVVersionUpdateViewController", "UIAlertController",
    };
    if (type == QVBuriedPointViewTypeByName) {
        for (const char* popup : kPopups)
            if (pageName == popup) return "2";
        if (pageName == "QVWKWebViewController") return "3";
        return "1";
    }
    if (type <= QVBuriedPointViewTypeWebPage) return std::to_string(type);
    return "";
}

void QVBuriedPoint::openViewDataForSaveToWareHouse(const std::string& pageName,
                                                   std::uint64_t withType) {
    auto& open = QVBuriedPointConfig::sharedInstance().buriedPointArray();
    for (const auto& record : open)
        if (record.value("pageName", "") == pageName) return;
    const std::string ms = std::to_string(nowMilliseconds());
    nlohmann::json record = {
        {"optionId", handleGetIdentifierForAdvertising() + ms},
        {"pageName", pageName},
        {"type", viewTypeText(pageName, withType)},
        {"openTime", ms},
        {"closeTime", ""},
        {"tranceId", orEmpty(QVBuriedPointConfig::sharedInstance().tranceId())},
    };
    appendRow(KQVBuriedPointViewTable, viewRecordText(record));
    open.push_back(std::move(record));
}

void QVBuriedPoint::closeViewDataForSaveToWareHouse(const std::string& pageName,
                                                    std::uint64_t withType) {
    const std::string ms = std::to_string(nowMilliseconds());
    auto& open = QVBuriedPointConfig::sharedInstance().buriedPointArray();
    auto found = std::find_if(open.begin(), open.end(), [&](const nlohmann::json& record) {
        return record.value("pageName", "") == pageName;
    });
    if (found == open.end()) return;
    const std::string optionId = found->value("optionId", "");
    open.erase(found);
    nlohmann::json record = {
        {"optionId", optionId},
        {"pageName", pageName},
        {"type", viewTypeText(pageName, withType)},
        {"openTime", ""},
        {"closeTime", ms},
        {"tranceId", orEmpty(QVBuriedPointConfig::sharedInstance().tranceId())},
    };
    appendRow(KQVBuriedPointViewTable, viewRecordText(record));
}

nlohmann::json QVBuriedPoint::handleGetPublicDataNSDictionary() {
    auto& config = QVBuriedPointConfig::sharedInstance();
    const std::string userId = orEmpty(config.userId());
    return {
        {"userId", userId.empty() ? handleGetIdentifierForAdvertising() : userId},
        {"tranceId", orEmpty(config.tranceId())},
        {"tempUid", orEmpty(config.tempUid())},
    };
}
