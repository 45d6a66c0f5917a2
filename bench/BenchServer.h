#pragma once

#include "platform/TDModule.h"

#include <libpq-fe.h>
#include <QString>

namespace vek::bench {

// The million-row table on the PostgreSQL server the environment names (VEK_PG_HOST,
// VEK_PG_PORT, VEK_PG_USER, as scripts/pgcluster.sh sets them), in a database of its own
// made afresh, with a catalog and footer flags; and libpq beside it for the floor.
struct ServerLibrary {
    ServerParams params;
    TDModule db;
    PGconn *raw = nullptr;
};
// Nothing when no server is named. Throws std::runtime_error.
ServerLibrary *OpenServerLibrary();
void CloseServerLibrary(ServerLibrary *lib);

// The same statements as the grid runs on the server, through libpq.
void PgFloorOpenComplete(ServerLibrary &lib);
// Returns the number of keys read.
long PgFloorSortedKeys(ServerLibrary &lib, const char *orderBy);

} // namespace vek::bench
