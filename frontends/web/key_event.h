#pragma once

// What page.js and the page's program (main.cpp) tell each other of a key event, written here
// alone: the build writes each constant by the same name into the page's script, before page.js
// (page_constants.cmake, which reads every line `inline constexpr int kName = number;`).

namespace frontends {

// The size of each of the two strings of a key event that page.js writes into osc_key_text, the
// final 0 included: KeyboardEvent.key, then .code.
inline constexpr int kKeyTextSize = 64;

// The bits of osc_key's argument: the modifiers held, and whether the key was released.
inline constexpr int kKeyCtrl = 1;
inline constexpr int kKeyAlt = 2;
inline constexpr int kKeyShift = 4;
inline constexpr int kKeyMeta = 8;
inline constexpr int kKeyAltGraph = 16;  // getModifierState("AltGraph")
inline constexpr int kKeyReleased = 32;  // a keyup

// The bits of osc_key's answer.
inline constexpr int kKeyPreventDefault = 1;  // the browser's own action is to be cancelled
inline constexpr int kKeyTyped = 2;           // the program got a key
inline constexpr int kKeyRefused = 4;         // F or T, which a practice keeps from the student

}  // namespace frontends
