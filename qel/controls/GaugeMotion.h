// The needle gauge's motion: value range to angle, the optional second-order integer filter,
// the fading trail of arcs behind the needle, and when the animation timer has to run.
#pragma once

#include <cstdint>
#include <deque>

namespace qel {

// One arc of the trail: start in GDI+ degrees (clockwise from the positive x axis).
struct stc_arc_pos {
    double start = 0;
    double sweep = 0;
    std::int32_t alpha = 0;
    friend bool operator==(const stc_arc_pos&, const stc_arc_pos&) = default;
};

class GaugeMotion {
public:
    static constexpr std::int32_t kArcAlpha = 240;
    static constexpr std::int32_t kArcFadePerTick = 10;
    static constexpr std::size_t kMaxArcs = 50;

    // Each setter returns true when the value changed (the gauge then repaints).
    bool SetMinValue(int v);
    bool SetMaxValue(int v);
    bool SetMinAngle(int v);
    bool SetMaxAngle(int v);
    bool SetMaxSpeed(int v);
    bool SetMaxAccel(int v);
    bool SetFilterPow(int v);
    bool SetFilterEnabled(bool v);

    int MinValue() const { return m_minValue; }
    int MaxValue() const { return m_maxValue; }
    int MinAngle() const { return m_minAngle; }
    int MaxAngle() const { return m_maxAngle; }
    int MaxSpeed() const { return m_maxSpeed; }
    int MaxAccel() const { return m_maxAccel; }
    int FilterPow() const { return m_filterPow; }
    bool FilterEnabled() const { return m_filterEnabled; }

    // A value that is not finite counts as 0. Returns false when v equals the target.
    bool SetTargetPos(double v);
    double TargetPos() const { return m_targetPos; }

    // Moves the needle, leaving an arc from the old angle; false when a equals the angle.
    bool SetAngle(double a);
    double Angle() const { return m_angle; }
    double PreviousAngle() const { return m_previousAngle; }
    double AngleStep() const { return m_angleStep; }

    // One step of the filter on signed 32-bit integers that wrap; the shift count is taken
    // modulo 32 and right shifts are arithmetic.
    int Filter2ndOrder(int x);

    // One animation tick; returns true when the gauge has to repaint.
    bool TimerEvent();
    bool TimerEnabled() const { return m_timerEnabled; }

    const std::deque<stc_arc_pos>& Trail() const { return m_trail; }

private:
    void CalcAngleStep();
    bool setRangeValue(int& field, int v);
    double angleOf(double value) const;

    int m_minValue = 0;
    int m_maxValue = 0;
    int m_minAngle = 0;
    int m_maxAngle = 0;
    int m_maxSpeed = 0;
    int m_maxAccel = 0;
    int m_filterPow = 0;
    bool m_filterEnabled = false;
    double m_targetPos = 0;
    double m_angle = 0;
    double m_previousAngle = 0;
    double m_angleStep = 0;
    std::int32_t m_stage1 = 0;
    std::int32_t m_stage2 = 0;
    std::int32_t m_speed = 0;
    bool m_timerEnabled = false;
    std::deque<stc_arc_pos> m_trail;
};

} // namespace qel
