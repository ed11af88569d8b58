#pragma once
// Every bus event of the records.
#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/ChatEvents.h"
#include "Backend/Events/DebugMessageReceivedEvent.h"
#include "Backend/Events/MatchEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Events/UIEvents.h"
