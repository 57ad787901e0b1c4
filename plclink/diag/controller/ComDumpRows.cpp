/*
 * Copies the dump ring into a table of fixed length, one call per frame.
 */
#include "plclink/diag/controller/ComDumpRows.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/serial/ComDump.h"

namespace plclink::diag {

std::vector<ComDumpRow> ComDumpRows(ProtocolVariant variant)
{
    std::vector<ComDumpRow> rows(kComDumpSlots);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!GetNextComDumpLine(variant, i == 0, rows[i].text, rows[i].comment, rows[i].colour))
            break;
    return rows;
}

} // namespace plclink::diag
