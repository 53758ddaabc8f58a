#pragma once
// brivanta-tool's sub-commands. Each command lives in its own source file of app/tool and registers
// itself with a static ToolCommand object:
//   static ToolCommand cmd("simulate", "play games between computer players", &runSimulate);
// A command receives the arguments after its name and returns the process exit code.
#include <string>
#include <vector>

using ToolArgs = std::vector<std::string>;
using ToolMain = int (*)(const ToolArgs& args);

struct ToolCommand {
    ToolCommand(const char* name, const char* summary, ToolMain run);
};

// Small helpers for "--flag value" parsing shared by the commands.
bool toolFlag(const ToolArgs& args, const std::string& flag, std::string& value);
bool toolHas(const ToolArgs& args, const std::string& flag);
