#pragma once

#include <QFile>
#include <QString>
#include <vector>

// What the page layout needs from a TrueType file: which characters it has a
// glyph for and how far each one advances. Read from the file the PDF embeds,
// in the PDF's own units (thousandths of the em, cut to whole numbers as the
// font's width table in the PDF has them), so a measured line is exactly as
// wide as the reader draws it.
class FonteTrueType {
public:
    // Throws Erro naming the file when it cannot be read or is not TrueType.
    explicit FonteTrueType(const QString& caminho);

    const QString& caminho() const { return m_caminho; }
    bool temGlifo(char32_t c) const { return avanco(c) >= 0; }
    // Advance in thousandths of the em; -1 when the font has no glyph.
    int avanco(char32_t c) const;
    // What a character without a glyph advances: the missing glyph's box.
    int avancoSemGlifo() const { return avancoDoGlifo(0); }
    // Above and below the baseline, in em (the horizontal header's values).
    double ascendente() const { return m_ascendente; }
    double descendente() const { return m_descendente; }

private:
    quint16 glifo(char32_t c) const;
    int avancoDoGlifo(quint16 g) const;
    [[noreturn]] void invalido(const char* motivo) const;

    QString m_caminho;
    QFile m_arquivo;
    const uchar* m_dados = nullptr;
    qsizetype m_tamanho = 0;
    int m_unidades = 0;
    double m_ascendente = 0, m_descendente = 0;
    qsizetype m_hmtx = 0;
    int m_metricas = 0;
    qsizetype m_cmap = 0; // the chosen character map subtable
    int m_formato = 0;    // 4 (basic plane) or 12 (all planes)
    // Advances already found: -2 not yet looked up.
    mutable std::vector<qint16> m_cache;
};
