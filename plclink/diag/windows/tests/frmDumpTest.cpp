// The memory window's loop against a simulated controller: keys typed into the text box reach the
// controller at the line's address, and Close ends the loop with a logout.
#include "plclink/diag/windows/frmDump.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/testing/DiagnosisOnSim.h"
#include "plclink/testing/LayoutCheck.h"
#include "plclink/testing/TestLink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gmock/gmock.h>

#include <functional>
#include <set>
#include <vector>

namespace plclink::test {
namespace {

using sim::controller::AreaCode;

// DoMemoryDump does not return until its window closes, so the typing test builds a Script first,
// whose timer then acts from inside that loop. At each tick the script looks up the visible dump
// window here, waits for a step's condition and performs its action, the last of which presses
// Close. Afterwards the test compares the controller's memory with the expected bytes. The size
// test has no such loop: it owns its form and processes events itself.
frmDump* openDumpWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<frmDump*>(widget); form && form->isVisible())
            return form;
    return nullptr;
}

// Steps run one after the other from inside the window's loop, each once its condition holds; a
// step that never comes closes the window so the test ends and fails.
class Script {
public:
    // ready may be asked many times and should only look; act runs once, after ready has first
    // returned true.
    struct Step {
        std::function<bool(frmDump&)> ready;
        std::function<void(frmDump&)> act;
    };
    // Polling starts before the window exists, and poll() simply returns until it does. The
    // give-up clock also starts here, so its 60 seconds cover the whole script and not a single
    // step.
    explicit Script(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
        m_giveUp.start();
    }
    std::size_t done() const { return m_done; }

private:
    void poll()
    {
        frmDump* form = openDumpWindow();
        if (!form)
            return;
        // At most one step runs per tick, so the window's loop can handle the keys before the next
        // condition is tested. A window still open after the last step is also closed once the
        // time is up.
        if (m_done < m_steps.size() && m_steps[m_done].ready(*form)) {
            m_steps[m_done].act(*form);
            ++m_done;
        } else if (m_giveUp.elapsed() > 60000) {
            form->CloseButton->click();
        }
    }
    std::vector<Step> m_steps;
    std::size_t m_done = 0;
    // The timeout lambda holds this, and the connection ends with the timer, so no tick can reach
    // a destroyed script.
    QTimer m_timer;
    QElapsedTimer m_giveUp;
};

// sendEvent delivers straight to the target before it returns, so the widget needs no focus and
// the event can live on the stack.
void press(QWidget* target, int key, const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
}

class DumpWindowTest : public DiagnosisOnSim {};

TEST_P(DumpWindowTest, TypedCellsAreWrittenAtTheirLineAndCloseLogsOut)
{
    startVariant(2);
    // The memory map is read first because the RAM base and the area menu below are taken from the
    // state after it.
    ASSERT_TRUE(ReadIdentityAndMemoryMap(TestLink()));
    const auto ram = static_cast<std::uint32_t>(gRamArea.Base);
    sim::controller::Bytes pattern(256);
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<std::uint8_t>(i);
    ASSERT_TRUE(model().writeMemory(AreaCode::RamData, ram, pattern));
    const DumpAreaMenu menu = BuildDumpAreaMenu(gProtocolVariant);
    for (std::size_t i = 0; i < menu.entries.size(); ++i)
        if (menu.entries[i].name == "RAM Data")
            gMapSelected = static_cast<std::int16_t>(i);

    const auto lineShown = [](frmDump& form, int line, const QString& cells) {
        return form.Text1->toPlainText().mid(line * 63 + 14, cells.size()) == cells;
    };
    Script script({
        {[&](frmDump& form) { return lineShown(form, 2, "20 21 22"); },
         [](frmDump& form) {
             // Line 2, second cell: Down twice from the top line, then one cell to the right.
             press(form.Text1, Qt::Key_Down);
             press(form.Text1, Qt::Key_Down);
             press(form.Text1, Qt::Key_Right);
             press(form.Text1, Qt::Key_Right); // over the blank onto the next cell
             press(form.Text1, Qt::Key_B, "b");
             press(form.Text1, Qt::Key_7, "7");
             press(form.Text1, Qt::Key_Delete);
             press(form.Text1, Qt::Key_Backspace);
         }},
        {[&](frmDump& form) {
             // Waits for both the controller's byte and the redrawn text, so the screenshot shows
             // the finished write.
             return simMemory(AreaCode::RamData, ram + 33, 1) == ByteArray{0xB7} && lineShown(form, 2, "20 B7 22") &&
                    !form.Text1->toPlainText().contains("??");
         },
         [](frmDump& form) {
             const QString shot = QStringLiteral(QEL_SCREENSHOT_DIR "/plclink_memory.png");
             EXPECT_TRUE(form.grab().save(shot, "PNG"));
             form.CloseButton->click();
         }},
    });
    model().clearRequests();
    EXPECT_TRUE(diag::DoMemoryDump(nullptr));
    // The give-up path closes the window too, so only the step count proves that the script ran to
    // its end.
    ASSERT_EQ(script.done(), 2u);
    EXPECT_FALSE(gBusy);
    sim::controller::Bytes expected(pattern.begin() + 32, pattern.begin() + 48);
    expected[1] = 0xB7;
    EXPECT_EQ(simMemory(AreaCode::RamData, ram + 32, 16), ByteArray(expected.begin(), expected.end()));
    // The following line must still hold its pattern, so the write did not spill past its own
    // line.
    EXPECT_EQ(simMemory(AreaCode::RamData, ram + 48, 16), ByteArray(pattern.begin() + 48, pattern.begin() + 64));
    EXPECT_EQ(model().requests().back().bytes[0], 2);
}

// Moving through the areas changes the type field's text; the window keeps the size it opened with.
TEST_P(DumpWindowTest, TheWindowKeepsItsSizeWhileItsFieldsChange)
{
    startVariant(2);
    ASSERT_TRUE(ReadIdentityAndMemoryMap(TestLink()));
    MemoryDump dump{gProtocolVariant};
    frmDump form(dump);
    form.show();
    QApplication::processEvents();
    // The reference size is taken after the first events, once the opening layout has settled.
    const QSize opened = form.size();
    std::set<QString> types;
    for (const DumpAreaEntry& area : BuildDumpAreaMenu(gProtocolVariant).entries) {
        if (!area.visible)
            continue;
        // The address box takes hexadecimal without a prefix.
        form.Text2->setText(QString::number(static_cast<std::uint32_t>(area.base), 16));
        form.OkButton->click();
        QApplication::processEvents();
        types.insert(form.Label2->text());
        EXPECT_EQ(form.size(), opened) << form.Label2->text().toStdString();
    }
    // Equal sizes would prove nothing if the type text never changed, so at least five different
    // texts must have appeared.
    EXPECT_GE(types.size(), 5u) << "the areas were visited";
    EXPECT_THAT(LayoutFaults(form), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Links, DumpWindowTest, testing::Values(Link::Rs232), linkName);

} // namespace
} // namespace plclink::test
