#pragma once
// The player account of a logged-in user: the coin balance and the packs' priorities in one document,
// mirrored in the settings store and saved to the cloud. Failed saves and fetches are tried again
// after a back-off (1 s doubling to 60 s) until they succeed or the user logs out.
#include <string>

#include "account/App42Storage.h"
#include "account/RetryBackoff.h"
#include "engine/core/Node.h"

namespace Common {

class TGAccount : public Node, public App42StorageDelegate {
public:
    static constexpr const char* DATA_KEY = "TGAccountDataKey";
    static constexpr const char* DIRTY_KEY = "TGAccountDirtyKey";
    static constexpr const char* VC_KEY = "TGAccountVC";
    static constexpr const char* PACK_COUNT_KEY = "TGAccountPackCount";
    static constexpr const char* SYNCED_KEY = "TGAccountSynced";
    static constexpr const char* STORE_DB = "TamberGames";
    static constexpr const char* STORE_COLLECTION = "TGAccountStore";

    // Created on first use, runs its call-backs outside any scene, lives for the process.
    static TGAccount* getInstance();
    // A new account on next use, as at the start of a process (tests).
    static void resetForTests();

    template <typename T>
    T getValueForKey(const char* key, T def) const;
    template <typename T>
    void setValueForKey(const char* key, T value); // in memory only

    unsigned long long getVC() const;
    // Stores the balance and saves the account.
    void setVC(unsigned long long value);
    // The priority of the pack whose database is packDb; -1 when the account has none.
    int getPriority(const std::string& packDb) const;

    void saveData();
    void tryUpdate();
    void trySync();
    // After a log-in: the user's cloud copy is fetched first and this device's coins and packs are then
    // merged into it (trySync) and saved, so nothing the cloud holds is overwritten by a device that has
    // not seen it. A failed fetch is tried again after the back-off while the same user stays logged in;
    // a log-out in between drops the merge and the local balance stays on the device. Main loop.
    void syncAfterLogin();
    // The fetch that comes before the merge has been asked and not yet answered.
    bool isFetchingForSync() const { return syncAfterFetch_; }
    void clear();
    bool isUpToDate() const;
    bool isSyncDone() const;
    const App42Document& document() const { return document_; }

    void getDocumentSuccess(std::string db, std::string collection, std::string userId, App42Document document) override;
    void getDocumentFailure(std::string db, std::string collection, std::string userId, App42StorageError error) override;
    void saveDocumentSuccess(std::string db, std::string collection, std::string userId, App42Document document) override;
    void saveDocumentFailure(std::string db, std::string collection, std::string userId, App42StorageError error) override;

    // The follow-ups of the four results, run once on a later frame.
    void getSuccessUpdate(float);
    void getFailureUpdate(float);
    void saveSuccessUpdate(float);
    void saveFailureUpdate(float);

    float nextRetryDelay() const { return backoff_.peek(); }

private:
    TGAccount();
    void sendSave();
    bool retryAllowed() const;

    App42Document document_;
    bool syncing_ = false;
    bool syncAfterFetch_ = false;
    RetryBackoff backoff_;
    std::string retryUser_; // the user a pending retry belongs to
};

} // namespace Common
