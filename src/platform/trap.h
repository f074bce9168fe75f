#pragma once
// The one way a failing machine operation reaches the game: the handler that the program
// installs answers retry by returning, and restart or end by throwing.
#include <functional>
#include <stdexcept>
#include <string>

namespace brazzel {

// Raised when an operation fails before the program has installed its handler, or while the
// handler itself is busy: there is nobody left to ask, so the run ends with this report.
class PlatformFailure : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
};

// Unwinds to main: the run is over with this exit status.
struct ProgramEnd {
    int status = 0;
};

class Trap {
   public:
    using Handler = std::function<void(const std::string& what)>;

    void install(Handler handler) { handler_ = std::move(handler); }
    void remove() { handler_ = nullptr; }
    const Handler& handler() const { return handler_; }
    bool installed() const { return static_cast<bool>(handler_); }

    // Returns when the handler answers retry; the caller then performs its operation again.
    void raise(const std::string& what) {
        if (!handler_) throw PlatformFailure(what);
        handler_(what);
    }

   private:
    Handler handler_;
};

}  // namespace brazzel
