#pragma once

// The columns of a script row (stage, common and think tables share the layout): the one
// definition the engine, the table compiler and the data checker read. Header-only, so the
// compiler builds without the engine.
namespace ScriptColumn {
constexpr int kColText = 0;
constexpr int kColSpeaker = 1;
constexpr int kColFace = 2;
constexpr int kColPose = 3;
constexpr int kColHand = 4;
constexpr int kColSave = 5;
constexpr int kColControl = 6;
constexpr int kColEffect = 7;
constexpr int kColSound = 8;
constexpr int kColSpeed = 9;
constexpr int kColSpeaker2 = 10;
constexpr int kColStill = 11;
constexpr int kColBg = 12;
constexpr int kColMusic = 13;
constexpr int kColPrompt = 14;
constexpr int kColPersonFirst = 15;
constexpr int kColumns = 16;
}  // namespace ScriptColumn
