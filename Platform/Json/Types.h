#pragma once
// The value types that records are made of: Text, Secret, Decimal, List,
// Map, OrderedMap, JSON enumerations and member tables. Records include this;
// code that reads or writes JSON includes "Platform/Json/Json.h".
#include "Platform/Json/Decimal.h"
#include "Platform/Json/Enum.h"
#include "Platform/Json/List.h"
#include "Platform/Json/Map.h"
#include "Platform/Json/Record.h"
#include "Platform/Json/Secret.h"
#include "Platform/Json/Text.h"
