// The drivers a test that runs on both is registered for, as its parameter:
// "sqlite" and "postgresql". The PostgreSQL cases need the EVENTS_TEST_PG_*
// variables naming a server (scripts/pg-test-server): without one they
// skip, or fail in CI.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string> driversUnderTest() { return {"sqlite", "postgresql"}; }

}  // namespace testsupport
