#pragma once
// The host's result natives: what a host calls when a request of the library has an answer. Each may
// be called on any thread; it checks the values, then hands the result to the main loop (the next
// HostBridge::drainResults), where it goes to the oldest matching request in flight. A result with
// impossible values (a negative code, an empty name) is logged and dropped; a result for no request
// in flight is logged and dropped at the drain.
#include <string>

namespace Host {

// The host classes the library calls.
inline constexpr const char* STORAGE_CLASS = "com/norvane/App42StorageJNI";
inline constexpr const char* USER_CLASS = "com/norvane/App42UserJNI";
inline constexpr const char* EMAIL_CLASS = "com/norvane/App42EmailJNI";
inline constexpr const char* FACEBOOK_CLASS = "com/norvane/FacebookLoginJNI";
inline constexpr const char* ANALYTICS_CLASS = "com/norvane/AnalyticsJNI";
inline constexpr const char* NET_CLASS = "com/sorelabs/brivanta/NetJNI";

// Signatures written out, as the registry keys them.
inline constexpr const char* SIG_VOID = "()V";
inline constexpr const char* SIG_BOOL = "()Z";
inline constexpr const char* SIG_S_VOID = "(Ljava/lang/String;)V";
inline constexpr const char* SIG_SS_VOID = "(Ljava/lang/String;Ljava/lang/String;)V";

// The method whose results a request of (cls, method) waits for: loginUserWithMail is answered by the
// loginUser natives; every other method by its own.
std::string requestFamily(const std::string& cls, const std::string& method);

// The reward service's class, as the host registered it with setJVM; empty until then.
std::string rewardClass();
inline constexpr const char* REWARD_METHOD = "loadAndShowReward";

// Forgets the reward class (tests).
void resetNativesForTests();

} // namespace Host

// --- The natives, one per row of the host's table, with the arguments after the environment ------
void Java_com_norvane_App42StorageJNI_requestDocumentSuccess(const std::string& database, const std::string& collection,
                                                             const std::string& userId, const std::string& json);
void Java_com_norvane_App42StorageJNI_saveDocumentSuccess(const std::string& database, const std::string& collection,
                                                          const std::string& userId, const std::string& json);
void Java_com_norvane_App42StorageJNI_requestDocumentFailure(const std::string& database, const std::string& collection,
                                                             const std::string& userId, int code);
void Java_com_norvane_App42StorageJNI_saveDocumentFailure(const std::string& database, const std::string& collection,
                                                          const std::string& userId, int code);

void Java_com_norvane_App42UserJNI_createUserSuccess(const std::string& user, const std::string& email);
void Java_com_norvane_App42UserJNI_createUserFailure(const std::string& user, const std::string& email,
                                                     const std::string& message, int code);
void Java_com_norvane_App42UserJNI_loginUserSuccess(const std::string& user, const std::string& session,
                                                    const std::string& extra);
void Java_com_norvane_App42UserJNI_loginUserFailure(const std::string& user, int code);
void Java_com_norvane_App42UserJNI_logoutUserSuccess(const std::string& user);
void Java_com_norvane_App42UserJNI_logoutUserFailure(const std::string& user, int code);
void Java_com_norvane_App42UserJNI_resetUserPassSuccess(const std::string& user, const std::string& a,
                                                        const std::string& b);
void Java_com_norvane_App42UserJNI_resetUserPassFailure(const std::string& user, int code);

void Java_com_norvane_App42EmailJNI_createEmailIdSuccess(const std::string& email);
void Java_com_norvane_App42EmailJNI_createEmailIdFailure(const std::string& email, int code);
void Java_com_norvane_App42EmailJNI_removeEmailIdSuccess(const std::string& email);
void Java_com_norvane_App42EmailJNI_removeEmailIdFailure(const std::string& email, int code);
void Java_com_norvane_App42EmailJNI_getEmailId(const std::string& email, const std::string& host, int port, bool ssl);
void Java_com_norvane_App42EmailJNI_getEmailIdsSuccess();
void Java_com_norvane_App42EmailJNI_getEmailIdsFailure(int code);
void Java_com_norvane_App42EmailJNI_sendEmailSuccess(const std::string& from, const std::string& to);
void Java_com_norvane_App42EmailJNI_sendEmailFailure(const std::string& from, const std::string& to, int code);

void Java_com_norvane_FacebookLoginJNI_doLoginSuccess(const std::string& token);
void Java_com_norvane_FacebookLoginJNI_doLoginFailure();
void Java_com_norvane_FacebookLoginJNI_doLogoutFinished();

void Java_com_sorelabs_brivanta_NetJNI_loadedGame(const std::string& state, int status);
void Java_com_sorelabs_brivanta_NetJNI_savedGame(int status);

// The reward service registers its class (the class on which loadAndShowReward is called), then
// reports each reward as shown.
void Java_com_winclap_WinClapHelper_setJVM(const std::string& rewardClass);
void Java_com_winclap_WinClapHelper_rewardShowed();
