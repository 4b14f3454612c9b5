// The fallback ad network: initialisation with a game id, loads and shows of placements, and the
// listeners it reports to.
//
// Threads: listeners may be called on a thread of the network's own. Listeners are not owned: a
// network calls nothing once it has been destroyed or stopped, and it must be stopped before its
// listeners go away (the game stops its network before the engine).
#pragma once

#include <string>

namespace rt::ads {

enum class FallbackInitError { InvalidGameId, Internal };
enum class FallbackLoadError { NotInitialized, InvalidPlacement, NoFill, Timeout, Internal };
enum class FallbackShowError { NotInitialized, NotReady, AlreadyShowing, NoConnection, Internal };
// How a shown ad ended; Unknown when the network cannot tell.
enum class FallbackCompletionState { Skipped, Completed, Unknown };

// The enumerator's name, as logs show it ("NoFill").
const char* name(FallbackInitError error);
const char* name(FallbackLoadError error);
const char* name(FallbackShowError error);
const char* name(FallbackCompletionState state);

class FallbackInitListener {
 public:
  virtual ~FallbackInitListener() = default;
  virtual void onInitializationComplete() = 0;
  virtual void onInitializationFailed(FallbackInitError error, const std::string& message) = 0;
};

class FallbackLoadListener {
 public:
  virtual ~FallbackLoadListener() = default;
  virtual void onAdLoaded(const std::string& placementId) = 0;
  virtual void onAdFailedToLoad(const std::string& placementId, FallbackLoadError error,
                                const std::string& message) = 0;
};

class FallbackShowListener {
 public:
  virtual ~FallbackShowListener() = default;
  virtual void onShowFailure(const std::string& placementId, FallbackShowError error,
                             const std::string& message) = 0;
  virtual void onShowStart(const std::string& placementId) = 0;
  virtual void onShowClick(const std::string& placementId) = 0;
  virtual void onShowComplete(const std::string& placementId, FallbackCompletionState state) = 0;
};

class FallbackAdNetwork {
 public:
  virtual ~FallbackAdNetwork() = default;
  virtual void initialize(const std::string& gameId, bool testMode,
                          FallbackInitListener* listener) = 0;
  // A load whose outcome nobody hears of.
  virtual void load(const std::string& placementId) = 0;
  virtual void load(const std::string& placementId, FallbackLoadListener* listener) = 0;
  virtual void show(const std::string& placementId, FallbackShowListener* listener) = 0;
};

}  // namespace rt::ads
