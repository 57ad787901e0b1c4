// The list-file window: a list file in a grid of numbered lines, in the viewer mode (a log address
// marked) or the code-coverage mode with its "Code Coverage" frame. The link core sets the tool
// tips of the frame's three buttons, which makes the window exist hidden.
#pragma once
#include "plclink/diag/listing/ListFileView.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QGroupBox;
class QLineEdit;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QTableWidget;
class QAction;

class frmListing final : public QWidget {
public:
    explicit frmListing(QWidget* parent = nullptr);

    // listingmode 0 the viewer, 1 code coverage, any other keeps the mode; nothing for an empty fn.
    void ShowListFile(const std::string& fn, int markline_, bool syntaxcoloring_, int listingmode);
    int Fgi(int r, int c) const;
    const plclink::ListFileView& view() const { return m_view; }
    void searchPou();
    void chooseListFile();

    // The input box of "Search POU" (prompt, title, default); none when cancelled.
    std::function<std::optional<std::string>(const std::string&, const std::string&, const std::string&)> inputBox;

    QTableWidget* fg = nullptr;
    QScrollBar* VScroll1 = nullptr;
    QPushButton* CloseButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QGroupBox* CodeCoverageFrame = nullptr;
    QPushButton* SetTestpoints = nullptr;
    QPushButton* ShowTestPoints = nullptr;
    QPushButton* RefreshButton = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLineEdit* Text4 = nullptr;
    QMenuBar* menuBar = nullptr;
    QAction* mnuSearch = nullptr;
    QAction* mnuFileName = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    void fillGrid();
    void showFromPosition(int position);
    void bringToTop(int index);
    void setTestpointsClicked();
    void refreshClicked();
    void showTestPointsClicked();
    void showReply(const plclink::CoverageReply& reply, QLineEdit* countBox);
    int pageSize() const;

    plclink::ListFileView m_view;
    std::string m_pou = "PLC_PRG";
    bool m_filling = false;
    int m_lastDragPosition = 0;
};

namespace plclink::diag {

// The one list-file window; made (hidden) when first referred to, freed with the application.
frmListing& ListingWindow();
// Sets the tool tip of one of the window's coverage buttons; false for any other control name.
bool SetListingToolTip(const std::string& control, const std::string& text);

} // namespace plclink::diag
