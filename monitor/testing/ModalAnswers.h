// Answers the modal dialogs of a test as they open: each step gets the next one and must close it.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <deque>
#include <functional>

namespace monitor::test {

class ModalAnswers {
public:
    using Step = std::function<void(QDialog&)>;

    explicit ModalAnswers(std::deque<Step> steps) : m_steps(std::move(steps))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || m_steps.empty())
                return;
            const Step step = std::move(m_steps.front());
            m_steps.pop_front();
            step(*dialog);
        });
        m_timer.start();
    }

    // The steps whose dialog has not opened.
    std::size_t left() const { return m_steps.size(); }

private:
    std::deque<Step> m_steps;
    QTimer m_timer;
};

} // namespace monitor::test
