/*
 * Routes calls to host functions found by class, method name and signature text, and pairs results
 * that come later with the requests waiting for them. request() records a pending entry and then
 * goes through call(); a result native posts work, drainResults() runs it on the main thread, and
 * that work calls resolve(), which finds the entry and runs its handler. The mutex covers the
 * queue and the wake hook; the method map and the in-flight list rely on main-thread use instead.
 */
#include "host/HostBridge.h"

#include <tuple>
#include <utility>

#include "engine/platform/Log.h"
#include "host/Natives.h"

namespace Host {

Signature parseSignature(const std::string& text) {
    Signature sig;
    if (text.size() < 3 || text[0] != '(') return sig;
    size_t i = 1;
    // Reads one type at i and moves past it; on failure both out and i stay as they were.
    auto type = [&](char& out) {
        if (i >= text.size()) return false;
        char c = text[i];
        if (c == 'I' || c == 'Z' || c == 'V') {
            out = c;
            ++i;
            return true;
        }
        static const std::string STRING = "Ljava/lang/String;";
        if (text.compare(i, STRING.size(), STRING) == 0) {
            out = 'S';
            i += STRING.size();
            return true;
        }
        return false;
    };
    while (i < text.size() && text[i] != ')') {
        char t = 0;
        // V is accepted only as a return type, so "(V)V" is invalid.
        if (!type(t) || t == 'V') return sig;
        sig.params.push_back(t);
    }
    if (i >= text.size()) return sig;
    ++i; // ')'
    // Text left after the return type, as in "()VV", also makes the signature invalid.
    if (!type(sig.ret) || i != text.size()) return sig;
    sig.valid = true;
    return sig;
}

bool argsMatch(const Signature& signature, const Args& args) {
    if (args.size() != signature.params.size()) return false;
    for (size_t i = 0; i < args.size(); ++i) {
        const char t = signature.params[i];
        // The variant must hold the exact type: a bool is not taken for an I, nor an int for a Z.
        if ((t == 'S' && !std::holds_alternative<std::string>(args[i])) ||
            (t == 'I' && !std::holds_alternative<int>(args[i])) || (t == 'Z' && !std::holds_alternative<bool>(args[i])))
            return false;
    }
    return true;
}

bool HostBridge::Key::operator<(const Key& o) const {
    return std::tie(cls, name, signature) < std::tie(o.cls, o.name, o.signature);
}

namespace {
HostBridge*& instance() {
    static HostBridge* bridge = nullptr;
    return bridge;
}
} // namespace

HostBridge* HostBridge::getInstance() {
    if (!instance()) instance() = new HostBridge();
    return instance();
}

void HostBridge::resetForTests() {
    HostBridge* b = getInstance();
    std::lock_guard<std::mutex> lock(b->queueMutex_);
    b->methods_.clear();
    b->reportedMissing_.clear();
    b->inFlight_.clear();
    b->queue_.clear();
    b->wake_ = nullptr;
    resetNativesForTests();
}

bool HostBridge::registerMethod(const std::string& cls, const std::string& name, const std::string& signature,
                                Method method) {
    Signature sig = parseSignature(signature);
    if (!sig.valid || cls.empty() || name.empty() || !method) {
        Log::print("Host: method %s.%s %s refused (bad signature or no body)", cls.c_str(), name.c_str(),
                   signature.c_str());
        return false;
    }
    Key key{cls, name, signature};
    methods_[key] = Entry{std::move(method), std::move(sig)};
    // Forgets an earlier report, so a miss is logged again if the method is later unregistered and
    // called.
    reportedMissing_.erase(key);
    return true;
}

void HostBridge::unregisterMethod(const std::string& cls, const std::string& name, const std::string& signature) {
    methods_.erase(Key{cls, name, signature});
}

void HostBridge::unregisterClass(const std::string& cls) {
    for (auto it = methods_.begin(); it != methods_.end();) it = it->first.cls == cls ? methods_.erase(it) : ++it;
}

bool HostBridge::hasMethod(const std::string& cls, const std::string& name, const std::string& signature) const {
    return methods_.count(Key{cls, name, signature}) != 0;
}

bool HostBridge::call(const std::string& cls, const std::string& name, const std::string& signature,
                      const Args& args, Value* result) {
    Key key{cls, name, signature};
    auto it = methods_.find(key);
    if (it == methods_.end()) {
        // insert() tells whether the key is new, which limits the log to the first miss.
        if (reportedMissing_.insert(key).second)
            Log::print("Host: %s.%s %s is not available; the call is skipped", cls.c_str(), name.c_str(),
                       signature.c_str());
        return false;
    }
    if (!argsMatch(it->second.signature, args)) {
        Log::print("Host: %s.%s called with arguments that do not fit %s; skipped", cls.c_str(), name.c_str(),
                   signature.c_str());
        return false;
    }
    // A copy, so a method that unregisters itself does not pull the function from under its own call.
    Method method = it->second.method;
    Value v = method(args);
    if (result) *result = std::move(v);
    return true;
}

bool HostBridge::callBool(const std::string& cls, const std::string& name, const Args& args,
                          const std::string& signature) {
    Value v;
    if (!call(cls, name, signature, args, &v)) return false;
    // call() does not compare the returned value with the signature's return type, so a value of
    // another type counts as no here.
    const bool* b = std::get_if<bool>(&v);
    return b && *b;
}

std::string HostBridge::callString(const std::string& cls, const std::string& name, const Args& args,
                                   const std::string& signature) {
    Value v;
    if (!call(cls, name, signature, args, &v)) return {};
    const std::string* s = std::get_if<std::string>(&v);
    return s ? *s : std::string();
}

bool HostBridge::request(const std::string& cls, const std::string& name, const std::string& signature,
                         const Args& args, std::vector<std::string> key, ResultHandler handler) {
    const std::string family = requestFamily(cls, name);
    // In flight before the call, so a host that answers at once (still inside call) finds it.
    inFlight_.push_back(Pending{cls, family, key, handler});
    if (call(cls, name, signature, args)) return true;
    // Skipped: no result will ever come, so the caller hears so on the next frame.
    for (auto it = inFlight_.end(); it != inFlight_.begin();) {
        // Searching from the back removes the entry just added; an older request with the same key
        // keeps waiting.
        --it;
        if (it->cls == cls && it->family == family && it->key == key) {
            inFlight_.erase(it);
            break;
        }
    }
    // The handler goes through the queue so that it does not run inside request(); the caller sees
    // the false return first.
    post([handler, name] {
        HostResult r;
        r.kind = HostResult::FAILURE;
        r.code = HostResult::NO_HOST;
        r.texts = {name};
        if (handler) handler(r);
    });
    return false;
}

size_t HostBridge::requestsInFlight() const { return inFlight_.size(); }

void HostBridge::resolve(const std::string& cls, const std::string& family, const std::vector<std::string>& key,
                         const HostResult& result) {
    for (auto it = inFlight_.begin(); it != inFlight_.end(); ++it) {
        if (it->cls != cls || it->family != family || it->key != key) continue;
        // Copied before the erase, which destroys the entry. A final result leaves the list before
        // its handler runs, so the handler can start a new request with the same key.
        ResultHandler handler = it->handler;
        if (result.kind != HostResult::PARTIAL) inFlight_.erase(it);
        if (handler) handler(result);
        return;
    }
    Log::print("Host: %s.%s arrived for no request in flight; dropped", cls.c_str(), result.native.c_str());
}

void HostBridge::post(std::function<void()> work) {
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        queue_.push_back(std::move(work));
        // Copied under the lock and called after its release, so the hook may itself use the
        // queue.
        wake = wake_;
    }
    if (wake) wake();
}

size_t HostBridge::drainResults() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Swapping empties the queue in one step, and the lock is free while the work runs, so
        // that work can call post().
        batch.swap(queue_);
    }
    for (auto& work : batch)
        if (work) work();
    return batch.size();
}

size_t HostBridge::queuedCount() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return queue_.size();
}

void HostBridge::setWakeHook(std::function<void()> wake) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    wake_ = std::move(wake);
}

} // namespace Host
