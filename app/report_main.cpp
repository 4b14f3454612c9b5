// roadtest-report [DATA_DIR] [--out FILE]: the ad funnel of the analytics store in DATA_DIR (the
// game's data folder by default) as one HTML page, DATA_DIR/ad_report.html unless --out says
// otherwise.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/store/data_dir.h"
#include "report.h"

// Parses the arguments, reads the store, summarises its events and writes the page, in that order.
// Exit code 2 means a bad argument, 1 a store that could not be read or a page that could not be
// written, 0 success or help. The page is opened after the read has succeeded, so a bad store
// leaves an earlier page untouched.
int main(int argc, char** argv) {
  std::string dir, out;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << "usage: roadtest-report [DATA_DIR] [--out FILE]\n"
                   "Writes the ad funnel of DATA_DIR/analytics.db (the game's data folder by\n"
                   "default) as one HTML page, DATA_DIR/ad_report.html by default.\n";
      return 0;
    }
    // A trailing --out with no value fails this test and, starting with a dash, ends in the error
    // branch; so does a second directory.
    if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (!a.empty() && a[0] != '-' && dir.empty()) {
      dir = a;
    } else {
      std::cerr << "roadtest-report: unexpected argument '" << a << "' (see --help)\n";
      return 2;
    }
  }
  const std::filesystem::path folder = dir.empty() ? rt::dataDir() : std::filesystem::path(dir);
  const std::filesystem::path store = folder / "analytics.db";
  std::string error;
  const std::vector<report::Event> events = report::readStore(store, error);
  // Failure is told by the error text, not by an empty list: a store without events still gives a
  // page.
  if (!error.empty()) {
    std::cerr << "roadtest-report: " << error << "\n";
    return 1;
  }
  const std::filesystem::path page =
      out.empty() ? folder / "ad_report.html" : std::filesystem::path(out);
  const report::Summary summary = report::summarise(events);
  std::ofstream file(page, std::ios::trunc);
  file << report::html(summary, events, store.string());
  // Closing flushes the buffer, so a write that fails late shows in the stream state tested next.
  file.close();
  if (!file) {
    std::cerr << "roadtest-report: " << page.string() << ": cannot be written\n";
    return 1;
  }
  std::cout << "wrote " << page.string() << ": " << summary.events << " events, "
            << summary.runs.size() << (summary.runs.size() == 1 ? " run\n" : " runs\n");
  return 0;
}
