// What the diagnosis window tests share: a grid cell's text, the answer to a file dialog and the
// screenshots of the windows.
#pragma once
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <string>

namespace plclink::test {

inline std::string cell(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().toStdString() : std::string();
}

// The next file dialog, once it shows, takes the file or is cancelled (none); offered gets the file
// it opened with. It waits for the dialog itself, so the events processed before it do not matter.
inline void answerNextFileDialog(std::optional<std::string> file, std::string* offered = nullptr)
{
    class Answer final : public QObject {
    public:
        Answer(std::optional<std::string> file, std::string* offered) : m_file(std::move(file)), m_offered(offered) {}

        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* dialog = qobject_cast<QFileDialog*>(watched);
            if (!dialog || event->type() != QEvent::Show)
                return false;
            qApp->removeEventFilter(this);
            if (m_offered)
                *m_offered = dialog->selectedFiles().value(0).toStdString();
            // Answered once its event loop runs.
            QTimer::singleShot(0, dialog, [dialog, file = m_file] {
                if (!file) {
                    dialog->reject();
                    return;
                }
                dialog->selectFile(QString::fromStdString(*file));
                static_cast<QDialog*>(dialog)->accept(); // the file dialog checks the file first
            });
            deleteLater();
            return false;
        }

    private:
        std::optional<std::string> m_file;
        std::string* m_offered;
    };
    qApp->installEventFilter(new Answer(std::move(file), offered));
}

// The window as the offscreen platform draws it, for a person to look at.
inline bool saveScreenshot(QWidget& window, const char* name)
{
    return window.grab().save(QStringLiteral(QEL_SCREENSHOT_DIR "/") + name, "PNG");
}

} // namespace plclink::test
