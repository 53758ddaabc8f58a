/*
 * Runs document loads and saves against the host in the order they were queued. addRequest
 * appends, updateQueue moves the front request into current_ and starts its host call, and the
 * call-back ends in one of four result methods, which tell the delegate, release the request and
 * call updateQueue again. mutex_ guards queue_ and current_ and is let go before host calls,
 * delegate calls and request destructors, because these can come back into the queue. The JSON
 * helpers turn documents into the text the host takes and back.
 */
#include "account/App42Storage.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>

#include "account/App42User.h"
#include "engine/core/Ref.h"
#include "engine/platform/JsonUtil.h"
#include "engine/platform/Log.h"
#include "host/HostBridge.h"
#include "host/Natives.h"

namespace {

// A delegate that is also an engine object stays alive while its request waits; one that nobody owns
// (a singleton made with new) is left alone, as KeepAlive does.
const Ref* heldRef(App42StorageDelegate* delegate) {
    // A cast across from the delegate interface to Ref. It gives null for a null delegate and for
    // one that is not a Ref, and both then go without a held reference.
    const Ref* r = dynamic_cast<const Ref*>(delegate);
    return r && r->referenceCount() > 0 ? r : nullptr;
}

// JNI method descriptors: three or four string parameters and no return value. The number of
// strings has to agree with the argument list of the call that uses it.
constexpr const char* SIG_SSS_VOID = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
constexpr const char* SIG_SSSS_VOID =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

// An index past the end reads as empty text. With three texts, index 3 gives "", which
// jsonStringToMap turns into an empty document.
std::string text(const std::vector<std::string>& texts, size_t i) { return i < texts.size() ? texts[i] : std::string(); }

std::string compact(const rapidjson::Value& v) {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    v.Accept(writer);
    return std::string(out.GetString(), out.GetSize());
}

// A member's text: strings as they are, integers in full, other numbers with six significant digits,
// anything else as its compact JSON.
std::string valueText(const rapidjson::Value& v) {
    // The explicit length keeps text that contains a zero character whole.
    if (v.IsString()) return std::string(v.GetString(), v.GetStringLength());
    // Signed comes first and covers negative numbers; the unsigned test then catches values above
    // 9223372036854775807, which would otherwise be rounded by the %g branch.
    if (v.IsInt64()) return std::to_string(v.GetInt64());
    if (v.IsUint64()) return std::to_string(v.GetUint64());
    if (v.IsNumber()) {
        char buf[32];
        // 1234567.5 becomes "1.23457e+06", and 3.0, which is parsed as a double, becomes "3".
        std::snprintf(buf, sizeof buf, "%g", v.GetDouble());
        return buf;
    }
    // Reached by true, false, null, arrays and objects: true becomes "true", and a nested object
    // becomes its JSON text.
    return compact(v);
}

} // namespace

App42StorageRequest::App42StorageRequest(App42StorageRequestType t, App42StorageDelegate* d, std::string database,
                                         std::string coll, std::string user, App42Document doc)
    : type(t), delegate(d), db(std::move(database)), collection(std::move(coll)), userId(std::move(user)),
      document(std::move(doc)), held_(heldRef(d)) {
    // Taken at construction, so the delegate is held while the request waits in the queue as well
    // as while it is in flight.
    if (held_) held_->retain();
}

App42StorageRequest::~App42StorageRequest() {
    // Goes by the choice stored at construction and does not test the count again: a delegate that
    // was not retained then is not released now, even if it has gained an owner since.
    if (held_) held_->release();
}

App42Storage* App42Storage::getInstance() {
    static App42Storage* instance = new App42Storage();
    return instance;
}

void App42Storage::resetForTests() {
    App42Storage* s = getInstance();
    s->cancelAllRequests();
}

void App42Storage::requestDocument(std::string db, std::string collection, App42StorageDelegate* delegate) {
    // The user is fixed when the request is queued, not when it is sent, so a change of user while
    // it waits does not redirect it. An empty identifier is queued as well and fails when its turn
    // comes.
    requestDocumentWithUserId(std::move(db), std::move(collection), App42User::getInstance()->getStorageIdentifier(),
                              delegate);
}

void App42Storage::requestDocumentWithUserId(std::string db, std::string collection, std::string userId,
                                             App42StorageDelegate* delegate) {
    addRequest(new App42StorageRequest(APP42_STORAGE_GET, delegate, std::move(db), std::move(collection),
                                       std::move(userId)));
}

void App42Storage::saveDocument(std::string db, std::string collection, App42Document document,
                                App42StorageDelegate* delegate) {
    saveDocumentWithUserId(std::move(db), std::move(collection), App42User::getInstance()->getStorageIdentifier(),
                           std::move(document), delegate);
}

