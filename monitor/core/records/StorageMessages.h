// What the engine says to the operator, and the operator's side that shows it: the file page
// answers with its message boxes.
#pragma once

#include <functional>
#include <string_view>

namespace monitor::records {

struct StorageMessage {
    std::string_view caption;
    std::string_view text;
    int style = 1;            // the message box's style: 0 to 4, 3 asks "Да", "Нет", "Отмена"
    int autoCloseSeconds = 0; // 0: the operator closes it
};

inline constexpr int kAnswerOk = 1; // OK, "Да", or the end of the countdown; the only answer acted on

inline constexpr StorageMessage kResumeQuestion{"Внимание", "Файл операции не сохранен. Продолжить запись?", 3, 0};
inline constexpr StorageMessage kLastOperationLost{"Внимание", "Файл последней операции не найден или поврежден!", 0,
                                                   5};
inline constexpr StorageMessage kLowSpace{"Сохранение", "Недостаточно места на диске. Удалите ненужные файлы", 1, 0};
inline constexpr StorageMessage kRolledOver{
    "Сохранение", "Размер данных текущего файла операции достиг максимального размера. Будет создан новый файл.", 1, 3};

class StorageOperator {
public:
    using Answered = std::function<void(int answer)>;

    virtual ~StorageOperator() = default;
    // Shows the message modally and returns its modal result: for the operator's own commands.
    // Timers keep firing while it is open, so Tick may run inside this call.
    virtual int show(const StorageMessage& message) = 0;
    // Shows the message without waiting for it: what the engine says from inside its tick and its
    // construction, so that the records go on while the box is open. answered, when given, gets
    // the answer once the operator gives it, while the engine still lives. By default the answer
    // is taken at once from show.
    // NOLINTNEXTLINE(performance-unnecessary-value-param): the overrides keep answered
    virtual void tell(const StorageMessage& message, Answered answered)
    {
        const int answer = show(message);
        if (answered)
            answered(answer);
    }
    // Takes back a message that tell showed and that no longer holds, if it is still open.
    virtual void withdraw(const StorageMessage&) {}
    // A line for the program's log: when records begin to be lost, and when they are written again.
    virtual void log(std::string_view) {}
};
} // namespace monitor::records
