// How the hoop moves in each stage type. The goal is put back on its stored path before each
// step, so balls that knocked it since the last step cannot push it off that path.
#include <cmath>

#include "My/Script/Controller/GameController.h"
#include "engine/physics/Rigidbody.h"

namespace {
constexpr float SwingPivotDistance = 20.5f;
constexpr float SwingTurnX = 7.16f;
constexpr float DriveHalfRange = 4.0f;
constexpr float CircleRadius = 5.0f;
constexpr float CircleTurnsPerSecond = 0.2f;  // radians
constexpr float FloatTurnsPerSecond = 0.5f;   // radians
constexpr float FloatHeight = 2.0f;
constexpr float DriftHalfRange = 5.0f;
}  // namespace

// Prepares only the stage types that need it. Type 3 gets a pivot 20.5 units behind the goal on z,
// which MoveGoal swings it around; type 6 turns gravity off on the goal's bodies so that they
// don't fall while it floats.
void GameController::SetUpGoalMotion() {
  engine::GameObject* goal = objGoal.Get();
  if (!goal) return;
  if (stageType == 3)
    v3CenterRotate = goal->transform().position() - glm::vec3(0.0f, 0.0f, SwingPivotDistance);
  if (stageType == 6)
    for (engine::Rigidbody* body : goal->GetComponentsInChildren<engine::Rigidbody>(true))
      body->useGravity = false;
}

// Stores the goal's present pose twice: one position is moved along by MoveGoal as the path
// advances, the other stays put as the centre of the ranges and the reference of the circle. Call
// it before the first MoveGoal, or the goal jumps to the default pose at the origin.
void GameController::AnchorGoalMotion() {
  engine::GameObject* goal = objGoal.Get();
  if (!goal) return;
  v3OrginalGoalBasePos = goal->transform().position();
  qOrginalGoalBaseRote = goal->transform().rotation();
  v3InitialGoalPosition = v3OrginalGoalBasePos;
}

void GameController::MoveGoal(float dt) {
  engine::GameObject* goal = objGoal.Get();
  if (!goal || !(startTime > 0.0f)) return;
  engine::Transform& t = goal->transform();
  const glm::vec3 start = v3InitialGoalPosition;
  switch (stageType) {
    case 3: {
      t.SetPosition(v3OrginalGoalBasePos);
      t.SetRotation(qOrginalGoalBaseRote);
      if (tfGoalBase) {
        const float baseX = tfGoalBase->position().x;
        // The sign is set, not flipped, so a goal that stays beyond a limit for several steps
        // keeps heading back. A positive angle carries it towards +x.
        if (baseX < -SwingTurnX) {
          GoalMoveAngle1Sec = MOVE_GOAL_ANGLE_1SEC;
        } else if (baseX > SwingTurnX) {
          GoalMoveAngle1Sec = -MOVE_GOAL_ANGLE_1SEC;
        }
      }
      const glm::quat turn =
          glm::angleAxis(glm::radians(GoalMoveAngle1Sec * dt), glm::vec3(0.0f, 1.0f, 0.0f));
      t.SetPosition(v3CenterRotate + turn * (v3OrginalGoalBasePos - v3CenterRotate));
      t.SetRotation(turn * qOrginalGoalBaseRote);
      // The next step turns from this saved pose, so the swing advances by small turns: 3.5
      // degrees a second, or 0.07 for a dt of 0.02.
      v3OrginalGoalBasePos = t.position();
      qOrginalGoalBaseRote = t.rotation();
      break;
    }
    case 4: {
      glm::vec3 p = v3OrginalGoalBasePos;
      t.SetRotation(qOrginalGoalBaseRote);
      if (isMoveGoalZPlus) {
        p.z += MOVE_Z_1SEC * dt;
        // The limit is tested after the move, so the goal overshoots by less than one step. From
        // end to end it travels 8 units at 1.2 a second, about 6.7 seconds.
        if (p.z > start.z + DriveHalfRange) isMoveGoalZPlus = false;
      } else {
        p.z -= MOVE_Z_1SEC * dt;
        if (p.z < start.z - DriveHalfRange) isMoveGoalZPlus = true;
      }
      t.SetPosition(p);
      v3OrginalGoalBasePos = p;
      break;
    }
    case 5: {
      t.SetRotation(qOrginalGoalBaseRote);
      fMoveCircleTheta += CircleTurnsPerSecond * dt;
      // Subtracting the radius makes angle 0 the starting point: sin 0 adds nothing to x, and 5 *
      // cos 0 - 5 is 0 on z. The centre therefore lies 5 units behind the start.
      const glm::vec3 p{start.x + CircleRadius * std::sin(fMoveCircleTheta), start.y,
                        start.z + CircleRadius * std::cos(fMoveCircleTheta) - CircleRadius};
      t.SetPosition(p);
      v3OrginalGoalBasePos = p;
      break;
    }
    case 6: {
      fMoveCircleTheta += FloatTurnsPerSecond * dt;
      glm::vec3 p{v3OrginalGoalBasePos.x, v3OrginalGoalBasePos.y + FloatHeight * std::sin(fMoveCircleTheta),
                  v3OrginalGoalBasePos.z};
      t.SetRotation(qOrginalGoalBaseRote);
      if (isMoveGoalZPlus) {
        p.x += MOVE_X_1SEC * dt;
        if (p.x > start.x + DriftHalfRange) isMoveGoalZPlus = false;
      } else {
        p.x -= MOVE_X_1SEC * dt;
        if (p.x < start.x - DriftHalfRange) isMoveGoalZPlus = true;
      }
      t.SetPosition(p);
      // Only x is saved. The stored y must stay the resting height, because the sine offset of up
      // to 2 units is added to it anew each step and would pile up if it were kept.
      v3OrginalGoalBasePos.x = p.x;
      qOrginalGoalBaseRote = t.rotation();
      break;
    }
    default:
      break;
  }
}
