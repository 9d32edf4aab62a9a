#pragma once
// Input priority levels, for receivers that rank their consumers; the recogniser ignores them.
enum class InputActionPrior { INPUT_FIRST = 0, INPUT_UI = 1, INPUT_OP = 2, INPUT_UIAVI = 3 };
