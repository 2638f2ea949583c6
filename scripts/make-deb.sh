#!/usr/bin/env bash
# Makes the Debian package of Zorbalin: a Release build for /usr with the
# default font database, packed by CPack into
# BUILD_DIR/zorbalin_<version>_<arch>.deb (BUILD_DIR defaults to build-deb).
# Install it with: sudo apt-get install ./build-deb/zorbalin_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
build=${1:-build-deb}
# dpkg-dev: dpkg-shlibdeps, which finds the package's dependencies.
# shellcheck disable=SC2086
zorbalin_apt_install $BUILD_PACKAGES $FONT_PACKAGES dpkg-dev file

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DZORBALIN_BUILD_TESTS=OFF -DZORBALIN_BUILD_BENCH=OFF \
  -DZORBALIN_DEFAULT_DATABASE="$PWD/$build/ZORDATA"
# ZORBALIN_JOBS limits the threads of the build and the database (default:
# the tools' own, about one per core).
cmake --build "$build" ${ZORBALIN_JOBS:+--parallel "$ZORBALIN_JOBS"}
zorbalin_build_default_database "$build/zorbalin-cli" "$build/ZORDATA" "$build/default-fonts.txt" \
  ${ZORBALIN_JOBS:+--jobs "$ZORBALIN_JOBS"}
(cd "$build" && cpack -G DEB)
ls "$build"/zorbalin_*.deb
