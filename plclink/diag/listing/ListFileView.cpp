/*
 * Serves rows of a list file to a grid from a cached, already coloured stretch of it. open()
 * counts the lines and loads the start; showFrom() then moves the view by changing m_offset and
 * rereads the file when the cache cannot cover the grid. Each load and search streams the file
 * from its top, since lines have no stored positions. In coverage mode, colouring a line may read
 * controller memory through m_reader, so loading needs the link.
 */
#include "plclink/diag/listing/ListFileView.h"

#include "plclink/diag/listing/ListFileLines.h"
#include "plclink/link/base/FilePaths.h"

#include <algorithm>
#include <cmath>

namespace plclink {

namespace {
constexpr int kProgressStep = 257;
constexpr char kCodeFor[] = ";Code for ";

// Halves go to the even neighbour under the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int roundEven(double value) { return static_cast<int>(std::nearbyint(value)); }
} // namespace

void ListFileView::open(LinkContext& link, const std::string& path, int markLine, bool syntaxColouring,
                        bool coverageMode)
{
    m_path = path;
    // The count, the mark and the two switches must be set before loadCache(), which scales its
    // progress by the count and colours by the rest.
    m_lines = IsRegularFile(path) ? CountFileLines(path) : 0;
    m_scrollMax = std::min(m_lines, kMaxScroll);
    m_markLine = markLine;
    m_syntax = syntaxColouring;
    m_coverage = coverageMode;
    m_lastTestPoint = 0;
    m_offset = 0;
    loadCache(link, 0);
}

int ListFileView::firstLineAt(int position) const
{
    if (m_scrollMax == 0)
        return 0;
    return roundEven(static_cast<double>(position) / m_scrollMax * m_lines);
}

int ListFileView::positionFor(int line) const
{
    if (m_lines == 0)
        return 0;
    double position = static_cast<double>(m_scrollMax) * line / m_lines;
    if (position > 0)
        position -= 1;
    return roundEven(position);
}

int ListFileView::startPosition() const { return m_markLine >= 6 ? positionFor(m_markLine - 5) : 0; }

void ListFileView::showFrom(LinkContext& link, int index)
{
    m_offset = index - m_cacheFirst;
    // The new cache starts 200 lines above the view, leaving room to scroll back: index 1000 loads
    // from 800 and the offset becomes 200. The offset is worked out again because loadCache()
    // moves m_cacheFirst.
    if (index < m_cacheFirst || m_offset + kGridLines >= kCacheLines) {
        loadCache(link, std::max(0, index - kCacheLines / 2));
        m_offset = index - m_cacheFirst;
    }
}

const ListLine* ListFileView::row(int gridRow) const
{
    const int at = m_offset + gridRow - 1;
    if (gridRow < 1 || gridRow > kGridLines || at < 0 || at >= static_cast<int>(m_cache.size()) ||
        m_cacheFirst + at >= m_lines)
        return nullptr;
    return &m_cache[static_cast<std::size_t>(at)];
}

ListLine ListFileView::colouredLine(LinkContext& link, const std::string& raw, int index)
{
    ListLine line{ReplaceTabs(raw)};
    if (m_syntax && line.text.starts_with(';'))
        line.foreground = kCommentColour;
    if (m_coverage)
        if (const auto address = TestPointAddress(line.text); address && m_reader.isPatched(link, *address))
            line.background = kPatchedColour;
    // Comes after the coverage check so that the mark wins over the patched colour. A mark of 0
    // matches no line.
    if (index + 1 == m_markLine)
        line.background = kMarkedColour;
    return line;
}

void ListFileView::loadCache(LinkContext& link, int first)
{
    m_cache.clear();
    m_cacheFirst = first;
    ListFileLines file(link.feedback, m_path);
    std::string raw;
    for (int index = 0; !link.cancel.requested() && file.next(raw); ++index) {
        if (index >= first && static_cast<int>(m_cache.size()) < kCacheLines)
            m_cache.push_back(colouredLine(link, raw, index));
        if (progress && (index + 1) % kProgressStep == 0 && m_lines > 0) {
            int value = static_cast<int>(static_cast<double>(index + 1) * m_scrollMax / m_lines);
            progress(value > 0 ? value - 1 : value);
        }
    }
    if (progress)
        progress(0);
    // Filled up to full size, so lines a cancelled load did not reach show as blank rows; row()
    // hides the filling past the file's end by comparing with m_lines.
    m_cache.resize(kCacheLines);
}

int ListFileView::findPou(Feedback& feedback, const CancelRequest& cancel, const std::string& name) const
{
    const std::string heading = kCodeFor + name;
    ListFileLines file(feedback, m_path);
    std::string line;
    for (int index = 0; !cancel.requested() && file.next(line); ++index)
        if (line.compare(0, heading.size(), heading) == 0)
            return index;
    return -1;
}

int ListFileView::findNextPatchedTestPoint(LinkContext& link)
{
    ListFileLines file(link.feedback, m_path);
    std::string line;
    for (int index = 0; !link.cancel.requested() && file.next(line); ++index) {
        if (progress && (index + 1) % kProgressStep == 0 && m_lines > 0)
            progress(static_cast<int>(static_cast<double>(index + 1) * m_scrollMax / m_lines));
        if (m_lastTestPoint != 0 && index <= m_lastTestPoint)
            continue;
        if (const auto address = TestPointAddress(ReplaceTabs(line)); address && m_reader.isPatched(link, *address)) {
            m_lastTestPoint = index;
            return index;
        }
    }
    if (progress)
        progress(0);
    // A cancelled search also ends here, so the next one begins at the top again.
    m_lastTestPoint = 0;
    return -1;
}

} // namespace plclink
