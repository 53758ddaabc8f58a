// The sanitizer build's stand-in for cmd_bench_server.cpp: that build runs the tests only, and the server
// benchmark (a Beast client and echo server, the slowest file of the whole build there) is not one of them.
#include <cstdio>

#include "app/tool/ToolCommand.h"

int runBenchServer(const ToolArgs& /*args*/) {
    std::fprintf(stderr, "bench server: not built in the sanitizer build; run it from the normal build\n");
    return 2;
}
