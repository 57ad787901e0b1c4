// The round needle instrument: a background picture, a numeric readout, a needle picture
// turned about a pivot and a fading trail of arcs where the needle has just travelled.
#pragma once

#include "platform/gdiplus/Gdiplusext.h"
#include "qel/controls/GaugeMotion.h"
#include "qel/controls/Qelcontrol.h"

#include <QImage>
#include <QTimer>

#include <memory>
#include <string>

namespace qel {

class TQelGauge : public TQelControl {
    Q_OBJECT

public:
    static constexpr int kDefaultTimerPeriod = 50;
    static constexpr int kReadoutWidth = 180;
    static constexpr int kReadoutHeight = 50;
    static constexpr int kReadoutBottomMargin = 32;
    static constexpr gdiplus::TColor kReadoutFrame = 0x404040;
    static constexpr gdiplus::TColor kReadoutText = 0x80FF00;
    static constexpr const char* kAbsentReadout = "--";
    static constexpr int kArcPenWidth = 10;

    explicit TQelGauge(QWidget* owner = nullptr);
    ~TQelGauge() override;

    int GaugeCX() const { return m_gaugeCX; }
    void SetGaugeCX(int v);
    int GaugeCY() const { return m_gaugeCY; }
    void SetGaugeCY(int v);
    int NeedleCX() const { return m_needleCX; }
    void SetNeedleCX(int v);
    int NeedleCY() const { return m_needleCY; }
    void SetNeedleCY(int v);
    // The animation timer's period in ms; 0 or less stops the animation, as a timer of 0 ms would.
    int Interval() const { return m_interval; }
    void SetInterval(int v);
    int MaxSpeed() const { return m_motion.MaxSpeed(); }
    void SetMaxSpeed(int v);
    int MaxAccel() const { return m_motion.MaxAccel(); }
    void SetMaxAccel(int v);
    int MinValue() const { return m_motion.MinValue(); }
    void SetMinValue(int v);
    int MaxValue() const { return m_motion.MaxValue(); }
    void SetMaxValue(int v);
    int MinAngle() const { return m_motion.MinAngle(); }
    void SetMinAngle(int v);
    int MaxAngle() const { return m_motion.MaxAngle(); }
    void SetMaxAngle(int v);
    // Limited to the value range; a value that is not finite counts as 0.
    double TargetPos() const { return m_motion.TargetPos(); }
    void SetTargetPos(double v);
    int FilterPow() const { return m_motion.FilterPow(); }
    void SetFilterPow(int v);
    bool FilterEnabled() const { return m_motion.FilterEnabled(); }
    void SetFilterEnabled(bool v);
    gdiplus::TColor ArcColor() const { return m_arcColor; }
    void SetArcColor(gdiplus::TColor v);

    // Pictures are copied; a null picture draws nothing.
    const QImage& BkPng() const { return m_bkPng; }
    void SetBkPng(const QImage& png);
    const QImage& NeedlePng() const { return m_needlePng; }
    void SetNeedlePng(const QImage& png);

    const GaugeMotion& Motion() const { return m_motion; }
    bool TimerActive() const { return m_timer.isActive(); }
    int TimerPeriod() const { return m_timer.interval(); }
    // One tick of the animation timer.
    void TimerEvent();

    // The readout box, centred near the bottom.
    gdiplus::RectF ReadoutRect() const;
    // The target, or "--" in the colour of a value without a zone while the bound object holds
    // no value to show (HasValue): the needle rests at 0 then, which must not read as a measured 0.
    std::string ReadoutText() const;
    gdiplus::TColor ReadoutColor() const;
    // The whole control drawn off-screen, as Paint copies it to the screen.
    QImage RenderImage() const;

    void UpdateControlData() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setAndRepaint(int& field, int v);
    void afterMotion(bool changed);
    void syncTimer();

    int m_gaugeCX = 0;
    int m_gaugeCY = 0;
    int m_needleCX = 0;
    int m_needleCY = 0;
    int m_interval = 0;
    gdiplus::TColor m_arcColor = 0;
    QImage m_bkPng;
    QImage m_needlePng;
    std::unique_ptr<gdiplus::Bitmap> m_bkBitmap;
    std::unique_ptr<gdiplus::Bitmap> m_needleBitmap;
    GaugeMotion m_motion;
    QTimer m_timer;
    bool m_valueAbsent = false;
};

} // namespace qel
