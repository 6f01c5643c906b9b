#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on its embedded
# default database (created on first use). Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target zentrovar
exec build/dev/app/zentrovar "$@"
