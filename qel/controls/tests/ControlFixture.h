// Helpers of the control tests: a data model loaded from a temporary file and pixel probes.
#pragma once

#include "qel/model/Qelmanager.h"
#include "testsupport/TempDir.h"

#include <QImage>
#include <QRect>

#include <cstdlib>
#include <functional>
#include <string>

namespace qel::test {

// A model with the load (3, FLOAT, zones red up to 10, yellow above) and a counter (4, INT16, no zone);
// the model numbers its parameters from 1 without gaps.
class ModelFile {
public:
    ModelFile()
    {
        const std::string path = m_dir.writeWindows1251(
            "model.ini",
            "[PARAM_1]\nNAME=a\n[PARAM_2]\nNAME=b\n[PARAM_3]\nNAME=Нагрузка\nUNIT_USER=тс\nVAL_TYPE=FLOAT\n"
            "VAL_DEC_POINT=1\nVAL_MIN=-190\nVAL_MAX=370\nZONE_LIM_0=10\nZONE_COL_0=2\nZONE_COL_DEF=1\n"
            "[PARAM_4]\nNAME=Счётчик\nVAL_TYPE=INT16\n");
        manager.SetIniFile(path);
    }

    TQelParam& load() { return *manager.GetObj(3u); }
    TQelParam& counter() { return *manager.GetObj(4u); }

private:
    testsupport::TempDir m_dir{"qel_controls"};

public:
    TQelManager manager;
};

// The bounding box of the pixels that match.
inline QRect boxOf(const QImage& image, const std::function<bool(QRgb)>& match)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (match(image.pixel(x, y))) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

inline bool opaque(QRgb p) { return qAlpha(p) == 255; }
inline bool visible(QRgb p) { return qAlpha(p) > 0; }

inline int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

} // namespace qel::test
