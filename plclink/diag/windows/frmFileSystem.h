// "File System": the controller's files, and single files copied between the controller and the
// PC (Download, Upload or a double-click on a row) or all of them erased.
#pragma once
#include "plclink/link/context/LinkContext.h"
#include <QDialog>

#include <functional>
#include <string>

class QPushButton;
class QTableWidget;

class frmFileSystem final : public QDialog {
public:
    // The main window's file dialog: true when a file was chosen, which is then gCurrentFile.
    using FileChooser = std::function<bool(const std::string& filter, const std::string& extension, bool save)>;

    frmFileSystem(QWidget* owner, FileChooser chooser);

    // Lays the window out and lists the files; false (the caller does not show the window) when the
    // directory cannot be read.
    bool Form_Load();
    // The grid from the controller; false, and the grid as it was, when the directory cannot be read.
    bool RefreshFileList(plclink::LinkContext& link);
    // Empties the grid down to its header; the name column narrows for a scroll bar when manyFiles.
    void SetupFileGrid(bool manyFiles);
    void AddFileRow(const std::string& size, const std::string& name);

    QTableWidget* fg1 = nullptr;
    QPushButton* DownloadButton = nullptr;
    QPushButton* UploadButton = nullptr;
    QPushButton* ClearButton = nullptr;
    QPushButton* CloseButton = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void downloadClicked();
    void uploadClicked();
    void eraseAllClicked();
    void closeClicked();
    // The end of every button's operation: idle again, logged out, closed when a close waited.
    void endOperation(const plclink::LinkContext& link);
    std::string selectedName() const;

    FileChooser m_chooser;
    int m_fileRows = 0;
    bool m_closePending = false;
};

namespace plclink::diag {

// The menu entry's hook (after the controller's file system was checked): a window that is open
// comes to the front; a new one shows unless its first listing fails.
void ShowFileSystemWindow(QWidget* owner, frmFileSystem::FileChooser chooser);

} // namespace plclink::diag
