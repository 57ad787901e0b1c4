// The shipped configuration as a new user meets it in the demo: the data model of
// config/JomMonitor.ini with the operator settings of config/JomMonitor.cfg, fed by the bus
// simulator's scenario config/machinebus.ini through the CAN services of config/QelServer.ini.
#include "monitor/core/dialogs/NumericInput.h"
#include "monitor/core/grid/StateTable.h"
#include "monitor/core/link/ControllerCommand.h"
#include "monitor/pages/PageTable.h"
#include "monitor/pages/charts/Formgraph.h"
#include "monitor/pages/charts/Framegraph.h"
#include "monitor/pages/engineering/EngineeringMenu.h"
#include "monitor/pages/engineering/VersionCheck.h"
#include "monitor/pages/frame/EventWatcher.h"
#include "monitor/pages/grid/Formgeneralview.h"
#include "monitor/pages/mainview/Formmainview.h"
#include "monitor/pages/mainview/MainView.h"
#include "monitor/pages/settings/InterlockSettings.h"
#include "monitor/testing/FakeMainForm.h"
#include "monitor/testing/HistoryEngine.h"
#include "monitor/testing/TestApp.h"
#include "platform/ini/IniFile.h"
#include "platform/tick/Tick.h"
#include "qel/controls/PanelContent.h"
#include "qel/controls/Qelgauge.h"
#include "qel/controls/Qelpanel.h"
#include "sim/machinebus/ScenarioFile.h"
#include "testsupport/TempDir.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

namespace monitor {
namespace {

namespace fs = std::filesystem;

struct ShippedMachine : ::testing::Test {
    void SetUp() override
    {
        // Copies, as the demo runs them: loading writes default zones, the main page its choices.
        form.files = {dir.file("JomMonitor.ini"), dir.file("JomMonitor.cfg")};
        fs::copy_file(QEL_CONFIG_DIR "/JomMonitor.ini", form.files.programIni);
        if (fs::exists(QEL_CONFIG_DIR "/JomMonitor.cfg"))
            fs::copy_file(QEL_CONFIG_DIR "/JomMonitor.cfg", form.files.settingsFile);
        form.load(form.files.programIni);
        ASSERT_FALSE(model().Objects().empty());

        scenario = sim::readScenario(QEL_CONFIG_DIR "/machinebus.ini");
        ASSERT_EQ(scenario.error, "");
        const platform::IniFile server(QEL_CONFIG_DIR "/QelServer.ini");
        for (int n = 1; server.sectionExists("SERVICE_" + std::to_string(n)); ++n)
            if (server.readString("SERVICE_" + std::to_string(n), "DRIVER", "") == "CC_QEL")
                canServices.push_back(n);
        ASSERT_FALSE(canServices.empty());
    }

    qel::TQelManager& model() { return *form.qelManager(); }

    // The key QelServer gives a device's parameter on a service: service, identifier, parameter.
    static std::uint32_t keyOf(int service, const sim::Channel& c)
    {
        return std::uint32_t(service) << 4 | std::uint32_t(c.device) << 8 | std::uint32_t(c.parameter) << 16;
    }

    // What every channel sends at t seconds, as the data link hands it to the model.
    void play(double t)
    {
        std::vector<std::uint8_t> block;
        for (int service : canServices)
            for (const sim::Channel& c : scenario.channels)
                qel::appendQelMsg(block, {keyOf(service, c), c.valueAt(t)});
        model().SetData(block);
    }

    const sim::Channel* channelOf(const qel::TQelParam& p) const
    {
        for (int service : canServices)
            for (const sim::Channel& c : scenario.channels)
                if (keyOf(service, c) == p.DataKey)
                    return &c;
        return nullptr;
    }

    static void refresh(QWidget& page)
    {
        QEvent e(kRefreshEvent);
        QCoreApplication::sendEvent(&page, &e);
    }

