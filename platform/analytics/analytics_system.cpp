// Installs the game's analytics sink for every engine that makes its systems (the game, the
// headless runner). The events go beside the preference store, into analytics.db of the same data
// folder; a run whose preferences live only in memory (--fresh-store, tests) keeps its events in
// memory too, so test runs leave nothing in the user's folder.
#include <memory>

#include "platform/analytics/sqlite_analytics.h"
#include "platform/core/systems.h"
#include "platform/store/prefs.h"
#include "platform/store/sqlite_store.h"

namespace rt {
namespace {

class AnalyticsSystem final : public System {
 public:
  AnalyticsSystem() : sink_(SqliteAnalytics::open(eventsFile())) { Analytics::use(sink_.get()); }
  ~AnalyticsSystem() override { Analytics::use(nullptr); }

 private:
  static std::filesystem::path eventsFile() {
    auto* store = dynamic_cast<SqliteStore*>(&Prefs::store());
    if (!store || !store->persistent()) return {};
    return store->file().parent_path() / "analytics.db";
  }
  std::unique_ptr<SqliteAnalytics> sink_;
};

const SystemRegistration kRegistration("analytics", 900, [](Engine&) -> std::unique_ptr<System> {
  return std::make_unique<AnalyticsSystem>();
});

}  // namespace
}  // namespace rt
