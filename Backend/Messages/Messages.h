#pragma once
// Every match-state body.
#include "Backend/Messages/ActionOutputMessage.h"
#include "Backend/Messages/BeginMatchMessage.h"
#include "Backend/Messages/BeginRoundMessage.h"
#include "Backend/Messages/DebugMessage.h"
#include "Backend/Messages/EndMatchMessage.h"
#include "Backend/Messages/LoadingInfoMessage.h"
#include "Backend/Messages/NewRoundMessage.h"
#include "Backend/Messages/PingMessage.h"
#include "Backend/Messages/PreBeginRoundMessage.h"
#include "Backend/Messages/ReconnectMatchMessage.h"
#include "Backend/Messages/UserDisconnectedMessage.h"
