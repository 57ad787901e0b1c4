// Answers the modal dialog that a test's next call opens: once a dialog of that type is the
// active modal widget, answer runs on it (it should close the dialog).
#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

namespace monitor::test {

template <class Dialog>
void answerNextModal(std::function<void(Dialog&)> answer)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, answer = std::move(answer)] {
        if (auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            answer(*dialog);
        }
    });
    poll->start();
}

} // namespace monitor::test
