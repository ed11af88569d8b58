#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// The drawing layers of a monster body, numbered 0 to 44 (Body is 29).
GORVANE_JSON_ENUM(MonsterLayer, RightHandAccessory = 0, RightArmAccessory, RightArmSpots,
                  RightArmPattern, RightArmSpikes, RightArm, RightFeetPattern, RightFeet,
                  RightLegAccessory, RightLegSpots, RightLegPattern, RightLegSpikes, RightLeg,
                  FaceAccessory, HeadAccessory, NeckSpikes, EyelidPattern, Eyelid, EyelidHalf,
                  Pupil, Sclera, MouthAccessory, MouthSpots, MouthPattern, Mouth, BodyAccessory,
                  WaistAccessory, BodySpots, BodyPattern, Body, HeadSpikes, LeftHandAccessory,
                  LeftArmAccessory, LeftArmSpots, LeftArmPattern, LeftArmSpikes, LeftArm,
                  LeftFeetPattern, LeftFeet, LeftLegAccessory, LeftLegSpots, LeftLegPattern,
                  LeftLegSpikes, LeftLeg, BackAccessory)

}  // namespace gorvane
