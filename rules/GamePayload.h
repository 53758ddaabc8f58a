#pragma once
// Payload keys whose values are types of the layers above foundation; the rest are in foundation/Payload.h.
#include "foundation/Payload.h"
#include "online/NetState.h"
#include "questions/QuizManager.h"

namespace Payload {
inline constexpr Key<QuizManager::QuizQuestion> QUESTION{"question"};   // EVENT_QUESTION_SHOWN
inline constexpr Key<NetState::EvAnswer> ANSWER_EVENT{"answerEvent"};   // EVENT_MOVE_DONE of a replayed move
} // namespace Payload
