#pragma once
// The client of the service's own analytics collector.
//
// Local half: events (a module id and an event id) and page views (open and close
// records) are written as JSON rows into tables of "database.sqlite" in Documents, which
// survive relaunches. An event is stored only when the collector's last accepted
// authentication enabled its module.
//
// Conversation with the collector (older protocol's dispatcher, form POSTs): authenticate
// ("report/access"), then upload the waiting rows as one batch ("report/upload") and look
// again every 10 s on the main run loop's clock. The cycle:
//  - exactly one cycle runs: a new configuration (login) restarts it with an
//    authentication; an upload already in flight finishes first, so rows are never in two
//    batches at once;
//  - a batch carries at most KQVBuriedPointMaxBatchCount events and as many page rows, the
//    oldest first, within KQVBuriedPointMaxBatchBytes and KQVBuriedPointMaxBatchViewBytes of
//    JSON; page rows wait until at least one event goes with them;
//  - a batch reads only its own rows (the oldest, in the order written), on a queue of its
//    own once every row recorded before the look is written, and is encoded there: a
//    backlog of any size costs the main loop the same per batch and drains in time
//    proportional to its size. The rows of an accepted batch are deleted by the writer
//    before the next batch is read;
//  - rows leave their table only after the collector accepted the batch that held them: a
//    failed, refused, timed-out or unreadable answer keeps every row for a later batch;
//  - every failure is retried on the next tick: transport failures and unreadable or
//    refused answers alike; a request without any answer is abandoned after
//    KQVBuriedPointRequestTimeout seconds of the run loop's clock and counts as failed.
// Row ids are never reused while the client lives, so a delete can only hit the rows the
// accepted batch held.
//
// Recording: a call returns once its row is in the journal beside the database (a mapped
// file that outlives a crash of the process, see QVBuriedPointJournal.h). Rows go to the
// database in batches, in the order they were recorded, written by a thread of the client's
// own so the main loop never waits for SQLite: a batch leaves after KQVBuriedPointFlushCount
// rows or KQVBuriedPointFlushDelay seconds after its first row. There are two journals: when
// one is full, recording goes on in the other as soon as the rows that one held are in the
// database, and only then is it emptied. Going to the background, terminating, and anything
// that reads the store (keyValueStoreMgr()) wait until every row recorded is in the
// database; only then are the journals emptied. Journals left by an earlier process are
// written into the database, in the order their rows were recorded, when the store opens. The
// module switches are read from their table once and kept in step with each accepted
// authentication (in memory at once; the authentication's parameters and switches reach their
// tables through the writer, after the rows recorded before them, so the main loop does not
// wait for it); the address is looked up once and again after each change of reachability or
// network type.
//
// Threading: main thread, except that the configuration may be written elsewhere (see
// QVBuriedPointConfig.h). Nothing is reported to the user; outcomes go to the completion
// block only.

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "QVBaseLib/QVBuriedPoint/QVBuriedPointConfig.h"
#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"
#include "platform/foundation/KeyValueStore.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UUID.h"

class QVBuriedPointJournal;
namespace platform {
class DispatchQueue;
}

inline constexpr const char KQVBuriedPointDatabaseName[] = "database.sqlite";
inline constexpr const char KQVBuriedPointAuthenticationParameterTable[] =
    "buriedPointAuthenticationParameterTable";
// Module id to whether the collector wants its events.
inline constexpr const char KQVBuriedPointAuthenticationTable[] = "buriedPointAuthenticationTable";
// Event rows waiting for upload.
inline constexpr const char KQVBuriedPointDataUploadTable[] = "buriedPointDataUploadTable";
// Page rows waiting for upload.
inline constexpr const char KQVBuriedPointViewTable[] = "buriedPointViewTable";

// The protocol version the requests and event records carry.
inline constexpr double KQVBuriedPointVersion = 2.3;
inline constexpr double KQVBuriedPointPollingInterval = 10.0;
inline constexpr double KQVBuriedPointRequestTimeout = KQVNetworkTimeOutTime;
inline constexpr std::size_t KQVBuriedPointMaxBatchCount = 1000;
// An event's content (a link, a name) is kept to this many UTF-16 units, and a batch's
// events and page rows to this many bytes of JSON (1,000 of the app's events are about
// 736 KB): the collector refuses a batch holding a record far larger than an event or
// more than about 2 MB of events, and a refused batch is sent again, so none may be one.
inline constexpr std::size_t KQVBuriedPointMaxContentLength = 1000;
inline constexpr std::size_t KQVBuriedPointMaxBatchBytes = 1u << 20;
inline constexpr std::size_t KQVBuriedPointMaxBatchViewBytes = 256u << 10;
// Rows recorded are written to the database in one transaction once this many wait, or
// this long after the first of them (run loop clock). A batch's worth: smaller commits write
// the same pages of the table and its key again each time.
inline constexpr std::size_t KQVBuriedPointFlushCount = KQVBuriedPointMaxBatchCount;
inline constexpr double KQVBuriedPointFlushDelay = 1.0;
// The journals of rows not yet in the database, beside it in Documents. Rows go to one
// while the writer empties the other, so a burst never waits for the whole backlog.
inline constexpr const char KQVBuriedPointJournalName[] = "database.sqlite-events";
inline constexpr const char KQVBuriedPointSecondJournalName[] = "database.sqlite-events-2";
inline constexpr std::size_t KQVBuriedPointJournalCapacity = 1 << 20;