void App42Storage::saveDocumentWithUserId(std::string db, std::string collection, std::string userId,
                                          App42Document document, App42StorageDelegate* delegate) {
    // Replaces a "userid" the caller may have put in, and has to come before userId is moved into
    // the request below.
    document["userid"] = userId;
    addRequest(new App42StorageRequest(APP42_STORAGE_SAVE, delegate, std::move(db), std::move(collection),
                                       std::move(userId), std::move(document)));
}

void App42Storage::addRequest(App42StorageRequest* request) {
    // A null request is ignored and does not start the queue.
    if (!request) return;
    mutex_.lock();
    queue_.emplace_back(request);
    // Unlocked first because updateQueue takes the same mutex itself.
    mutex_.unlock();
    updateQueue();
}

// Starts the next request if none is in flight and does nothing otherwise, so it can be called
// after a change to the queue without checking first.
void App42Storage::updateQueue() {
    Log::print("Updating queue");
    mutex_.lock();
    if (current_ || queue_.empty()) {
        mutex_.unlock();
        return;
    }
    // Setting current_ under the lock claims the slot: a nested call sees it taken and leaves the
    // rest of the queue waiting.
    current_ = std::move(queue_.front());
    queue_.pop_front();
    // Copies: a result delivered during the host call may already release the request.
    const App42StorageRequestType type = current_->type;
    const std::string db = current_->db, collection = current_->collection, userId = current_->userId;
    const App42Document document = current_->document;
    mutex_.unlock();
    Log::print("Processing next request");
    if (type == APP42_STORAGE_GET) {
        Log::print("Next request is get");
        // Without a user id the host is not asked. The failure method is called directly with code
        // 0; it finds this request in current_, tells the delegate and moves the queue on. Saves
        // are treated the same way below.
        if (!userId.empty()) nativeRequestDocument(db, collection, userId);
        else requestDocumentFailure(db, collection, userId, 0);
    } else {
        Log::print("Next request is save");
        if (!userId.empty()) nativeSaveDocument(db, collection, userId, document);
        else saveDocumentFailure(db, collection, userId, 0);
    }
}

// Ends the request in flight and starts the next one. current_ is already empty when the request
// is destroyed, so a request queued from a destructor can start at once, and the updateQueue call
// that follows then finds the slot taken and returns.
void App42Storage::releaseCurrentRequest() {
    mutex_.lock();
    std::unique_ptr<App42StorageRequest> done = std::move(current_);
    mutex_.unlock();
    done.reset(); // outside the lock: dropping a delegate's last reference may run its destructor
    updateQueue();
}

// The requests are moved into locals and destroyed at the closing brace, after the unlock, because
// releasing a delegate may run code that uses this queue. An answer that arrives with nothing in
// flight is then dropped by the result methods.
void App42Storage::cancelAllRequests() {
    mutex_.lock();
    std::unique_ptr<App42StorageRequest> current = std::move(current_);
    std::deque<std::unique_ptr<App42StorageRequest>> queued = std::move(queue_);
    // A moved-from deque is valid but its content is unspecified, so it is emptied explicitly.
    queue_.clear();
    mutex_.unlock();
}

size_t App42Storage::queuedCount() {
    std::lock_guard<Platform_Utils::Mutex> lock(mutex_);
    return queue_.size();
}

bool App42Storage::hasCurrentRequest() {
    std::lock_guard<Platform_Utils::Mutex> lock(mutex_);
    return current_ != nullptr;
}

// The four result entry points differ only in their log line and the delegate operation they call.
#define APP42_RESULT(FN, LOGTEXT, KIND, ARGTYPE, ARG, DELEGATE_FN)                                             \
    void App42Storage::FN(std::string db, std::string collection, std::string userId, ARGTYPE ARG) {           \
        Log::print(LOGTEXT);                                                                                   \
        mutex_.lock();                                                                                         \
        if (!current_) {                                                                                       \
            mutex_.unlock();                                                                                   \
            return;                                                                                            \
        }                                                                                                      \
        if (current_->type != KIND || current_->db != db || current_->collection != collection ||              \
            current_->userId != userId) {                                                                      \
            mutex_.unlock();                                                                                   \
            Log::print("Storage result for %s/%s of another request; ignored", db.c_str(), collection.c_str()); \
            return;                                                                                            \
        }                                                                                                      \
        App42StorageDelegate* delegate = current_->delegate;                                                   \
        App42StorageRequest* request = current_.get();                                                         \
        mutex_.unlock();                                                                                       \
        if (delegate) delegate->DELEGATE_FN(db, collection, userId, ARG);                                      \
        mutex_.lock();                                                                                         \
        const bool still = current_.get() == request; /* the delegate may have cancelled everything */        \
        mutex_.unlock();                                                                                       \
        if (still) releaseCurrentRequest();                                                                    \
        else updateQueue();                                                                                    \
    }

