// Fades a canvas group's alpha with the engine's tweens; await it with Until(tween).
#pragma once

#include "engine/core/Tween.h"

namespace sp {

class CanvasGroup;

// From the group's alpha now to `to` (clamped to [0, 1]) over `duration` seconds.
// Like every tween it dies with the group's object.
Tween FadeTween(Tweens& tweens, CanvasGroup& group, float to, float duration);

}  // namespace sp
