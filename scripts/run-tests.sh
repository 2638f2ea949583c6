#!/usr/bin/env bash
# Installs what the tests need, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
# shellcheck disable=SC2086
zorbalin_apt_install $BUILD_PACKAGES

# The asan presets of CMakePresets.json hold the flags, the build directory
# (build-asan/) and the sanitizers' settings.
cmake --preset asan
cmake --build --preset asan --parallel
ctest --preset asan --parallel "$(nproc)" --timeout 600
