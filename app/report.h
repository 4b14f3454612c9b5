// The ad funnel report for the game's maker: what the analytics store (analytics.db in the data
// folder) says each ad kind and tier did: requests, fills, shows, fallbacks taken, rewards
// granted, the paid events' revenue by currency and a timeline of each run, written as one
// self-contained HTML page (inline SVG charts, no scripts, nothing fetched).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace report {

struct Event {
  std::string runId;
  double timeUtc = 0;
  std::string name;
};

// What one event says, read from its name; kind empty for events outside the ad funnel.
enum class Stage { Request, Fill, NoFill, ShowCall, Show, Close, Fallback, Reward, Paid, Other };
struct Reading {
  std::string kind;  // "Interstitial", "Small banner", ...
  std::string tier;  // "High", "Medium", "Low", "Fallback" or "" (all tiers)
  Stage stage = Stage::Other;
  // Paid events only.
  long long amount = 0;
  std::string currency;
};
Reading read(const std::string& eventName);

struct Funnel {
  long long requests = 0, fills = 0, noFills = 0, showCalls = 0, shows = 0, fallbacks = 0,
            rewards = 0;
  // Fills per request and shows per fill; empty without a denominator.
  std::optional<double> fillRate() const;
  std::optional<double> showRate() const;
};

struct Summary {
  // Keyed by kind, then tier, in the order of the kinds' table.
  std::vector<std::pair<std::string, std::map<std::string, Funnel>>> funnels;
  std::map<std::string, long long> revenue;  // currency -> summed amounts as reported
  long long paidEvents = 0;
  std::map<std::string, size_t> runs;  // run id -> its events
  size_t events = 0;
  Funnel* find(const std::string& kind, const std::string& tier);
};
Summary summarise(const std::vector<Event>& events);

// The events of the store, oldest first. Empty with `error` set when the file is missing or is
// not an analytics store; the file is opened read-only and never changed.
std::vector<Event> readStore(const std::filesystem::path& file, std::string& error);

std::string html(const Summary& summary, const std::vector<Event>& events,
                 const std::string& source);

}  // namespace report
