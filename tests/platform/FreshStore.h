#pragma once
// A test that starts from a fresh writable folder and an empty settings store, and can "restart" the
// store to read back what reached the disk.
#include <gtest/gtest.h>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"

class FreshStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        Files::resetForTests();
        Settings::resetForTests();
    }
    void TearDown() override {
        Settings::resetForTests();
        Log::setQuiet(false);
    }
    // A new process reading what is on disk.
    static Settings* restart() {
        Settings::resetForTests();
        return Settings::getInstance();
    }
};
