#pragma once
// Directions in which tweens and animations play.

namespace engine::AnimationOrTween {

enum class Direction { Reverse = -1, Toggle = 0, Forward = 1 };

}  // namespace engine::AnimationOrTween
