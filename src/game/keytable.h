// SPDX-License-Identifier: MIT
// The game's keys, written once: for each action the virtual-key codes the
// key handler takes for it, and the words for the keys and for what they do.
// Form_KeyDown acts by this table, the menu takes its shortcuts from it and
// --help lists it; the manual page and the README list the same keys.
#pragma once

#include "platform/keys.h"

#include <array>
#include <cstdint>

namespace game {

enum class KeyAct : std::uint8_t { Left, Right, Turn, Down, Start, Pause, NewGame, Menus };

struct KeyRule {
    KeyAct act;
    std::array<int, 4> aCodes; // virtual-key codes for the key handler; 0 fills, none for menu keys
    const char* cKeys;         // the keys, as --help names them (a menu shortcut as Qt writes it)
    const char* cDoes;         // what they do
};

inline constexpr std::array<KeyRule, 8> kKeyTable {{
    {KeyAct::Left,
     {platform::vk::kLeft, platform::vk::kEnd, platform::vk::kNumpad0 + 1, platform::vk::kDigit0 + 1},
     "Left, keypad 1, digit 1",
     "move left"},
    {KeyAct::Right,
     {platform::vk::kRight, platform::vk::kPageDown, platform::vk::kNumpad0 + 3, platform::vk::kDigit0 + 3},
     "Right, keypad 3, digit 3",
     "move right"},
    {KeyAct::Turn,
     {platform::vk::kUp, platform::vk::kClear, platform::vk::kNumpad0 + 5, platform::vk::kDigit0 + 5},
     "Up, keypad 5, digit 5",
     "turn"},
    // Keypad 2 with Num Lock off is the Down key itself.
    {KeyAct::Down,
     {platform::vk::kDown, platform::vk::kNumpad0 + 2, platform::vk::kDigit0 + 2, 0},
     "Down, keypad 2, digit 2",
     "one row down, while the game runs"},
    {KeyAct::Start, {platform::vk::kReturn, 0, 0, 0}, "Enter", "START / PAUSE"},
    // The menu's own keys: Qt's shortcuts and its menu bar take them before
    // the key handler sees them.
    {KeyAct::Pause, {}, "Ctrl+P", "pause"},
    {KeyAct::NewGame, {}, "Ctrl+N", "new game"},
    {KeyAct::Menus, {}, "Alt or F10", "the menu bar; the keys then work the menus"},
}};

// The rule the key handler follows for a virtual-key code, or nullptr.
constexpr const KeyRule* keyRule(int nKeyCode)
{
    if (nKeyCode == 0)
        return nullptr;
    for (const KeyRule& k : kKeyTable)
        for (int n : k.aCodes)
            if (n == nKeyCode)
                return &k;
    return nullptr;
}

// The rule of an action.
constexpr const KeyRule& keyRuleOf(KeyAct act)
{
    for (const KeyRule& k : kKeyTable)
        if (k.act == act)
            return k;
    return kKeyTable.front();
}

} // namespace game
