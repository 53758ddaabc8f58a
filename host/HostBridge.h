#pragma once
// The library's side of the host: a registry of host methods keyed by class, method name and signature
// ("com/norvane/AnalyticsJNI", "trackEvent", "(Ljava/lang/String;Ljava/lang/String;)V"), called with
// plain C++ values. A method that is not registered is skipped, exactly as when a host lacks it: a
// yes/no query then counts as no, a text query as empty, and a request that waits for a result native
// gets HostResult::NO_HOST on the next frame instead of waiting for ever.
//
// Results that a host delivers (on any thread) are handed to the main loop: post() queues work, and
// the program calls drainResults() once at the start of each frame, which runs what was queued before
// the drain began; work posted while it runs waits for the next frame.
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace Host {

// A value passed to or returned by a host method: nothing (V), a yes/no (Z), an int (I) or a text (S).
using Value = std::variant<std::monostate, bool, int, std::string>;
using Args = std::vector<Value>;
// A host's implementation of one method. Runs on the caller's thread (the main thread) and must
// return at once; results that take time come back through the natives (host/Natives.h).
using Method = std::function<Value(const Args& args)>;

// The parameter and return types of a signature such as "(SSI)V" written out in full: 'S' text, 'I'
// int, 'Z' yes/no, 'V' nothing. valid is false for anything else.
struct Signature {
    std::vector<char> params;
    char ret = 'V';
    bool valid = false;
};
Signature parseSignature(const std::string& signature);
// True when the values have the types the signature lists, in order.
bool argsMatch(const Signature& signature, const Args& args);

// What a result native reported for a request.
struct HostResult {
    enum Kind { SUCCESS, FAILURE, PARTIAL, ANSWER };
    // Code of a result that no host can give: the method is not registered, so no result will come.
    static constexpr int NO_HOST = -1;
    Kind kind = FAILURE;
    std::string native;              // the native's name ("requestDocumentSuccess"), or "" for NO_HOST
    std::vector<std::string> texts;  // the native's text arguments, in order
    int code = 0;                    // error or status code (0 when the native carries none)
    bool flag = false;               // the native's yes/no argument, if any
    bool noHost() const { return code == NO_HOST; }
    // The i-th text argument, or "" when the native sent fewer.
    std::string text(size_t i) const { return i < texts.size() ? texts[i] : std::string(); }
};
// Called on the main thread with each result of a request: PARTIAL results (one per item of a list)
// any number of times, then exactly one SUCCESS, FAILURE or ANSWER.
using ResultHandler = std::function<void(const HostResult& result)>;

class HostBridge {
public:
    static HostBridge* getInstance();
    // Drops every registration, queued work and request in flight (tests).
    static void resetForTests();

    // Registers (or replaces) a method; the bridge keeps the function until it is unregistered.
    // False, logged, for a signature that is not of the form above.
    bool registerMethod(const std::string& cls, const std::string& name, const std::string& signature, Method method);
    void unregisterMethod(const std::string& cls, const std::string& name, const std::string& signature);
    void unregisterClass(const std::string& cls);
    bool hasMethod(const std::string& cls, const std::string& name, const std::string& signature) const;

    // Calls a method; false when it is not registered (logged once per method) or the arguments do not
    // match its signature (logged each time). result, when given, receives what the method returned.
    bool call(const std::string& cls, const std::string& name, const std::string& signature, const Args& args = {},
              Value* result = nullptr);
    // A yes/no query; false when it cannot be made.
    bool callBool(const std::string& cls, const std::string& name, const Args& args = {},
                  const std::string& signature = "()Z");
    // A text query; empty when it cannot be made.
    std::string callString(const std::string& cls, const std::string& name, const Args& args = {},
                           const std::string& signature = "()Ljava/lang/String;");

    // Calls a method whose result comes later through a result native of the same class (the table in
    // host/Natives.cpp says which natives answer which method). The handler is kept until the final
    // result and runs on the main thread. When the method is not registered (or the arguments do not
    // fit) the call is skipped and the handler gets a FAILURE with code NO_HOST on the next drain.
    // key: the texts by which the natives name the request (the storage natives repeat database,
    // collection and user id); results are matched to the oldest request in flight with that key.
    // Main thread only. Returns whether the host was called.
    bool request(const std::string& cls, const std::string& name, const std::string& signature, const Args& args,
                 std::vector<std::string> key, ResultHandler handler);
    // Requests waiting for a result (tests and diagnostics).
    size_t requestsInFlight() const;

    // Delivers a result native's report to the oldest matching request in flight (main thread; the
    // natives call it through post()). A result for no request in flight is logged and dropped.
    void resolve(const std::string& cls, const std::string& family, const std::vector<std::string>& key,
                 const HostResult& result);

    // --- The hand-off to the main loop ---------------------------------------------------------
    // Queues work for the next drain. Any thread.
    void post(std::function<void()> work);
    // Runs the work queued before this call, in order. The program calls it once at the start of
    // each frame, on the main thread. Returns how many items ran.
    size_t drainResults();
    size_t queuedCount() const;
    // Called (on the posting thread) after each post, so a program that sleeps while idle can wake
    // its loop. Set by the program; must be safe to call from any thread.
    void setWakeHook(std::function<void()> wake);

private:
    HostBridge() = default;
    struct Key {
        std::string cls, name, signature;
        bool operator<(const Key& o) const;
    };
    struct Entry {
        Method method;
        Signature signature;
    };
    struct Pending {
        std::string cls, family;
        std::vector<std::string> key;
        ResultHandler handler;
    };

    std::map<Key, Entry> methods_;
    std::set<Key> reportedMissing_;
    std::deque<Pending> inFlight_;
    mutable std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
    std::function<void()> wake_;
};

// The one bridge (HostBridge::getInstance()).
inline HostBridge* bridge() { return HostBridge::getInstance(); }

// The work of each frame's start: the host's results. The program's one call per frame.
inline size_t drainFrame() { return HostBridge::getInstance()->drainResults(); }

} // namespace Host
