#pragma once

#include "dev_fault_table.h"
#include "support/dev_server_fixture.h"

#include <memory>

namespace test_support {

// An answer of the development server held back until the test lets it go (DevFault::answerHold):
// the route acts at once, and a client that waits for the answer gives up first, however slow the
// machine. The server answers nothing else meanwhile. Let go at the latest when this goes, so that
// the requests after it are answered.
class HeldAnswer {
public:
    HeldAnswer() = default;
    ~HeldAnswer() { _hold->open(); }
    HeldAnswer(const HeldAnswer&) = delete;
    HeldAnswer& operator=(const HeldAnswer&) = delete;

    // The fault with its answer held here (by default: the route's own answer, to every request).
    DevFault on(DevFault fault = {}) const {
        fault.answerHold = _hold;
        return fault;
    }
    // The fault with its answer held here, for the next request only.
    DevFault onNext(DevFault fault = {}) const {
        fault.times = 1;
        return on(fault);
    }

    // Lets the answer go and waits until the server has written it (to a client that gave up).
    void release(DevServerFixture& server) {
        _hold->open();
        server.finishReceived();
    }

private:
    std::shared_ptr<DevHold> _hold = std::make_shared<DevHold>();
};

} // namespace test_support

using test_support::HeldAnswer;
