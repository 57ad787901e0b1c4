// What the engine says to the operator, and the operator's side that shows it: the file page
// answers with its modal message boxes.
#pragma once

#include <string_view>

namespace monitor::records {

struct StorageMessage {
    std::string_view caption;
    std::string_view text;
    int style = 1;             // the message box's style: 0 to 4, 3 asks "Да", "Нет", "Отмена"
    int autoCloseSeconds = 0;  // 0: the operator closes it
};

inline constexpr int kAnswerOk = 1;  // OK, "Да", or the end of the countdown; the only answer acted on

inline constexpr StorageMessage kResumeQuestion{"Внимание", "Файл операции не сохранен. Продолжить запись?", 3, 0};
inline constexpr StorageMessage kLastOperationLost{"Внимание", "Файл последней операции не найден или поврежден!", 0, 5};
inline constexpr StorageMessage kLowSpace{"Сохранение", "Недостаточно места на диске. Удалите ненужные файлы", 1, 0};
inline constexpr StorageMessage kRolledOver{
    "Сохранение", "Размер данных текущего файла операции достиг максимального размера. Будет создан новый файл.", 1, 3};

class StorageOperator {
public:
    virtual ~StorageOperator() = default;
    // Shows the message modally and returns its modal result. The engine's timer may keep firing
    // while it is open, so Tick may run inside this call.
    virtual int show(const StorageMessage& message) = 0;
};

} // namespace monitor::records
