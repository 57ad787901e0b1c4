/*
 * Edits the three global bootstrap file names through an array of texts, one per row. While gBusy
 * is set, closing in any way is refused and requests a cancel instead.
 */
#include "plclink/dialogs/rules/LoaderFiles.h"

#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/TextHelpers.h"

namespace plclink {

namespace {

// Same order as OpenLoaderFiles returns, because ConfirmLoaderFiles pairs them by row.
std::string* const kLoaderFiles[] = {&gBootstrapFile1, &gBootstrapFile2, &gBootstrapFile3};

bool refusedWhileBusy()
{
    if (gBusy)
        ProgramCancelRequest().request();
    return gBusy;
}

} // namespace

bool IsUsableLoaderFile(const std::string& name)
{
    return name.empty() || FileExists(name) || FileExists(AppFolderPath(name));
}

LoaderFileTexts OpenLoaderFiles() { return {gBootstrapFile1, gBootstrapFile2, gBootstrapFile3}; }

bool ConfirmLoaderFiles(const LoaderFileTexts& texts)
{
    if (refusedWhileBusy())
        return false;
    for (std::size_t row = 0; row < texts.size(); ++row)
        if (IsUsableLoaderFile(texts[row]))
            *kLoaderFiles[row] = texts[row];
    return true;
}

bool CancelLoaderFiles() { return !refusedWhileBusy(); }

bool CloseLoaderFiles()
{
    if (refusedWhileBusy())
        return false;
    ProgramCancelRequest().clear();
    return true;
}

std::string ChosenLoaderFileText(const std::string& chosen) { return UpperCase(chosen); }

} // namespace plclink
