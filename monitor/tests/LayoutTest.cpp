// Every page of the main form and every dialog at 1024 x 768, with the shipped model and each
// parameter at its widest value: nothing outside its parent, nothing overlapping, every text
// fitting its control. A screenshot of each is kept beside the test.
#include "monitor/Formmain.h"
#include "monitor/MonitorApplication.h"
#include "monitor/dialogs/Forminput.h"
#include "monitor/dialogs/Formlist.h"
#include "monitor/dialogs/Formmsg.h"
#include "monitor/dialogs/Formpass.h"
#include "monitor/dialogs/Formunlock.h"
#include "monitor/pages/PageTable.h"
#include "monitor/testing/FakeSystem.h"
#include "monitor/testing/LayoutCheck.h"
#include "monitor/testing/ModelValues.h"
#include "monitor/testing/OwnQueryPort.h"
#include "monitor/testing/TestApp.h"
#include "platform/ini/IniFile.h"
#include "qel/controls/Qelpanel.h"
#include "qel/model/Qelmanager.h"
#include "testsupport/TempDir.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

namespace monitor {
namespace {

struct LayoutFixture : ::testing::Test {
    void SetUp() override
    {
        test::testApp<MonitorApplication>();
        std::filesystem::copy_file(QEL_CONFIG_DIR "/JomMonitor.ini", files.programIni);
        platform::IniFile(files.programIni).writeString("PATHS", "BASE_DIR", dir.file("base"));
        test::giveOwnQueryPort(files);
        main = std::make_unique<TfrmMain>(files, os.services(), [](const QString&, const QString&) {});
        main->show();
    }

    // Every parameter at the end of its range that takes the most room, or at a number of six
    // digits where the model gives no range; without a data server the link takes them back
    // within seconds, so they come just before a look.
    static void widest(qel::TQelManager& model)
    {
        const auto allValid = [&model] {
            return std::all_of(model.Objects().begin(), model.Objects().end(),
                               [](const auto& entry) { return entry.second->Valid; });
        };
        for (int attempt = 0; attempt < 5; ++attempt) {
            for (const auto& [id, obj] : model.Objects()) {
                const double shown = obj->Min == obj->Max                        ? -123456.0
                                     : std::fabs(obj->Min) > std::fabs(obj->Max) ? obj->Min
                                                                                 : obj->Max;
                test::receiveRaw(model, id, qel::DoubleToRaw(obj->ValType, shown * obj->Multiplier, obj->Multiplier));
            }
            test::waitFor([] { return false; }, 300); // a refresh or two
            if (allValid())
                return;
        }
        ADD_FAILURE() << "the values did not stay";
    }

    static void expectLaidOut(QWidget& window, const QString& shotName)
    {
        for (const std::string& fault : test::layoutFaults(window))
            ADD_FAILURE() << fault;
        EXPECT_TRUE(window.grab().save(QStringLiteral(QEL_SCREENSHOT_DIR "/") + shotName + ".png", "PNG"));
    }

    testsupport::TempDir dir{"monitor_layout_test"};
    test::FakeSystemServices os;
    MonitorFiles files{dir.file("JomMonitor.ini"), dir.file("JomMonitor.cfg")};
    std::unique_ptr<TfrmMain> main;
};

// A box that a page opens by itself (the version warning, the engine's questions) is looked at
// as it opens and then closed.
TEST_F(LayoutFixture, EveryPageFitsTheScreen)
{
    ASSERT_EQ(main->size(), QSize(1024, 768));
    QString shotName;
    int boxes = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            expectLaidOut(*dialog, shotName + QStringLiteral("_box_%1").arg(++boxes));
            dialog->done(2);
        }
    });
    closer.start(20);
    int n = 0;
    for (const PageEntry& entry : pageTable()) {
        if (entry.area != PageArea::Center)
            continue;
        const QString caption = QString::fromUtf8(entry.caption);
        SCOPED_TRACE(caption.toStdString());
        shotName = QStringLiteral("page_%1").arg(++n, 2, 10, QLatin1Char('0'));
        main->ShowPage(caption);
        widest(*main->qelManager());
        expectLaidOut(*main, shotName);
    }
}

TEST_F(LayoutFixture, EveryDialogFitsItsPlace)
{
    const QString longText = QStringLiteral("Сохранить данные текущего файла на диск?");
    for (int style = 0; style <= 4; ++style) {
        SCOPED_TRACE(style);
        TfrmMsg box(main.get());
        box.ShowMessage(QStringLiteral("Сохранение"), longText, style, style == 1 ? 3 : 0);
        box.show();
        test::waitFor([] { return false; }, 50);
        expectLaidOut(box, QStringLiteral("message_box_%1").arg(style));
    }
    qel::TQelManager& model = *main->qelManager();
    widest(model);
    const qel::TQelObj* load = model.GetObj(3u);
    ASSERT_NE(load, nullptr);
    {
        TfrmInput input(main.get(), &model);
        input.SetObject(load);
        input.show();
        expectLaidOut(input, QStringLiteral("input_object"));
        input.edValue->setText(QStringLiteral("-99999999.9"));
        ASSERT_FALSE(input.pRange->Text().isEmpty()) << "the range of a refused entry";
        expectLaidOut(input, QStringLiteral("input_refused"));
    }
    {
        TfrmInput input(main.get(), &model);
        input.SetBounded(load, QStringLiteral("Минимум оператора"), 0, 10, BoundMode::LowIncluded, false);
        input.show();
        expectLaidOut(input, QStringLiteral("input_bounded"));
    }
    {
        TfrmInput input(main.get(), &model);
        input.SetRange(load, QStringLiteral("Число знаков после запятой"), 0, 3);
        input.show();
        expectLaidOut(input, QStringLiteral("input_range"));
    }
    {
        TfrmList list(main.get());
        const std::vector<std::string> items{"Нагрузка", "Глубина", "Скорость"};
        list.InitList(QStringLiteral("Выбор параметра для настройки"), items, 1);
        list.setGeometry(8, 127, 1008, 571);
        list.show();
        expectLaidOut(list, QStringLiteral("list"));
    }
    {
        TfrmPass pass(main.get(), "5821");
        pass.SetPassword("");
        pass.setGeometry(0, 48, 1024, 656);
        pass.show();
        expectLaidOut(pass, QStringLiteral("password"));
    }
    {
        TfrmUnlock unlock(main.get(), [&model] { return &model; });
        unlock.show();
        expectLaidOut(unlock, QStringLiteral("unlock"));
    }
}

} // namespace
} // namespace monitor
