// The conversation with the collector: authentication, batch upload and the 10 s cycle.
#include <random>

#include "QVBaseLib/QVBuriedPoint/QVBuriedPoint.h"
#include "QVBaseLib/QVBuriedPoint/QVBuriedPointAuthenticationBuilder.h"
#include "QVBaseLib/QVBuriedPoint/QVBuriedPointDataUploadBuilder.h"
#include "QVBaseLib/QVBuriedPoint/QVJsonHepler.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "platform/foundation/KeyValueStore.h"

namespace {

std::string textOrEmpty(const std::optional<std::string>& text) {
    return text ? *text : std::string();
}

// Gives -1 for a connection of another kind, which the answer handler then ignores.
int requestTypeOf(QVConnectionType type) {
    if (type == KQVBuriedPointAuthenticationConnectionType)
        return QVBuriedPointRequestTypeAuthentication;
    if (type == KQVBuriedPointUploadConnectionType) return QVBuriedPointRequestTypeUpload;
    return -1;
}

// The waiting rows of a table, oldest first, at most one batch (KQVBuriedPointMaxBatchCount
// rows within maxBytes of JSON, the first row whatever its size): only those rows are read.
// The collector refuses a batch beyond its bounds, and a refused batch is sent again, so no
// batch may be one: a content longer than is recorded now (a row of an earlier version) is
// cut.
nlohmann::json readBatch(platform::KeyValueStore* store, const char* table,
                         std::vector<std::string>& ids, std::size_t maxBytes) {
    // Cleared before the store check, so that ids and the returned array match even when there is
    // no store.
    ids.clear();
    nlohmann::json records = nlohmann::json::array();
    if (!store) return records;
    std::size_t bytes = 0;
    for (auto& item : store->getItems(table, KQVBuriedPointMaxBatchCount)) {
        if (item.value.is_object()) {
            auto content = item.value.find("content");
            if (content != item.value.end() && content->is_string())
                *content = QVBuriedPoint::recordedContent(content->get<std::string>());
        }
        // Counted after the cut, with one byte more for the separator. With a bound of 100 and
        // rows of 60, 30 and 20 bytes the sum runs 61, 92, 113, so the third row waits for a later
        // batch.
        bytes += item.value.dump().size() + 1;
        if (!ids.empty() && bytes > maxBytes) break;
        ids.push_back(std::move(item.id));
        records.push_back(std::move(item.value));
    }
    return records;
}

}  // namespace

void QVBuriedPoint::setupBuriedPointWithConfig(const QVBuriedPointConfig& config,
                                               QVBuriedPointCompletedBlock completion) {
    (void)config;  // the shared configuration is what the requests read
    auto client = sharedInstance();
    // The block is in place before the cycle starts, so the outcome of the first request already
    // goes to the new one.
    client->buriedPointCompletedBlock_ = std::move(completion);
    client->startCycle();
}

void QVBuriedPoint::startCycle() {
    // A look still scheduled from the previous cycle would otherwise fire beside the
    // authentication started here.
    if (pollTask_) platform::RunLoop::main().cancel(pollTask_);
    pollTask_ = 0;
    // This also holds while a batch is still being read and encoded, since that stage already
    // counts as an upload in flight. continueAfterUpload() picks the flag up when the upload ends.
    if (inFlight_ && inFlight_->requestType == QVBuriedPointRequestTypeUpload) {
        // Cancelling would leave the collector's view of that batch unknown; let it end.
        authenticateAfterUpload_ = true;
        return;
    }
    handleSendBuriedPointRequestEvent(QVBuriedPointRequestTypeAuthentication);
}

void QVBuriedPoint::handleSendBuriedPointRequestEvent(int requestType) {
    if (requestType == QVBuriedPointRequestTypeAuthentication) {
        handleBuriedPointAuthenticationRequestEvent();
    } else if (requestType == QVBuriedPointRequestTypeUpload) {
        handleBuriedpointUploadRequestAvailableEvent();
    }
}

std::int64_t QVBuriedPoint::handleGetRandomNumber() {
    static std::mt19937 engine{std::random_device{}()};
    // The remainder gives 0 to 10 inclusive: a draw of 25 becomes 3. The engine is seeded once and
    // keeps its state between calls.
    return static_cast<std::int64_t>(engine() % 11);
}

