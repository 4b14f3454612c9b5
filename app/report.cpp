/*
 * Turns the rows of an SQLite analytics store into one HTML page about how the ads fared.
 * readStore loads the events in id order; summarise passes their names through read, which sorts
 * them into kind, tier and stage, and counts them in funnels or adds them to the revenue; html
 * draws the summary as a table and bars, and the events themselves as a timeline per run. The kind
 * names in kKinds tie these steps together: they key the funnels, order the rows and name the
 * timeline lanes, so what read returns has to match them.
 */
#include "report.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <regex>
#include <set>
#include <sstream>

namespace report {
namespace {

// The ad kinds in the order the report lists them, with the short names the framework's event
// names carry ("Admob_iAd_LoadRequest_H_Ecpm").
struct Kind {
  // The part of the event name after "Admob_". The pattern in read lists the same codes, so a new
  // kind has to be added in both places.
  const char* code;
  // Both the key of the kind's funnels and the text on the page. read, readPaid and hasFallback
  // spell these names out again and have to change with them.
  const char* name;
};
constexpr Kind kKinds[] = {{"iAd", "Interstitial"},
                           {"rAd", "Rewarded video"},
                           {"riAd", "Rewarded interstitial"},
                           {"MB", "Medium banner"},
                           {"AB", "Small banner"}};
// The order of a kind's rows. The empty tier is for events that name none, such as granted
// rewards. rowsOf looks up just these, so a tier missing here would be counted but not shown.
const char* const kTiers[] = {"High", "Medium", "Low", "Fallback", ""};

// Where a failure moves the slot on to another tier or network: the interstitial and the video
// fall to the fallback network when a high-tier ad fails to open, a medium-tier banner to its low
// tier when it fails to load.
bool hasFallback(const std::string& kind, const std::string& tier) {
  // Used twice: summarise counts a failure in such a tier as a fallback taken, and the table shows
  // a dash instead of a number for the other tiers.
  return (tier == "High" && (kind == "Interstitial" || kind == "Rewarded video")) ||
         (tier == "Medium" && (kind == "Medium banner" || kind == "Small banner"));
}

std::string kindOf(const std::string& code) {
  for (const Kind& k : kKinds)
    if (code == k.code) return k.name;
  return {};
}

std::string tierOf(const std::string& letter) {
  if (letter == "H") return "High";
  if (letter == "M") return "Medium";
  if (letter == "L") return "Low";
  return {};
}

// The text form that a paid event takes: "Interstitial ad paid 1200 USD."
Reading readPaid(const std::smatch& m) {
  // "Rewarded ad paid 350 USD." becomes Rewarded video, 350, USD, with no tier. A label outside
  // the list is kept as the kind; summarise adds up paid events without looking at it, and the
  // timeline puts such an event on its last lane.
  Reading r;
  const std::string what = m[1];
  r.kind = what == "Interstitial ad"         ? "Interstitial"
           : what == "Rewarded ad"           ? "Rewarded video"
           : what == "Rewarded interstitial" ? "Rewarded interstitial"
           : what == "Banner view"           ? "Medium banner"
                                             : what;
  r.stage = Stage::Paid;
  try {
    // The pattern lets through only digits with an optional minus, so what stoll refuses here is a
    // number beyond 64 bits.
    r.amount = std::stoll(m[2]);
  } catch (...) {
    r.stage = Stage::Other;  // an amount too large to add up is no amount at all
  }
  r.currency = m[3];
  return r;
}

}  // namespace

// Tries the framework's pattern first, then the paid text, then a few fixed names; a name that
// fits none comes back as a default Reading. For example, "Admob_rAd_NoInventory_H_Ecpm" is
// Rewarded video, High, NoFill.
Reading read(const std::string& name) {
  // Static, so that the patterns are compiled once: this function runs for each event in summarise
  // and again in the timeline.
  static const std::regex framework(R"(^Admob_(iAd|rAd|riAd|MB|AB)_([A-Za-z]+)_([HML])_Ecpm$)");
  static const std::regex paid(R"(^(.+) paid (-?[0-9]+) ([A-Za-z]{3})\.$)");
  std::smatch m;
  Reading r;
  if (std::regex_match(name, m, framework)) {
    r.kind = kindOf(m[1]);
    r.tier = tierOf(m[3]);
    const std::string stage = m[2];
    // A stage word that this chain does not know leaves the stage at its default, while kind and
    // tier are already set.
    if (stage == "LoadRequest")
      r.stage = Stage::Request;
    else if (stage == "Loaded")
      // The interstitial's "Loaded" comes with its impression; its fill is the load answer below.
      r.stage = m[1] == "iAd" ? Stage::Other : Stage::Fill;
    else if (stage == "NoInventery" || stage == "NoInventory")
      r.stage = Stage::NoFill;
    else if (stage == "ShowCall" || (stage == "WillDisplay" && m[1] == "iAd"))
      r.stage = Stage::ShowCall;
    else if (stage == "Displayed")
      r.stage = Stage::Show;
    else if (stage == "Closed")
      r.stage = Stage::Close;
    return r;
  }
  if (std::regex_match(name, m, paid)) return readPaid(m);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix
  // without scanning the rest of the name.
  auto starts = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
  // The text after the prefix varies, hence no exact comparison. This stands in for the
  // interstitial's "Loaded" event, set to Other above; counting both would give one ad two fills.
  if (starts("Interstitial ad loaded with response : "))
    return {"Interstitial", "High", Stage::Fill};
  if (name == "Load_Vantor_Int") return {"Interstitial", "Fallback", Stage::Request};
  // Read as a show call and not as a fill, so the interstitial's Fallback row has no fills and its
  // show rate stays a dash.
  if (name == "vantor_interstitial_loaded") return {"Interstitial", "Fallback", Stage::ShowCall};
  if (name == "Reward_Granted_rAd") return {"Rewarded video", "", Stage::Reward};
  if (name == "Reward_Granted_riAd") return {"Rewarded interstitial", "", Stage::Reward};
  return r;
}

// No requests gives no rate, which the page shows as a dash, apart from a true 0.0%. Three fills
// for four requests give 0.75. Nothing caps the result: five fills for four requests give 1.25.
std::optional<double> Funnel::fillRate() const {
  if (requests == 0) return std::nullopt;
  return static_cast<double>(fills) / static_cast<double>(requests);
}

// Measured against fills, not show calls, so a tier with shows but no fill events has no rate.
std::optional<double> Funnel::showRate() const {
  if (fills == 0) return std::nullopt;
  return static_cast<double>(shows) / static_cast<double>(fills);
}

// Null when the kind is unknown or nothing was counted in that tier; unlike the indexing in
// summarise, a lookup adds no entry. The pointer leads into this Summary and must not outlive it.
Funnel* Summary::find(const std::string& kind, const std::string& tier) {
  for (auto& [k, tiers] : funnels)
    if (k == kind) {
      auto it = tiers.find(tier);
      return it == tiers.end() ? nullptr : &it->second;
    }
  return nullptr;
}

Summary summarise(const std::vector<Event>& events) {
  Summary s;
  // Enters the kinds up front, which fixes their order whatever order the events come in and lets
  // the search below rely on finding its kind.
  for (const Kind& k : kKinds) s.funnels.push_back({k.name, {}});
  for (const Event& e : events) {
    ++s.events;
    ++s.runs[e.runId];
    const Reading r = read(e.name);
    // Has to come before the funnel code: a paid reading may carry a kind that is not in kKinds,
    // and the search below would not find it.
    if (r.stage == Stage::Paid) {
      // Kept apart by currency, in the units of the event: 1200 and 300 USD make 1500.
      s.revenue[r.currency] += r.amount;
      ++s.paidEvents;
      continue;
    }
    if (r.kind.empty() || r.stage == Stage::Other || r.stage == Stage::Close) continue;
    // Used without a test for the end: apart from paid events, which are gone by now, read returns
    // either an empty kind or a name from kKinds.
    auto kind = std::find_if(s.funnels.begin(), s.funnels.end(),
                             [&](const auto& f) { return f.first == r.kind; });
    // Indexing creates the tier at its first counted event, so the page has rows only for tiers
    // that occurred.
    Funnel& f = kind->second[r.tier];
    switch (r.stage) {
      case Stage::Request:
        ++f.requests;
        break;
      case Stage::Fill:
        ++f.fills;
        break;
      case Stage::NoFill:
        ++f.noFills;
        // Inferred from the failure, as no event reports the fallback itself.
        if (hasFallback(r.kind, r.tier)) ++f.fallbacks;
        break;
      case Stage::ShowCall:
        ++f.showCalls;
        break;
      case Stage::Show:
        ++f.shows;
        break;
      case Stage::Reward:
        ++f.rewards;
        break;
      default:
        break;
    }
  }
  return s;
}

// A failure sets error and returns an empty list. Success leaves error untouched, so pass in an
// empty string to tell an empty store from a failed read.
std::vector<Event> readStore(const std::filesystem::path& file, std::string& error) {
  std::vector<Event> out;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = "no analytics store at " + file.string() + " (the game writes it while it plays)";
    return out;
  }
  sqlite3* db = nullptr;
  // Read-only mode does not create a missing database.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    error = file.string() + ": cannot be opened: " + (db ? sqlite3_errmsg(db) : "out of memory");
    // SQLite may hand back a connection even when opening fails, and it still has to be closed;
    // closing null does nothing. The message is copied first because it belongs to the connection.
    sqlite3_close(db);
    return out;
  }
  sqlite3_stmt* st = nullptr;
  // The order matters later: a timeline takes its first event as second 0, and html lists the runs
  // by first appearance. SQLite reads the file lazily, so one that is no database usually fails
  // here and not at opening.
  if (sqlite3_prepare_v2(db, "SELECT run_id, time_utc, name FROM analytics_events ORDER BY id", -1,
                         &st, nullptr) != SQLITE_OK) {
    error = file.string() + ": not an analytics store: " + sqlite3_errmsg(db);
    sqlite3_close(db);
    return out;
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    Event e;
    // A NULL column comes back as a null pointer, which a std::string must not be built from; the
    // field then stays empty.
    if (auto* t = sqlite3_column_text(st, 0)) e.runId = reinterpret_cast<const char*>(t);
    e.timeUtc = sqlite3_column_double(st, 1);
    // Taking the byte count keeps a name whole even if it contains a zero byte. The count is asked
    // for after the text, since fetching the text may convert the value.
    if (auto* t = sqlite3_column_text(st, 2))
      e.name.assign(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st, 2));
    out.push_back(std::move(e));
  }
  if (rc != SQLITE_DONE) {
    error = file.string() + ": reading stopped: " + sqlite3_errmsg(db);
    // Rows read before the failure are dropped, so that part of a store is not reported as the
    // whole.
    out.clear();
  }
  // Before the close, because sqlite3_close refuses a connection that still has a statement.
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

