#!/usr/bin/env bash
# Lists the client's functions that run from its start to the login screen into
# app/startup-order.txt, which release builds hand to the linker to lay that code out together
# (GORVANE_STARTUP_ORDER). Run it again after changing what the start-up does: a name the code no
# longer has is skipped and a new function is placed as any other, so an old list only costs
# speed, never correctness.
#   scripts/make-startup-order.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target gorvane

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The run is read through the symbol table: valgrind gives up on this compiler's debug sections.
objcopy --strip-debug build/release/app/gorvane "$work/gorvane"
printf 'wait-screen Authentication\n' >"$work/script.txt"
mkdir "$work/user"
GORVANE_USER_DATA="$work/user" valgrind --tool=callgrind --demangle=no \
  --callgrind-out-file="$work/callgrind.out" "$work/gorvane" --strict --script "$work/script.txt" \
  >"$work/client.log" 2>"$work/valgrind.log" || {
  cat "$work/client.log" "$work/valgrind.log" >&2
  exit 1
}

# Callgrind names each object (ob=) and function (fn=) once with its text and then by number.
python3 - "$work/callgrind.out" "$work/gorvane" >app/startup-order.txt <<'EOF'
import re
import sys

profile, binary = sys.argv[1], sys.argv[2]
names = {"ob": {}, "fn": {}}
definition = re.compile(r"^(c?)(ob|fn)=\((\d+)\)(?: (.*))?$")
current_object = None
functions = set()
for line in open(profile):
    match = definition.match(line.rstrip("\n"))
    if not match:
        continue
    called, kind, number, name = match.groups()
    if name:
        names[kind][number] = name
    if called:
        continue
    if kind == "ob":
        current_object = names["ob"][number]
    elif current_object == binary:
        function = names["fn"][number]
        # A function without a symbol (a linker stub) is named by its address.
        if not function.startswith("0x"):
            functions.add(function)
# Sorted, so that a new list differs from the old one by what changed: within the list the
# order does not matter, the functions all sit together.
for function in sorted(functions):
    print(function)
EOF
echo "app/startup-order.txt: $(wc -l <app/startup-order.txt) functions"
