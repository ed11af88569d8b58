#!/usr/bin/env bash
# Installs the Debian 12 packages the client needs to build, test and run.
# As root it runs apt-get; otherwise it prints the command to run.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev clang-format  # toolchain
  lld                     # release builds lay the client's start-up code out together
  nlohmann-json3-dev      # JSON records
  libspdlog-dev libfmt-dev # logging
  libcurl4-openssl-dev    # HTTP and remote content downloads
  libsodium-dev           # the enciphered credential store
  libsqlite3-dev          # the standalone server's world (--data)
  libmimalloc-dev         # the standalone server's allocator
  libgmp-dev              # big integers of the wallet service's amounts
  libmd4c-dev             # the markdown label (CommonMark)
  libpng-dev              # downloaded pictures (developer tools, the wallet helper)
  libicu-dev              # locale-aware ordering of names
  libgtest-dev libgmock-dev googletest  # tests
  libbenchmark-dev        # benchmarks
  libsimdjson-dev         # the JSON benchmark's reference parse
  libboost-dev libssl-dev # the network transport and server (Beast, Asio; TLS)
  openssl                 # the TLS test makes its certificate
  time                    # peak memory of the process benchmarks (scripts/bench-process.py)
  heaptrack               # what the server's heap holds after a load (scripts/heap-after-load.sh)
  procps                  # pgrep: the heap script finds the server under heaptrack
  valgrind                # the list of start-up functions (scripts/make-startup-order.sh)
  python3 git             # the layering and content-catalogue checks, the format check's file list
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Run as root:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
