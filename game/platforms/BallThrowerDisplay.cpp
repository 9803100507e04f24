/*
 * Slots are chosen by height: TakeBall fills the lowest empty one and ThrowBall empties the
 * highest filled one. A stored ball is its slot's child, and the slot's active flag together with
 * that child marks it as filled. Start links the machine and its platform both ways, and ThrowBall
 * passes that platform on to the ball's flight.
 */
#include "game/platforms/BallThrowerDisplay.h"

#include <cassert>

#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"
#include "game/balls/BallDisplay.h"
#include "game/platforms/PlatformDisplay.h"

namespace sp::game {

void BallThrowerDisplay::Start() {
    _platform = gameObject()->GetComponentInParent<PlatformDisplay>();
    if (_platform) _platform->_ballThrower = this;
}

bool BallThrowerDisplay::Filled(const SceneObject& slot) {
    return slot.activeSelf() && slot.transform.ChildCount() > 0;
}

SceneObject* BallThrowerDisplay::LowestEmptySlot() const {
    SceneObject* best = nullptr;
    for (const auto& slot : myBallList) {
        if (!slot || Filled(*slot)) continue;
        // The strict comparison keeps the earlier of two equals: empty slots at heights 0.5, 0.2
        // and 0.2 give the second one.
        if (!best || slot->transform.Position().y < best->transform.Position().y) best = slot.get();
    }
    return best;
}

SceneObject* BallThrowerDisplay::HighestFilledSlot() const {
    SceneObject* best = nullptr;
    for (const auto& slot : myBallList) {
        if (!slot || !Filled(*slot)) continue;
        // With slots at heights 0, 1 and 2 and balls in the lower two, this ends on the one at 1.
        if (!best || slot->transform.Position().y > best->transform.Position().y) best = slot.get();
    }
    return best;
}

bool BallThrowerDisplay::TakeBall(SceneObject& takedBall) {
    assert(takedBall.GetComponent<BallDisplay>() && "Only balls go into the pitching machine");
    SceneObject* slot = LowestEmptySlot();
    if (!slot) return false;
    Transform& t = takedBall.transform;
    t.SetParent(&slot->transform, true);
    // Position and scale are local, so they are set after the parenting: the ball then sits at the
    // slot's origin and takes the slot's size.
    t.SetLocalPosition(glm::vec3(0));
    t.SetLocalScale(glm::vec3(1));
    // The slot shows the ball it holds, whatever its sport, while the ball itself waits hidden.
    auto* holder = slot->GetComponent<MeshRenderer>();
    auto* ball = takedBall.GetComponent<BallDisplay>();
    if (holder && ball && ball->myMesh) holder->CopyFrom(*ball->myMesh);
    // Showing the slot is also what makes Filled count it, so this is needed even when no mesh was
    // copied.
    slot->SetActive(true);
    return true;
}

bool BallThrowerDisplay::ThrowBall(Ref<SceneObject> throwBallPos) {
    SceneObject* slot = HighestFilledSlot();
    if (!slot) return false;
    // Filled has already required a child, so index 0 exists.
    SceneObject* ballObject = slot->transform.GetChild(0)->gameObject();
    auto* ball = ballObject->GetComponent<BallDisplay>();
    if (!ball) return false;  // TakeBall stores nothing else
    Transform& t = ballObject->transform;
    if (ballShootPoint) t.SetPosition(ballShootPoint->transform.Position());
    // TakeBall set the local scale to 1, so a ball stored by it leaves at 0.4.
    t.SetLocalScale(t.LocalScale() * kPitchScale);
    ballObject->SetActive(true);
    // The flight's first step detaches the ball at its world size, so hiding the slot leaves it shown.
    StartRoutine(ball->Fly(_platform, throwBallPos));
    slot->SetActive(false);
    return true;
}

}  // namespace sp::game
