/*
 * Puts the shared engine and game singletons back to a known state around each test, so that no
 * test starts with what the one before it left behind. SetUp also fixes the frame size and
 * silences the log; TearDown resets again and turns the log back on. Tests then move time with
 * tick() and look at the scene through running().
 */
#pragma once
// A fresh headless director (960 x 640, content scale 1), writable folder, settings store, event bus,
// scene manager and lifecycle for each test.
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "foundation/AppLifecycle.h"
#include "foundation/EventManager.h"
#include "foundation/FrameClock.h"
#include "foundation/GameSetup.h"
#include "foundation/SceneManager.h"

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        Files::resetForTests();
        Settings::resetForTests();
        EventManager::resetForTests();
        Director::getInstance()->reset();
        Director::getInstance()->setFrameSize(960, 640);
        Director::getInstance()->setContentScaleFactor(1);
        SceneManager::resetForTests();
        AppLifecycle::resetForTests();
        GameSetup::resetToLoadValues();
    }
    void TearDown() override {
        Director::getInstance()->reset();
        SceneManager::resetForTests();
        AppLifecycle::resetForTests();
        EventManager::resetForTests();
        Settings::resetForTests();
        Log::setQuiet(false);
    }
    static void tick(int frames = 1) {
        // Each pass hands the director one fixed step, so tick(3) covers three TICK_SECONDS
        // however long it really takes.
        for (int i = 0; i < frames; ++i) Director::getInstance()->tick(FrameClock::TICK_SECONDS);
    }
    static Scene* running() { return Director::getInstance()->getRunningScene(); }
};
