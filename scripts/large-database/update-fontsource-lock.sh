#!/usr/bin/env bash
# Renews fontsource/package.json and fontsource/package-lock.json, the pinned
# list of Google Fonts families the large database fetches from npm.
#
# Rule: every family of google-font-metadata's data/google-fonts-v2.json
# (version METADATA_VERSION below) whose subsets include "latin", except the
# icon fonts (the ids of data/icons-static.json and data/icons-variable.json,
# and any "material-*" id), as the npm package @fontsource/<id> at the version
# the registry gives today. Families without such a package are left out and
# named on stderr. Run it, review the diff, commit both files.
#
# usage: bash scripts/large-database/update-fontsource-lock.sh [METADATA_VERSION]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/fontsource"
METADATA_VERSION="${1:-6.0.8}"
command -v npm >/dev/null || { echo "npm is needed (Debian package npm)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "google-font-metadata@$METADATA_VERSION" >/dev/null && tar xzf google-font-metadata-*.tgz)
data="$work/package/data"

# The selected ids, one a line, sorted.
node - "$data" > "$work/ids.txt" <<'JS'
const fs = require("fs"), path = require("path");
const data = process.argv[2];
const read = (f) => JSON.parse(fs.readFileSync(path.join(data, f), "utf8"));
const families = read("google-fonts-v2.json");
const icons = new Set([...Object.keys(read("icons-static.json")), ...Object.keys(read("icons-variable.json"))]);
const ids = Object.values(families)
  .filter((f) => f.subsets.includes("latin") && !icons.has(f.id) && !f.id.startsWith("material-"))
  .map((f) => f.id)
  .sort();
console.log(ids.join("\n"));
JS

# package.json from the ids. First every family as an optional dependency
# at "latest", so one resolution skips the families npm has no package for;
# then the families it found, as plain dependencies at the versions it chose.
write_package_json() {  # ids-file lock-file-or-empty
  node - "$1" "$2" "$METADATA_VERSION" > "$out/package.json" <<'JS'
const fs = require("fs");
const [ids, lock, meta] = process.argv.slice(2);
const resolved = lock ? JSON.parse(fs.readFileSync(lock, "utf8")).packages : null;
const deps = {};
for (const id of fs.readFileSync(ids, "utf8").split("\n").filter(Boolean)) {
  const name = "@fontsource/" + id;
  if (!resolved) deps[name] = "latest";
  else if (resolved["node_modules/" + name]) deps[name] = resolved["node_modules/" + name].version;
  else process.stderr.write("no npm package for Google Fonts family " + id + ": left out\n");
}
const pkg = {
  name: "zorbalin-large-database-fonts",
  private: true,
  description: "Google Fonts families (latin subset) for the large font database; from google-font-metadata@" + meta,
};
pkg[resolved ? "dependencies" : "optionalDependencies"] = deps;
process.stdout.write(JSON.stringify(pkg, null, 2) + "\n");
JS
}

npm_lock() { (cd "$out" && npm install --package-lock-only --ignore-scripts --no-audit --no-fund >"$work/npm.log" 2>&1) || { cat "$work/npm.log" >&2; exit 1; }; }

mkdir -p "$out"
rm -f "$out/package-lock.json"
write_package_json "$work/ids.txt" ""
npm_lock
cp "$out/package-lock.json" "$work/first-lock.json"
write_package_json "$work/ids.txt" "$work/first-lock.json"
npm_lock
echo "$(grep -c '"@fontsource/' "$out/package.json") of $(wc -l < "$work/ids.txt") families pinned in $out" >&2
