#pragma once
// The cloud document store as a queue: one request at a time goes to the host, its answer is matched
// by database, collection and user id, handed to the requester's delegate, and then the next request
// goes out. Also the conversions between flat text maps and their JSON text.
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/PlatformUtils.h"

class Ref;

using App42StorageError = int;
using App42Document = std::map<std::string, std::string>;

enum App42StorageRequestType { APP42_STORAGE_GET = 0, APP42_STORAGE_SAVE = 1 };

// What a requester hears about its request. Runs on the main loop, before the next request is sent, so
// it may queue a new request from inside.
class App42StorageDelegate {
public:
    virtual ~App42StorageDelegate() = default;
    virtual void getDocumentSuccess(std::string db, std::string collection, std::string userId, App42Document document) {}
    virtual void getDocumentFailure(std::string db, std::string collection, std::string userId, App42StorageError error) {}
    virtual void saveDocumentSuccess(std::string db, std::string collection, std::string userId, App42Document document) {}
    virtual void saveDocumentFailure(std::string db, std::string collection, std::string userId, App42StorageError error) {}
};

// One queued request. Holds a reference to a reference-counted delegate while it lives; other delegates
// must outlive their requests.
struct App42StorageRequest {
    App42StorageRequest(App42StorageRequestType type, App42StorageDelegate* delegate, std::string db,
                        std::string collection, std::string userId, App42Document document = {});
    ~App42StorageRequest();
    App42StorageRequest(const App42StorageRequest&) = delete;
    App42StorageRequest& operator=(const App42StorageRequest&) = delete;

    App42StorageRequestType type;
    App42StorageDelegate* delegate;
    std::string db, collection, userId;
    App42Document document;

private:
    const Ref* held_ = nullptr; // the reference this request took, if any
};

class App42Storage {
public:
    // Created on first use, never destroyed.
    static App42Storage* getInstance();
    // Cancels everything and forgets the state (tests).
    static void resetForTests();

    // Queue operations; the queue copies the document. Main loop.
    void requestDocument(std::string db, std::string collection, App42StorageDelegate* delegate);
    void requestDocumentWithUserId(std::string db, std::string collection, std::string userId,
                                   App42StorageDelegate* delegate);
    void saveDocument(std::string db, std::string collection, App42Document document, App42StorageDelegate* delegate);
    // The saved copy carries "userid" = userId.
    void saveDocumentWithUserId(std::string db, std::string collection, std::string userId, App42Document document,
                                App42StorageDelegate* delegate);
    // Takes ownership of the request and appends it.
    void addRequest(App42StorageRequest* request);
    void updateQueue();
    void releaseCurrentRequest();
    // Drops the current and every queued request without telling any delegate.
    void cancelAllRequests();

    // Results of the request in flight (main loop; the host bridge hands them over). A result whose
    // names do not match the request in flight is logged and ignored.
    void requestDocumentSuccess(std::string db, std::string collection, std::string userId, App42Document document);
    void requestDocumentFailure(std::string db, std::string collection, std::string userId, App42StorageError error);
    void saveDocumentSuccess(std::string db, std::string collection, std::string userId, App42Document document);
    void saveDocumentFailure(std::string db, std::string collection, std::string userId, App42StorageError error);

    // Host calls; the save sends the document as JSON text.
    void nativeRequestDocument(std::string db, std::string collection, std::string userId);
    void nativeSaveDocument(std::string db, std::string collection, std::string userId, App42Document document);

    // Requests queued behind the one in flight, and whether one is in flight (tests, diagnostics).
    size_t queuedCount();
    bool hasCurrentRequest();

    static std::string mapToJSONString(const App42Document& map);
    static std::string vectorToJSONString(const std::vector<std::string>& vector);
    static App42Document jsonStringToMap(const std::string& json);
    static std::vector<std::string> jsonStringToVector(const std::string& json);

private:
    App42Storage() = default;
    // Takes the current request if it matches, else null (and it stays in flight).
    std::unique_ptr<App42StorageRequest> takeMatching(const std::string& db, const std::string& collection,
                                                      const std::string& userId);

    Platform_Utils::Mutex mutex_;
    std::deque<std::unique_ptr<App42StorageRequest>> queue_;
    std::unique_ptr<App42StorageRequest> current_;
    bool delivering_ = false;
};
