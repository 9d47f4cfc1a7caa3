#pragma once
// The HTTPS fetch under the version check, in a module of its own that is
// loaded when a check first runs: the network libraries (and the security
// libraries under them) stay out of the application's start-up.

#include <cstddef>
#include <functional>
#include <string>

class XAppHttpsFetcher {
public:
  using Done = std::function<void(bool ok, std::string contents)>;
  virtual ~XAppHttpsFetcher() = default;
  // Fetches `url` without cache or redirects under the time-out, keeping at
  // most `maxBytes`: a longer body ends the transfer with what was read.
  // Main thread; `done` runs there once, unless aborted first.
  virtual void fetch(const std::string& url, double timeoutSeconds, size_t maxBytes, Done done) = 0;
  virtual void abort() = 0;
  // Only the authorities of this PEM text are trusted from now on; empty:
  // the system's.
  virtual void setCaCertificatesPem(const std::string& pem) = 0;
};

// The module's one entry point.
inline constexpr char kXAppHttpsFetcherFactory[] = "brev_make_https_fetcher";
using XAppHttpsFetcherFactory = XAppHttpsFetcher* (*)();
