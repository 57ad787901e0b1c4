/*
 * Builds the two picture screens as fixed-size dialogs and paints them from the shared pictures.
 * The about box combines child widgets with a painted upper half, so its layout spacing and its
 * paint code must agree on where the dividing line runs. User input is tied to the busy state: it
 * either closes the box or asks the running operation to cancel.
 */
#include "plclink/app/Screens.h"

#include "plclink/app/Pictures.h"
#include "plclink/app/commands/CommandUsage.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/serial/SerialLink.h"
#include "plclink/window/CloseRule.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace plclink::app {

namespace {

// Sizes in twips at 15 twips a pixel.
constexpr QSize kAboutSize{4320 / 15, 4005 / 15};
constexpr QSize kCloseSize{8520 / 15, 4530 / 15};

// Equal minimum and maximum size, set by setFixedSize, is what lets the paint code rely on
// constant proportions.
void fixedDialog(QDialog& dialog, QSize size, const char* caption)
{
    dialog.setWindowTitle(caption);
    dialog.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
    dialog.setFixedSize(size);
}

void drawLine(QPainter& p, int y, int width) { p.fillRect(QRect(0, y, width, 2), kLineColour); }

} // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmAbout");
    fixedDialog(*this, kAboutSize, "Download");
    auto* column = new QVBoxLayout(this);
    // Keeps the labels below the painted half: at a height of 267 the spacing is 123, the picture
    // ends at 121 and the line covers 125 and 126.
    column->addSpacing(kAboutSize.height() / 2 - 10);
    auto* title = new QLabel("Download", this);
    title->setObjectName("Label1");
    QFont big = title->font();
    big.setPointSize(22);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* version = new QLabel(QString::fromStdString("Version " + plclink::ProgramVersion()), this);
    version->setObjectName("Label3");
    version->setAlignment(Qt::AlignCenter);
    column->addWidget(version);
    column->addStretch();
    m_ok = new QPushButton("OK", this);
    m_ok->setObjectName("OkButton");
    column->addWidget(m_ok, 0, Qt::AlignHCenter);
    // While an operation runs, OK leaves the box open and requests the cancel; otherwise close()
    // goes through closeEvent.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (gBusy)
            ProgramCancelRequest().request();
        else
            close();
    });
}

void frmAbout::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, MainBackground(size()));
    const int side = height() / 2 - 20;
    p.drawPixmap((width() - side) / 2, 8, ControllerPicture(side));
    drawLine(p, height() / 2 - 8, width());
}

void frmAbout::closeEvent(QCloseEvent* event) { CloseUnlessBusy(event); }

frmClose::frmClose(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmClose");
    fixedDialog(*this, kCloseSize, "DOWNLOAD");
}

void frmClose::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, MainBackground(size()));
    drawLine(p, 0, width());
    // At 568 by 302 the side is 201, so the pictures start at x 73 and 294, 20 pixels apart.
    const int side = height() * 2 / 3;
    p.drawPixmap(width() / 2 - side - 10, (height() - side) / 2, ControllerPicture(side));
    p.drawPixmap(width() / 2 + 10, (height() - side) / 2, TransferPicture(side));
    drawLine(p, height() - 2, width());
}

// A press does not close the screen itself; it requests the cancel.
void frmClose::mousePressEvent(QMouseEvent*) { ProgramCancelRequest().request(); }

} // namespace plclink::app
