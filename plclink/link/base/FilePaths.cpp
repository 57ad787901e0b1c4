/*
 * Turns Windows-style path text into paths of this system and answers questions about the files
 * they name. takeStart picks the starting folder, and walkPath feeds the remaining components one
 * by one to a PathWalk, which builds the result. ResolvePath takes the components as written,
 * while OtherSpelling walks again with the case-insensitive search switched on. The drive root and
 * the program folder are process-wide values that later calls see as soon as they are set. The
 * extraction and extension helpers work on the text alone and do not touch the disk.
 */
#include "plclink/link/base/FilePaths.h"

#include "plclink/link/base/TextHelpers.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace plclink {

namespace {

// A local static exists from the first call on, so this also works while other namespace-scope
// objects are still being initialised. SetDriveRoot assigns through the returned reference.
fs::path& driveRoot()
{
    static fs::path root = "/";
    return root;
}

std::string& appFolder()
{
    // The link to the running program is read once, on the first call; if that fails, the current
    // folder stands in.
    static std::string folder = [] {
        std::error_code ec;
        const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        return ec ? std::string(".") : exe.parent_path().string();
    }();
    return folder;
}

// The entry of the folder that the component names but for its case; empty when none does.
std::string entrySpelledOtherwise(const fs::path& folder, const std::string& component)
{
    std::error_code ec;
    std::vector<std::string> matches;
    // The error code forms keep a missing or unreadable folder from throwing; the loop then ends
    // with what it has found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (SameIgnoringCase(name, component))
            matches.push_back(name);
    }
    if (matches.empty())
        return {};
    // Directory order is unspecified, so the smallest name is taken to get the same answer each
    // time: of "Readme.txt" and "README.TXT" it is "README.TXT".
    return *std::ranges::min_element(matches);
}

struct PathStart {
    fs::path folder;
    // ".." at the top of a drive or of the root stays there, as on Windows, so a drive-prefixed
    // path never leaves the folder its drive maps to.
    bool rooted;
};

// The folder a path starts from; a drive prefix is taken off the text.
PathStart takeStart(std::string& text)
{
    // The letter itself is dropped, so "C:\a" and "D:\a" name the same file, and "C:a" also starts
    // at the drive root. The cast is needed because isalpha is undefined for negative char values.
    if (text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':') {
        text.erase(0, 2);
        return {driveRoot(), true};
    }
    if (text.starts_with("/"))
        return {"/", true};
    return {".", false};
}

// The components in order, each as written; ".." at a rooted path's top stays there. A walk that
// looks for other spellings takes, for a component that names nothing, an entry of the same name in
// another case, until one names nothing in any case.
class PathWalk {
public:
    PathWalk(const PathStart& start, bool otherSpellings)
        : m_resolved(start.folder), m_rooted(start.rooted), m_otherSpellings(otherSpellings)
    {
    }

    void step(const std::string& component)
    {
        // Empty components come from leading, trailing or doubled separators.
        if (component.empty() || component == ".")
            return;
        if (component == "..")
            climb();
        else
            descend(component);
    }

    const fs::path& resolved() const { return m_resolved; }
    bool spelledOtherwise() const { return m_spelledOtherwise; }

private:
    void climb()
    {
        // For "C:\a\..\..\b", "a" raises the depth to 1, the first ".." lowers it to 0 and the
        // second is dropped, leaving "b" under the drive root. A relative path may climb further,
        // and its depth then stays 0.
        if (m_depth == 0 && m_rooted)
            return;
        m_depth = m_depth == 0 ? 0 : m_depth - 1;
        m_resolved /= "..";
    }

    void descend(const std::string& component)
    {
        ++m_depth;
        std::error_code ec;
        if (m_otherSpellings && !fs::exists(m_resolved / component, ec)) {
            const std::string entry = entrySpelledOtherwise(m_resolved, component);
            // Once a component matches nothing, the search stays off and the rest is taken as
            // written, since nothing can exist below a missing folder.
            m_otherSpellings = !entry.empty();
            m_spelledOtherwise = m_spelledOtherwise || m_otherSpellings;
            m_resolved /= m_otherSpellings ? entry : component;
            return;
        }
        m_resolved /= component;
    }

    fs::path m_resolved;
    bool m_rooted;
    bool m_otherSpellings;
    bool m_spelledOtherwise = false;
    std::size_t m_depth = 0; // components below the start
};

std::size_t lastSeparator(const std::string& path) { return path.find_last_of("\\/"); }

