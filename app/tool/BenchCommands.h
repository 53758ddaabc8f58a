#pragma once
// The sub-commands of brivanta-tool bench that live in files of their own (cmd_bench_*.cpp).
#include "app/tool/ToolCommand.h"

// bench start: launch to the first frame, the game against a bare SDL window, alternately.
int runBenchStart(const ToolArgs& args);
// bench idle: CPU against wall time of the game sitting still, beside an SDL loop that only waits.
int runBenchIdle(const ToolArgs& args);
