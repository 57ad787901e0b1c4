/*
 * Builds the list-file window with its three coverage buttons and sets their tool tips by control
 * name. The constructor gives each button its control name as object name, and SetListingToolTip
 * finds the button again through that name.
 */
#include "plclink/app/frmListing.h"

#include "plclink/app/AppWindow.h"
#include "plclink/link/feedback/ControlNames.h"

#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

frmListing::frmListing(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmListing");
    auto* coverage = new QGroupBox("Code Coverage", this);
    auto* buttons = new QVBoxLayout(coverage);
    const auto makeButton = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(caption, coverage);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    // The names must match those in kCoverageButtons, or a tool tip would be accepted for a button
    // that the lookup cannot find.
    SetTestpoints = makeButton(plclink::controls::SetTestpoints, "Set Testpoints");
    ShowTestPoints = makeButton(plclink::controls::ShowTestPoints, "Show Testpoints");
    RefreshButton = makeButton(plclink::controls::RefreshButton, "Refresh Display");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(coverage);
}

namespace plclink::app {

frmListing& ListingWindow() { return appWindow<frmListing>(); }

bool SetListingToolTip(const std::string& control, const std::string& text)
{
    // Checked before ListingWindow() is called, so an unrelated control name does not create the
    // window.
    if (std::ranges::find(controls::kCoverageButtons, control) == controls::kCoverageButtons.end())
        return false;
    if (auto* b = ListingWindow().findChild<QPushButton*>(QString::fromStdString(control)))
        b->setToolTip(QString::fromStdString(text));
    return true;
}

} // namespace plclink::app