// ---- The page -------------------------------------------------------------------------------

namespace {

// Event names come from the store as they were logged: every one is escaped before it is shown.
std::string escape(const std::string& text) {
  // One pass over the input, so the ampersands it adds are not escaped again. Quotes are covered
  // too, because the result also goes into id attributes.
  std::string out;
  out.reserve(text.size());
  for (char c : text) switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  return out;
}

// The dash is an HTML entity, so the result has to go into the page without passing through
// escape.
std::string percent(std::optional<double> rate) {
  if (!rate) return "&ndash;";
  char b[32];
  std::snprintf(b, sizeof b, "%.1f%%", *rate * 100);
  return b;
}

std::string fixed(double v, int digits) {
  char b[48];
  std::snprintf(b, sizeof b, "%.*f", digits, v);
  return b;
}

// Cuts off the fraction of a second: 59.9 prints as second 59.
std::string utc(double t) {
  const std::time_t s = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&s, &tm);
  char b[40];
  std::strftime(b, sizeof b, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return b;
}

// An id a test or a reader can find a cell by: "Interstitial-High-requests".
std::string cellId(const std::string& kind, const std::string& tier, const char* column) {
  // An id must not contain spaces, so they become underscores: Rewarded video without a tier gives
  // "Rewarded_video-All-rewards".
  std::string id = kind + "-" + (tier.empty() ? "All" : tier) + "-" + column;
  std::replace(id.begin(), id.end(), ' ', '_');
  return id;
}

// The legend in html names these colours in words and barChart repeats three of them, so a change
// here is needed there as well. Closings and unrecognised events share the pale default.
const char* stageColour(Stage s) {
  switch (s) {
    case Stage::Request:
      return "#7f8c9d";
    case Stage::Fill:
      return "#2d6cdf";
    case Stage::NoFill:
      return "#b83232";
    case Stage::ShowCall:
      return "#d08a1e";
    case Stage::Show:
      return "#2fa84f";
    case Stage::Reward:
      return "#8e44ad";
    case Stage::Paid:
      return "#c9a400";
    default:
      return "#c4cad3";
  }
}

struct Row {
  std::string kind, tier;
  Funnel f;
};

// Flattens the funnels, kinds in summary order and tiers in kTiers order. The table and the chart
// are drawn from the same list, so their rows line up.
std::vector<Row> rowsOf(const Summary& s) {
  std::vector<Row> rows;
  for (const auto& [kind, tiers] : s.funnels)
    for (const char* tier : kTiers)
      if (auto it = tiers.find(tier); it != tiers.end()) rows.push_back({kind, tier, it->second});
  return rows;
}

void table(std::ostringstream& o, const std::vector<Row>& rows) {
  o << "<table id=\"funnel\"><thead><tr><th>Ad kind</th><th>Tier</th><th>Requests</th>"
       "<th>Fills</th><th>Fill rate</th><th>Show calls</th><th>Shows</th><th>Show rate</th>"
       "<th>No fill or failed</th><th>Fallbacks taken</th><th>Rewards granted</th></tr></thead>"
       "<tbody>\n";
  for (const Row& r : rows) {
    // Writes the text as it is, since it may be the dash entity; pass only numbers or ready
    // markup.
    auto cell = [&](const char* column, const std::string& text) {
      o << "<td id=\"" << escape(cellId(r.kind, r.tier, column)) << "\">" << text << "</td>";
    };
    o << "<tr><td>" << escape(r.kind) << "</td><td>" << (r.tier.empty() ? "all" : r.tier)
      << "</td>";
    cell("requests", std::to_string(r.f.requests));
    cell("fills", std::to_string(r.f.fills));
    cell("fillrate", percent(r.f.fillRate()));
    cell("showcalls", std::to_string(r.f.showCalls));
    cell("shows", std::to_string(r.f.shows));
    cell("showrate", percent(r.f.showRate()));
    cell("nofills", std::to_string(r.f.noFills));
    cell("fallbacks",
         hasFallback(r.kind, r.tier) ? std::to_string(r.f.fallbacks) : std::string("&ndash;"));
    cell("rewards", std::to_string(r.f.rewards));
    o << "</tr>\n";
  }
  if (rows.empty()) o << "<tr><td colspan=\"11\">The store holds no ad events yet.</td></tr>\n";
  o << "</tbody></table>\n";
}

// Requests, fills and shows of each kind and tier as grouped bars.
void barChart(std::ostringstream& o, const std::vector<Row>& rows) {
  // Starts at 1 so that the division below holds when the rows have only zeros, as with a tier
  // that saw nothing but rewards.
  long long most = 1;
  for (const Row& r : rows) most = std::max({most, r.f.requests, r.f.fills, r.f.shows});
  const int rowHeight = 34, labelWidth = 230, barWidth = 560;
  const int height = 40 + rowHeight * static_cast<int>(rows.size());
  o << "<svg id=\"funnel-chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\""
    << labelWidth + barWidth + 60 << "\" height=\"" << height << "\" role=\"img\">\n";
  const struct {
    const char* name;
    const char* colour;
  } series[] = {{"requests", "#7f8c9d"}, {"fills", "#2d6cdf"}, {"shows", "#2fa84f"}};
  for (int i = 0; i < 3; ++i)
    o << "<rect x=\"" << labelWidth + i * 110 << "\" y=\"6\" width=\"12\" height=\"12\" fill=\""
      << series[i].colour << "\"/><text x=\"" << labelWidth + 18 + i * 110
      << "\" y=\"17\" font-size=\"13\">" << series[i].name << "</text>\n";
  int y = 30;
  for (const Row& r : rows) {
    o << "<text x=\"" << labelWidth - 8 << "\" y=\"" << y + 18
      << "\" font-size=\"13\" text-anchor=\"end\">" << escape(r.kind) << " "
      << (r.tier.empty() ? "(all)" : r.tier) << "</text>\n";
    const long long values[] = {r.f.requests, r.f.fills, r.f.shows};
    // The bars are 8 high and 9 apart, so the three fill y + 2 to y + 28 of a 34-pixel row. A
    // fourth series would need a taller row.
    for (int i = 0; i < 3; ++i) {
      // Scaled to the largest count in the whole chart: with a largest of 200, a count of 50 is
      // 560 * 50 / 200 = 140 pixels wide.
      const double w = barWidth * static_cast<double>(values[i]) / static_cast<double>(most);
      o << "<rect x=\"" << labelWidth << "\" y=\"" << y + 2 + i * 9 << "\" width=\"" << fixed(w, 1)
        << "\" height=\"8\" fill=\"" << series[i].colour << "\"><title>" << series[i].name << ": "
        << values[i] << "</title></rect>\n";
      o << "<text x=\"" << labelWidth + w + 4 << "\" y=\"" << y + 10 + i * 9
        << "\" font-size=\"9\">" << values[i] << "</text>\n";
    }
    y += rowHeight;
  }
  o << "</svg>\n";
}

// One lane per ad kind, one mark per event at its second of the run.
void timeline(std::ostringstream& o, const std::vector<Event>& events, const std::string& run) {
  std::vector<const Event*> mine;
  for (const Event& e : events)
    if (e.runId == run) mine.push_back(&e);
  if (mine.empty()) return;
  const double start = mine.front()->timeUtc;
  // At least one second, so that a run with a single event, or with all its events at one moment,
  // does not divide by zero.
  double span = 1;
  for (const Event* e : mine) span = std::max(span, e->timeUtc - start);
  const int left = 170, width = 760, lane = 26;
  const int lanes = static_cast<int>(std::size(kKinds)) + 1;  // and one for everything else
  const int height = 30 + lanes * lane + 24;
  o << "<h3>Run " << escape(run) << ": " << mine.size() << " events from " << utc(start) << ", "
    << fixed(span, 1) << " s</h3>\n";
  o << "<svg class=\"timeline\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" << left + width + 20
    << "\" height=\"" << height << "\" role=\"img\">\n";
  for (int i = 0; i < lanes; ++i) {
    const int y = 20 + i * lane;
    const char* name = i < lanes - 1 ? kKinds[i].name : "Other events";
    o << "<line x1=\"" << left << "\" y1=\"" << y + lane / 2 << "\" x2=\"" << left + width
      << "\" y2=\"" << y + lane / 2 << "\" stroke=\"#e1e5ea\"/><text x=\"" << left - 8 << "\" y=\""
      << y + lane / 2 + 4 << "\" font-size=\"12\" text-anchor=\"end\">" << name << "</text>\n";
  }
  for (const Event* e : mine) {
    const Reading r = read(e->name);
    // Events whose kind is empty or not in kKinds stay on the last lane.
    int laneIndex = lanes - 1;
    for (int i = 0; i < lanes - 1; ++i)
      if (r.kind == kKinds[i].name) laneIndex = i;
    // With a span of 20 s, an event at 5 s lands at 170 + 760 * 5 / 20 = 360.
    const double x = left + width * (e->timeUtc - start) / span;
    const int y = 20 + laneIndex * lane + lane / 2;
    o << "<circle cx=\"" << fixed(x, 1) << "\" cy=\"" << y << "\" r=\"4\" fill=\""
      << stageColour(r.stage) << "\"><title>" << fixed(e->timeUtc - start, 2)
      << " s: " << escape(e->name) << "</title></circle>\n";
  }
  const int axis = 20 + lanes * lane + 14;
  // Five labels at the quarters of the span. Short runs get two decimals, because whole seconds
  // would repeat: a span of 1 s is marked 0.00, 0.25, 0.50, 0.75 and 1.00.
  for (int i = 0; i <= 4; ++i)
    o << "<text x=\"" << left + width * i / 4 << "\" y=\"" << axis
      << "\" font-size=\"11\" text-anchor=\"middle\">" << fixed(span * i / 4, span < 8 ? 2 : 0)
      << " s</text>\n";
  o << "</svg>\n";
}

}  // namespace

