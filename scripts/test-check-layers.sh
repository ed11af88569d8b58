#!/usr/bin/env bash
# The layering check's own test: a small tree that follows the layers passes;
# each deliberately wrong include makes the check fail (between the top-level
# layers, between the Platform layers, and of the test doubles).
set -euo pipefail
check="$(cd "$(dirname "$0")" && pwd)/check-layers.py"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

write() {  # write FILE [INCLUDE...]
    local file=$1 include
    shift
    mkdir -p "$tree/$(dirname "$file")"
    : > "$tree/$file"
    for include in "$@"; do
        echo "#include \"$include\"" >> "$tree/$file"
    done
}

reset() {
    rm -rf "${tree:?}"/*
    write Platform/Log/Log.h
    write Platform/Text/Hex.h
    write Platform/Json/Json.h Platform/Text/Hex.h
    write Platform/Tasks/Task.h Platform/Log/Log.h
    write Platform/UI/Widget.h Platform/Tasks/Task.h Platform/Json/Json.h
    write Platform/GameServer/Client.h Platform/Tasks/Task.h
    write Platform/GameServer/Embedded/Core.h Platform/Log/Log.h Platform/GameServer/Client.h
    write core/Core.h Platform/Log/Log.h
    write Backend/Records.h core/Core.h
    write Gameplay/Roster.h Backend/Records.h
    write Kavrin/Wallet.h Platform/Log/Log.h
    write UI/Screen.h Gameplay/Roster.h Kavrin/Wallet.h
    write Server/Handlers.cpp Backend/Records.h Platform/GameServer/Embedded/Core.h
    write app/ClientApp.cpp UI/Screen.h Server/Handlers.cpp Kavrin/Wallet.h
    write testing/Doubles.h Platform/UI/Widget.h Platform/GameServer/Embedded/Core.h Server/Handlers.cpp
    write tests/UI/ScreenTest.cpp UI/Screen.h testing/Doubles.h
}

reset
python3 "$check" "$tree" > /dev/null || { echo "FAIL: a tree that follows the layers was refused"; exit 1; }

failures=0
while IFS='|' read -r file include; do
    reset
    echo "#include \"$include\"" >> "$tree/$file"
    if python3 "$check" "$tree" > /dev/null; then
        echo "FAIL: $file including $include was not refused"
        failures=$((failures + 1))
    fi
done <<'CASES'
Platform/Log/Log.h|UI/Screen.h
core/Core.h|Backend/Records.h
Backend/Records.h|Gameplay/Roster.h
Gameplay/Roster.h|UI/Screen.h
Backend/Records.h|Server/Handlers.cpp
UI/Screen.h|Platform/GameServer/Embedded/Core.h
Kavrin/Wallet.h|Backend/Records.h
Backend/Records.h|Kavrin/Wallet.h
Platform/GameServer/Embedded/Core.h|Backend/Records.h
Server/Handlers.cpp|UI/Screen.h
Platform/Tasks/Task.h|Platform/UI/Widget.h
Platform/Log/Log.h|Platform/Tasks/Task.h
Platform/Log/Log.h|Platform/Text/Hex.h
Platform/Tasks/Task.h|Platform/Unranked/Thing.h
Platform/GameServer/Client.h|Platform/GameServer/Embedded/Core.h
app/ClientApp.cpp|testing/Doubles.h
UI/Screen.h|testing/Doubles.h
CASES
[ "$failures" -eq 0 ] || exit 1
echo "layering check test: passed"