void QVBuriedPoint::handleBuriedPointAuthenticationRequestEvent() {
    auto& config = QVBuriedPointConfig::sharedInstance();
    auto builder = QVBuriedPointAuthenticationBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(textOrEmpty(config.rootUrl()), textOrEmpty(config.userId()),
                           textOrEmpty(config.appKey()), handleGetRandomNumber(),
                           KQVBuriedPointVersion);
    send(QVBuriedPointRequestTypeAuthentication, builder->requestURL(), builder->postData());
}

void QVBuriedPoint::handleBuriedpointUploadRequestAvailableEvent() {
    handleBuriedPointDataStartUploadRequestEvent();
}

void QVBuriedPoint::handleBuriedPointDataStartUploadRequestEvent() {
    // The rows of the running upload are still in the store, so a second start would read and send
    // the same ones again.
    if (inFlight_ && inFlight_->requestType == QVBuriedPointRequestTypeUpload) return;
    if (!openStore()) {
        handlePollingMethod(QVBuriedPointRequestTypeUpload);  // nothing can be read
        return;
    }
    // Reading and encoding a batch of a thousand rows takes longer than a frame: it runs on
    // the batch queue, and the upload counts as in flight from now on.
    clearInFlight();
    // No deadline is set at this stage; send() sets one when the request goes out. The sequence
    // number travels with the batch so that sendPreparedBatch() can tell whether it is still
    // wanted.
    InFlight flight;
    flight.requestType = QVBuriedPointRequestTypeUpload;
    flight.sequence = nextSequence_++;
    inFlight_ = flight;
    prepareUpload(flight.sequence);
}

void QVBuriedPoint::PreparedBatch::read(platform::KeyValueStore& store) {
    // The two tables have separate byte bounds, so a long list of page rows takes no room from the
    // data rows.
    data = readBatch(&store, KQVBuriedPointDataUploadTable, dataIds, KQVBuriedPointMaxBatchBytes);
    view = readBatch(&store, KQVBuriedPointViewTable, viewIds, KQVBuriedPointMaxBatchViewBytes);
}

// Must follow read(), whose arrays it turns into the upload fields. Each field is the JSON text
// passed through the builder's gzip step, or empty when the value cannot be written as JSON.
void QVBuriedPoint::PreparedBatch::encode(const nlohmann::json& publicRecord) {
    if (dataIds.empty()) return;  // nothing goes out
    auto field = [](const nlohmann::json& value) {
        auto bytes = QVJsonHepler::getJsonStringWithObject(value);
        return bytes ? QVBuriedPointDataUploadBuilder::handleGZipJsonDataStringEvent(*bytes)
                     : std::string();
    };
    dataField = field(data);
    publicField = field(publicRecord);
    if (!view.empty()) viewField = field(view);
    // The encoded fields replace the rows from here on, so their JSON is let go early. The id
    // lists stay, because they are needed once the collector has answered.
    data = nlohmann::json::array();
    view = nlohmann::json::array();
}

void QVBuriedPoint::sendPreparedBatch(std::uint64_t sequence, PreparedBatch batch) {
    // A batch whose place was taken by a newer request is dropped before it touches the id lists,
    // which may belong to that newer request. Its rows were not removed, so a later round can read
    // them again.
    if (!inFlight_ || inFlight_->sequence != sequence) return;
    // A plain reset is enough because the preparing stage has no deadline to cancel. It comes
    // first since both ways on from here may start another request: send() makes a new entry with
    // its own sequence, and the empty case goes on to authenticate or poll.
    inFlight_.reset();
    dataForKeyArray_ = std::move(batch.dataIds);
    viewDataForKeyArray_ = std::move(batch.viewIds);
    if (dataForKeyArray_.empty()) {
        // Page rows alone are never sent. A configuration that came meanwhile authenticates.
        continueAfterUpload(QVBuriedPointRequestTypeUpload);
        return;
    }
    auto builder = QVBuriedPointDataUploadBuilder::jsonBuilderWithSelfClass();
    builder->buildPostDataWithEncodedFields(
        textOrEmpty(QVBuriedPointConfig::sharedInstance().rootUrl()), rid_, KQVBuriedPointVersion,
        textOrEmpty(ticket_), batch.dataField, batch.publicField, batch.viewField);
    send(QVBuriedPointRequestTypeUpload, builder->requestURL(), builder->postData());
}

// Reads on the calling thread and replaces dataForKeyArray_, the same list that
// sendPreparedBatch() fills. Calling it while an upload is awaited would therefore change which
// ids belong to that upload.
nlohmann::json QVBuriedPoint::handleGetUploadDataArray() {
    return readBatch(keyValueStoreMgr().get(), KQVBuriedPointDataUploadTable, dataForKeyArray_,
                     KQVBuriedPointMaxBatchBytes);
}

