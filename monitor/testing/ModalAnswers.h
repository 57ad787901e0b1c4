// Answers the modal dialogs of a test as they open: each step gets the next one and must close it,
// touching the dialog's buttons as a finger would. A dialog with no step left fails the test and is
// closed, so a test that expects none cannot pass by hanging on one.
#pragma once

#include "qel/controls/Qelpanel.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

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
            // A dialog its step has answered may take a moment to go.
            if (!dialog || dialog == m_answered)
                return;
            m_answered = dialog;
            QObject::connect(
                dialog, &QDialog::finished, &m_timer, [this] { m_answered = nullptr; }, Qt::SingleShotConnection);
            if (m_steps.empty()) {
                ADD_FAILURE() << "an unexpected dialog opened: " << dialog->metaObject()->className() << " \""
                              << dialog->windowTitle().toStdString() << '"';
                dialog->reject();
                return;
            }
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
    QPointer<QDialog> m_answered;
    QTimer m_timer;
};

// A step for a dialog of this class; a dialog of another class fails the test.
template <class Dialog>
ModalAnswers::Step answerOf(std::function<void(Dialog&)> answer)
{
    return [answer](QDialog& dialog) {
        auto* typed = qobject_cast<Dialog*>(&dialog);
        ASSERT_NE(typed, nullptr);
        answer(*typed);
    };
}

// Does act with the dialogs it opens answered by steps; a step whose dialog did not open fails the
// test.
inline void withAnswers(std::deque<ModalAnswers::Step> steps, const std::function<void()>& act)
{
    ModalAnswers answers(std::move(steps));
    act();
    EXPECT_EQ(answers.left(), 0u) << "a dialog did not open";
}

// The finger lifted from a touch panel.
inline void press(qel::TQelPanel* button) { emit button->OnMouseUp(button, Qt::LeftButton, {}, 1, 1); }

} // namespace monitor::test
