/*
 * Binds each page's caption, area and initial visibility to a function that makes the page, so the
 * form can build its pages by walking one table. The rows are constant and live as long as the
 * program, so the span handed out by pageTable() stays valid. A row holds no page, only the means
 * to make one: each call of its function creates a new page.
 */
#include "monitor/pages/PageTable.h"

#include "monitor/pages/charts/Formgraph.h"
#include "monitor/pages/engineering/Formabout.h"
#include "monitor/pages/engineering/Formdepthsensor.h"
#include "monitor/pages/engineering/Formingmenu.h"
#include "monitor/pages/engineering/Forminputchannels.h"
#include "monitor/pages/engineering/Formsystem.h"
#include "monitor/pages/file/Formfile.h"
#include "monitor/pages/frame/Formbot.h"
#include "monitor/pages/frame/Formmainmenu.h"
#include "monitor/pages/frame/Formmsglist.h"
#include "monitor/pages/frame/Formtop.h"
#include "monitor/pages/grid/Formgeneralview.h"
#include "monitor/pages/grid/Formledstate.h"
#include "monitor/pages/mainview/Formmainview.h"
#include "monitor/pages/settings/Formdatetime.h"
#include "monitor/pages/settings/Formparams.h"
#include "monitor/pages/settings/Formsetup.h"

#include <array>

namespace monitor {

namespace {

// Gives every page class a function of the same signature, so that the table can hold plain
// pointers. A page class must derive from MonitorPage and have a constructor taking these three
// arguments.
template <class Page>
MonitorPage* makePage(MainForm& main, const QString& caption, QWidget* parent)
{
    return new Page(main, caption, parent);
}

// The size must follow the number of rows: too many rows do not compile, while too few leave
// entries with a null caption and a null function. The caption of the start page must match
// kStartPage in the header exactly. Only the two bars start visible.
const std::array<PageEntry, 18> kPages{{
    {"Сводка", PageArea::Center, false, &makePage<TfrmGeneralView>},                    // TfrmGeneralView
    {"Главное", PageArea::Center, false, &makePage<TfrmMainView>},                      // TfrmMainView
    {"Настройки оператора", PageArea::Center, false, &makePage<TfrmParams>},            // TfrmParams
    {"Меню", PageArea::Center, false, &makePage<TfrmMainMenu>},                         // TfrmMainMenu
    {"Файл", PageArea::Center, false, &makePage<TfrmFile>},                             // TfrmFile
    {"График", PageArea::Center, false, &makePage<TfrmGraph>},                          // TfrmGraph
    {"Аналоговые входы", PageArea::Center, false, &makePage<TfrmADC>},                  // TfrmADC
    {"Сообщения", PageArea::Center, false, &makePage<TfrmMsgList>},                     // TfrmMsgList
    {"Состояние", PageArea::Center, false, &makePage<TfrmLedState>},                    // TfrmLedState
    {"Установки", PageArea::Center, false, &makePage<TfrmSetup>},                       // TfrmSetup
    {"Система", PageArea::Center, false, &makePage<TfrmSystem>},                        // TfrmSystem
    {"Частотные входы", PageArea::Center, false, &makePage<TfrmFreqIn>},                // TfrmFreqIn
    {"Дата и время", PageArea::Center, false, &makePage<TfrmDateTime>},                 // TfrmDateTime
    {"О программе", PageArea::Center, false, &makePage<TfrmAbout>},                     // TfrmAbout
    {"", PageArea::Top, true, &makePage<TfrmTop>},                                      // TfrmTop
    {"", PageArea::Bottom, true, &makePage<TfrmBot>},                                   // TfrmBot
    {"Инженерные настройки", PageArea::Center, false, &makePage<TfrmIngMenu>},          // TfrmIngMenu
    {"Настройка датчика глубины", PageArea::Center, false, &makePage<TfrmDepthSensor>}, // TfrmDepthSensor
}};

} // namespace

std::span<const PageEntry> pageTable() { return kPages; }

} // namespace monitor