nlohmann::json QVBuriedPoint::handleGetViewDataArray() {
    return readBatch(keyValueStoreMgr().get(), KQVBuriedPointViewTable, viewDataForKeyArray_,
                     KQVBuriedPointMaxBatchViewBytes);
}

// The builder is given plain JSON text here, whereas sendPreparedBatch() hands it fields that are
// already encoded. Without page rows the view text stays unset instead of becoming an empty array.
void QVBuriedPoint::handleBuriedPointDataUploadRequestEvent(const nlohmann::json& data,
                                                            const nlohmann::json& withPublic,
                                                            const nlohmann::json& withView) {
    auto dataBytes = QVJsonHepler::getJsonStringWithObject(data);
    auto publicBytes = QVJsonHepler::getJsonStringWithObject(withPublic);
    std::optional<std::string> viewBytes;
    if (withView.is_array() && !withView.empty())
        viewBytes = QVJsonHepler::getJsonStringWithObject(withView);
    auto builder = QVBuriedPointDataUploadBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(textOrEmpty(QVBuriedPointConfig::sharedInstance().rootUrl()), rid_,
                           KQVBuriedPointVersion, textOrEmpty(ticket_), dataBytes, publicBytes,
                           viewBytes);
    send(QVBuriedPointRequestTypeUpload, builder->requestURL(), builder->postData());
}

// Makes the new request the single one waited for, whichever kind was in flight before.
// Authentication and upload share one inFlight_ slot, and the type stored there decides which
// answer is accepted.
void QVBuriedPoint::send(int requestType, const std::string& url, const std::string& body) {
    const bool authentication = requestType == QVBuriedPointRequestTypeAuthentication;
    auto item = QVConnectionItem::connectionItem(url, body, weak_from_this());
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics());
    item->setConnectionType(authentication ? KQVBuriedPointAuthenticationConnectionType
                                           : KQVBuriedPointUploadConnectionType);
    clearInFlight();
    InFlight flight;
    flight.requestType = requestType;
    flight.sequence = nextSequence_++;
    // The deadline holds the client weakly, so a pending timeout does not keep it alive. The
    // scheduled look in handlePollingMethod() does hold it.
    std::weak_ptr<QVBuriedPoint> weakSelf = weak_from_this();
    const std::uint64_t sequence = flight.sequence;
    flight.deadline =
        platform::RunLoop::main().postDelayed(KQVBuriedPointRequestTimeout, [weakSelf, sequence] {
            if (auto self = weakSelf.lock()) self->requestTimedOut(sequence);
        });
    // Set before the item is handed over, so that an answer finds its entry however soon it comes.
    inFlight_ = flight;
    auto& dispatcher = QVNetInterface::sharedNetInterface();
    if (authentication) {
        dispatcher.addConnectionItem(item);
    } else {
        dispatcher.addConcurrentConnectionItem(item);
    }
}

// Cancels the deadline along with the entry. A deadline belonging to a finished request would do
// no harm to the next one, as its sequence no longer matches, but it would stay scheduled for
// nothing.
void QVBuriedPoint::clearInFlight() {
    if (inFlight_ && inFlight_->deadline) platform::RunLoop::main().cancel(inFlight_->deadline);
    inFlight_.reset();
}

// Reports an upload from the moment its batch starts being read, before anything has gone out on
// the network.
std::optional<int> QVBuriedPoint::requestInFlight() const {
    if (!inFlight_) return std::nullopt;
    return inFlight_->requestType;
}

bool QVBuriedPoint::isPollScheduled() const {
    return pollTask_ != 0 && platform::RunLoop::main().isScheduled(pollTask_);
}

void QVBuriedPoint::requestTimedOut(std::uint64_t sequence) {
    // The type alone would not do: if upload 7 has ended and upload 8 is waiting, the deadline of
    // 7 must not give up on 8.
    if (!inFlight_ || inFlight_->sequence != sequence) return;
    const int requestType = inFlight_->requestType;
    inFlight_->deadline = 0;  // this task is running
    // Emptied before the cancellation, so that a callback arriving from the cancelled item finds
    // nothing waiting and cannot count the same failure twice.
    inFlight_.reset();
    QVNetInterface::sharedNetInterface().cancelConnectionItem(
        requestType == QVBuriedPointRequestTypeAuthentication
            ? KQVBuriedPointAuthenticationConnectionType
            : KQVBuriedPointUploadConnectionType);
    handleFailedOutcome(requestType);
}

