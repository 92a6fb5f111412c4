#pragma once

// What the benchmarks of interleaved rounds print besides their figures.

#include <QString>

#include <algorithm>
#include <cstdlib>
#include <vector>

inline double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The load average of 1, 5 and 15 minutes, to judge how busy the machine was.
inline QString cargaMedia() {
    double c[3] = {};
    if (getloadavg(c, 3) != 3)
        return QStringLiteral("?");
    return QStringLiteral("%1 %2 %3")
        .arg(c[0], 0, 'f', 2)
        .arg(c[1], 0, 'f', 2)
        .arg(c[2], 0, 'f', 2);
}
