/*
 * Turns a target value into a needle angle and keeps the fading trail behind the needle. With the
 * filter off, SetTargetPos moves the needle at once; with it on, the target is only stored and
 * TimerEvent feeds it through Filter2ndOrder, tick by tick. Both ways end in SetAngle, which adds
 * an arc and raises the timer flag. The flag falls on a tick that finds no arcs left.
 */
#include "qel/controls/GaugeMotion.h"

#include <cmath>

namespace qel {

namespace {

// Two's complement wrap to 32 bits; the 64-bit sums below never overflow.
std::int32_t wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// Bits pushed out at the top are lost and the sign may change: 0x40000000 shifted by 1 gives the
// smallest int32. p must be below 32.
std::int32_t shiftLeft32(std::int32_t v, unsigned p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << p);
}

template <typename T>
bool assignIfDifferent(T& field, T v)
{
    if (field == v) {
        return false;
    }
    field = v;
    return true;
}

} // namespace

bool GaugeMotion::setRangeValue(int& field, int v)
{
    if (!assignIfDifferent(field, v)) {
        return false;
    }
    CalcAngleStep();
    return true;
}

bool GaugeMotion::SetMinValue(int v) { return setRangeValue(m_minValue, v); }
bool GaugeMotion::SetMaxValue(int v) { return setRangeValue(m_maxValue, v); }
bool GaugeMotion::SetMinAngle(int v) { return setRangeValue(m_minAngle, v); }
bool GaugeMotion::SetMaxAngle(int v) { return setRangeValue(m_maxAngle, v); }
bool GaugeMotion::SetMaxSpeed(int v) { return assignIfDifferent(m_maxSpeed, v); }
bool GaugeMotion::SetMaxAccel(int v) { return assignIfDifferent(m_maxAccel, v); }
bool GaugeMotion::SetFilterPow(int v) { return assignIfDifferent(m_filterPow, v); }
bool GaugeMotion::SetFilterEnabled(bool v) { return assignIfDifferent(m_filterEnabled, v); }

void GaugeMotion::CalcAngleStep()
{
    // Equal limits would divide by zero; a step of 0 puts every value at m_minAngle.
    if (m_maxValue == m_minValue) {
        m_angleStep = 0;
        return;
    }
    // Converted to double before subtracting, so wide limits cannot overflow int. Angles -120 to
    // 120 over values 0 to 200 give 1.2 degrees per unit, and value 50 then lies at -60.
    m_angleStep = (double(m_maxAngle) - m_minAngle) / (double(m_maxValue) - m_minValue);
}

double GaugeMotion::angleOf(double value) const { return (value - m_minValue) * m_angleStep + m_minAngle; }

bool GaugeMotion::SetTargetPos(double v)
{
    if (!std::isfinite(v)) {
        v = 0; // a value that is no number has no place on the scale
    }
    if (v == m_targetPos) {
        return false;
    }
    m_targetPos = v;
    if (m_targetPos > m_maxValue) {
        m_targetPos = m_maxValue;
    }
    if (m_targetPos < m_minValue) {
        m_targetPos = m_minValue;
    }
    if (!m_filterEnabled) {
        SetAngle(angleOf(m_targetPos));
    }
    // Needed with the filter on, where SetAngle was not called and only a tick can move the
    // needle.
    m_timerEnabled = true;
    return true;
}

bool GaugeMotion::SetAngle(double a)
{
    // Without this test a resting filter would add an empty arc each tick, and the timer would
    // never stop.
    if (a == m_angle) {
        return false;
    }
    m_previousAngle = m_angle;
    m_angle = a;
    // The needle's 0 degrees point up; GDI+ angles start at the positive x axis.
    m_trail.push_back({m_previousAngle - 90, m_angle - m_previousAngle, kArcAlpha});
    m_timerEnabled = true;
    return true;
}

// Two low-pass stages in series, each closing 1/2^p of its gap; the second stage's step is the
// speed, which is then limited. From rest with p = 2 and x = 100, stage 1 becomes 25 and stage 2
// becomes 6; a m_maxAccel of 2 cuts the speed to 2, so the result is 2.
int GaugeMotion::Filter2ndOrder(int x)
{
    const unsigned p = static_cast<unsigned>(m_filterPow) & 31u;
    m_stage1 = wrap32(std::int64_t(shiftLeft32(m_stage1, p)) + x - m_stage1) >> p;
    const std::int32_t oldStage2 = m_stage2;
    const std::int32_t oldSpeed = m_speed;
    m_stage2 = wrap32(std::int64_t(shiftLeft32(m_stage2, p)) + m_stage1 - m_stage2) >> p;
    m_speed = wrap32(std::int64_t(m_stage2) - oldStage2);
    const std::int32_t change = wrap32(std::int64_t(m_speed) - oldSpeed);
    const std::int32_t negMaxAccel = wrap32(-std::int64_t(m_maxAccel));
    if (change > m_maxAccel) {
        m_speed = wrap32(std::int64_t(oldSpeed) + m_maxAccel);
    }
    if (change < negMaxAccel) {
        m_speed = wrap32(std::int64_t(oldSpeed) - m_maxAccel);
    }
    const std::int32_t negMaxSpeed = wrap32(-std::int64_t(m_maxSpeed));
    if (m_speed > m_maxSpeed) {
        m_speed = m_maxSpeed;
    }
    if (m_speed < negMaxSpeed) {
        m_speed = negMaxSpeed;
    }
    // Rebuilt from the old position and the limited speed, so the next step starts from the output
    // returned here.
    m_stage2 = wrap32(std::int64_t(oldStage2) + m_speed);
    return m_stage2;
}

bool GaugeMotion::TimerEvent()
{
    bool repaint = false;
    if (m_filterEnabled) {
        // The target is limited to the int range of the scale, so the truncation is defined.
        const int output = Filter2ndOrder(static_cast<int>(std::trunc(m_targetPos)));
        repaint = SetAngle(m_minAngle + (double(output) - m_minValue) * m_angleStep);
    }
    if (m_trail.empty()) {
        m_timerEnabled = false;
        return repaint;
    }
    // An arc starts at 240 and loses 10 a tick, so it reaches 0 on its 24th tick and can be
    // dropped on the 25th.
    for (stc_arc_pos& arc : m_trail) {
        arc.alpha -= kArcFadePerTick;
    }
    if (m_trail.front().alpha < 0) {
        m_trail.pop_front();
    }
    while (m_trail.size() > kMaxArcs) {
        m_trail.pop_front();
    }
    return true;
}

} // namespace qel
