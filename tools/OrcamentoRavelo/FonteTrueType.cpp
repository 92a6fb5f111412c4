/*
 * Maps a TrueType file into memory and answers how far a character advances, without drawing
 * anything. The constructor walks the table directory, takes the vertical measures, and keeps
 * absolute offsets to the advance widths and to one character map, throwing when a needed piece is
 * absent. A lookup then goes from character to glyph number through that map, and from glyph to
 * scaled width, with low characters remembered in a cache. Those lookups read straight from the
 * mapping, so it has to last as long as the object, which m_arquivo ensures.
 */
#include "FonteTrueType.h"

#include "Erro.h"

#include <QFile>

namespace {

// TrueType is big-endian throughout.
quint16 u16(const uchar* d, qsizetype i) {
    return quint16(d[i] << 8 | d[i + 1]);
}
qint16 s16(const uchar* d, qsizetype i) {
    return qint16(u16(d, i));
}
quint32 u32(const uchar* d, qsizetype i) {
    // The high half is widened first: a quint16 would be promoted to a signed int and could shift
    // into its sign bit.
    return quint32(u16(d, i)) << 16 | u16(d, i + 2);
}

// The basic plane's first characters (Latin, Greek, Cyrillic, punctuation,
// symbols) keep their advance once looked up.
constexpr char32_t kGuardados = 0x3000;

} // namespace

void FonteTrueType::invalido(const char* motivo) const {
    throw Erro(QStringLiteral("a fonte %1 não pôde ser lida (%2)")
                   .arg(m_caminho, QString::fromLatin1(motivo)));
}

FonteTrueType::FonteTrueType(const QString& caminho) : m_caminho(caminho), m_arquivo(caminho) {
    // Mapped, not read: a layout touches a few of the file's pages.
    if (!m_arquivo.open(QIODevice::ReadOnly))
        invalido(qPrintable(m_arquivo.errorString()));
    m_tamanho = m_arquivo.size();
    m_dados = m_tamanho >= 12 ? m_arquivo.map(0, m_tamanho) : nullptr;
    if (!m_dados)
        invalido(m_tamanho < 12 ? "arquivo curto" : qPrintable(m_arquivo.errorString()));
    const uchar* d = m_dados;
    const quint32 versao = u32(d, 0);
    if (versao != 0x00010000 && versao != 0x74727565) // 1.0 or 'true'
        invalido("não é TrueType");
    qsizetype head = 0, hhea = 0, cmap = 0;
    quint32 tamanhoHmtx = 0;
    const int tabelas = u16(d, 4);
    // Twelve header bytes, then 16 per table record: 10 tables need 172 bytes.
    if (12 + 16 * qsizetype(tabelas) > m_tamanho)
        invalido("diretório de tabelas");
    for (int t = 0; t < tabelas; ++t) {
        const qsizetype r = 12 + 16 * t;
        const quint32 inicio = u32(d, r + 8), tamanho = u32(d, r + 12);
        // Summed as qsizetype because two 32-bit values from the file could wrap round and appear
        // to fit.
        if (qsizetype(inicio) + qsizetype(tamanho) > m_tamanho)
            invalido("tabela fora do arquivo");
        const quint32 etiqueta = u32(d, r);
        // A table too short for the fields read below counts as absent; hhea, for one, is read up
        // to byte 35.
        if (etiqueta == 0x68656164 && tamanho >= 54) // head
            head = inicio;
        else if (etiqueta == 0x68686561 && tamanho >= 36) // hhea
            hhea = inicio;
        else if (etiqueta == 0x686d7478) { // hmtx
            m_hmtx = inicio;
            tamanhoHmtx = tamanho;
        } else if (etiqueta == 0x636d6170 && tamanho >= 4) // cmap
            cmap = inicio;
    }
    if (!head || !hhea || !m_hmtx || !cmap)
        invalido("faltam tabelas");
    m_unidades = u16(d, head + 18);
    if (m_unidades == 0)
        invalido("unidades por em");
    m_ascendente = s16(d, hhea + 4) / double(m_unidades);
    // The file stores the descent as a negative number below the baseline; flipped, it can be
    // added to the ascent to give a line's height.
    m_descendente = -s16(d, hhea + 6) / double(m_unidades);
    m_metricas = u16(d, hhea + 34);
    // Each full record takes 4 bytes, advance then side bearing. At least one must exist, since
    // avancoDoGlifo falls back on the last.
    if (m_metricas == 0 || 4 * quint32(m_metricas) > tamanhoHmtx)
        invalido("métricas horizontais");

    // The Windows Unicode maps: all planes (format 12) or the basic one (4).
    const int subtabelas = u16(d, cmap + 2);
    for (int s = 0; s < subtabelas && cmap + 4 + 8 * s + 8 <= m_tamanho; ++s) {
        const qsizetype r = cmap + 4 + 8 * s;
        const int plataforma = u16(d, r), codificacao = u16(d, r + 2);
        const qsizetype inicio = cmap + u32(d, r + 4);
        if (inicio + 16 > m_tamanho || plataforma != 3 || (codificacao != 1 && codificacao != 10))
            continue;
        const int formato = u16(d, inicio);
        // Format 12 replaces a format 4 map already chosen, while format 4 is taken only when
        // nothing is, so the subtables' order does not matter.
        if (formato == 12 && (m_formato != 12)) {
            if (inicio + 16 + 12 * qsizetype(u32(d, inicio + 12)) > m_tamanho)
                invalido("mapa de caracteres");
            m_cmap = inicio;
            m_formato = 12;
        } else if (formato == 4 && m_formato == 0) {
            if (inicio + 16 + 4 * qsizetype(u16(d, inicio + 6)) > m_tamanho)
                invalido("mapa de caracteres");
            m_cmap = inicio;
            m_formato = 4;
        }
    }
    if (!m_formato)
        invalido("sem mapa Unicode");
    // -2 differs from the -1 of a missing glyph, so misses are cached too.
    m_cache.assign(kGuardados, -2);
}

