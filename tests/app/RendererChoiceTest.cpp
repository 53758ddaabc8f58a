// The game's default renderer: software only when asked or when the machine has no graphics device.
#include "app/support/RendererChoice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {
namespace fs = std::filesystem;

// A scratch folder that stands for the device folder and lives as long as the object. Its name
// depends only on the seed and the running test, so two objects alive in one test would share it.
struct DevDir {
    fs::path root = fs::temp_directory_path() / ("brivanta-dev-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    DevDir() { fs::create_directories(root); }
    // The entries must be gone before the next row, which builds the same path again: a leftover
    // nvidia0 would give the dri/by-path row, which expects software, a device to find.
    ~DevDir() { fs::remove_all(root); }
    void add(const std::string& relative) {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative).put('\n');
    }
};
} // namespace

// Being asked wins over everything, even a named driver. After that a named driver rules software
// out with no device present, while an empty name counts like an unset one.
TEST(RendererChoice, SoftwareWithoutADeviceUnlessAskedOtherwise) {
    struct Case {
        const char* device; // nullptr: none
        bool asked;
        const char* driver;
        bool software;
    } cases[] = {
        {nullptr, false, nullptr, true},        {nullptr, false, "", true},
        {nullptr, false, "opengl", false},      {nullptr, true, "opengl", true},
        {"dri/renderD128", false, nullptr, false}, {"dri/card0", false, nullptr, false},
        {"nvidia0", false, nullptr, false},     {"dri/by-path", false, nullptr, true},
        {"dri/card0", true, nullptr, true},
    };
    for (const Case& c : cases) {
        DevDir dev;
        if (c.device) dev.add(c.device);
        EXPECT_EQ(drawInSoftware(c.asked, c.driver, dev.root.string()), c.software)
            << (c.device ? c.device : "no device") << ", asked " << c.asked << ", driver " << (c.driver ? c.driver : "unset");
    }
}

TEST(RendererChoice, AMissingDeviceFolderMeansNoDevice) {
    EXPECT_TRUE(drawInSoftware(false, nullptr, "/nonexistent-brivanta-dev"));
}
