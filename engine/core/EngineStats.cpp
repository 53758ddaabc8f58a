/*
 * Hands out one shared set of counters, built on first use.
 */
#include "engine/core/EngineStats.h"

EngineStats& EngineStats::get() {
    static EngineStats stats;
    return stats;
}
