#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need,
# but only those that are missing.
set -euo pipefail

# Installs run without recommended packages, so everything a CMake package or the
# running program only recommends is named here: Qt6Charts' CMake package needs
# Qt6OpenGL, and the offscreen platform draws text only with a font fontconfig finds.
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libgl-dev
  libqt6sql6-sqlite libqt6sql6-psql
  # The store registers its case folding on the SQLite handle Qt's driver
  # opens: the driver links the system libsqlite3, so the store links it too.
  libsqlite3-dev
  # The loadout search's solver; the package's dependency on its runtime
  # library is found by dpkg-shlibdeps.
  libglpk-dev
  fonts-dejavu-core
  poppler-utils
  libbenchmark-dev
  # The passes read PostgreSQL through libpq on the Qt connection's handle,
  # and bench_passes times them against the server's own COPY through it.
  libpq-dev
  # The X-latency probe in bench/ clicks through XTest and watches the window
  # through XDamage, on an Xvfb display with a window manager.
  libxtst-dev libxdamage-dev x11-utils xvfb openbox
  # The README's recipe for two designs one figure apart edits a copy of the
  # starter database in the SQLite shell.
  sqlite3
  # The packaging tests build the .deb and check what a desktop reads.
  dpkg-dev file desktop-file-utils appstream groff-base
)
# CI also runs the storage tests against a PostgreSQL server, checks the
# formatting of the tracked sources, fuzzes with clang, whose libFuzzer and
# sanitizer runtimes (libclang-rt-dev) it only recommends, and holds the
# package to Debian's policy with lintian (the test skips where it is missing).
if [[ "${ZENTROVAR_CI:-0}" == 1 ]]; then
  packages+=(postgresql clang-format git clang libclang-rt-dev lintian)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
