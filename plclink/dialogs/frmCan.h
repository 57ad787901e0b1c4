// The CAN settings window: the adapter, bit rate and download id of the CAN link, the module scan,
// and "Set PLC" for bit rate and download id. It holds the VCI wrapper object and feeds its
// received messages into the receive ring, also while it is closed.
#pragma once
#include "platform/vci/VciWrapper.h"
#include "plclink/dialogs/rules/CanSettings.h"
#include "plclink/link/can/CanWindowServices.h"

#include <QDialog>

#include <cstdint>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;

class frmCan final : public QDialog, public plclink::CanWindowServices {
public:
    explicit frmCan(QWidget* parent = nullptr);
    ~frmCan() override;

    vci::VCIWrapper* objVCI() override { return m_objVCI.get(); }
    void setObjVCI(std::unique_ptr<vci::VCIWrapper> wrapper) override;

    // The wrapper's receive event: every message waiting in the queue goes into the receive ring.
    void objVCI_OnVCIRxEvent(std::int32_t boardHandle, std::int32_t queueHandle);

    // Opening the window: the controls from the shared state.
    void Load();
    // "OK" (accepted) applies the settings and selects CAN; any other close changes nothing. While an
    // operation runs the close is only requested.
    void done(int result) override;

    const plclink::app::FoundModules& foundModules() const { return m_found; }

private:
    void showForm(const plclink::app::CanSettingsForm& form);
    void readForm();

    std::unique_ptr<vci::VCIWrapper> m_objVCI;
    plclink::app::FoundModules m_found;
    plclink::app::CanSettingsForm m_form;
    QComboBox* m_combo1;
    QComboBox* m_combo2;
    QComboBox* m_combo3;
    QComboBox* m_combo4;
    QLineEdit* m_text1;
    QLineEdit* m_text2;
    QLineEdit* m_scanFrom;
    QLineEdit* m_scanTo;
    QLabel* m_label6;
};

namespace plclink::app {

// The one CAN settings window; made (hidden) when first referred to, registered as the link's
// CAN window, freed with the application.
frmCan& CanSettingsWindow();

// The menu entry's hook: the window loaded from the shared state and shown centred over its
// owner, not modal.
void ShowCanSettings(const QWidget* owner);

} // namespace plclink::app
