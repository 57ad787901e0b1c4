// The pages of the main form in the order they are made, with their captions and places.
#pragma once

#include <QString>

class QWidget;

#include <span>

namespace monitor {

class MonitorPage;
class MainForm;

enum class PageArea { Top, Center, Bottom };

struct PageEntry {
    const char* caption; // UTF-8; empty for the bars
    PageArea area;
    bool visible;
    // Makes the page on its parent; null while the page is not part of the program yet.
    MonitorPage* (*make)(MainForm& main, const QString& caption, QWidget* parent);
};

std::span<const PageEntry> pageTable();

// The centre page shown after start-up (UTF-8).
inline constexpr const char* kStartPage = "Главное";

} // namespace monitor