// The path with "/" between its folders, as the walk reads it.
std::string withSlashes(std::string path)
{
    std::ranges::replace(path, '\\', '/');
    return path;
}

PathWalk walkPath(const std::string& path, bool otherSpellings)
{
    std::string text = withSlashes(path);
    PathWalk walk(takeStart(text), otherSpellings);
    std::size_t pos = 0;
    // At the last component next equals the text size, so pos moves one past it and ends the loop.
    // An empty text yields one empty component, which step skips.
    while (pos <= text.size()) {
        const std::size_t next = std::min(text.find('/', pos), text.size());
        walk.step(text.substr(pos, next - pos));
        pos = next + 1;
    }
    return walk;
}

} // namespace

void SetDriveRoot(const fs::path& root) { driveRoot() = root; }
void SetAppFolder(const std::string& folder) { appFolder() = folder; }
const std::string& AppFolder() { return appFolder(); }

fs::path ResolvePath(const std::string& path) { return walkPath(path, false).resolved().lexically_normal(); }

std::string OtherSpelling(const std::string& path)
{
    std::error_code ec;
    if (path.empty() || fs::exists(ResolvePath(path), ec))
        return {};
    const PathWalk walk = walkPath(path, true);
    const fs::path found = walk.resolved().lexically_normal();
    // Both tests are needed: an early folder may have matched in another case while a later
    // component matched nothing.
    return walk.spelledOtherwise() && fs::exists(found, ec) ? found.string() : std::string();
}

bool IsRelativePath(const std::string& path)
{
    // Works on a copy, because takeStart removes the drive prefix from its argument.
    std::string text = withSlashes(path);
    return !path.empty() && !takeStart(text).rooted;
}

bool FileExists(const std::string& path)
{
    // Needed because ResolvePath turns an empty path into ".", which exists.
    if (path.empty())
        return false;
    std::error_code ec;
    return fs::exists(ResolvePath(path), ec);
}

bool IsRegularFile(const std::string& path)
{
    if (path.empty())
        return false;
    std::error_code ec;
    return fs::is_regular_file(ResolvePath(path), ec);
}

std::string ExtractDirectory(const std::string& path)
{
    const std::size_t at = lastSeparator(path);
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

std::string ExtractFileName(const std::string& path)
{
    const std::size_t at = lastSeparator(path);
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string AppFolderPath(const std::string& path) { return AppFolder() + "/" + ExtractFileName(path); }

std::string ChangeExtension(const std::string& name, const std::string& extension)
{
    const std::size_t nameStart = lastSeparator(name) == std::string::npos ? 0 : lastSeparator(name) + 1;
    const std::size_t dot = name.find_last_of('.');
    // A dot before the name belongs to a folder: "v1.2\prog" with "H86" becomes "v1.2\prog.H86".
    if (dot == std::string::npos || dot < nameStart)
        return name + "." + extension;
    return name.substr(0, dot + 1) + extension;
}

std::string GetExtension(const std::string& name)
{
    const std::string last = ExtractFileName(name);
    const std::size_t dot = last.find_last_of('.');
    return dot == std::string::npos ? std::string() : last.substr(dot + 1);
}

std::string CurrentFolder()
{
    std::error_code ec;
    const fs::path folder = fs::current_path(ec);
    return ec ? std::string() : folder.string();
}

bool TryChangeDir(const std::string& folder)
{
    std::error_code ec;
    // This changes the folder of the whole process, from which relative paths are resolved
    // afterwards.
    fs::current_path(ResolvePath(folder), ec);
    return !ec;
}

int CountFileLines(const std::string& path)
{
    const fs::path resolved = ResolvePath(path);
    std::ifstream in;
    // Opening a FIFO could block, so anything but a regular file leaves the stream closed and ends
    // in the same exception as a missing file.
    if (IsRegularFile(path))
        in.open(resolved, std::ios::binary);
    if (!in.is_open())
        throw fs::filesystem_error("file not found", resolved,
                                   std::make_error_code(std::errc::no_such_file_or_directory));
    int lines = 0;
    // True while the current line has characters but no end yet; "a", CR, LF, "b" counts 1 in the
    // loop and 1 more at the return.
    bool open = false;
    for (char c; in.get(c);) {
        if (c == '\n' || c == '\r') {
            ++lines;
            open = false;
            // Swallows the LF of a CR LF pair, which would otherwise count as a second line.
            if (c == '\r' && in.peek() == '\n')
                in.get();
        } else {
            open = true;
        }
    }
    return lines + (open ? 1 : 0);
}

} // namespace plclink
