// Mouse pointer feedback while the database engine starts.
#pragma once

namespace app {

// The hourglass while the engine starts.
void EngineStarting(bool busy);

}  // namespace app
