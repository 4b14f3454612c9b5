#!/usr/bin/env bash
# A scripted run on a data folder of its own, then its ad report opened in headless Chromium: the
# page as Chromium built it (its DOM) must show the numbers that the analytics store holds, counted
# here straight from the store, and its screenshot is kept for a person to look at.
# Arguments: roadtest, roadtest-report, the run's scenario, the folder for the screenshot.
set -euo pipefail
game="$1" report="$2" scenario="$3" shots="$4"

browser="$(command -v chromium || command -v chromium-browser || true)"
if [ -z "$browser" ]; then
  echo "report test skipped: chromium is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
data="$work/data"
mkdir -p "$data" "$shots"

"$game" --headless --quiet --data-dir "$data" --scenario "$scenario" >"$work/run.log"
"$report" "$data"
page="$data/ad_report.html"

# A profile of its own and nothing that reaches out; the sandbox is only given up where Chromium
# refuses to run with it, as root.
flags=(--headless --disable-gpu --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --user-data-dir="$work/profile")
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
"$browser" "${flags[@]}" --dump-dom "file://$page" >"$work/dom.html" 2>"$work/chromium.log"
"$browser" "${flags[@]}" --window-size=1280,1400 --screenshot="$shots/ad_report.png" \
  "file://$page" >>"$work/chromium.log" 2>&1
[ -s "$shots/ad_report.png" ] || { echo "no screenshot"; cat "$work/chromium.log"; exit 1; }

python3 - "$data/analytics.db" "$work/dom.html" <<'PY'
import re, sqlite3, sys
db, dom = sys.argv[1], open(sys.argv[2], encoding="utf-8").read()
names = [r[0] for r in sqlite3.connect(db).execute("SELECT name FROM analytics_events")]

def count(test):
    return sum(1 for n in names if test(n))

def exact(name):
    return count(lambda n: n == name)

def cell(id_):
    m = re.search(r'<td id="%s">([^<]*)</td>' % re.escape(id_), dom)
    if not m:
        sys.exit("the page has no cell %s" % id_)
    return m.group(1)

usd = sum(int(m.group(1)) for n in names
          for m in [re.match(r"^.+ paid (-?\d+) USD\.$", n)] if m)
expected = {
    "Interstitial-High-requests": exact("Admob_iAd_LoadRequest_H_Ecpm"),
    "Interstitial-High-fills": count(lambda n: n.startswith("Interstitial ad loaded with response : ")),
    "Interstitial-High-showcalls": exact("Admob_iAd_WillDisplay_H_Ecpm"),
    "Interstitial-High-shows": exact("Admob_iAd_Displayed_H_Ecpm"),
    "Interstitial-High-fallbacks": exact("Admob_iAd_NoInventery_H_Ecpm"),
    "Rewarded_video-High-requests": exact("Admob_rAd_LoadRequest_H_Ecpm"),
    "Rewarded_video-High-fills": exact("Admob_rAd_Loaded_H_Ecpm"),
    "Rewarded_video-High-shows": exact("Admob_rAd_Displayed_H_Ecpm"),
    "Rewarded_video-All-rewards": exact("Reward_Granted_rAd"),
    "Rewarded_interstitial-High-requests": exact("Admob_riAd_LoadRequest_H_Ecpm"),
    "Rewarded_interstitial-High-shows": exact("Admob_riAd_Displayed_H_Ecpm"),
    "Rewarded_interstitial-All-rewards": exact("Reward_Granted_riAd"),
    "Medium_banner-Medium-requests": exact("Admob_MB_LoadRequest_M_Ecpm"),
    "Medium_banner-Medium-fills": exact("Admob_MB_Loaded_M_Ecpm"),
    "revenue-USD": usd,
}
bad = ["%s: page %s, store %d" % (k, cell(k), v) for k, v in expected.items() if cell(k) != str(v)]
if bad:
    sys.exit("the page and the store differ:\n  " + "\n  ".join(bad))
# The run showed ads and paid rewards: the numbers checked are not all zeros.
for k in ("Interstitial-High-shows", "Rewarded_video-All-rewards", "Rewarded_interstitial-All-rewards", "revenue-USD"):
    if expected[k] == 0:
        sys.exit("the scripted run left %s at 0" % k)
rate = cell("Interstitial-High-fillrate")
want = "%.1f%%" % (100.0 * expected["Interstitial-High-fills"] / expected["Interstitial-High-requests"])
if rate != want:
    sys.exit("fill rate %s, the store gives %s" % (rate, want))
if "<script" in dom:
    sys.exit("the page runs a script")
print("report: %d events; every number checked equals the store's" % len(names))
for k, v in expected.items():
    print("  %s = %d" % (k, v))
PY
echo "screenshot: $shots/ad_report.png"