// The request type is compared too, which tells a save's answer from a load's for the same names.
// The request stays in current_ while the delegate runs, so its held reference lasts through the
// call and whatever the delegate queues has to wait. For example, a delegate that queues a save
// from getDocumentSuccess finds the load still current; releaseCurrentRequest then sends that save
// if nothing is ahead of it.
APP42_RESULT(requestDocumentSuccess, "Request success", APP42_STORAGE_GET, App42Document, document, getDocumentSuccess)
APP42_RESULT(requestDocumentFailure, "Request fail", APP42_STORAGE_GET, App42StorageError, error, getDocumentFailure)
APP42_RESULT(saveDocumentSuccess, "Save success", APP42_STORAGE_SAVE, App42Document, document, saveDocumentSuccess)
APP42_RESULT(saveDocumentFailure, "Save fail", APP42_STORAGE_SAVE, App42StorageError, error, saveDocumentFailure)
#undef APP42_RESULT

void App42Storage::nativeRequestDocument(std::string db, std::string collection, std::string userId) {
    // With no host the failure is reported under the captured names, which match the request in
    // flight. Other results go by the names they carry, so an answer for different names is
    // recognised and ignored.
    Host::HostBridge::getInstance()->request(
        Host::STORAGE_CLASS, "requestDocument", SIG_SSS_VOID, {db, collection, userId}, {db, collection, userId},
        [db, collection, userId](const Host::HostResult& r) {
            App42Storage* s = App42Storage::getInstance();
            if (r.kind == Host::HostResult::SUCCESS)
                s->requestDocumentSuccess(text(r.texts, 0), text(r.texts, 1), text(r.texts, 2),
                                          jsonStringToMap(text(r.texts, 3)));
            else if (r.noHost())
                s->requestDocumentFailure(db, collection, userId, r.code);
            else
                s->requestDocumentFailure(text(r.texts, 0), text(r.texts, 1), text(r.texts, 2), r.code);
        });
}

void App42Storage::nativeSaveDocument(std::string db, std::string collection, std::string userId,
                                      App42Document document) {
    // The document travels as one JSON string, the fourth argument, and the fourth text of a
    // successful answer is parsed back into a document. Names are handled as in
    // nativeRequestDocument.
    Host::HostBridge::getInstance()->request(
        Host::STORAGE_CLASS, "saveDocument", SIG_SSSS_VOID, {db, collection, userId, mapToJSONString(document)},
        {db, collection, userId}, [db, collection, userId](const Host::HostResult& r) {
            App42Storage* s = App42Storage::getInstance();
            if (r.kind == Host::HostResult::SUCCESS)
                s->saveDocumentSuccess(text(r.texts, 0), text(r.texts, 1), text(r.texts, 2),
                                       jsonStringToMap(text(r.texts, 3)));
            else if (r.noHost())
                s->saveDocumentFailure(db, collection, userId, r.code);
            else
                s->saveDocumentFailure(text(r.texts, 0), text(r.texts, 1), text(r.texts, 2), r.code);
        });
}

// Values are written as JSON strings, so a stored 5 goes out as "5" in quotes. Members follow the
// key order of the map, and an empty map gives {}.
std::string App42Storage::mapToJSONString(const App42Document& map) {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    writer.StartObject();
    for (const auto& [k, v] : map) {
        // Passing the sizes keeps embedded zero characters, which the writer escapes.
        writer.Key(k.data(), rapidjson::SizeType(k.size()));
        writer.String(v.data(), rapidjson::SizeType(v.size()));
    }
    writer.EndObject();
    return std::string(out.GetString(), out.GetSize());
}

// Keeps the order of the elements and writes them as JSON strings; an empty vector gives [].
std::string App42Storage::vectorToJSONString(const std::vector<std::string>& vector) {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    writer.StartArray();
    for (const auto& v : vector) writer.String(v.data(), rapidjson::SizeType(v.size()));
    writer.EndArray();
    return std::string(out.GetString(), out.GetSize());
}

// Flattens one level: {"n":5,"ok":true} gives n = "5" and ok = "true", and a nested object stays
// JSON text. The original types are lost, so writing the map back quotes these values.
App42Document App42Storage::jsonStringToMap(const std::string& json) {
    App42Document out;
    rapidjson::Document d;
    d.Parse(json.data(), json.size());
    // Broken JSON and JSON that is not an object both give an empty map, which the caller cannot
    // tell from an empty object.
    if (d.HasParseError() || !d.IsObject()) return out;
    JsonUtil::forEachMember(d, [&](const rapidjson::Value& name, const rapidjson::Value& value) {
        out[std::string(name.GetString(), name.GetStringLength())] = valueText(value);
    });
    return out;
}

// Elements are converted as in jsonStringToMap: [1,"a",null] gives "1", "a" and "null". Text that
// is not a JSON array gives an empty vector.
std::vector<std::string> App42Storage::jsonStringToVector(const std::string& json) {
    std::vector<std::string> out;
    rapidjson::Document d;
    d.Parse(json.data(), json.size());
    if (d.HasParseError() || !d.IsArray()) return out;
    for (const auto& v : d.GetArray()) out.push_back(valueText(v));
    return out;
}
