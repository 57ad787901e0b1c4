/*
 * Builds a fixed-size about box from a drawn picture and rows of white labels, centres it on the
 * primary screen, and accepts the dialog on a mouse or key press, which ends a modal exec().
 */
#include "server/Formabout.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace server {

namespace {
QPixmap aboutPicture()
{
    QPixmap pm(249, 60);
    pm.fill(QColor(0x40, 0x40, 0x40));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x30, 0x90, 0xE0), 3));
    p.drawEllipse(QPointF(30, 30), 20, 20);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 16, QFont::Bold));
    // The text starts at 60, clear of the circle, whose outer edge is at 30 + 20 + 1.5 = 51.5, and
    // its 189 pixels reach the picture's right edge at 249.
    p.drawText(QRect(60, 0, 189, 60), Qt::AlignVCenter, QStringLiteral("QELСервер"));
    return pm;
}

QLabel* whiteLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: white;"));
    return l;
}
} // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setFixedSize(269, 176);
    setStyleSheet(QStringLiteral("TfrmAbout, QDialog { background: #505050; border: 2px solid #a0a0a0; }"));
    auto* grid = new QGridLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(aboutPicture());
    grid->addWidget(picture, 0, 0, 1, 2);
    grid->addWidget(whiteLabel(QStringLiteral("Разработчик:"), this), 1, 0);
    grid->addWidget(whiteLabel(QStringLiteral("Qelvard"), this), 1, 1);
    grid->addWidget(whiteLabel(QStringLiteral("Программа:"), this), 2, 0);
    lblAppName = whiteLabel(QStringLiteral("QELСервер"), this);
    grid->addWidget(lblAppName, 2, 1);
    grid->addWidget(whiteLabel(QStringLiteral("Версия:"), this), 3, 0);
    lblAppVer = whiteLabel(QStringLiteral("1.0"), this);
    grid->addWidget(lblAppVer, 3, 1);
    // On a 1920x1080 screen at the origin the two centres are (959, 539) and (134, 87), so the box
    // moves to (825, 452). Without a screen no move is made.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TfrmAbout::mousePressEvent(QMouseEvent*) { accept(); }
void TfrmAbout::keyPressEvent(QKeyEvent*) { accept(); }

} // namespace server
