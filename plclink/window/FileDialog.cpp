/*
 * Runs the Open or Save dialog and makes its answer the current file. ShowFileDialog takes a
 * filter of text and pattern pairs separated by bars, converts it for Qt and presets the filter
 * and name from gDialogFileName. The chosen name goes to ChooseFile, which stores it there again
 * for the next call. FileDialogFilterIndex may empty gDialogFileName, so it runs before
 * FileDialogPresetName reads it.
 */
#include "plclink/window/FileDialog.h"

#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/TextHelpers.h"

#include <QFileDialog>
#include <QStringList>

#include <vector>

namespace plclink {
namespace {

// Empty parts are kept, so texts stay at even and patterns at odd positions: "A||B" gives "A", ""
// and "B", and an empty text gives one empty part.
std::vector<std::string> splitAtBars(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', from)) {
        parts.push_back(text.substr(from, bar - from));
        from = bar + 1;
    }
    parts.push_back(text.substr(from));
    return parts;
}

} // namespace

int FileDialogFilterIndex(ProtocolVariant protocolVariant)
{
    if (EndsWithIgnoringCase(gDialogFileName, ".LG")) {
        gDialogFileName.clear();
        return 1;
    }
    // With boot projects *.PRG is the third filter, which moves CSV from 3 to 4 and TXT from 4 to
    // 5. These numbers must follow the order in the two kMainFileFilter strings.
    const bool bootProjects = protocolVariant == pvTricore;
    if (EndsWithIgnoringCase(gDialogFileName, ".BIN"))
        return 2;
    if (EndsWithIgnoringCase(gDialogFileName, ".PRG"))
        return bootProjects ? 3 : 1;
    if (EndsWithIgnoringCase(gDialogFileName, ".CSV"))
        return bootProjects ? 4 : 3;
    if (EndsWithIgnoringCase(gDialogFileName, ".TXT"))
        return bootProjects ? 5 : 4;
    return 1;
}

std::string FileDialogPresetName(const std::string& extension)
{
    const std::string last = UpperCase(GetExtension(gDialogFileName));
    const std::string wanted = UpperCase(extension);
    if (!wanted.empty())
        return last == wanted || wanted == "ALL" ? gDialogFileName : std::string();
    const bool known = last == "HEX" || last == "H86" || last == "BIN" || last == "TXT";
    return known ? gDialogFileName : std::string();
}

std::string ToolkitFilter(const std::string& filter)
{
    const std::vector<std::string> parts = splitAtBars(filter);
    std::string out;
    // A last text without a pattern is dropped. "H86 Files (*.H86)|*.H86" becomes "H86 Files
    // (*.H86 *.h86)": the old bracket is cut off and both cases are put in its place.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        const std::string text = parts[i].substr(0, parts[i].find(" ("));
        if (!out.empty())
            out += ";;";
        out += text + " (" + parts[i + 1] + " " + LowerCase(parts[i + 1]) + ")";
    }
    return out;
}

std::string WithFilterExtension(const std::string& name, const std::string& pattern)
{
    const std::string extension = pattern.starts_with("*.") ? pattern.substr(2) : std::string();
    const bool wildcard = extension.find_first_of("*?") != std::string::npos;
    // "*.*" leaves "*" and so adds nothing. Only the file name is searched for a dot: under
    // "*.H86", "a.b/up" becomes "a.b/up.H86".
    if (extension.empty() || wildcard || ExtractFileName(name).find('.') != std::string::npos)
        return name;
    return name + "." + extension;
}

std::string ChooseFile(const std::string& name)
{
    gCurrentFile = name;
    gDialogFileName = name;
    return "DOWNLOAD  " + UpperCase(ExtractFileName(name));
}

bool ShowFileDialog(QWidget* owner, const std::string& filter, const std::string& extension, FileDialogMode mode)
{
    QFileDialog dialog(owner);
    dialog.setAcceptMode(mode == FileDialogMode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(mode == FileDialogMode::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = QString::fromStdString(ToolkitFilter(filter)).split(";;");
    dialog.setNameFilters(filters);
    const int index = FileDialogFilterIndex(StartLink().variant);
    // The caller's filter list can be shorter than the main one; an index beyond it leaves the
    // dialog's own selection.
    if (index >= 1 && index <= filters.size())
        dialog.selectNameFilter(filters[index - 1]);
    const std::string preset = FileDialogPresetName(extension);
    if (!preset.empty())
        dialog.selectFile(QString::fromStdString(preset));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    std::string chosen = dialog.selectedFiles().front().toStdString();
    if (chosen.empty())
        return false;
    if (mode == FileDialogMode::Save) {
        const std::vector<std::string> parts = splitAtBars(filter);
        const qsizetype chosenFilter = filters.indexOf(dialog.selectedNameFilter());
        // The pattern of filter n, counted from 0, is part 2n+1: the second filter has part 3. A
        // filter not found gives -1, which the next check rejects before the converted index is
        // used.
        const auto pattern = static_cast<std::size_t>(2 * chosenFilter + 1);
        if (chosenFilter >= 0 && pattern < parts.size())
            chosen = WithFilterExtension(chosen, parts[pattern]);
    }
    const std::string caption = ChooseFile(chosen);
    if (owner)
        owner->window()->setWindowTitle(QString::fromStdString(caption));
    return true;
}

} // namespace plclink
