/*
 * Keeps one hook for the whole process; passo() calls it, or does nothing when none is set.
 */
#include "Passos.h"

#include <utility>

namespace backupravelo {

namespace {
std::function<void(Passo)>& gancho() {
    static std::function<void(Passo)> g;
    return g;
}
} // namespace

void defineGancho(std::function<void(Passo)> g) {
    gancho() = std::move(g);
}

void passo(Passo p) {
    if (gancho())
        gancho()(p);
}

} // namespace backupravelo
