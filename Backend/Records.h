#pragma once
// Every record, payload, answer, match-state body, event and setting.
#include "Backend/Dbos/Dbos.h"
#include "Backend/Events/Events.h"
#include "Backend/Messages/Messages.h"
#include "Backend/Payloads/Payloads.h"
#include "Backend/Responses/Responses.h"
#include "Backend/Settings/Settings.h"
#include "Backend/Struct/Struct.h"
#include "Backend/Types/Types.h"
