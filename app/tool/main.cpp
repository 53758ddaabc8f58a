/*
 * Collects subcommands by name and hands the program's arguments to the chosen one. Static
 * ToolCommand objects register themselves before main() runs, so main() only looks names up.
 */
#include "app/tool/ToolCommand.h"

#include "engine/platform/Allocator.h"

#include <cstdio>
#include <map>

namespace {
struct Entry {
    const char* summary;
    ToolMain run;
};
// A function-local static, so the map exists whichever file's ToolCommand is constructed first.
std::map<std::string, Entry>& registry() {
    static std::map<std::string, Entry> commands;
    return commands;
}
} // namespace

ToolCommand::ToolCommand(const char* name, const char* summary, ToolMain run) {
    registry()[name] = Entry{summary, run};
}

bool toolFlag(const ToolArgs& args, const std::string& flag, std::string& value) {
    // Stopping one short means a flag in last place, with no value after it, counts as absent and
    // leaves the value untouched.
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == flag) {
            value = args[i + 1];
            return true;
        }
    }
    return false;
}

bool toolHas(const ToolArgs& args, const std::string& flag) {
    for (const auto& a : args)
        if (a == flag) return true;
    return false;
}

int main(int argc, char** argv) {
    if (argc < 2 || registry().find(argv[1]) == registry().end()) {
        std::fprintf(stderr, "usage: brivanta-tool <command> [arguments]\n\ncommands:\n");
        for (const auto& [name, entry] : registry()) std::fprintf(stderr, "  %-12s %s\n", name.c_str(), entry.summary);
        return argc < 2 ? 2 : 1;
    }
    Allocator::tuneForPictures(); // as the game has it, so the benchmarks measure the same
    ToolArgs args(argv + 2, argv + argc);
    return registry()[argv[1]].run(args);
}