void QVBuriedPoint::qvConnectionItemRequestCanceled(const std::shared_ptr<QVConnectionItem>& item) {
    // A newer authentication replaced it, or the deadline gave up on it: the one in flight
    // (or the deadline) carries the cycle on.
    (void)item;
}

void QVBuriedPoint::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                     const std::optional<QVNetworkError>& error) {
    if (!item) return;
    const int requestType = requestTypeOf(item->connectionType());
    // Only one request of each kind is ever waited for; an answer nobody waits for (its
    // deadline passed) is stale.
    if (requestType < 0 || !inFlight_ || inFlight_->requestType != requestType) return;
    // Cleared before the answer is handled, because the handlers may start the next request and
    // that one needs the slot. It also stops the deadline from reporting a failure for a request
    // already answered.
    clearInFlight();
    if (error) {
        handleFailedOutcome(requestType);
        return;
    }
    std::optional<platform::Error> readError;
    auto reply = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData(), &readError);
    if (readError) {
        // An unreadable answer is a failed round, retried on the next tick.
        handleFailedOutcome(requestType);
        return;
    }
    if (requestType == QVBuriedPointRequestTypeAuthentication) {
        handleBuriedPointAuthenticationResponseDataEvent(reply);
    } else {
        handleBuriedPointUploadResponseDataEvent(reply);
    }
}

// Every failure is reported first and then leads to a further round. A failed authentication waits
// for the next tick, while a failed upload may go straight to an authentication that was asked for
// meanwhile. The rows of a failed upload are not deleted here.
void QVBuriedPoint::handleFailedOutcome(int requestType) {
    callCompletion(false);
    if (requestType == QVBuriedPointRequestTypeAuthentication) {
        handlePollingMethod(QVBuriedPointRequestTypeAuthentication);
    } else {
        continueAfterUpload(QVBuriedPointRequestTypeUpload);
    }
}

// Needs both status 1 and a "result" dictionary. A reply that is absent is treated as an empty
// object, so its status reads as 0 and it counts as refused. Acceptance does not call the
// completion; that is left to the upload that follows.
void QVBuriedPoint::handleBuriedPointAuthenticationResponseDataEvent(
    const std::optional<nlohmann::json>& reply) {
    using namespace QVSafety;
    const nlohmann::json dict = reply ? *reply : nlohmann::json::object();
    std::optional<nlohmann::json> result;
    if (longValueForKey(dict, "status", 0) == 1) result = dictionaryValueForKey(dict, "result");
    if (!result) {
        // Refused, or accepted without the ticket's "result": try again on the next tick.
        handlePollingMethod(QVBuriedPointRequestTypeAuthentication);
        // The retry is already scheduled at this point, so a completion that sets the client up
        // again finds it in pollTask_ and startCycle() cancels it.
        callCompletion(false);
        return;
    }
    rid_ = longValueForKey(dict, "rid", 0);
    uploadStrategy_ = unsignedIntegerValueForKey(dict, "strategy", 0);
    // The ticket can be missing even though "result" is there. It is then left out of the saved
    // parameters, and uploads send an empty text in its place.
    ticket_ = stringValueForKey(*result, "ticket", std::nullopt);
    effectTime_ = longValueForKey(*result, "effectTime", 0);
    nlohmann::json parameters = {
        {"rid", rid_},
        {"effectTime", effectTime_},
        {"strategy", uploadStrategy_},
    };
    if (ticket_) parameters["ticket"] = *ticket_;
    handleSaveBuriedPointParameterEvent(parameters);
    if (auto modules = dictionaryValueForKey(*result, "module")) {
        handleSaveBuriedPointSettingEvent(*modules);
    }
    // Comes last because the upload is built from rid_ and ticket_, which must be those of this
    // answer.
    handleSendBuriedPointRequestEvent(QVBuriedPointRequestTypeUpload);
}

