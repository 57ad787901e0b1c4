// The engineering pages "Аналоговые входы" and "Частотные входы": one input channel at a time,
// chosen from the data model's channel list, with its measured value, six settings and the type
// of its additional parameter, each sent to the controller when changed.
#pragma once

#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/MonitorPage.h"
#include "monitor/pages/engineering/InputChannels.h"

#include <vector>

namespace qel {
class TQelPanel;
}

namespace monitor {

class TfrmInputChannels : public MonitorPage {
    Q_OBJECT
public:
    // The concerns of the main form this page uses.
    using Form = FormConcerns<FormData, FormPages>;

    TfrmInputChannels(Form form, const QString& caption, QWidget* parent, const InputPageLayout& layout);

    qel::TQelPanel* pChannelSelect = nullptr;
    std::vector<qel::TQelPanel*> valuePanels; // in the order of the rows, the measured value first
    qel::TQelPanel* pUnit1 = nullptr;
    qel::TQelPanel* pUnit2 = nullptr;
    qel::TQelPanel* pTypeInfo = nullptr;
    qel::TQelPanel* pBack = nullptr;

    void pChannelSelectMouseUp();
    void pTypeInfoMouseUp();

protected:
    void refreshPage() override;

private:
    const std::vector<qel::stc_in_channel_desc>& channels() const;
    // The list dialog over the page; the chosen row, none when left or nothing was chosen.
    std::optional<int> choose(const QString& title, const std::vector<std::string>& items, int preselected);

    const InputPageLayout& m_layout;
    Form m_form;
};

class TfrmADC final : public TfrmInputChannels {
    Q_OBJECT
public:
    TfrmADC(Form form, const QString& caption, QWidget* parent)
        : TfrmInputChannels(form, caption, parent, analogueInputPage())
    {
    }
};

class TfrmFreqIn final : public TfrmInputChannels {
    Q_OBJECT
public:
    TfrmFreqIn(Form form, const QString& caption, QWidget* parent)
        : TfrmInputChannels(form, caption, parent, frequencyInputPage())
    {
    }
};

} // namespace monitor
