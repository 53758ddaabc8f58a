#pragma once
// The keys of the event payloads and the one way to read and write them. A payload maps a key to a
// pointer the poster owns for the length of the notify call; each key says the type it points at, so
// a reader cannot take a colour for a count. A flag key carries no value: it is there or not.
//
//     const unsigned int from = 3, count = 5;          // posting: the values outlive notify
//     EventPayload payload;
//     Payload::set(payload, Payload::NAME, name.c_str());
//     Payload::set(payload, Payload::FROM_SQUARE, from);
//     Payload::set(payload, Payload::COUNT, count);
//     EventManager::getInstance()->notify(Common::EVENT_PIN_MOVED, payload);
//
//     const std::string who = Payload::textOr(payload, Payload::NAME);           // reading
//     if (const Common::Color* color = Payload::find(payload, Payload::COLOR)) { ... }
//     const unsigned int squares = Payload::valueOr(payload, Payload::COUNT, 0u);
//     if (Payload::has(payload, Payload::LEFT_SIDE)) { ... }
#include <string>
#include <type_traits>

#include "foundation/Common.h"
#include "foundation/EventManager.h"

namespace Payload {

// A key whose value points at one T.
template <typename T>
struct Key {
    const char* name;
};
// A key whose value is a NUL-terminated string (the pointer itself, possibly null).
struct Text {
    const char* name;
};
// A key that only counts by being present.
struct Flag {
    const char* name;
};

// Players and turns.
inline constexpr Text NAME{"name"};                         // the player concerned
inline constexpr Key<Common::Color> COLOR{"color"};         // a square, star or pin colour
inline constexpr Key<unsigned int> COLORS{"colors"};        // a colour set (bit c = 1 << c)
inline constexpr Key<unsigned int> MISSING_COLORS{"missingColors"}; // the robber's missing ones among COLORS
inline constexpr Key<unsigned int> POSITION{"position"};   // a square number
inline constexpr Key<bool> NPC{"npc"};                       // a computer player
// EVENT_ADD_PLAYER asks for a computer level; EVENT_PLAYER_ADDED answers with its right-answer chance.
inline constexpr Key<Common::GameLevel> NPC_LEVEL{"npcLevel"};
inline constexpr Key<float> NPC_PROBABILITY{"npcLevel"};
inline constexpr Flag HAS_PLAYED{"hasPlayed"};               // a resumed player who has had a turn
inline constexpr Flag LEFT_SIDE{"leftSide"};                 // shown in the left side panel
inline constexpr Flag RIGHT_SIDE{"rightSide"};               // shown in the right side panel

// Dice and moves.
inline constexpr Key<unsigned int> NUMBER{"number"};         // the die's face
inline constexpr Key<unsigned int> REMOTE_VALUE{"remoteValue"}; // a die value thrown on another device
inline constexpr Key<unsigned int> FROM_SQUARE{"from"};      // where a move starts
inline constexpr Key<unsigned int> COUNT{"count"};           // squares to move

// Questions.
inline constexpr Key<unsigned int> INDEX{"index"};           // the answer picked

// Robberies: the names of the victim and of the robber (null when the robbery failed).
inline constexpr Text FROM_NAME{"from"};
inline constexpr Text TO_NAME{"to"};

// Sound: EVENT_AUDIO_PAUSE / EVENT_AUDIO_RESUME of the application going to or from the background,
// not of the pause menu.
inline constexpr Flag BACKGROUND{"background"};

// The end of the game.
inline constexpr Key<unsigned int> STOLEN_COUNT{"stolenCount"};
inline constexpr Key<unsigned int> WON_COUNT{"wonCount"};
inline constexpr Key<unsigned int> ANSWER_COUNT{"answerCount"};
inline constexpr Key<bool> IS_PLAYER_ONE{"isPlayerOne"};

// The value behind the key, or null when the key is absent or carries no value.
template <typename T>
const T* find(const EventPayload& payload, Key<T> key) {
    auto it = payload.find(key.name);
    return it == payload.end() ? nullptr : static_cast<const T*>(it->second);
}

// The value behind the key, or the fallback when there is none.
template <typename T>
T valueOr(const EventPayload& payload, Key<T> key, T fallback) {
    const T* value = find(payload, key);
    return value ? *value : fallback;
}

// The string, or null when the key is absent or null.
inline const char* find(const EventPayload& payload, Text key) {
    auto it = payload.find(key.name);
    return it == payload.end() ? nullptr : static_cast<const char*>(it->second);
}

// The string, or "" when there is none.
inline std::string textOr(const EventPayload& payload, Text key, const char* fallback = "") {
    const char* text = find(payload, key);
    return text ? text : fallback;
}

// True when the key is in the payload, with or without a value (the test for a Flag).
template <typename K>
bool has(const EventPayload& payload, K key) {
    return payload.count(key.name) != 0;
}

// Writers. The payload keeps the address: the value must outlive the notify call it is posted with.
// A value of another type, or a temporary, would dangle or be read as the wrong type: refused.
template <typename T>
void set(EventPayload& payload, Key<T> key, const std::type_identity_t<T>& value) {
    payload[key.name] = &value;
}
template <typename T>
void set(EventPayload& payload, Key<T> key, const std::type_identity_t<T>&& value) = delete;
inline void set(EventPayload& payload, Text key, const char* text) { payload[key.name] = text; }
inline void set(EventPayload& payload, Flag flag) { payload[flag.name] = nullptr; }

} // namespace Payload