void QVBuriedPoint::handleBuriedPointUploadResponseDataEvent(
    const std::optional<nlohmann::json>& reply) {
    const nlohmann::json dict = reply ? *reply : nlohmann::json::object();
    const std::int64_t status = QVSafety::longValueForKey(dict, "status", 0);
    if (status == 1) {
        callCompletion(true);
        // The deletion is given no ids, so it has to run before the two lists are emptied below.
        deleteUploadedRows();
        dataForKeyArray_.clear();
        viewDataForKeyArray_.clear();
        continueAfterUpload(QVBuriedPointRequestTypeUpload);
    } else if (status == -2) {
        callCompletion(false);
        // An authentication is scheduled next anyway, so a pending wish for one is already met.
        // Left set, the flag would cause another right after the following upload.
        authenticateAfterUpload_ = false;
        handlePollingMethod(QVBuriedPointRequestTypeAuthentication);
    } else {
        callCompletion(false);
        continueAfterUpload(QVBuriedPointRequestTypeUpload);
    }
}

void QVBuriedPoint::continueAfterUpload(int requestType) {
    // The flag works once and takes precedence over requestType: the authentication starts at once
    // instead of after the polling interval.
    if (authenticateAfterUpload_) {
        authenticateAfterUpload_ = false;
        handleSendBuriedPointRequestEvent(QVBuriedPointRequestTypeAuthentication);
        return;
    }
    handlePollingMethod(requestType);
}

// Both saves below go to the writer in turn, so the collector's answer does not wait for
// the rows it is writing; whatever reads the store afterwards waits for them.
void QVBuriedPoint::handleSaveBuriedPointParameterEvent(const nlohmann::json& parameters) {
    if (!parameters.is_object() || parameters.empty()) return;
    nlohmann::json saved = nlohmann::json::object();
    // Nulls, booleans, arrays and objects are dropped, since the writer below stores numbers and
    // strings.
    for (const auto& [key, value] : parameters.items())
        if (value.is_number() || value.is_string()) saved[key] = value;
    if (saved.empty()) return;
    // The lambda owns its copy, because the write may run after the caller's parameters are gone.
    writeInTurn([saved = std::move(saved)](platform::KeyValueStore& store) {
        for (const auto& [key, value] : saved.items()) {
            if (value.is_number()) {
                store.putNumber(KQVBuriedPointAuthenticationParameterTable, key, value);
            } else {
                store.putString(KQVBuriedPointAuthenticationParameterTable, key,
                                value.get<std::string>());
            }
        }
    });
}

void QVBuriedPoint::handleSaveBuriedPointSettingEvent(const nlohmann::json& modules) {
    if (!modules.is_object() || modules.empty() || !openStore()) return;
    nlohmann::json saved = nlohmann::json::object();
    for (const auto& [module, value] : modules.items()) {
        // A truth value may come as a number, a boolean or a numeric text.
        auto number = value.is_string() ? QVSafety::numberFromValue(value) : std::optional(value);
        // Nulls, arrays and objects end here, as does text that gives no number. The other modules
        // of the same answer are still saved.
        if (!number || !(number->is_number() || number->is_boolean())) continue;
        // The table gets the value as it came, while the switch in memory is reduced to on or off:
        // 2 and true are on, 0 is off. Memory changes at once, ahead of the queued write.
        saved[module] = *number;
        // The gate reads the switches from memory once they were read.
        if (modules_) {
            (*modules_)[module] =
                number->is_boolean() ? number->get<bool>() : number->get<double>() != 0;
        }
    }
    if (saved.empty()) return;
    writeInTurn([saved = std::move(saved)](platform::KeyValueStore& store) {
        for (const auto& [module, number] : saved.items())
            store.putNumber(KQVBuriedPointAuthenticationTable, module, number);
    });
}

void QVBuriedPoint::handlePollingMethod(int requestType) {
    // An unknown type leaves a look that is already scheduled untouched.
    if (requestType != QVBuriedPointRequestTypeAuthentication &&
        requestType != QVBuriedPointRequestTypeUpload) {
        return;
    }
    auto& loop = platform::RunLoop::main();
    // Keeps a single look scheduled; without this, each failed round could add another chain of
    // polling.
    if (pollTask_) loop.cancel(pollTask_);
    auto self = shared_from_this();  // the scheduled look holds the client
    pollTask_ = loop.postDelayed(KQVBuriedPointPollingInterval, [self, requestType] {
        // Reset first, because the request started next may schedule a new look and must not
        // cancel the task that is running.
        self->pollTask_ = 0;
        self->handleSendBuriedPointRequestEvent(requestType);
    });
}

void QVBuriedPoint::callCompletion(bool success) {
    if (!buriedPointCompletedBlock_) return;
    auto completion = buriedPointCompletedBlock_;  // it may replace itself
    // The dictionary passed on is empty for success and failure alike, so the flag is all the
    // block learns.
    completion(success, nlohmann::json::object());
}
