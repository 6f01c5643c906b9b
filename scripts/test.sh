#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# PostgreSQL tests run when KALVORANDB_TEST_PG names a server (see README).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
ctest --preset dev -j "$(nproc)"