    QApplication& app = test::testApp();
    testsupport::TempDir dir{"monitor_shipped_machine"};
    platform::ManualClock clock; // the model's: its receive time-outs
    test::FakeMainForm form{clock};
    sim::Scenario scenario;
    std::vector<int> canServices;
    QWidget center;
};

// Every parameter a page shows is one the scenario plays: no "--" and no "???" on any page once
// values have come, every value a page reads by its number or its EXTRA bits is live, the chart
// page starts with charts and the state page shows no fault.
TEST_F(ShippedMachine, EveryPageShowsLiveValues)
{
    play(30);
    form.checkedVersion = true; // the version has a test of its own; its box would wait for a hand
    center.setGeometry(0, 48, 1024, 656);
    center.show();

    std::set<std::uint32_t> shown{
        kLoadObject,        kDepthObject,          kSpeedObject,         kControllerVersionObject,
        kControlWordObject, kControllerModeObject, kInterlockStateObject};
    for (const PageEntry& entry : pageTable()) {
        const QString caption = QString::fromUtf8(entry.caption);
        SCOPED_TRACE(entry.caption[0] ? entry.caption : "a bar");
        std::unique_ptr<MonitorPage> page(entry.make(form, caption, &center));
        ASSERT_NE(page, nullptr);
        page->show();
        refresh(*page);
        for (const qel::TQelPanel* p : page->findChildren<qel::TQelPanel*>()) {
            EXPECT_TRUE(p->Text() != QStringLiteral("--") && p->Text() != QStringLiteral("???"))
                << caption.toStdString() << ": " << p->objectName().toStdString() << " shows "
                << p->Text().toStdString() << " (object " << p->QelObjId() << ")";
            if (p->Manager() && p->QelObjId() != 0 && p->QelObjProp() != qel::foNone)
                shown.insert(p->QelObjId());
        }
        if (const auto* charts = dynamic_cast<const TfrmGraph*>(page.get())) {
            EXPECT_FALSE(charts->frames().empty()) << "the chart page starts with charts";
            for (const TfrGraph* frame : charts->frames())
                shown.insert(static_cast<std::uint32_t>(frame->object()->Id));
        }
    }
    for (std::uint32_t mask : {qel::epSelectable, qel::epSummary, qel::epRecorded, qel::epMessages})
        for (const qel::TQelParam* p : model().GetExtraParams(mask))
            shown.insert(static_cast<std::uint32_t>(p->Id));
    for (const stc_state_obj& row : stateRows()) {
        SCOPED_TRACE(std::string(row.name));
        shown.insert(static_cast<std::uint32_t>(row.id));
        const std::uint32_t state = DecodeRowState(row, model().GetObj(static_cast<std::uint32_t>(row.id)));
        ASSERT_NE(state, kUnknownState);
        EXPECT_EQ(row.states[state].useColor, 0) << row.states[state].text << " in a quiet shift";
    }

    for (std::uint32_t id : shown) {
        const qel::TQelParam* p = model().GetObj(id);
        ASSERT_NE(p, nullptr) << "object " << id;
        EXPECT_TRUE(p->Valid) << "object " << id << " " << p->Name << ": no channel of the scenario plays it";
    }
}

template <class Page>
Page& pageOf(const std::vector<std::unique_ptr<MonitorPage>>& pages)
{
    for (const auto& page : pages)
        if (auto* p = dynamic_cast<Page*>(page.get()))
            return *p;
    throw std::logic_error("no such page");
}

// The data server up but the devices gone: once the receive time-out has passed, no display shows
// a value, each as it shows none while the link is down; the next values bring every one back.
TEST_F(ShippedMachine, PastTheReceiveTimeOutNoDisplayShowsAValue)
{
    test::HistoryEngine history(model(), form.recorded);
    form.SetStorage(&history.engine());
    center.setGeometry(0, 48, 1024, 656);
    center.show();
    std::vector<std::unique_ptr<MonitorPage>> pages;
    for (const PageEntry& entry : pageTable()) {
        pages.emplace_back(entry.make(form, QString::fromUtf8(entry.caption), &center));
        pages.back()->show();
    }
    const qel::TQelGauge* gauge = pageOf<TfrmMainView>(pages).QelGauge1;
    const TfrmGeneralView& summary = pageOf<TfrmGeneralView>(pages);
    TfrmGraph& charts = pageOf<TfrmGraph>(pages);
    ASSERT_FALSE(charts.frames().empty());
    const qel::TQelParam& load = *model().GetObj(kLoadObject);

    // Every value panel, the gauge, the summary, the state table, the charts and the pad.
    const auto expectEveryDisplay = [&](bool shown) {
        history.engine().PushHistories();
        for (const auto& page : pages)
            refresh(*page);
        charts.Timer1Timer();
        int valuePanels = 0;
        for (const auto& page : pages)
            for (const qel::TQelPanel* p : page->findChildren<qel::TQelPanel*>()) {
                if (!p->Manager() || (p->QelObjProp() != qel::foValue && p->QelObjProp() != qel::foValueAndUnit))
                    continue;
                const qel::TQelObj* obj = model().GetObj(p->QelObjId());
                if (!obj || obj->PendingWrite())
                    continue;
                ++valuePanels;
                EXPECT_EQ(p->Text().startsWith(QStringLiteral("--")), !shown)
                    << page->caption().toStdString() << ": " << p->objectName().toStdString() << " shows "
                    << p->Text().toStdString();
            }
        EXPECT_GT(valuePanels, 20);
        EXPECT_EQ(gauge->ReadoutText() == "--", !shown) << gauge->ReadoutText();
        EXPECT_EQ(gauge->ReadoutColor() == qel::kNoZoneColor, !shown);
        for (int row = 1; row <= int(summary.items().size()); ++row)
            EXPECT_EQ(summary.describeCell(1, row).text == QStringLiteral("--"), !shown) << "summary row " << row;
        for (const stc_state_obj& row : stateRows())
            EXPECT_EQ(DecodeRowState(row, model().GetObj(static_cast<std::uint32_t>(row.id))) == kUnknownState, !shown)
                << row.name;
        for (const TfrGraph* frame : charts.frames())
            EXPECT_EQ(frame->points().front().padded, !shown) << "the newest second of " << frame->object()->Name;
        EXPECT_EQ(startText({InputMode::Object, &load}, std::nullopt).empty(), !shown);
    };

    play(30);
    expectEveryDisplay(true);

    // The values stop; the idle steps check one object each, round and round.
    clock.advance(std::uint32_t(load.RxTimeout));
    for (std::size_t step = 0; step <= model().Objects().size(); ++step)
        model().Update();
    {
        SCOPED_TRACE("past the receive time-out");
        expectEveryDisplay(false);
    }

    play(31);
    SCOPED_TRACE("values again");
    expectEveryDisplay(true);
}

// The engineering pages show each played setting with its unit, and a whole code without decimals.
TEST_F(ShippedMachine, TheEngineeringPagesShowUnitsAndWholeCodes)
{
    play(30);
    center.setGeometry(0, 48, 1024, 656);
    center.show();
    struct Shown {
        const char* page;
        std::uint32_t id;
        qel::TQelObjProp prop;
        const char* text; // a pattern of the whole text
    };
    const Shown cases[] = {
        {"Аналоговые входы", 39, qel::foValueAndUnit, R"(\d+\.\d\d мА)"},
        {"Аналоговые входы", 40, qel::foValueAndUnit, R"(\d+\.\d\d мА)"},
        {"Аналоговые входы", 44, qel::foValue, R"(\d+)"},
        {"Аналоговые входы", 44, qel::foName, "АЦП: код АЦП"},
        {"Частотные входы", 48, qel::foValueAndUnit, R"(\d+\.\d\d Гц)"},
        {"Частотные входы", 49, qel::foValueAndUnit, R"(\d+\.\d\d Гц)"},
        {"Частотные входы", 53, qel::foValue, R"(\d+)"},
        {"Частотные входы", 53, qel::foName, "Частотный вход: код АЦП"},
        {"Настройка датчика глубины", 31, qel::foValueAndUnit, R"(942\.5 мм)"},
    };
    std::map<std::string, std::unique_ptr<MonitorPage>> pages;
    for (const Shown& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + std::to_string(c.id));
        std::unique_ptr<MonitorPage>& page = pages[c.page];
        if (!page) {
            page.reset(test::pageFromTable<MonitorPage>(form, c.page, &center));
            page->show();
            refresh(*page);
        }
        const auto panels = page->findChildren<qel::TQelPanel*>();
        const auto found = std::find_if(panels.begin(), panels.end(), [&c](const qel::TQelPanel* p) {
            return p->QelObjId() == c.id && p->QelObjProp() == c.prop;
        });
        ASSERT_NE(found, panels.end());
        const QRegularExpression whole(QRegularExpression::anchoredPattern(QString::fromUtf8(c.text)));
        EXPECT_TRUE(whole.match((*found)->Text()).hasMatch()) << (*found)->Text().toStdString();
    }
}

// The controller reports the version of the data-model file, so the about page warns of nothing.
TEST_F(ShippedMachine, TheControllerReportsTheModelsVersion)
{
    const qel::TQelParam* version = model().GetObj(kControllerVersionObject);
    ASSERT_NE(version, nullptr);
    const sim::Channel* reported = channelOf(*version);
    ASSERT_NE(reported, nullptr);
    EXPECT_EQ(compareVersions(reported->valueAt(0), model().DeviceVersion), VersionVerdict::Match)
        << versionText(versionFromValue(reported->valueAt(0))) << " against the file's "
        << versionText(model().DeviceVersion);
}

// The gauge's dial spans the load's range and the played load swings over a good part of it;
// the eight boxes show eight different played parameters the operator can also choose.
TEST_F(ShippedMachine, TheMainPageShowsTheLoadOnItsDialAndEightPlayedParameters)
{
    std::unique_ptr<TfrmMainView> page(test::pageFromTable<TfrmMainView>(form, "Главное", &center));
    const qel::TQelGauge& gauge = *page->QelGauge1;
    const qel::TQelParam* load = model().GetObj(kLoadObject);
    ASSERT_NE(load, nullptr);
    const double dial = gauge.MaxValue() - gauge.MinValue();
    EXPECT_LE(gauge.MinValue(), load->Min);
    EXPECT_GE(gauge.MaxValue(), load->Max);
    EXPECT_GE(load->Max - load->Min, 0.8 * dial) << "the load's range fills the dial";

    const sim::Channel* played = channelOf(*load);
    ASSERT_NE(played, nullptr);
    double low = 1e9, high = -1e9;
    for (double t = 0; t < 600; t += 0.5) {
        const float v = std::bit_cast<float>(played->valueAt(t));
        low = std::min<double>(low, v);
        high = std::max<double>(high, v);
    }
    EXPECT_GE(low, load->Min);
    EXPECT_LE(high, load->Max);
    EXPECT_GE(high - low, dial / 3) << "the needle moves over a third of the dial";

    std::set<std::uint32_t> boxIds;
    const std::vector<qel::TQelParam*> selectable = model().GetExtraParams(qel::epSelectable);
    for (const qel::TQelPanel* box : page->boxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        const auto children = box->findChildren<qel::TQelPanel*>();
        ASSERT_EQ(children.size(), 3);
        const std::uint32_t id = children[0]->QelObjId();
        for (const qel::TQelPanel* child : children)
            EXPECT_EQ(child->QelObjId(), id) << "name, value and unit of one parameter";
        const qel::TQelParam* p = model().GetObj(id);
        ASSERT_NE(p, nullptr) << "object " << id;
        EXPECT_NE(channelOf(*p), nullptr) << p->Name << " is not played";
        EXPECT_TRUE(std::count(selectable.begin(), selectable.end(), p)) << p->Name << " cannot be chosen";
        boxIds.insert(id);
    }
    EXPECT_EQ(boxIds.size(), 8u);
}

// Ten minutes of the scenario through the event watcher, its pop-ups shown one at a time for
// their seconds as the events page shows them: values mostly in their quiet zones, a pop-up now
// and then, and the screen free for the operator's touch nearly all the time.
TEST_F(ShippedMachine, ATenMinuteShiftRaisesAPopupNowAndThen)
{
    EventWatcher watcher(model(), [] { return std::string(); });
    ASSERT_FALSE(watcher.WatchList().empty());
    constexpr int kSteps = 600 * 1000 / EventWatcher::kIntervalMs;
    std::map<const qel::TQelParam*, int> quiet, alarmed;
    int popups = 0, coveredSteps = 0, popupStepsLeft = 0;
    for (int step = 0; step < kSteps; ++step) {
        play(step * EventWatcher::kIntervalMs / 1000.0);
        watcher.check();
        for (const stc_obj_zone& w : watcher.WatchList()) {
            const qel::stc_zone* zone = w.Param->GetZone(w.Param->ZoneIndex);
            ASSERT_NE(zone, nullptr) << w.Param->Name;
            quiet[w.Param] += zone->Color == qel::ZONE_COLOR_GREEN;
            alarmed[w.Param] += zone->Msg == 1;
        }
        if (popupStepsLeft == 0)
            if (const auto popup = watcher.takePopup()) {
                ++popups;
                popupStepsLeft = popupLook(popup->Color).seconds * 1000 / EventWatcher::kIntervalMs;
            }
        if (popupStepsLeft > 0) {
            --popupStepsLeft;
            ++coveredSteps;
        }
    }
    std::printf("ten minutes: %d pop-ups, %zu events, a pop-up on the screen %.1f%% of the time\n", popups,
                watcher.events().size(), 100.0 * coveredSteps / kSteps);
    EXPECT_GE(popups, 3) << "an event now and then";
    EXPECT_LE(popups, 15) << "about one a minute";
    EXPECT_LE(coveredSteps, kSteps / 20);
    for (const stc_obj_zone& w : watcher.WatchList()) {
        SCOPED_TRACE(w.Param->Name);
        std::printf("%s: quiet %.1f%%, alarmed %.1f%%\n", w.Param->Name.c_str(), 100.0 * quiet[w.Param] / kSteps,
                    100.0 * alarmed[w.Param] / kSteps);
        EXPECT_GE(quiet[w.Param], kSteps * 7 / 10);
        EXPECT_LE(alarmed[w.Param], kSteps / 20);
    }
}

} // namespace
} // namespace monitor
