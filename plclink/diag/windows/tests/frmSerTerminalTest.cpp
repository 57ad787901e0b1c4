// The RS232 terminal on a real pseudo-terminal behind the main window's RS232 control.
#include "plclink/diag/windows/frmSerTerminal.h"
#include "plclink/diag/windows/tests/WindowTestSupport.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/RealTimeWindow.h"
#include "plclink/testing/TestSerialPorts.h"
#include "testsupport/EventWait.h"
#include "testsupport/PseudoTerminal.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

namespace plclink::test {
namespace {

constexpr int kPort = 4;

// Puts the window under test on a pseudo-terminal: the slave side stands behind port 4, and the
// tests play the remote device through pty. Members are destroyed in reverse order of declaration,
// so pty outlives the port object that uses it.
class SerTerminalWindowTest : public FreshStateTest {
protected:
    SerTerminalWindowTest()
    {
        platform::setComPortPath(kPort, pty.slavePath());
        ports.MSComm1().setCommPort(kPort);
        gInterface = ifRs232;
        gInterfaceReady = true;
    }
    ~SerTerminalWindowTest() override
    {
        // Closing comes first, while the port's path mapping and the pseudo-terminal still exist.
        ports.MSComm1().setPortOpen(false);
        platform::clearComPortPaths();
    }

    static std::string text(const QPlainTextEdit* pane) { return pane->toPlainText().toStdString(); }

    testsupport::PseudoTerminal pty;
    TestSerialPorts ports;
    RealTimeWindow window;
};

TEST_F(SerTerminalWindowTest, ShowsEveryByteInBothPanesButNotWhileAnOperationRuns)
{
    frmSerTerminal form(nullptr, ports.MSComm1());
    form.show();
    ASSERT_TRUE(ports.MSComm1().PortOpen()); // opened by the window
    EXPECT_EQ(form.Timer1->interval(), 20);

    pty.write(ByteArray{'H', 'i', 0x7F});
    // A byte takes three characters in either pane: two hex digits and a space, or the character
    // between two spaces. 0x7F is not printable, so the text pane shows three spaces for it.
    ASSERT_TRUE(testsupport::waitFor([&] { return text(form.RxText1) == "48 69 7F "; }));
    EXPECT_EQ(text(form.RxText2), " H  i    ");

    gBusy = true;
    pty.write(ByteArray{0x0A, '!'});
    // Both bytes must sit in the input buffer before the manual poll; otherwise the poll could
    // leave them alone merely because nothing had arrived yet.
    ASSERT_TRUE(testsupport::waitFor([&] { return ports.MSComm1().InBufferCount() == 2; }));
    form.PollReceived();
    EXPECT_EQ(ports.MSComm1().InBufferCount(), 2); // left for the operation
    EXPECT_EQ(text(form.RxText1), "48 69 7F ");

    gBusy = false;
    form.Check1->setChecked(true);
    // The two bytes held back above now arrive through the timer. With Check1 set, 0x0A also
    // breaks the line in both panes, after its own three characters.
    ASSERT_TRUE(testsupport::waitFor([&] { return text(form.RxText1) == "48 69 7F 0A \n21 "; }));
    EXPECT_EQ(text(form.RxText2), " H  i       \n ! ");

    QTest::keyClick(form.RxText2, Qt::Key_A);
    EXPECT_EQ(QApplication::focusWidget(), form.TxText);
    EXPECT_EQ(text(form.RxText2), " H  i       \n ! ");
    EXPECT_TRUE(saveScreenshot(form, "rs232_terminal.png"));

    form.ClearButton->click();
    EXPECT_EQ(text(form.RxText1), "");
    EXPECT_EQ(text(form.RxText2), "");
}

TEST_F(SerTerminalWindowTest, EnterSendsTheGroupsUpToTheFirstWrongOne)
{
    frmSerTerminal form(nullptr, ports.MSComm1());
    form.show();
    struct Case {
        const char* text;
        ByteArray sent;
        bool wrong;
    };
    // One-digit and lower-case groups pass. Three digits are refused, and so is the empty group
    // between two spaces, but by then 01 has already gone out.
    const Case cases[] = {
        {"1 a 0F", {0x01, 0x0A, 0x0F}, false},
        {"123", {}, true},
        {"01  02", {0x01}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        window.boxes.clear();
        form.TxText->setText(c.text);
        QTest::keyClick(form.TxText, Qt::Key_Return);
        // When nothing should be sent this reads zero bytes and cannot notice a stray one. The
        // 0xFF check after the loop can, because a stray byte would be read first.
        EXPECT_EQ(pty.read(c.sent.size()), c.sent);
        EXPECT_EQ(window.boxes, c.wrong ? std::vector<std::string>{"Wrong Input"} : std::vector<std::string>{});
        EXPECT_EQ(form.TxText->text(), "");
    }
    // Nothing else went out before a last byte.
    form.TxText->setText("ff");
    QTest::keyClick(form.TxText, Qt::Key_Return);
    EXPECT_EQ(pty.read(1), ByteArray{0xFF});

    gBusy = true;
    form.CloseButton->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_TRUE(ports.MSComm1().PortOpen()); // the port stays open
}

} // namespace
} // namespace plclink::test
