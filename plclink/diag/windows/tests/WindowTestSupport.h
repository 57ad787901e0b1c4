// What the diagnosis window tests share: a grid cell's text and the screenshots of the windows.
#pragma once
#include <QTableWidget>
#include <QWidget>

#include <string>

namespace plclink::testing {

inline std::string cell(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().toStdString() : std::string();
}

// The window as the offscreen platform draws it, for a person to look at.
inline bool saveScreenshot(QWidget& window, const char* name)
{
    return window.grab().save(QStringLiteral(QEL_SCREENSHOT_DIR "/") + name, "PNG");
}

} // namespace plclink::testing
