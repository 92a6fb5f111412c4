#pragma once

#include "FonteTrueType.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

// A PDF of A4 portrait sheets drawn with libharu: text, its measure, lines and
// filled rectangles; nothing else the documents need. Units are points, from
// the top left corner inside the margins, y downwards.
//
// Text is Liberation Sans (regular and bold) from the system's fonts, embedded
// as a subset with a map back to Unicode, so the text stays extractable. A
// character Liberation Sans lacks comes from DejaVu Sans when that has it.
// Text is drawn and measured in Unicode's composed form (NFC).

struct Fonte {
    double pontos;
    bool negrito = false;
};

struct Cor {
    int r = 0, g = 0, b = 0;
};

class FolhasPdf {
public:
    // Margins in millimetres. Throws Erro when Liberation Sans is not found.
    FolhasPdf(const QString& titulo, const QString& autor, double margemEsquerda, double margemTopo,
              double margemDireita, double margemBase);
    ~FolhasPdf();
    FolhasPdf(const FolhasPdf&) = delete;
    FolhasPdf& operator=(const FolhasPdf&) = delete;

    double largura() const { return m_largura; }
    double altura() const { return m_altura; }

    // Adds a sheet and draws on it from then on.
    void novaFolha();
    int folhas() const { return int(m_folhas.size()); }
    // Draws on an earlier sheet (1 is the first), e.g. once the count is known.
    void vaiParaFolha(int numero);

    // Width of a text on one line; the height of a line (ascent and descent).
    double mede(const Fonte& f, QStringView texto) const;
    double alturaLinha(const Fonte& f) const;
    // Advance of one character (composed form) in thousandths of the size.
    int avanco(bool negrito, char32_t c) const;
    // `y` is the top of the line.
    void texto(double x, double y, const Fonte& f, QStringView texto, Cor cor);
    void linha(double x1, double y1, double x2, double y2, double espessura, Cor cor);
    void retangulo(double x, double y, double largura, double altura, Cor cor);

    // The whole file. Throws Erro when libharu failed on the way.
    QByteArray conclui();

private:
    struct Face;
    int faceDe(char32_t c, bool negrito) const;
    void* fonteHaru(int face, bool simples); // HPDF_Font, made on first use
    void verifica(const char* onde);
    double px(double x) const { return m_esquerda + x; }
    double py(double y) const { return m_alturaFolha - m_topo - y; }

    void* m_doc = nullptr; // HPDF_Doc
    std::vector<void*> m_folhas;
    void* m_folha = nullptr; // HPDF_Page
    // Liberation Sans regular and bold, then DejaVu Sans's (read when needed).
    mutable std::vector<Face> m_faces;
    mutable bool m_buscouReserva[2] = {false, false};
    double m_esquerda, m_topo, m_largura, m_altura, m_alturaFolha;
    unsigned long m_erro = 0, m_detalhe = 0;
};
