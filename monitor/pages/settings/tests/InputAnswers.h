// The operator's answer to the numeric input dialog in the page tests: a text typed, then OK
// when the dialog takes it, else "X".
#pragma once

#include "monitor/dialogs/Forminput.h"
#include "monitor/testing/ModalAnswers.h"

#include <QLineEdit>

#include <functional>

namespace monitor::test {

// Whether the dialog that act opens took text; caption, when given, gets the dialog's caption,
// opened the text it opened with.
inline bool enterInput(const std::function<void()>& act, const char* text, QString* caption = nullptr,
                       QString* opened = nullptr)
{
    bool accepted = false;
    withAnswers({answerOf<TfrmInput>([&](TfrmInput& d) {
                    if (caption)
                        *caption = d.pCaption->Text();
                    if (opened)
                        *opened = d.edValue->text();
                    d.edValue->setText(QString::fromUtf8(text));
                    accepted = d.panOK->isEnabled();
                    press(accepted ? d.panOK : d.btnClose);
                })},
                act);
    return accepted;
}

} // namespace monitor::test
