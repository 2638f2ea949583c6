#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, builds Zorbalin, builds the
# default font database ZORDATA beside the program, and starts the program on
# it (without a display: identifies the sample page that ships with the
# project).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
# shellcheck disable=SC2086
zorbalin_apt_install $BUILD_PACKAGES $RUN_PACKAGES $FONT_PACKAGES

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORBALIN_BUILD_TESTS=OFF
cmake --build build --parallel

# The font files of exactly the listed packages, so every machine gets the same database.
zorbalin_build_default_database build/zorbalin-cli build/ZORDATA build/default-fonts.txt

# The main job: the program on the default database when there is a display
# to show it on; otherwise the command-line identification of the sample page.
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/zorbalin
fi
# The page's characters are found and read on it (no text typed).
build/zorbalin-cli identify resources/sample/sample-page.png
