/*
 * Keeps the account as a map of text values that is changed in memory, mirrored to the settings
 * store and sent to the cloud. After a log-in, syncAfterLogin fetches the cloud copy, trySync
 * merges the local coins and pack priorities into it, and the save that follows ends the merge.
 * Storage results schedule a follow-up for a later frame, which updates the flags or tries again.
 * Fetches and saves share one back-off, so a success of either restarts the waits at 1 second.
 */
#include "account/TGAccount.h"

#include <charconv>

#include "account/App42User.h"
#include "account/Coins.h"
#include "account/Pack.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"

namespace Common {
namespace {

TGAccount* g_account = nullptr;

// Accepts the text only if all of it is a number. For "12x" it returns false although out already
// holds 12, so callers must not use out after a failure.
template <typename T>
bool parse(const std::string& text, T& out) {
    if (text.empty()) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

bool loggedIn() { return App42User::getInstance()->isLoggedIn(); }

} // namespace

TGAccount* TGAccount::getInstance() {
    if (!g_account) {
        g_account = new TGAccount();
        g_account->retain(); // the process owns it
    }
    return g_account;
}

void TGAccount::resetForTests() {
    if (g_account) {
        // The retry callbacks capture this, so they are removed before the reference is given up.
        g_account->unscheduleAllSelectors();
        g_account->release();
    }
    g_account = nullptr;
}

// A logged-in user's balance is on this device in the mirror: without reading it at start the account
// would read as empty until the next fetch, and the first coins earned would overwrite the cloud's.
TGAccount::TGAccount() {
    // The node belongs to no scene, so it enters by itself to let its scheduled callbacks run.
    onEnter();
    if (!loggedIn()) return;
    const std::string mirror = Settings::getInstance()->getString(DATA_KEY, "");
    if (!mirror.empty()) document_ = App42Storage::jsonStringToMap(mirror);
}

template <typename T>
T TGAccount::getValueForKey(const char* key, T def) const {
    auto it = document_.find(key);
    if (it == document_.end()) return def;
    T value{};
    return parse(it->second, value) ? value : def;
}

template <typename T>
void TGAccount::setValueForKey(const char* key, T value) {
    document_[key] = std::to_string(value);
}

// The templates are defined in this source file, so a further value type needs its own
// instantiation here or its callers will not link.
template int TGAccount::getValueForKey<int>(const char*, int) const;
template unsigned long long TGAccount::getValueForKey<unsigned long long>(const char*, unsigned long long) const;
template void TGAccount::setValueForKey<int>(const char*, int);
template void TGAccount::setValueForKey<unsigned long long>(const char*, unsigned long long);

unsigned long long TGAccount::getVC() const { return getValueForKey<unsigned long long>(VC_KEY, 0); }

void TGAccount::setVC(unsigned long long value) {
    setValueForKey<unsigned long long>(VC_KEY, value);
    saveData();
}

int TGAccount::getPriority(const std::string& packDb) const {
    const std::string key = "TGAccountPack-" + packDb + "-prio";
    return getValueForKey<int>(key.c_str(), -1);
}

// A missing flag reads as dirty, so a device that has not yet completed a fetch or save is not
// taken as up to date.
bool TGAccount::isUpToDate() const { return loggedIn() && !Settings::getInstance()->getBool(DIRTY_KEY, true); }

bool TGAccount::isSyncDone() const { return !syncing_ && document_.count(SYNCED_KEY) > 0; }

// Mirror and dirty flag are flushed before the request goes out, so if the process ends before the
// answer, the change is still on the device and tryUpdate can send it.
void TGAccount::saveData() {
    Settings* s = Settings::getInstance();
    s->setString(DATA_KEY, App42Storage::mapToJSONString(document_));
    s->setBool(DIRTY_KEY, true);
    s->flush();
    sendSave();
}

void TGAccount::sendSave() { App42Storage::getInstance()->saveDocument(STORE_DB, STORE_COLLECTION, document_, this); }

void TGAccount::tryUpdate() {
    if (!loggedIn() || isUpToDate()) return;
    const std::string mirror = Settings::getInstance()->getString(DATA_KEY, "");
    // The mirror replaces the map in memory, so values set without a saveData are lost here.
    if (!mirror.empty()) document_ = App42Storage::jsonStringToMap(mirror);
    // An empty map is fetched rather than sent, which keeps it from overwriting the cloud copy.
    if (!document_.empty()) sendSave();
    else App42Storage::getInstance()->requestDocument(STORE_DB, STORE_COLLECTION, this);
}

// Merges once per document: SYNCED_KEY is stored inside it, so a fetched copy that already has the
// key is left as it is. syncing_ stays set until the save succeeds or its retry is dropped.
void TGAccount::trySync() {
    if (isSyncDone() || syncing_) return;
    syncing_ = true;
    // Numbering continues from the account's count: from 0 the packs get 0 to 10 and the count
    // becomes 11.
    int n = getValueForKey<int>(PACK_COUNT_KEY, 0);
    for (int i = 0; i < PACK_COUNT; ++i) {
        const std::string key = std::string("TGAccountPack-") + Pack(i).getDB() + "-prio";
        setValueForKey<int>(key.c_str(), n++);
    }
    setValueForKey<int>(PACK_COUNT_KEY, n);
    unsigned long long local = 0;
    const std::string text = Settings::getInstance()->getNumberText(VIRTUAL_CURRENCY_KEY, "");
    if (!text.empty() && !parse(text, local)) {
        Log::print("TGAccount: the local balance \"%s\" is not a number; merged as 0", text.c_str());
        // Needed because a partly numeric text has already put its leading digits into local.
        local = 0;
    }
    // The balances are added: 200 in the cloud and 50 on the device give 250.
    setValueForKey<unsigned long long>(VC_KEY, getVC() + local);
    setValueForKey<int>(SYNCED_KEY, 1);
    saveData();
}

void TGAccount::syncAfterLogin() {
    // syncAfterFetch_ stays set through failed attempts, so calling again during a retry wait
    // starts no second fetch.
    if (!loggedIn() || syncAfterFetch_ || syncing_) return;
    syncAfterFetch_ = true;
    App42Storage::getInstance()->requestDocument(STORE_DB, STORE_COLLECTION, this);
}

void TGAccount::clear() {
    syncing_ = false;
    syncAfterFetch_ = false;
    document_.clear();
    // Drops waiting retries and follow-ups, which would otherwise act on the emptied document.
    unscheduleAllSelectors();
    backoff_.reset();
    Settings* s = Settings::getInstance();
    s->setBool(DIRTY_KEY, true);
    s->setString(DATA_KEY, "");
    s->flush();
}

// A retry is for the user who was logged in when it was scheduled, and only while that user still is.
bool TGAccount::retryAllowed() const {
    return loggedIn() && App42User::getInstance()->getLoggedInUser() == retryUser_;
}

void TGAccount::getDocumentSuccess(std::string, std::string, std::string, App42Document document) {
    Log::print("TGAccount get ok.");
    document_ = std::move(document);
    // A callback scheduled this way repeats, so the follow-up begins by unscheduling itself.
    schedule(&TGAccount::getSuccessUpdate);
}

void TGAccount::getDocumentFailure(std::string, std::string, std::string, App42StorageError) {
    Log::print("TGAccount get failed.");
    // Remembers whose request failed, so that a different user logging in during the wait does not
    // inherit the retry. Waits run 1, 2, 4, 8, 16, 32, then 60 seconds.
    retryUser_ = App42User::getInstance()->getLoggedInUser();
    scheduleOnce("getFailureUpdate", [this](float dt) { getFailureUpdate(dt); }, backoff_.nextDelay());
}

void TGAccount::saveDocumentSuccess(std::string, std::string, std::string, App42Document) {
    Log::print("TGAccount save ok.");
    schedule(&TGAccount::saveSuccessUpdate);
}

void TGAccount::saveDocumentFailure(std::string, std::string, std::string, App42StorageError) {
    Log::print("TGAccount save failed, retrying.");
    retryUser_ = App42User::getInstance()->getLoggedInUser();
    scheduleOnce("saveFailureUpdate", [this](float dt) { saveFailureUpdate(dt); }, backoff_.nextDelay());
}

void TGAccount::getSuccessUpdate(float) {
    unschedule(&TGAccount::getSuccessUpdate);
    backoff_.reset();
    Settings* s = Settings::getInstance();
    // Cleared before the merge, because trySync saves and sets the flag again; the other order
    // would mark an unsent merge as saved.
    s->setBool(DIRTY_KEY, false);
    s->flush();
    if (syncAfterFetch_) {
        syncAfterFetch_ = false;
        if (loggedIn()) trySync();
    }
}

void TGAccount::getFailureUpdate(float) {
    unschedule("getFailureUpdate");
    if (!retryAllowed()) {
        // Without this, the guard in syncAfterLogin would refuse the next log-in's fetch.
        syncAfterFetch_ = false;
        return;
    }
    App42Storage::getInstance()->requestDocument(STORE_DB, STORE_COLLECTION, this);
}

void TGAccount::saveSuccessUpdate(float) {
    unschedule(&TGAccount::saveSuccessUpdate);
    backoff_.reset();
    Settings* s = Settings::getInstance();
    s->setBool(DIRTY_KEY, false);
    // The local balance is emptied only once the merged document is saved: earlier, a failed save
    // could lose the coins; left in place, a later merge could add them again.
    if (syncing_) {
        syncing_ = false;
        s->setString(VIRTUAL_CURRENCY_KEY, ""); // the device's own coins now live in the account
    }
    s->flush();
}

void TGAccount::saveFailureUpdate(float) {
    unschedule("saveFailureUpdate");
    if (!retryAllowed()) {
        syncing_ = false; // the merge did not land; the local balance stays where it is
        return;
    }
    sendSave(); // the document as it is now, with any change made since the failed attempt
}

} // namespace Common
