// A list file read line by line as its bytes (CR LF, LF or CR end a line, as CountFileLines counts),
// with the window's events processed after every line so that long files keep the program usable.
#pragma once
#include "plclink/link/feedback/Feedback.h"

#include <fstream>
#include <string>
#include <vector>

namespace plclink {

class ListFileLines {
public:
    ListFileLines(Feedback& feedback, const std::string& path);
    bool isOpen() const { return m_in.is_open(); }
    // The next line without its end; false at the end of the file.
    bool next(std::string& line);

private:
    Feedback& m_feedback;
    std::ifstream m_in;
};

// Every tab of the line replaced by `blanks`.
std::string ReplaceTabs(const std::string& line, const std::string& blanks = " ");
// Runs of blanks reduced to one blank each.
std::string CollapseBlanks(const std::string& line);
// The pieces between single blanks, counted from the first (a leading blank gives an empty first).
std::vector<std::string> BlankFields(const std::string& collapsed);

} // namespace plclink
