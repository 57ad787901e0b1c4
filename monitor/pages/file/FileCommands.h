// The file page apart from its widgets: which buttons the engine's state and the lists allow, and
// what "Запись", "Новый", "Сохранить", "Копировать" and "Удалить" do to the recording engine and
// the operation folder.
#pragma once

#include "monitor/core/records/Storage.h"
#include "monitor/core/records/StorageMessages.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace monitor {

inline constexpr const char* kNoDrive = "Пусто";

struct RecordButtons {
    std::string_view recordText; // UTF-8
    bool record;
    bool save;
    bool fresh; // "Новый"
    std::string_view stateText;
    friend bool operator==(const RecordButtons&, const RecordButtons&) = default;
};

RecordButtons recordButtonsFor(records::OpState state);

struct ListButtons {
    bool drive;
    bool copy;
    bool up;
    bool down;
    bool del;
    friend bool operator==(const ListButtons&, const ListButtons&) = default;
};

// The enabled list buttons follow the lists only, never the operator's touches on items.
ListButtons listButtonsFor(bool haveDrives, std::size_t itemCount, bool itemFocused);

inline constexpr records::StorageMessage kSaveQuestion{"Сохранение", "Сохранить данные текущего файла на диск?", 3, 0};
inline constexpr records::StorageMessage kNothingSelected{"Удаление файлов", "Нет выбранных файлов.", 1, 3};
inline constexpr records::StorageMessage kDeleteQuestion{"Удаление файлов", "Удалить выбранные файлы?", 4, 0};
inline constexpr const char* kCopyDoneCaption = "Копирование файлов";
inline constexpr const char* kDeleteDoneCaption = "Удаление файла";

class FileCommands {
public:
    // engineeringPassword asks for the engineering password; true when it was given.
    FileCommands(records::TFileStorage& storage, std::string operationFolder, records::StorageOperator& user,
                 std::function<bool()> engineeringPassword);

    RecordButtons buttons() const { return recordButtonsFor(m_storage.GetState()); }
    // The operation folder's files but the one being written, in the order found.
    std::vector<std::string> files() const;

    void Record();
    // A new operation that records at once; an open one is first saved ("Да") or dropped ("Нет"),
    // any other answer leaves everything as it was.
    void New();
    void Save();
    // names: the chosen items' own texts; progress runs after each file, copied after the last,
    // before the operator is told how it went.
    void Copy(const std::vector<std::string>& names, const std::string& driveRoot,
              const std::function<void(std::size_t done)>& progress, const std::function<void()>& copied);
    // Asks, then takes the engineering password; true when files were deleted.
    bool Delete(const std::vector<std::string>& names);

private:
    void SaveAndClose();

    records::TFileStorage& m_storage;
    std::string m_folder;
    records::StorageOperator& m_user;
    std::function<bool()> m_engineeringPassword;
};

} // namespace monitor
