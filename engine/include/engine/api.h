// The database engine's interface, shared by the engine library, the program's
// data layer and the admin command. This header gathers the engine's face;
// each subject has a header of its own, and a caller may include just those
// it uses:
//   engine/engine.h          the engine object, aliases, connecting, the entry point
//   engine/connection.h      one session with a database
//   engine/table.h           one open table and its keyset cursor
//   engine/values.h          field types, values, rows
//   engine/changes.h         other users' changes, as a connection reports them
//   engine/errors.h          Status, Error and the error codes
//   engine/options.h         EngineOptions, all that an engine is told
//   engine/administration.h  table and index creation (the admin command)
//
// Rules for the whole face:
// - Threads: the engine and everything it hands out (connections, tables,
//   bulk inserts) are used from one thread at a time; the engine starts no
//   thread of its own, and calls the activity hook only in the thread of
//   the request that waits.
// - The engine is a shared library loaded at run time. Its one exported
//   entry point, events_engine_start(), hands out an Engine object. No
//   exception ever crosses this interface: every call that can fail returns
//   a Status and fills an Error with a code and a chain of texts.
// - Outcomes: a Status says what happened, and every Status but Ok fills
//   the Error with the code that goes with it (NoRecord: kNoRecord,
//   ReadOnly: kReadOnly or kNetworkFile, PasswordRequired:
//   kPasswordRequired, Failed: the failure's code), so that a caller that
//   treats any of them as a failure has the engine's texts to show. After
//   Ok the Error means nothing. A list of statuses handed back beside the
//   answer (Connection::firstRows) carries no Error of its own.
#pragma once

#include "engine/administration.h"
#include "engine/changes.h"
#include "engine/connection.h"
#include "engine/engine.h"
#include "engine/errors.h"
#include "engine/options.h"
#include "engine/table.h"
#include "engine/values.h"
