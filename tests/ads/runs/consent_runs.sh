#!/usr/bin/env bash
# Three launches of the game on one data folder: the first shows the consent form, the second
# remembers the answer, and once the stored answer belongs to an older form version the third
# shows it again.
set -euo pipefail
game="$1"
here="$(cd "$(dirname "$0")" && pwd)"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

run() { "$game" --headless --quiet --data-dir "$data" --scenario "$here/$1" >/dev/null; }

run consent_asked.run
grep -q '"formVersion": 1' "$data/consent.json"
run consent_remembered.run
grep -q 'Consent: the stored choice stands (Consent)' "$data/roadtest.log"
# The stored answer is made one for an older form (version 0) than the game's (version 1).
python3 - "$data/consent.json" <<'PY'
import json, sys
p = sys.argv[1]
record = json.load(open(p))
record["formVersion"] = 0
json.dump(record, open(p, "w"))
PY
run consent_asked.run
grep -q 'Consent: the stored choice answered an older form; the form will ask' "$data/roadtest.log"
grep -q '"formVersion": 1' "$data/consent.json"
echo "consent: asked, remembered, asked again for a changed form"
