// The same sources build the same files: the builders run again into a scratch folder and every file
// must match the package's byte for byte.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Without the variable the path is relative, so the test then has to be started from the source
// folder.
std::string sourceDir() {
    const char* s = std::getenv("BRIVANTA_SOURCE_DIR");
    return s ? s : ".";
}

std::string packageAudio() {
    const char* a = std::getenv("BRIVANTA_ASSETS");
    return std::string(a ? a : "assets") + "/audio";
}

// Runs a program with its arguments, no shell in between; its exit status.
int run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, which outlive the exec; execv wants char* but
    // leaves the text alone.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit ends the child at once, so it neither goes on with
        // the tests nor flushes the parent's buffers a second time; 127 then fails the caller's
        // check for 0.
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Scratch {
public:
    Scratch() {
        char pattern[] = "/tmp/brivanta-audio-XXXXXX";
        // mkdtemp fills in the X's in place, hence a writable array, and returns a pointer into
        // it, so the name is copied before `pattern` goes.
        const char* made = mkdtemp(pattern);
        dir = made ? made : "";
    }
    ~Scratch() {
        std::error_code ec;
        // The error_code overload keeps remove_all from throwing inside a destructor.
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    std::string dir;
};

TEST(AudioRebuild, SameSourcesGiveTheSameFiles) {
    Scratch scratch;
    ASSERT_FALSE(scratch.dir.empty());
    const std::string tools = BRIVANTA_TOOL_DIR, src = sourceDir() + "/assets/audio";
    ASSERT_EQ(run({tools + "/brivanta-make-effects", src + "/effects.list", scratch.dir}), 0);
    for (const char* track : {"background_music", "background_music_called", "background_music_chill_out"}) {
        ASSERT_EQ(run({tools + "/brivanta-make-music", src + "/" + track + ".score", BRIVANTA_GM_SOUNDFONT,
                       scratch.dir + "/" + track + ".wav"}),
                  0)
            << track;
    }
    int compared = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(scratch.dir)) {
        SCOPED_TRACE(e.path().filename().string());
        const fs::path built = fs::path(packageAudio()) / e.path().filename();
        ASSERT_TRUE(fs::exists(built));
        // Compared inside EXPECT_TRUE so that a mismatch does not print two whole binary files.
        EXPECT_TRUE(bytesOf(e.path()) == bytesOf(built)) << "differs from the package's copy";
        ++compared;
    }
    // The loop sees only what the builders made, so an empty folder would pass without this count:
    // three music tracks, which leaves twelve for the effects run.
    EXPECT_EQ(compared, 15);
}

} // namespace
