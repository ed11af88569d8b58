#pragma once
// Every RPC descriptor of the game, by area (docs/ARCHITECTURE.md, "Recipe: adding an RPC").
#include "Backend/Rpc/MatchRpcs.h"
#include "Backend/Rpc/PlayerDataRpcs.h"
#include "Backend/Rpc/PurchaseRpcs.h"
#include "Backend/Rpc/SessionRpcs.h"
#include "Backend/Rpc/SocialRpcs.h"
#include "Backend/Rpc/WheelRpcs.h"
