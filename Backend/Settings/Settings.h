#pragma once
// The settings of the records: the RPC ids, the server settings asset, the
// database constants and the product's links.
#include "Backend/Settings/DatabaseSettings.h"
#include "Backend/Settings/GorvaneUrl.h"
#include "Backend/Settings/ServerSettings.h"
