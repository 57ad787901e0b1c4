// The page "Настройки оператора": for a parameter the operator picks, the unit it is shown in,
// its decimals and, where it has them, the operator limits and whether leaving them raises a
// message; beside the depth a button that sets it, beside the counters one that resets them.
// Every choice is applied at once and kept in the data-model file.
#pragma once

#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/MonitorPage.h"

class QLabel;

namespace qel {
class TQelControl;
class TQelManager;
class TQelObj;
class TQelPanel;
} // namespace qel

namespace monitor {

class CheckPicture;

class TfrmParams final : public MonitorPage {
    Q_OBJECT
public:
    TfrmParams(const FormData& form, const QString& caption, QWidget* parent);

    qel::TQelPanel* pParamSelect = nullptr;
    qel::TQelPanel* pUnitSelect = nullptr;
    QWidget* pAdd = nullptr;
    QLabel* pAddText = nullptr;
    qel::TQelPanel* pAddBtn = nullptr;
    qel::TQelPanel* pDecSelect = nullptr;
    QWidget* Panel1 = nullptr;
    qel::TQelPanel* pMin = nullptr;
    qel::TQelPanel* pMax = nullptr;
    qel::TQelPanel* pMinPlant = nullptr;
    qel::TQelPanel* pMaxPlant = nullptr;
    CheckPicture* imMax = nullptr;
    int m_LastIndex = 0;

    void pParamSelectMouseUp();
    void pUnitSelectMouseUp();
    void pMinMouseUp();
    void pMaxMouseUp();
    void imMaxMouseUp();
    void pDecSelectMouseUp();
    void pAddBtnMouseUp();

protected:
    void refreshPage() override;
    void showEvent(QShowEvent* event) override;

private:
    qel::TQelManager* manager() const;
    qel::TQelObj* boundTo(const qel::TQelPanel* panel) const;
    void bindParameter(std::uint32_t id);
    void showLimitsOf(const qel::TQelObj* obj);
    void showExtraButtonOf(const qel::TQelObj& obj);
    void editLimit(int zone);
    void tellIfNotSaved(bool saved);
    const FormData& m_form;
};

} // namespace monitor
