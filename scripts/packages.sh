# Debian 12 packages the project needs. Sourced by the setup scripts.

# To build and test the program; the tests read DejaVu (TrueType) and the
# URW base fonts (Type 1 and CFF), Karla (a variable font), and characters
# with Tesseract's English language data; the installed tree's checks
# validate the desktop entry, the metadata and the manual pages.
BUILD_PACKAGES="cmake ninja-build g++ pkg-config qt6-base-dev qt6-image-formats-plugins
  libfreetype-dev libfontconfig-dev libgtest-dev libgmock-dev libbenchmark-dev
  libleptonica-dev libtesseract-dev tesseract-ocr-eng xvfb xauth fonts-dejavu-core
  fonts-urw-base35 fonts-karla desktop-file-utils appstream groff-base
  python3"

# To run the program: reading the characters of a page (OCR) needs the
# English language data; without it the program works by clicks alone.
RUN_PACKAGES="tesseract-ocr-eng"

# The fonts of the default database: exactly the font files of these packages
# are catalogued, so the default is the same on every machine.
FONT_PACKAGES="fonts-urw-base35 fonts-texgyre fonts-liberation fonts-liberation2
  fonts-dejavu-core fonts-dejavu-extra fonts-freefont-otf fonts-croscore
  fonts-crosextra-carlito fonts-crosextra-caladea fonts-noto-core
  fonts-linuxlibertine fonts-ebgaramond fonts-open-sans fonts-roboto-unhinted
  fonts-lato fonts-cantarell fonts-inter fonts-vollkorn fonts-oldstandard
  fonts-cabin fonts-quattrocento fonts-fanwood fonts-goudybookletter
  fonts-adf-accanthis fonts-adf-baskervald fonts-adf-berenis fonts-adf-gillius
  fonts-adf-ikarius fonts-adf-irianis fonts-adf-libris fonts-adf-mekanus
  fonts-adf-oldania fonts-adf-romande fonts-adf-switzera fonts-adf-tribun
  fonts-adf-universalis fonts-adf-verana fonts-sil-gentiumplus fonts-sil-charis
  fonts-stix fonts-junicode fonts-lmodern"

# Installs the given packages with apt-get, through sudo when not root.
zorbalin_apt_install() {
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  local missing=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  if [ -n "$missing" ]; then
    echo "Installing:$missing" >&2
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    # shellcheck disable=SC2086
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
  fi
}

# Builds the default database from exactly the font files of FONT_PACKAGES
# (listed into LIST), so every machine gets the same one; adds only what is
# not catalogued yet, so a second run (or one after an interruption)
# finishes the work instead of starting over.
# Usage: zorbalin_build_default_database CLI DATABASE_DIR LIST [BUILD OPTION...]
zorbalin_build_default_database() {
  local cli=$1 db=$2 list=$3
  shift 3
  # shellcheck disable=SC2086
  dpkg -L $FONT_PACKAGES | grep -E '\.(ttf|otf|t1|pfb|ttc)$' | sort -u > "$list"
  "$cli" build-database "$db" --files-from "$list" "$@"
  "$cli" catalogue --data "$db" | wc -l | xargs echo "Fonts in the default database:"
}
