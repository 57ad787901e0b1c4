// What the diagnosis windows that show controller data share: opening after their loading, the
// close rule and the frames of captioned value fields.
#pragma once
#include <QWidget>

#include <string>

class QGridLayout;
class QGroupBox;
class QLineEdit;

namespace plclink::diag {

// A new window over the owner, shown (not modal) when its loading succeeds and deleted otherwise.
template <typename Window, bool (Window::*load)()>
void ShowLoadedWindow(QWidget* owner)
{
    auto* window = new Window(owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (!(window->*load)()) {
        delete window;
        return;
    }
    window->show();
}

// A frame whose rows are a caption and a bordered, centred, read-only field.
class FieldFrame {
public:
    FieldFrame(QWidget* parent, const std::string& caption);
    QLineEdit* add(const std::string& caption, const std::string& name, const std::string& text = "");
    QGroupBox* box() const { return m_box; }

private:
    QGroupBox* m_box;
    QGridLayout* m_rows;
};

// The text of the window's field of that name (the first of it); empty when there is none.
QString FieldText(const QWidget& window, const QString& name);

} // namespace plclink::diag
