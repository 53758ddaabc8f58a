#pragma once
// Whether a received step names what this device's question bank holds: a loaded question of that
// colour, id and priority, and an answer index within that question's answers.
#include <string>

#include "online/NetState.h"

namespace Online {

bool checkStepAgainstBank(const NetState::EvAnswer& step, std::string& why);

} // namespace Online
