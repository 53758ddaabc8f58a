#pragma once
// A fresh settings store, host bridge and account singletons per test, with a fake host that records
// every call of the account classes; tests answer through the host's natives, as a host would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/App42Email.h"
#include "account/App42Storage.h"
#include "account/App42User.h"
#include "account/TGAccount.h"
#include "engine/core/Director.h"
#include "host/HostBridge.h"
#include "host/Natives.h"
#include "platform/FreshStore.h"

struct HostCall {
    std::string method;
    std::vector<std::string> texts;
};

class CloudTest : public FreshStoreTest {
protected:
    void SetUp() override {
        FreshStoreTest::SetUp();
        resetAll();
        Host::HostBridge* b = Host::HostBridge::getInstance();
        const char* S = "Ljava/lang/String;";
        auto sig = [S](int n) {
            std::string s = "(";
            for (int i = 0; i < n; ++i) s += S;
            return s + ")V";
        };
        record(b, Host::STORAGE_CLASS, "requestDocument", sig(3));
        record(b, Host::STORAGE_CLASS, "saveDocument", sig(4));
        record(b, Host::USER_CLASS, "createUser", sig(3));
        record(b, Host::USER_CLASS, "loginUser", sig(2));
        record(b, Host::USER_CLASS, "loginUserWithMail", sig(2));
        record(b, Host::USER_CLASS, "logoutUser", sig(2));
        record(b, Host::USER_CLASS, "resetUserPass", sig(2));
        record(b, Host::USER_CLASS, "setUserFirstName", sig(2));
    }
    void TearDown() override {
        resetAll();
        FreshStoreTest::TearDown();
    }
    static void resetAll() {
        App42Storage::resetForTests();
        Host::HostBridge::resetForTests();
        App42User::resetForTests();
        Common::TGAccount::resetForTests();
        App42Email::resetForTests();
    }
    void record(Host::HostBridge* b, const char* cls, const char* name, const std::string& signature) {
        b->registerMethod(cls, name, signature, [this, name](const Host::Args& args) {
            HostCall c{name, {}};
            for (const auto& a : args)
                if (auto s = std::get_if<std::string>(&a)) c.texts.push_back(*s);
            calls.push_back(c);
            return Host::Value{};
        });
    }
    std::vector<std::string> methods() const {
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.method);
        return out;
    }
    static void drain() { Host::HostBridge::getInstance()->drainResults(); }
    // Runs the director's clock for that long at 60 frames a second, draining host results each frame.
    static void run(float seconds) {
        for (int i = 0; i < int(seconds * 60.0f + 0.5f); ++i) {
            drain();
            Director::getInstance()->tick(1.0f / 60.0f);
        }
    }
    // Logs "u1" in as the host would, and answers the display-name fetch that follows.
    void logIn(const std::string& userId = "u1", const std::string& name = "ana") {
        App42User::getInstance()->loginUserSuccess(userId, "token-" + userId);
        ASSERT_FALSE(calls.empty());
        ASSERT_EQ(calls.back().method, "requestDocument");
        Java_com_norvane_App42StorageJNI_requestDocumentSuccess("TamberGames", "TG_UserInfo", userId,
                                                                "{\"username\":\"" + name + "\"}");
        drain();
        calls.clear();
    }

    std::vector<HostCall> calls;
};
