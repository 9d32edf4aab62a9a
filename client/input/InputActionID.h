/*
 * Plain int constants that the action subclasses pass to the InputAction constructor, so a
 * receiver can tell the kind from id before casting; IA_THREE_CLICK belongs to IA_ShowDebugTool.
 */
#pragma once
// The numbers of the input action kinds. 6 to 9 are not assigned.
class InputActionID {
 public:
  static constexpr int IA_NONE = 0;
  static constexpr int IA_ONEPOINT_CLICK = 1;
  static constexpr int IA_ONEPOINT_DOUBLECLICK = 2;
  static constexpr int IA_ONEPOINT_DRAG = 3;
  static constexpr int IA_ONEPOINT_DRAG_EXIT = 4;
  static constexpr int IA_ONEPOINT_PRESS = 5;
  static constexpr int IA_TWOPOINT_CLICK = 10;
  static constexpr int IA_TWOPOINT_DOUBLECLICK = 11;
  static constexpr int IA_TWOPOINT_DRAG = 12;
  static constexpr int IA_TWOPOINT_DRAG_EXIT = 13;
  static constexpr int IA_THREE_CLICK = 14;
};
