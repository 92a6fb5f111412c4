#pragma once

#include <QtGlobal>
#include <functional>

namespace db {

// A slice scan over a key range: the keys are read in slices sized to a few
// milliseconds each, until a page of rows is full or the range is done. It
// knows nothing of rows or statements: the reader given to it reads the rows
// whose keys fall in a slice and says whether the page filled. What the scan
// has not reached is read by ordinary pages when somebody moves there.
class VarreduraFatias {
public:
    struct Leitura {
        bool paginaCheia = false; // the page filled before the slice's end
        qint64 ultimaChave = 0;   // key of the page's last row
    };
    // Reads the rows with keys in (depois, ate].
    using Leitor = std::function<Leitura(qint64 depois, qint64 ate)>;

    // Slices of a fixed number of keys, one of them read when opened (0:
    // sized by time, about a frame's worth when opened). For tuning and tests.
    static void defineFatiaFixa(int chaves);

    // Begins over the keys up to `ultimaChave`, reading slices while they fit
    // the opening budget. A failure stops the scan and is raised.
    void comeca(qint64 ultimaChave, const Leitor& le);
    // Reads the next slice; the scan stops when the page fills or the range ends.
    void fatia(const Leitor& le);
    void para() { m_ativa = false; }

    bool ativa() const { return m_ativa; }
    // The whole key range was read (every row of the set was found).
    bool cobriuTudo() const { return m_cobriuTudo; }
    // Keys up to this one were read.
    qint64 lidoAte() const { return m_de; }

private:
    // A slice of the keys expected to take `alvoNs` (at most the usual slice).
    void fatia(const Leitor& le, qint64 alvoNs);

    bool m_ativa = false;
    bool m_cobriuTudo = false;
    qint64 m_de = 0;
    qint64 m_fim = 0;
    // Kept from one opening to the next: the speed of the table changes little.
    // Small at first, when nothing of the table is cached yet (it grows
    // fourfold a slice).
    qint64 m_tamanho = 4096;
};

} // namespace db
