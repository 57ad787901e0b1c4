// What the command-processing window shows, without the widgets: its rows, its column widths and
// when it scrolls or closes.
#pragma once
#include "plclink/lifecycle/ProgramLink.h"
#include <cstddef>
#include <string>
#include <vector>

namespace plclink {

// Sizes in twips.
inline constexpr int kProcessingWindowWidth = 6000;
inline constexpr int kProcessingWindowHeight = 4000;
inline constexpr int kProcessingGridWidth = kProcessingWindowWidth - 360;
inline constexpr int kProcessingGridHeight = kProcessingWindowHeight - 1265;
inline constexpr int kProcessingCloseTop = kProcessingWindowHeight - 955;
inline constexpr int kNumberColumnWidth = 400;
inline constexpr int kResultColumnWidth = 1000;
inline constexpr int kProcessingRowsShown = 10;

struct ProcessingRow {
    std::string number;
    std::string command; // without its leading "/"
};

// The command rows (the header not counted): one per queued command, then empty numbered rows up
// to ten.
std::vector<ProcessingRow> ProcessingRows(const std::vector<std::string>& commands);
// Room for the vertical scroll bar once more than ten commands are listed.
int CommandColumnWidth(std::size_t commandCount);
// Marking a row (1 = the first command) brings it into view below the first screenful, except the
// last row. rowCount counts the header.
bool MarkScrollsTo(int row, int rowCount);
// Closing while the busy flag is set only asks the run to stop (the cancel request); true when the window closes,
// which clears the cancel flag.
bool RequestProcessingWindowClose();

} // namespace plclink
