/*
 * Works out the command window's rows, column width, scrolling and closing from plain values.
 * Closing is the one part with shared state: it reads gBusy and sets or clears the program's
 * cancel request.
 */
#include "plclink/app/commands/ProcessingGrid.h"

#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"

namespace plclink {

namespace {

constexpr int kColumnGap = 120;
constexpr int kScrollBarRoom = 360;
constexpr int kFirstRowThatScrolls = 12;

} // namespace

std::vector<ProcessingRow> ProcessingRows(const std::vector<std::string>& commands)
{
    std::vector<ProcessingRow> rows;
    for (const std::string& command : commands)
        rows.push_back({std::to_string(rows.size() + 1), command.starts_with("/") ? command.substr(1) : command});
    while (rows.size() < kProcessingRowsShown)
        rows.push_back({std::to_string(rows.size() + 1), {}});
    return rows;
}

int CommandColumnWidth(std::size_t commandCount)
{
    // Leaves 4120 twips for up to ten commands and 3880 for more.
    const int room = commandCount > kProcessingRowsShown ? kScrollBarRoom : kColumnGap;
    return kProcessingGridWidth - kNumberColumnWidth - kResultColumnWidth - room;
}

// With rowCount 15, rows 12 and 13 scroll; row 14, the last, does not.
bool MarkScrollsTo(int row, int rowCount) { return row >= kFirstRowThatScrolls && row != rowCount - 1; }

bool RequestProcessingWindowClose()
{
    if (gBusy) {
        ProgramCancelRequest().request();
        return false;
    }
    ProgramCancelRequest().clear();
    return true;
}

} // namespace plclink
