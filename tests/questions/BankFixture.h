#pragma once
// A fresh process state for question bank tests: an empty writable folder, a package folder holding
// Index.json and zipped databases made from JSON text, and a seeded random generator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "platform/ZipBuilder.h"
#include "questions/QuizManager.h"

class BankFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        Files::resetForTests();
        Settings::resetForTests();
        QuizManager::resetForTests();
        srand48(1234);
        packageDir = Files::writableDir() + "/package";
        std::filesystem::create_directories(packageDir + "/questions");
        Files::setPackageDir(packageDir);
    }
    void TearDown() override {
        QuizManager::resetForTests();
        Settings::resetForTests();
        Log::setQuiet(false);
    }

    static std::string fixture(const std::string& name) {
        const char* src = std::getenv("BRIVANTA_SOURCE_DIR");
        std::string text;
        EXPECT_TRUE(Files::readFile(std::string(src ? src : ".") + "/tests/questions/fixtures/" + name, text)) << name;
        return text;
    }

    // A database with n[c] questions of colour c; question texts are "<tag> c/i".
    static std::string makeDb(const std::vector<int>& n, const std::string& tag) {
        std::string s = "[";
        for (size_t c = 0; c < n.size(); ++c) {
            s += c ? ",[" : "[";
            for (int i = 0; i < n[c]; ++i) {
                s += i ? "," : "";
                s += "{\"question\":\"" + tag + " " + std::to_string(c) + "/" + std::to_string(i) +
                     "\",\"first_option\":\"a\",\"second_option\":\"b\",\"third_option\":\"c\",\"correct_answer\":1}";
            }
            s += "]";
        }
        return s + "]";
    }

    // Puts a database into the package as questions/<id>.zip (an entry <id>.json unless told).
    void addPackageDb(const std::string& id, const std::string& json, const std::string& entry = "") {
        const std::string zip = TestZip::build({{entry.empty() ? id + ".json" : entry, json}});
        ASSERT_TRUE(Files::writeAtomic(packageDir + "/questions/" + id + ".zip", zip));
        index.push_back({id, "Nombre " + id});
    }
    void writeIndex() {
        std::string s = "[";
        for (size_t i = 0; i < index.size(); ++i) {
            if (i) s += ',';
            s += "{\"id\":\"" + index[i].first + "\",\"name\":\"" + index[i].second + "\",\"path\":\"questions/" +
                 index[i].first + ".zip\"}";
        }
        ASSERT_TRUE(Files::writeAtomic(packageDir + "/Index.json", s + "]"));
    }
    // Writes the index and starts the bank (which copies the databases).
    QuizManager* start() {
        writeIndex();
        return QuizManager::getInstance();
    }

    std::string packageDir;
    std::vector<std::pair<std::string, std::string>> index;
};