inline constexpr QVConnectionType KQVBuriedPointAuthenticationConnectionType = 9003;
inline constexpr QVConnectionType KQVBuriedPointUploadConnectionType = 9004;

// Request kinds of handleSendBuriedPointRequestEvent and handlePollingMethod.
enum QVBuriedPointRequestType : int {
    QVBuriedPointRequestTypeAuthentication = 0,
    QVBuriedPointRequestTypeUpload = 1,
};

// Page types: 0 lets the page name decide.
enum QVBuriedPointViewType : std::uint64_t {
    QVBuriedPointViewTypeByName = 0,
    QVBuriedPointViewTypeScreen = 1,
    QVBuriedPointViewTypePopup = 2,
    QVBuriedPointViewTypeWebPage = 3,
};

// Told the outcome of authentications and uploads; the result is always empty.
using QVBuriedPointCompletedBlock = std::function<void(bool success, const nlohmann::json& result)>;

// A device location (nothing in the app sets one).
struct QVLocation {
    struct Coordinate {
        double latitude = 0;
        double longitude = 0;
    } coordinate;
};

class QVBuriedPoint : public QVConnectionItemDelegate,
                      public std::enable_shared_from_this<QVBuriedPoint> {
  public:
    static std::shared_ptr<QVBuriedPoint> sharedInstance();

    static void setUserId(const std::string& userId);
    static void setNetType(const std::string& netType);
    static void setLatitude(double latitude, double longitude);
    static void setLocation(const QVLocation& location);

    // Records one event when both ids are given (non-empty) and the module is enabled.
    static void event(const std::optional<std::string>& module,
                      const std::optional<std::string>& eventId);
    static void event(const std::optional<std::string>& module,
                      const std::optional<std::string>& eventId,
                      const std::optional<std::string>& content);

    // A page opened / closed (a name is open at most once at a time).
    static void addViewDataToWareHouseOpen(const std::string& pageName, std::uint64_t withType);
    static void addViewDataToWareHouseClose(const std::string& pageName, std::uint64_t withType);

    // Stores the completion (replacing an earlier one) and starts the cycle with an
    // authentication. The shared configuration is what the requests use.
    static void setupBuriedPointWithConfig(const QVBuriedPointConfig& config,
                                           QVBuriedPointCompletedBlock completion);

    // ---- Recording
    // Opens the store and the journals (writing an earlier process's rows) and reads the
    // module switches on a thread of its own (the app calls it early at launch); the first
    // use of the store waits for that work only if it has not finished. Nothing happens when
    // the store is already open.
    void prepareStore();
    // The client's store, made with its four tables on first use; none when the database
    // cannot be opened (recording then does nothing). Rows still waiting are written first,
    // so whoever reads the store sees every row recorded.
    std::shared_ptr<platform::KeyValueStore> keyValueStoreMgr();
    // Hands the waiting rows to the writer as one batch, written in one transaction (a
    // failed write is not retried: its rows are dropped, as a failed single write would be).
    void flushPendingRows();
    // Waits until every batch handed to the writer is in the database.
    void waitUntilWritten();
    // Runs the job on the writer after every row recorded so far and every job given
    // before; the caller does not wait, and whoever reads the store afterwards sees what it
    // wrote. Nothing runs when the store cannot be opened.
    void writeInTurn(std::function<void(platform::KeyValueStore&)> job);
    std::size_t pendingRowCount() const { return pending_.size(); }
    void handleBuriedPointInsertDataEvent(const std::string& module, const std::string& eventId,
                                          const std::string& content);
    void openViewDataForSaveToWareHouse(const std::string& pageName, std::uint64_t withType);
    void closeViewDataForSaveToWareHouse(const std::string& pageName, std::uint64_t withType);
    // True when the module table enables the module.
    bool isModuleEnabled(const std::string& module);

    // ---- Device facts of a record
    // The advertising identifier as upper-case UUID text, "" when ad tracking is limited.
    std::string handleGetIdentifierForAdvertising();
    // The same, of identifiers already read.
    static std::string advertisingText(const platform::DeviceIdentifiers::Snapshot& ids);
    std::string handleGetAppVersion();
    std::string handleGetAppPackageName();
    // The model name of the machine identifier.
    std::string handleGetDeveiceInfoEvent();
    // IPv4 first when asked; "0.0.0.0" when there is none.
    std::string handleGetIPAddress(bool preferIPv4);
    // "<interface>/ipv4" or "/ipv6" to the address text; none when empty.
    std::optional<std::map<std::string, std::string>> getIPAddresses();

    // Pure pieces of the above.
    static std::string deviceModelName(const std::string& machine);
    static std::string ipAddressFromAddresses(const std::map<std::string, std::string>& addresses,
                                              bool preferIPv4);
    // "1", "2", "3" or "" for a page type; type 0 decided by the page name.
    static std::string viewTypeText(const std::string& pageName, std::uint64_t type);
    // "%.fX%.f" of the main screen in pixels.
    static std::string screenText();
    // An event's content as it is recorded: its first KQVBuriedPointMaxContentLength units.
    static std::string recordedContent(std::string content);

    // The 23-key event record and the public record, as they are recorded now.
    nlohmann::json eventRecord(const std::string& module, const std::string& eventId,
                               const std::string& content);
    // The event record as the compact JSON text the store writes for eventRecord().
    std::string eventRecordText(const std::string& module, const std::string& eventId,
                                const std::string& content);
    // The same, written over out (whose room is reused).
    void writeEventRecordText(std::string& out, const std::string& module,
                              const std::string& eventId, const std::string& content);
    // Where handleGetIPAddress reads the interface addresses (tests); none restores the
    // device's own.
    using AddressSource = std::function<std::optional<std::map<std::string, std::string>>()>;
    void setAddressSource(AddressSource source);
    nlohmann::json handleGetPublicDataNSDictionary();

    // ---- Conversation with the collector
    void handleSendBuriedPointRequestEvent(int requestType);
    void handleBuriedPointAuthenticationRequestEvent();
    void handleBuriedpointUploadRequestAvailableEvent();
    void handleBuriedPointDataStartUploadRequestEvent();
    // The oldest event / page records (at most KQVBuriedPointMaxBatchCount); their row ids
    // go to dataForKeyArray / viewDataForKeyArray.
    nlohmann::json handleGetUploadDataArray();
    nlohmann::json handleGetViewDataArray();
    void handleBuriedPointDataUploadRequestEvent(const nlohmann::json& data,
                                                 const nlohmann::json& withPublic,
                                                 const nlohmann::json& withView);
    // The upload cycle reads and encodes its batch off the main loop: what the two calls
    // above do, with the batch's bytes ready when the main loop sends them.
    struct PreparedBatch {
        std::vector<std::string> dataIds;
        std::vector<std::string> viewIds;
        nlohmann::json data = nlohmann::json::array();
        nlohmann::json view = nlohmann::json::array();
        // The encoded batch fields; view is "" without page rows.
        std::string dataField;
        std::string publicField;
        std::string viewField;

        // The oldest rows of both tables, at most a batch of each.
        void read(platform::KeyValueStore& store);
        // The fields from the records read (which are let go), when there is an event.
        void encode(const nlohmann::json& publicRecord);
    };
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    void qvConnectionItemRequestCanceled(const std::shared_ptr<QVConnectionItem>& item) override;
    // The reply object, or none when the JSON was not an object.
    void handleBuriedPointAuthenticationResponseDataEvent(
        const std::optional<nlohmann::json>& reply);
    void handleBuriedPointUploadResponseDataEvent(const std::optional<nlohmann::json>& reply);
    void handleSaveBuriedPointParameterEvent(const nlohmann::json& parameters);
    void handleSaveBuriedPointSettingEvent(const nlohmann::json& modules);
    // After 10 s on the main loop, the request of that kind. One look is scheduled at a
    // time: a new one replaces the earlier.
    void handlePollingMethod(int requestType);
    // 0 to 10.
    std::int64_t handleGetRandomNumber();

    // ---- Protocol state
    std::int64_t rid() const { return rid_; }
    const std::optional<std::string>& ticket() const { return ticket_; }
    std::int64_t effectTime() const { return effectTime_; }
    std::uint64_t uploadStrategy() const { return uploadStrategy_; }
    const QVBuriedPointCompletedBlock& buriedPointCompletedBlock() const {
        return buriedPointCompletedBlock_;
    }
    const std::vector<std::string>& dataForKeyArray() const { return dataForKeyArray_; }
    const std::vector<std::string>& viewDataForKeyArray() const { return viewDataForKeyArray_; }
    // The kind of the request waiting for its answer, if any (tests, diagnostics).
    std::optional<int> requestInFlight() const;
    bool isPollScheduled() const;

    QVBuriedPoint();
    ~QVBuriedPoint() override;

  private:
    struct InFlight {
        int requestType = 0;
        std::uint64_t sequence = 0;
        platform::RunLoop::TaskId deadline = 0;
    };

    std::string nextRowId(std::string_view table);
    // The store without writing the waiting rows; opens it (and plays an earlier process's
    // journal into it) on first use.
    platform::KeyValueStore* openStore();
    // Every row recorded in the database, then the journals emptied.
    void settleRows();
    // The active journal is full: its rows go to the writer and recording moves to the
    // other journal once the rows that one held are written.
    void switchJournal();
    // The row goes to the journal, which keeps its texts until the writer has written it.
    void appendRow(const char* table, std::string_view json);
    // The address of a record: looked up once per network change.
    const std::string& cachedIPAddress();
    const std::string& cachedModelName();
    const std::string& cachedAppVersion();
    const std::string& cachedPackageName();
    void observeSystem();
    void startCycle();
    // On the batch queue, once every row recorded so far is written: the next batch is read
    // and encoded, then handed to sendPreparedBatch on the main loop.
    void prepareUpload(std::uint64_t sequence);
    // Sends the batch, or schedules the next look when it holds no event; dropped when the
    // upload it was read for is no longer awaited.
    void sendPreparedBatch(std::uint64_t sequence, PreparedBatch batch);
    // The rows of the accepted batch leave their tables on the writer, after the rows
    // written before; the next batch is read after that.
    void deleteUploadedRows();
    void send(int requestType, const std::string& url, const std::string& body);
    void clearInFlight();
    void requestTimedOut(std::uint64_t sequence);
    // A failed, refused or unreadable outcome of a request kind.
    void handleFailedOutcome(int requestType);
    // What follows an upload outcome: the authentication a new configuration asked for,
    // else the given kind after 10 s.
    void continueAfterUpload(int requestType);
    void callCompletion(bool success);

    std::shared_ptr<platform::KeyValueStore> store_;
    std::map<std::string, std::int64_t, std::less<>> nextRowIds_;
    // Shared with the writer, which reads the rows' texts from them.
    std::shared_ptr<QVBuriedPointJournal> journals_[2];
    // Per journal, the writer's number of the last batch holding its rows (0: none waiting).
    std::uint64_t journalBatches_[2] = {0, 0};
    int activeJournal_ = 0;
    // Rows in the active journal not yet given to the writer.
    std::vector<platform::KeyValueRowView> pending_;
    std::string recordText_;  // the event record being written, its room reused
    platform::RunLoop::TaskId flushTask_ = 0;
    // Module id to enabled, read from the module table on first use.
    std::optional<std::map<std::string, bool, std::less<>>> modules_;
    // The store with its tables, the journals (an earlier process's rows already written
    // from them) and the switches read from the store.
    struct PreparedStore {
        std::shared_ptr<platform::KeyValueStore> store;
        std::unique_ptr<QVBuriedPointJournal> journals[2];
        std::map<std::string, bool, std::less<>> modules;
    };
    static PreparedStore openLocalStore(const std::string& documents);
    std::future<PreparedStore> preparedStore_;
    std::optional<std::string> ipAddress_;
    std::optional<std::string> modelName_;
    std::optional<std::string> appVersion_;
    std::optional<std::string> packageName_;
    // The text of the event record between the fields that change from event to event,
    // with the values it was written from (main thread).
    struct RecordTemplate;
    std::shared_ptr<RecordTemplate> recordTemplate_;
    void makeRecordTemplate(const QVBuriedPointConfig& config, std::uint64_t configStamp,
                            std::uint64_t idsStamp, const std::string& system,
                            const std::string& screen);
    void writeRecordFromTemplate(std::string& out, const std::string& module,
                                 const std::string& eventId, const std::string& content);
    AddressSource addressSource_;
    struct Writer;
    // Last: it finishes its batches before the store goes. Shared with a batch being read,
    // which waits for the rows written before it.
    std::shared_ptr<Writer> writer_;
    std::shared_ptr<platform::DispatchQueue> batchQueue_;

    std::int64_t rid_ = 0;
    std::optional<std::string> ticket_;
    std::int64_t effectTime_ = 0;
    std::uint64_t uploadStrategy_ = 0;
    QVBuriedPointCompletedBlock buriedPointCompletedBlock_;
    std::vector<std::string> dataForKeyArray_;
    std::vector<std::string> viewDataForKeyArray_;

    std::optional<InFlight> inFlight_;
    std::uint64_t nextSequence_ = 1;
    platform::RunLoop::TaskId pollTask_ = 0;
    bool authenticateAfterUpload_ = false;
};
