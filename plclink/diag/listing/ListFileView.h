// What the list-file window shows, without widgets: a list file in a cache of 400 lines around the
// view, 100 of them on screen, coloured (comments green; in the coverage mode patched test points
// light red; the marked line red), and the mapping between the scroll bar and the file's lines.
#pragma once
#include "plclink/diag/listing/TestPoints.h"
#include "plclink/link/context/LinkContext.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plclink {

struct ListLine {
    std::string text;
    std::uint32_t foreground = 0x000000; // Windows colour values, red in the low byte
    std::uint32_t background = 0xFFFFFF;
};

inline constexpr std::uint32_t kCommentColour = 0x00A000;
inline constexpr std::uint32_t kPatchedColour = 0xC0C0FF;
inline constexpr std::uint32_t kMarkedColour = 0x8080FF;

class ListFileView {
public:
    static constexpr int kCacheLines = 400;
    static constexpr int kGridLines = 100;
    static constexpr int kMaxScroll = 32767;

    // Called while the cache loads, with the progress value (0 to scrollMax()).
    std::function<void(int)> progress;

    // Starts again with the file: no view change yet (the caller shows from firstLineAt()).
    // The link reads the test points of a coverage view; its cancel ends a loading or a search.
    void open(LinkContext& link, const std::string& path, int markLine, bool syntaxColouring, bool coverageMode);
    const std::string& path() const { return m_path; }
    int lineCount() const { return m_lines; }
    int scrollMax() const { return m_scrollMax; }
    bool coverageMode() const { return m_coverage; }

    // The 0-based index of the first line shown at the scroll position; 0 for an empty file.
    int firstLineAt(int position) const;
    // The position that brings the 1-based line to the top.
    int positionFor(int line) const;
    // The position that shows the marked line as the sixth row (the start for lines 1 to 5).
    int startPosition() const;

    // Shows from the 0-based line index, reloading the cache when the view leaves it.
    void showFrom(LinkContext& link, int index);
    // The cache loaded again from its first line, so every test point in it is read again.
    void reload(LinkContext& link) { loadCache(link, m_cacheFirst); }
    int firstShown() const { return m_cacheFirst + m_offset; }
    // Grid row 1 to 100: its line, or none past the end of the file.
    const ListLine* row(int gridRow) const;

    // The index of the first ";Code for " line of the POU (compared over the name's length), -1 when none.
    int findPou(Feedback& feedback, const CancelRequest& cancel, const std::string& name) const;
    // The next patched test-point line after the one found last (from the top when none was);
    // -1 when none is left, and the next search starts from the top.
    int findNextPatchedTestPoint(LinkContext& link);

    TestPointReader& testPoints() { return m_reader; }

private:
    void loadCache(LinkContext& link, int first);
    ListLine colouredLine(LinkContext& link, const std::string& raw, int index);

    std::string m_path;
    int m_lines = 0;
    int m_scrollMax = 0;
    int m_markLine = 0;
    bool m_syntax = false;
    bool m_coverage = false;
    std::vector<ListLine> m_cache;
    int m_cacheFirst = 0;
    int m_offset = 0;
    int m_lastTestPoint = 0;
    TestPointReader m_reader;
};

} // namespace plclink
