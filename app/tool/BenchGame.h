#pragma once
// brivanta-tool bench game: the game screen's busiest moment and the cost of building the screen.
#include "app/tool/ToolCommand.h"

int runBenchGame(const ToolArgs& args);