quint16 FonteTrueType::glifo(char32_t c) const {
    const uchar* d = m_dados;
    if (m_formato == 12) {
        // Groups are 12 bytes (first character, last character, first glyph) in ascending order;
        // with none, alto starts at -1 and the result is 0.
        qsizetype baixo = 0, alto = qsizetype(u32(d, m_cmap + 12)) - 1;
        while (baixo <= alto) {
            const qsizetype meio = (baixo + alto) / 2;
            const qsizetype g = m_cmap + 16 + 12 * meio;
            if (c < u32(d, g))
                alto = meio - 1;
            else if (c > u32(d, g + 4))
                baixo = meio + 1;
            else
                return quint16(u32(d, g + 8) + (c - u32(d, g)));
        }
        return 0;
    }
    if (c > 0xFFFF)
        return 0;
    const int segmentos = u16(d, m_cmap + 6) / 2;
    // Four parallel arrays follow the 14-byte header; the extra 2 skips a padding word after the
    // segment ends.
    const qsizetype fins = m_cmap + 14, inicios = fins + 2 * segmentos + 2,
                    deltas = inicios + 2 * segmentos, deslocamentos = deltas + 2 * segmentos;
    int baixo = 0, alto = segmentos - 1;
    while (baixo < alto) { // the first segment whose end is at or after c
        const int meio = (baixo + alto) / 2;
        if (u16(d, fins + 2 * meio) < c)
            baixo = meio + 1;
        else
            alto = meio;
    }
    if (segmentos == 0 || u16(d, fins + 2 * baixo) < c || u16(d, inicios + 2 * baixo) > c)
        return 0;
    // The delta is added modulo 65536, so it can act as a negative: 0x41 + 0xFFE3 gives glyph
    // 0x24.
    const quint16 delta = u16(d, deltas + 2 * baixo);
    const quint16 deslocamento = u16(d, deslocamentos + 2 * baixo);
    if (deslocamento == 0)
        return quint16(c + delta);
    // A nonzero offset counts in bytes from its own slot in the offsets array, not from the start
    // of the subtable.
    const qsizetype p =
        deslocamentos + 2 * baixo + deslocamento + 2 * (c - u16(d, inicios + 2 * baixo));
    if (p + 2 > m_tamanho)
        return 0;
    const quint16 g = u16(d, p);
    // Zero means no glyph and must stay zero, so the delta is not applied to it.
    return g ? quint16(g + delta) : 0;
}

int FonteTrueType::avancoDoGlifo(quint16 g) const {
    // Glyphs past the last full record share its advance: with 3 records, glyph 7 uses record 2.
    const int i = std::min<int>(g, m_metricas - 1);
    // As the PDF's width table has it: 1000 × units ÷ units per em, cut.
    return int(u16(m_dados, m_hmtx + 4 * i) * 1000 / m_unidades);
}

int FonteTrueType::avanco(char32_t c) const {
    if (c < kGuardados && m_cache[c] != -2)
        return m_cache[c];
    const quint16 g = glifo(c);
    const int a = g ? avancoDoGlifo(g) : -1;
    if (c < kGuardados)
        m_cache[c] = qint16(a);
    return a;
}
