// Mouse pointer feedback while the database engine works.
#pragma once

namespace app {

// The hourglass while the engine starts.
void EngineStarting(bool busy);
// The database-wait pointer, back to normal 50 ms after the last activity.
void EngineActivity();

}  // namespace app
