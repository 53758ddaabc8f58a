#pragma once
// Every action of the engine.
#include "engine/core/Action.h"
#include "engine/core/CompositeActions.h"
#include "engine/core/InstantActions.h"
#include "engine/core/IntervalActions.h"
