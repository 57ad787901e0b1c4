// What the main form asks of the file page, which keeps the lists of files and drives.
#pragma once

namespace monitor {

class FileListPage {
public:
    virtual ~FileListPage() = default;
    // Refills the file list when the page is showing.
    virtual void RefreshIfShowing() = 0;
    // The removable volumes changed.
    virtual void RebuildDriveList() = 0;
};

} // namespace monitor
