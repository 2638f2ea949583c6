# Shared by select-debian-packages.sh and build-large-database.sh: fetching
# Debian packages without installing them, and finding their outline fonts.

# Fetches the .deb of a package into a cache directory (once; a later call
# finds it there) and prints its path; fails when apt cannot fetch it.
zorbalin_fetch_deb() {  # package cache-dir
  local pkg="$1" cache="$2" version file
  version="$(apt-cache policy "$pkg" 2>/dev/null | awk '/Candidate:/{print $2; exit}')"
  if [ -z "$version" ] || [ "$version" = "(none)" ]; then return 1; fi
  # apt names the file <package>_<version with ':' as %3a>_<arch>.deb.
  for file in "$cache/${pkg}_${version//:/%3a}_"*.deb; do
    if [ -f "$file" ]; then echo "$file"; return 0; fi
  done
  (cd "$cache" && apt-get download -qq "$pkg=$version" >/dev/null 2>&1) || return 1
  for file in "$cache/${pkg}_${version//:/%3a}_"*.deb; do
    if [ -f "$file" ]; then echo "$file"; return 0; fi
  done
  return 1
}

# The outline font files under a directory, one a line, sorted.
zorbalin_outline_fonts() {  # dir
  find "$1" -type f \( -iname '*.ttf' -o -iname '*.otf' -o -iname '*.ttc' -o -iname '*.pfb' \
    -o -iname '*.woff' -o -iname '*.woff2' \) | LC_ALL=C sort
}

# Reads fontconfig character sets (hex ranges such as "20-7e a0-ff", one set
# a line) and succeeds when one of them holds every one of 0-9 A-Z a-z.
zorbalin_covers_latin() {
  awk '
    function hex(s,   i, v) {
      v = 0
      for (i = 1; i <= length(s); ++i) v = v * 16 + index("0123456789abcdef", tolower(substr(s, i, 1))) - 1
      return v
    }
    function covered(lo, hi,   i) {
      for (i = 1; i <= n_ranges; ++i) if (rlo[i] <= lo && rhi[i] >= hi) return 1
      return 0
    }
    {
      n_ranges = 0
      n = split($0, parts, " ")
      for (i = 1; i <= n; ++i) {
        if (split(parts[i], ab, "-") == 2) { a = hex(ab[1]); b = hex(ab[2]) }
        else { a = hex(parts[i]); b = a }
        ++n_ranges; rlo[n_ranges] = a; rhi[n_ranges] = b
      }
      if (covered(48, 57) && covered(65, 90) && covered(97, 122)) { found = 1; exit }
    }
    END { exit found ? 0 : 1 }'
}
