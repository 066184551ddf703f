// Placeholder translation unit of the engine core; the drivers add theirs.
#include "engine/api.h"
