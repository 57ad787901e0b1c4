// Answers the modal dialog that a page opens next, and touches the bound controls as a finger
// would, for the page tests.
#pragma once

#include "qel/controls/Qelpanel.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace monitor::test {

// Runs answer on the modal dialog that opens next.
template <class Dialog>
void whenOpen(std::function<void(Dialog&)> answer)
{
    QTimer::singleShot(20, [answer] {
        auto* d = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        answer(*d);
    });
}

inline void press(qel::TQelPanel* button) { emit button->OnMouseUp(button, Qt::LeftButton, {}, 1, 1); }

} // namespace monitor::test
