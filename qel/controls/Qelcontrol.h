// The base of the controls that show one parameter of the data model: the binding, the touch
// protocol with its pressed-look pause, see-through painting and the registry of live controls
// that holds one use of the painting layer's start-up.
#pragma once

#include "qel/controls/QelObjProp.h"

#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace qel {

class TQelManager;

class TQelControl : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kPressPause{100};

    explicit TQelControl(QWidget* owner = nullptr);
    ~TQelControl() override;

    TQelManager* Manager() const { return m_manager; }
    // Refreshes the control whenever the manager is not null, also when it did not change.
    void SetManager(TQelManager* manager);
    std::uint32_t QelObjId() const { return m_qelObjId; }
    void SetQelObjId(std::uint32_t id);
    TQelObjProp QelObjProp() const { return m_qelObjProp; }
    void SetQelObjProp(TQelObjProp prop);

    // Refreshes the control from its bound object; the pages call it on every screen refresh.
    virtual void UpdateControlData() {}

    bool MouseInside() const { return m_mouseInside; }

    // The blocking pause between an accepted press and OnMouseDown, so the pressed look shows
    // before the page reacts. Tests replace it.
    void SetPressPause(std::function<void(std::chrono::milliseconds)> pause) { m_pressPause = std::move(pause); }

    // The live controls, oldest first.
    static std::vector<TQelControl*> LiveControls();

signals:
    void OnMouseDown(qel::TQelControl* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseUp(qel::TQelControl* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseMove(qel::TQelControl* sender, Qt::KeyboardModifiers shift, int x, int y);

protected:
    virtual void MouseLeaveUpdate() {}
    virtual void MouseEnterUpdate() {}
    virtual void QelMouseMove(Qt::KeyboardModifiers, int, int) {}
    virtual void QelMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
    virtual void QelMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}

    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool acceptsPress() const { return m_mouseInside && isEnabled(); }
    void setMouseInside(bool inside);

    bool m_mouseInside = false;
    TQelManager* m_manager = nullptr;
    TQelObjProp m_qelObjProp = foNone;
    std::uint32_t m_qelObjId = 0;
    std::function<void(std::chrono::milliseconds)> m_pressPause;
};

// Empties list and fills it with the bound controls on form (at any depth, in creation order):
// those with a manager, an object id other than 0 and something to show. A null list: nothing.
void GetBoundControls(const QWidget* form, std::vector<TQelControl*>* list);

} // namespace qel
