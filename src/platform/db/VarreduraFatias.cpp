#include "db/VarreduraFatias.h"

#include <QElapsedTimer>
#include <algorithm>

namespace db {

namespace {

// A slice scan reads for at most this long when opened, and aims at this long
// per slice afterwards: together with the grid's work and a slice that runs
// over, within one frame (16 ms) on a loaded machine.
constexpr qint64 kOpenScanBudgetNs = 4'000'000;
constexpr qint64 kSliceTargetNs = 3'000'000;
// The shortest slice worth starting within the opening budget.
constexpr qint64 kMinOpenSliceNs = 1'000'000;
int g_fatiaFixa = 0;

} // namespace

void VarreduraFatias::defineFatiaFixa(int chaves) {
    g_fatiaFixa = std::max(0, chaves);
}

void VarreduraFatias::comeca(qint64 ultimaChave, const Leitor& le) {
    m_fim = ultimaChave;
    m_de = 0;
    m_ativa = m_fim > 0;
    m_cobriuTudo = !m_ativa;
    QElapsedTimer t;
    t.start();
    try {
        // After the first, slices sized to half of what is left of the budget:
        // the keys of one slice can cost twice those of the last (other rows,
        // other pages), and the opening must still end within the budget.
        qint64 alvo = kSliceTargetNs;
        do {
            fatia(le, alvo);
            alvo = std::min(kSliceTargetNs, (kOpenScanBudgetNs - t.nsecsElapsed()) / 2);
        } while (m_ativa && g_fatiaFixa == 0 && alvo >= kMinOpenSliceNs);
    } catch (...) {
        m_ativa = false;
        throw;
    }
}

void VarreduraFatias::fatia(const Leitor& le) {
    fatia(le, kSliceTargetNs);
}

void VarreduraFatias::fatia(const Leitor& le, qint64 alvoNs) {
    const qint64 slice =
        g_fatiaFixa > 0
            ? g_fatiaFixa
            : std::max<qint64>(1, m_tamanho * std::min(alvoNs, kSliceTargetNs) / kSliceTargetNs);
    const qint64 to = std::min(m_fim, m_de + slice);
    QElapsedTimer t;
    t.start();
    const Leitura lida = le(m_de, to);
    // Size the next slice by the keys this one covered per unit of time,
    // growing at most fourfold at a time. A slice that stopped at a full page
    // did not cover its range and tells nothing.
    if (!lida.paginaCheia) {
        const qint64 ns = std::max<qint64>(t.nsecsElapsed(), 1);
        const qint64 covered = std::max<qint64>(to - m_de, 1);
        m_tamanho = std::clamp<qint64>(covered * kSliceTargetNs / ns, 1024,
                                       std::min<qint64>(m_tamanho * 4, 1 << 20));
    }
    if (lida.paginaCheia) {
        m_de = lida.ultimaChave;
        m_ativa = false;
        m_cobriuTudo = false;
    } else {
        m_de = to;
        if (to >= m_fim) {
            m_ativa = false;
            m_cobriuTudo = true;
        }
    }
}

} // namespace db
