// The ad funnel report: what each event name counts as, the funnel of a small run, the page's
// handling of what the store holds, and the store's errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "report.h"

namespace {

using report::Event;
using report::Stage;

// Follows the report through its stages: read sorts a single event name, summarise adds up events
// into funnels by kind and tier, and html turns the result into a page, while readStore is tried
// separately on files it cannot use. The table here matters because the same word counts
// differently by kind. Loaded is a fill for a rewarded video but Other for an interstitial, and
// WillDisplay is a show call for the interstitial only. A name with an unknown tier letter, such
// as X, loses its kind as well.
TEST(ReportReading, EventNamesCountForTheirKindTierAndStage) {
  struct Case {
    const char* name;
    const char* kind;
    const char* tier;
    Stage stage;
  };
  const Case cases[] = {
      {"Admob_iAd_LoadRequest_H_Ecpm", "Interstitial", "High", Stage::Request},
      {"Interstitial ad loaded with response : sim-17", "Interstitial", "High", Stage::Fill},
      // The interstitial's own "Loaded" is sent with the impression, not with the fill.
      {"Admob_iAd_Loaded_H_Ecpm", "Interstitial", "High", Stage::Other},
      {"Admob_iAd_WillDisplay_H_Ecpm", "Interstitial", "High", Stage::ShowCall},
      {"Admob_iAd_Displayed_H_Ecpm", "Interstitial", "High", Stage::Show},
      {"Admob_iAd_NoInventery_H_Ecpm", "Interstitial", "High", Stage::NoFill},
      {"Load_Vantor_Int", "Interstitial", "Fallback", Stage::Request},
      {"vantor_interstitial_loaded", "Interstitial", "Fallback", Stage::ShowCall},
      {"Admob_rAd_Loaded_H_Ecpm", "Rewarded video", "High", Stage::Fill},
      {"Admob_rAd_WillDisplay_H_Ecpm", "Rewarded video", "High", Stage::Other},  // not twice
      {"Admob_riAd_Displayed_H_Ecpm", "Rewarded interstitial", "High", Stage::Show},
      {"Admob_MB_NoInventory_M_Ecpm", "Medium banner", "Medium", Stage::NoFill},
      {"Admob_MB_Loaded_L_Ecpm", "Medium banner", "Low", Stage::Fill},
      {"Reward_Granted_riAd", "Rewarded interstitial", "", Stage::Reward},
      {"Interstitial ad paid 1200 USD.", "Interstitial", "", Stage::Paid},
      {"LevelComplete_Career_Level_0", "", "", Stage::Other},
      {"Admob_iAd_LoadRequest_X_Ecpm", "", "", Stage::Other},
  };
  for (const Case& c : cases) {
    const report::Reading r = report::read(c.name);
    EXPECT_EQ(r.kind, c.kind) << c.name;
    EXPECT_EQ(r.tier, c.tier) << c.name;
    EXPECT_EQ(r.stage, c.stage) << c.name;
  }
  // The amount and currency are taken out of the sentence itself, and the closing full stop must
  // not end up in the currency.
  const report::Reading paid = report::read("Interstitial ad paid 1200 USD.");
  EXPECT_EQ(paid.amount, 1200);
  EXPECT_EQ(paid.currency, "USD");
}

// Builds one run's events a second apart, in the order of the names. Every call starts from the
// same base time, so two runs made here overlap in time and only the id tells them apart.
std::vector<Event> run(const std::string& id, std::initializer_list<const char*> names) {
  std::vector<Event> out;
  double t = 1.7e9;
  for (const char* n : names) out.push_back({id, t += 1, n});
  return out;
}

// Run a asks for a High interstitial twice, fills it twice, calls for it to be shown twice and
// shows it once. That gives a fill rate of 2/2 and a show rate of 1/2, taken over the fills. Run b
// adds a second currency and a reward.
TEST(ReportSummary, TheFunnelOfARunWithAFallbackAndTwoCurrencies) {
  std::vector<Event> events =
      run("a", {"Admob_iAd_LoadRequest_H_Ecpm", "Interstitial ad loaded with response : x",
                "Admob_iAd_WillDisplay_H_Ecpm", "Admob_iAd_NoInventery_H_Ecpm", "Load_Vantor_Int",
                "Admob_iAd_LoadRequest_H_Ecpm", "Interstitial ad loaded with response : y",
                "Admob_iAd_WillDisplay_H_Ecpm", "Admob_iAd_Displayed_H_Ecpm",
                "Interstitial ad paid 1200 USD.", "Admob_rAd_LoadRequest_H_Ecpm"});
  const std::vector<Event> second =
      run("b", {"Interstitial ad paid 30 EUR.", "Interstitial ad paid 70 USD.",
                "Admob_riAd_LoadRequest_H_Ecpm", "Reward_Granted_riAd"});
  events.insert(events.end(), second.begin(), second.end());
  report::Summary s = report::summarise(events);

  const report::Funnel* high = s.find("Interstitial", "High");
  ASSERT_TRUE(high);
  EXPECT_EQ(high->requests, 2);
  EXPECT_EQ(high->fills, 2);
  EXPECT_EQ(high->showCalls, 2);
  EXPECT_EQ(high->shows, 1);
  // The run has one no-fill and one Load_Vantor_Int. The High funnel reports a fallback, and the
  // load itself is a request in the Fallback funnel.
  EXPECT_EQ(high->fallbacks, 1);
  EXPECT_DOUBLE_EQ(*high->fillRate(), 1.0);
  EXPECT_DOUBLE_EQ(*high->showRate(), 0.5);
  EXPECT_EQ(s.find("Interstitial", "Fallback")->requests, 1);
  const report::Funnel* video = s.find("Rewarded video", "High");
  EXPECT_FALSE(video->showRate()) << "no fills: no show rate rather than a division by zero";
  // The reward's name carries no tier, so it is found under the empty tier and not beside the High
  // request of the same kind.
  EXPECT_EQ(s.find("Rewarded interstitial", "")->rewards, 1);
  // Revenue is summed over both runs but kept apart by currency: 1200 from run a and 70 from run b
  // make 1270 USD, and the 30 EUR stays on its own.
  EXPECT_EQ(s.revenue, (std::map<std::string, long long>{{"EUR", 30}, {"USD", 1270}}));
  EXPECT_EQ(s.runs.size(), 2u);

  const std::string page = report::html(s, events, "analytics.db");
  // The cells are found by an id made of kind, tier and measure, so a change to the id scheme or
  // the cell markup has to be made here too.
  EXPECT_NE(page.find("<td id=\"Interstitial-High-requests\">2</td>"), std::string::npos);
  EXPECT_NE(page.find("<td id=\"Interstitial-High-showrate\">50.0%</td>"), std::string::npos);
  EXPECT_NE(page.find("<td id=\"revenue-USD\">1270</td>"), std::string::npos);
  EXPECT_NE(page.find("<svg id=\"funnel-chart\""), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  // Both searches must land on the same position: the first address after the body tag has to be
  // the SVG namespace itself. An image or link placed before the chart would make them differ.
  EXPECT_EQ(page.find("http://", page.find("<body>")), page.find("http://www.w3.org/2000/svg"))
      << "nothing is fetched: the only address is the SVG namespace";
}

// Markup is placed in the run id, in an event name, where a payment's currency stands, and as an
// ampersand in the store's name. Finding the escaped forms shows that the text was kept and not
// just dropped.
TEST(ReportPage, WhatTheStoreHoldsIsShownAsTextNeverAsMarkup) {
  const std::vector<Event> events =
      run("<b>run</b>", {"<script>alert(1)</script>", "Banner view paid 5 <i>."});
  const std::string page = report::html(report::summarise(events), events, "a&b.db");
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(page.find("&lt;b&gt;run&lt;/b&gt;"), std::string::npos);
  EXPECT_NE(page.find("a&amp;b.db"), std::string::npos);
}

TEST(ReportStore, AMissingOrForeignFileIsAClearErrorAndIsLeftAsItWas) {
  const auto dir = std::filesystem::temp_directory_path() / "roadtest_report_store_test";
  // A run that stopped halfway may have left the directory behind, and an old analytics.db in it
  // would spoil the missing-file case.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string error;
  EXPECT_TRUE(report::readStore(dir / "analytics.db", error).empty());
  EXPECT_NE(error.find("no analytics store at"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(dir / "analytics.db")) << "reading creates nothing";

  // The temporary stream closes at the end of this statement, so the text is on disk before
  // readStore opens the file.
  std::ofstream(dir / "notes.db") << "not a database at all, but some text";
  // Cleared so that the text checked next can come only from the second read.
  error.clear();
  EXPECT_TRUE(report::readStore(dir / "notes.db", error).empty());
  EXPECT_NE(error.find("notes.db"), std::string::npos) << error;
  std::ifstream in(dir / "notes.db");
  std::string body((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(body, "not a database at all, but some text");
  std::filesystem::remove_all(dir);
}

}  // namespace
