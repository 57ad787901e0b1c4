// SIGINT and SIGTERM as input of a simulator's serving loop.
#pragma once

namespace sim {

// Blocks SIGINT and SIGTERM for the process and returns a descriptor that becomes readable when one
// arrives, so a loop that polls its line sees the stop between two exchanges; -1 when none can be made.
int takeStopSignalsAsInput();

} // namespace sim
