#pragma once

namespace test_support {

// Called once the test class has run, before the application object goes: waits for the requests
// still under way, deletes their replies and then the network manager, while the event loop can
// still hand its thread their ends. (Left to the application's end, the manager's thread could stop
// with the ends of earlier requests still queued to it, and their objects were reported as leaks.)
void endNetworkWork();

} // namespace test_support
