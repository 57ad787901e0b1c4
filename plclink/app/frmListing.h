// The list-file window, so far only as far as the link core needs it: hidden, with the three
// buttons of its "Code Coverage" frame whose tool tips the link core sets.
#pragma once
#include <QWidget>

#include <string>

class QPushButton;

class frmListing final : public QWidget {
public:
    explicit frmListing(QWidget* parent = nullptr);

    QPushButton* SetTestpoints = nullptr;
    QPushButton* ShowTestPoints = nullptr;
    QPushButton* RefreshButton = nullptr;
};

namespace plclink::app {

// The one list-file window; made (hidden) when first referred to, freed with the application.
frmListing& ListingWindow();
// Sets the tool tip of one of the window's coverage buttons; false for any other control name.
bool SetListingToolTip(const std::string& control, const std::string& text);

} // namespace plclink::app