// Expects s to be the summary of these same events: the table and bars come from s, the timelines
// from the list. source is escaped here, so pass it as plain text.
std::string html(const Summary& s, const std::vector<Event>& events, const std::string& source) {
  const std::vector<Row> rows = rowsOf(s);
  std::ostringstream o;
  // The policy blocks scripts and loaded resources and allows inline styles, so whatever is added
  // to the page has to be plain markup or inline SVG.
  o << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
       "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
       "style-src 'unsafe-inline'\">\n<title>Roadtest ad funnel</title>\n<style>\n"
       "body{font-family:'DejaVu Sans',sans-serif;margin:24px;color:#1d2430;background:#fff}\n"
       "h1{margin:0 0 4px}p.sub{color:#5b6675;margin:0 0 18px}\n"
       "table{border-collapse:collapse;margin:8px 0 20px}\n"
       "th,td{border:1px solid #d5dae1;padding:4px 10px;text-align:right;font-size:14px}\n"
       "th{background:#eef1f5}\n"
       "td:first-child,td:nth-child(2),th:first-child,th:nth-child(2){text-align:left}\n"
       ".note{color:#5b6675;font-size:13px;max-width:980px}\n"
       "</style></head><body>\n";
  o << "<h1>Ad funnel</h1>\n<p class=\"sub\">" << s.events << " events in " << s.runs.size()
    << (s.runs.size() == 1 ? " run" : " runs") << ", read from " << escape(source) << "</p>\n";
  o << "<h2>Per ad kind and tier</h2>\n";
  table(o, rows);
  barChart(o, rows);
  // This note puts the rules of read and hasFallback into words and has to follow them when they
  // change.
  o << "<p class=\"note\">Fill rate is fills per request, show rate shows per fill. The "
       "interstitial's fills are the network's load answers (the framework's own "
       "Admob_iAd_Loaded event comes with the impression). The fallback network reports no fills "
       "or impressions to analytics: its row counts load requests and show calls only, and the "
       "rewarded interstitial reports no "
       "fill event. Times are the device's clock as each event was written. A "
       "fallback is taken when a high-tier interstitial or video fails to open, or when a "
       "medium-tier banner fails to load.</p>\n";
  o << "<h2>Revenue of the paid events</h2>\n<table id=\"revenue\"><thead><tr><th>Currency</th>"
       "<th>Amount, summed as reported</th></tr></thead><tbody>\n";
  for (const auto& [currency, amount] : s.revenue)
    o << "<tr><td>" << escape(currency) << "</td><td id=\"revenue-" << escape(currency) << "\">"
      << amount << "</td></tr>\n";
  if (s.revenue.empty()) o << "<tr><td colspan=\"2\">No paid events.</td></tr>\n";
  o << "</tbody></table>\n<p class=\"note\">" << s.paidEvents
    << " paid events. Amounts are added up in the units the ad network reports them in.</p>\n";
  o << "<h2>Timeline</h2>\n<p class=\"note\">Grey: request, blue: fill, red: no fill or failed, "
       "orange: show call, green: shown, purple: reward, gold: paid.</p>\n";
  // Runs in the order they started.
  std::vector<std::string> order;
  // Serves only to spot a repeated run id; order keeps the sequence, which the set would lose by
  // sorting.
  std::set<std::string> seen;
  for (const Event& e : events)
    if (seen.insert(e.runId).second) order.push_back(e.runId);
  for (const std::string& run : order) timeline(o, events, run);
  o << "</body></html>\n";
  return o.str();
}

}  // namespace report
