/*
 * Reads a text file one line at a time from a binary stream and holds the helpers that cut such a
 * line into fields. The helpers chain: tabs become blanks, runs of blanks shrink to one, then the
 * text is split at each remaining blank. A file that was not opened reads as one without lines.
 */
#include "plclink/diag/listing/ListFileLines.h"

#include "plclink/link/base/FilePaths.h"

namespace plclink {

// A FIFO's open would wait for a writer, a folder gives no lines: only a regular file is read.
ListFileLines::ListFileLines(Feedback& feedback, const std::string& path) : m_feedback(feedback)
{
    if (IsRegularFile(path))
        m_in.open(ResolvePath(path), std::ios::binary);
}

bool ListFileLines::next(std::string& line)
{
    line.clear();
    // Looking ahead keeps a closing line end from producing one more empty line, while a last line
    // without an end still comes out.
    if (!m_in || m_in.peek() == std::ifstream::traits_type::eof())
        return false;
    for (char c; m_in.get(c);) {
        if (c == '\n')
            break;
        if (c == '\r') {
            if (m_in.peek() == '\n')
                m_in.get();
            break;
        }
        line.push_back(c);
    }
    m_feedback.processWindowEvents();
    return true;
}

std::string ReplaceTabs(const std::string& line, const std::string& blanks)
{
    std::string out;
    for (const char c : line)
        if (c == '\t')
            out += blanks;
        else
            out.push_back(c);
    return out;
}

std::string CollapseBlanks(const std::string& line)
{
    std::string out;
    for (const char c : line)
        if (c != ' ' || out.empty() || out.back() != ' ')
            out.push_back(c);
    return out;
}

std::vector<std::string> BlankFields(const std::string& collapsed)
{
    std::vector<std::string> fields(1);
    for (const char c : collapsed)
        if (c == ' ')
            fields.emplace_back();
        else
            fields.back().push_back(c);
    return fields;
}

} // namespace plclink
