# shellcheck shell=bash
# Sourced first by the scripts: stops at any failure and works from the top of the project.
set -euo pipefail
shopt -s nullglob
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
source scripts/lib/packages.sh

# How many things to do at once.
JOBS=${JOBS:-$(nproc)}

configure() {
    cmake --preset "$1" --log-level=WARNING >/dev/null
}

# build PRESET [TARGET...]
build() {
    local preset=$1
    shift
    configure "$preset"
    cmake --build --preset "$preset" --parallel "$JOBS" ${1:+--target "$@"}
}
