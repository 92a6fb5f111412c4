#include "FolhasPdf.h"

#include "Erro.h"

#include <QFile>
#include <QFileInfo>
#include <hpdf.h>
#include <map>

namespace {

const char* const kPastasLiberation[] = {"/usr/share/fonts/truetype/liberation/",
                                         "/usr/share/fonts/truetype/liberation2/"};
const char* const kArquivosLiberation[2] = {"LiberationSans-Regular.ttf",
                                            "LiberationSans-Bold.ttf"};
const char* const kArquivosDejaVu[2] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};

constexpr double kPontosPorMm = 72 / 25.4;

// What stands in for a character that cannot be drawn as it is: controls
// become blanks; beyond the basic plane, the replacement character (the PDF's
// character codes here are 16 bits).
char32_t imprimivel(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return U' ';
    return c > 0xFFFF ? U'\uFFFD' : c;
}

// Code points of a text, pairs of surrogates joined.
template <typename F> void paraCada(QStringView s, F&& f) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[i].unicode(), s[i + 1].unicode());
            ++i;
        }
        f(c);
    }
}

void acrescentaUtf8(QByteArray& b, char32_t c) {
    if (c < 0x80) {
        b += char(c);
    } else if (c < 0x800) {
        b += char(0xC0 | c >> 6);
        b += char(0x80 | (c & 0x3F));
    } else {
        b += char(0xE0 | c >> 12);
        b += char(0x80 | (c >> 6 & 0x3F));
        b += char(0x80 | (c & 0x3F));
    }
}

// Windows-1252 (PDF's WinAnsiEncoding) at its codes 0x80 to 0x9F (0: none);
// the others are Latin-1's.
const char16_t kWinAnsi80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The code of a character in Windows-1252, 0 when it has none. Portuguese
// text is all in it.
uchar codigoWinAnsi(char32_t c) {
    if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF))
        return uchar(c);
    if (c > 0xFF)
        for (int i = 0; i < 32; ++i)
            if (kWinAnsi80[i] == c)
                return uchar(0x80 + i);
    return 0;
}

// A map back to Unicode for a font: `linhas` are "<code> <Unicode>" pairs or
// "<first> <last> <Unicode>" ranges, at most 100 a block as the format wants.
QByteArray mapaUnicode(const QList<QByteArray>& pares, const QList<QByteArray>& faixas,
                       const char* espaco) {
    QByteArray t("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                 "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                 "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                 "1 begincodespacerange\n");
    t += espaco;
    t += "\nendcodespacerange\n";
    for (const auto& [linhas, nome] :
         {std::pair{&pares, QByteArray("bfchar")}, std::pair{&faixas, QByteArray("bfrange")}})
        for (qsizetype i = 0; i < linhas->size(); i += 100) {
            const qsizetype n = std::min<qsizetype>(100, linhas->size() - i);
            t += QByteArray::number(n) + " begin" + nome + "\n";
            for (qsizetype j = i; j < i + n; ++j)
                t += linhas->at(j) + "\n";
            t += "end" + nome + "\n";
        }
    t += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return t;
}

QByteArray hex(unsigned v, int digitos) {
    return QByteArray::number(v, 16).rightJustified(digitos, '0').toUpper();
}

// libharu's UTF-8 fonts use the Unicode value as the character code, but
// 2.3.0 writes a map back to Unicode that is not one (a code space range
// where a ToUnicode map wants character ranges): readers refuse it, and only
// some guess the text right anyway. It is replaced by the identity it meant.
void corrigeMapaUnicode(HPDF_Font fonte) {
    auto mapa = static_cast<HPDF_Dict>(HPDF_Dict_GetItem(fonte, "ToUnicode", HPDF_OCLASS_DICT));
    if (!mapa || !mapa->stream)
        throw Erro(QStringLiteral("não foi possível compor o PDF (fonte sem mapa Unicode)"));
    HPDF_Dict_RemoveElement(mapa, "CMapName");
    HPDF_Dict_RemoveElement(mapa, "CIDSystemInfo");
    HPDF_Dict_RemoveElement(mapa, "WMode");
    HPDF_Dict_RemoveElement(mapa, "Type");
    HPDF_MemStream_FreeData(mapa->stream);
    // A range may only vary in its last byte.
    QList<QByteArray> faixas;
    for (unsigned alto = 0; alto < 256; ++alto)
        faixas << "<" + hex(alto, 2) + "00> <" + hex(alto, 2) + "FF> <" + hex(alto, 2) + "00>";
    const QByteArray t = mapaUnicode({}, faixas, "<0000> <FFFF>");
    HPDF_Stream_Write(mapa->stream, reinterpret_cast<const HPDF_BYTE*>(t.constData()),
                      HPDF_UINT(t.size()));
}

// libharu gives its simple fonts no map back to Unicode; readers fall back on
// the encoding's glyph names. The map makes the text's meaning explicit.
void acrescentaMapaWinAnsi(HPDF_Doc pdf, HPDF_Font fonte) {
    HPDF_Dict mapa = HPDF_DictStream_New(pdf->mmgr, pdf->xref);
    if (!mapa)
        return; // the error handler has it
    mapa->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
    QList<QByteArray> pares;
    for (unsigned codigo = 0x20; codigo <= 0xFF; ++codigo) {
        const char32_t c = codigo == 0x7F  ? 0
                           : codigo < 0x80 ? codigo
                           : codigo < 0xA0 ? kWinAnsi80[codigo - 0x80]
                                           : codigo;
        if (c)
            pares << "<" + hex(codigo, 2) + "> <" + hex(c, 4) + ">";
    }
    const QByteArray t = mapaUnicode(pares, {}, "<00> <FF>");
    HPDF_Stream_Write(mapa->stream, reinterpret_cast<const HPDF_BYTE*>(t.constData()),
                      HPDF_UINT(t.size()));
    HPDF_Dict_Add(fonte, "ToUnicode", mapa);
}

HPDF_Doc doc(void* d) {
    return static_cast<HPDF_Doc>(d);
}
HPDF_Page folha(void* p) {
    return static_cast<HPDF_Page>(p);
}

// A font's measures serve every document of the run: read once.
const FonteTrueType& metricasDe(const QString& caminho) {
    static std::map<QString, std::unique_ptr<FonteTrueType>> lidas;
    std::unique_ptr<FonteTrueType>& m = lidas[caminho];
    if (!m)
        m = std::make_unique<FonteTrueType>(caminho);
    return *m;
}

} // namespace

// One face in one document: its measures and libharu's fonts, each made on
// first use. Windows-1252 text goes through a simple font (cheap to make);
// any other character through a Unicode one, whose making costs libharu a
// map of the whole basic plane.
struct FolhasPdf::Face {
    const FonteTrueType* metricas = nullptr;
    const char* nome = nullptr; // the font as libharu loaded it
    HPDF_Font simples = nullptr, unicode = nullptr;
};

FolhasPdf::FolhasPdf(const QString& titulo, const QString& autor, double margemEsquerda,
                     double margemTopo, double margemDireita, double margemBase)
    : m_faces(4) {
    QString pasta;
    for (const char* p : kPastasLiberation)
        if (QFileInfo::exists(QLatin1String(p) + QLatin1String(kArquivosLiberation[0]))) {
            pasta = QLatin1String(p);
            break;
        }
    if (pasta.isEmpty())
        throw Erro(QStringLiteral("a fonte Liberation Sans não foi encontrada; instale o pacote "
                                  "fonts-liberation (procurada em %1)")
                       .arg(QLatin1String(kPastasLiberation[0])));
    for (int i = 0; i < 2; ++i)
        m_faces[i].metricas = &metricasDe(pasta + QLatin1String(kArquivosLiberation[i]));

    m_doc = HPDF_New(
        [](HPDF_STATUS erro, HPDF_STATUS detalhe, void* eu) {
            auto* f = static_cast<FolhasPdf*>(eu);
            if (!f->m_erro) { // the first one is the cause
                f->m_erro = erro;
                f->m_detalhe = detalhe;
            }
        },
        this);
    if (!m_doc)
        throw Erro(QStringLiteral("não foi possível iniciar o documento PDF (sem memória)"));
    // The pages' drawing is compressed, the embedded font subsets are not:
    // compressing them took a sixth of a run for some 12 kB each.
    HPDF_SetCompressionMode(doc(m_doc), HPDF_COMP_TEXT);
    HPDF_UseUTFEncodings(doc(m_doc));
    // Information strings go out as they are: Latin-1 is what PDF's own
    // encoding has for the accents of Portuguese.
    HPDF_SetInfoAttr(doc(m_doc), HPDF_INFO_TITLE, titulo.toLatin1().constData());
    HPDF_SetInfoAttr(doc(m_doc), HPDF_INFO_CREATOR, autor.toLatin1().constData());
    verifica("ao iniciar o documento");

    m_esquerda = margemEsquerda * kPontosPorMm;
    m_topo = margemTopo * kPontosPorMm;
    m_alturaFolha = 841.89; // A4, 297 mm
    m_largura = 595.276 - (margemEsquerda + margemDireita) * kPontosPorMm;
    m_altura = m_alturaFolha - (margemTopo + margemBase) * kPontosPorMm;
}

FolhasPdf::~FolhasPdf() {
    if (m_doc)
        HPDF_Free(doc(m_doc));
}

void FolhasPdf::verifica(const char* onde) {
    if (m_erro)
        throw Erro(QStringLiteral("não foi possível compor o PDF %1 (libharu: erro 0x%2, "
                                  "detalhe %3)")
                       .arg(QLatin1String(onde))
                       .arg(m_erro, 4, 16, QLatin1Char('0'))
                       .arg(m_detalhe));
}

int FolhasPdf::faceDe(char32_t c, bool negrito) const {
    const int principal = negrito ? 1 : 0;
    if (m_faces[principal].metricas->temGlifo(c))
        return principal;
    // DejaVu Sans is read only when a character needs it.
    Face& reserva = m_faces[2 + principal];
    if (!m_buscouReserva[principal]) {
        m_buscouReserva[principal] = true;
        if (QFileInfo::exists(QLatin1String(kArquivosDejaVu[principal]))) {
            try {
                reserva.metricas = &metricasDe(QLatin1String(kArquivosDejaVu[principal]));
            } catch (const Erro&) {
                // A damaged spare font draws nothing worse than the missing glyph.
            }
        }
    }
    return reserva.metricas && reserva.metricas->temGlifo(c) ? 2 + principal : principal;
}

void* FolhasPdf::fonteHaru(int face, bool simples) {
    Face& f = m_faces[face];
    HPDF_Font& fonte = simples ? f.simples : f.unicode;
    if (fonte)
        return fonte;
    const QString& caminho = f.metricas->caminho();
    if (!f.nome)
        f.nome =
            HPDF_LoadTTFontFromFile(doc(m_doc), QFile::encodeName(caminho).constData(), HPDF_TRUE);
    if (f.nome)
        fonte = HPDF_GetFont(doc(m_doc), f.nome, simples ? "WinAnsiEncoding" : "UTF-8");
    verifica("ao carregar a fonte");
    if (!fonte)
        throw Erro(QStringLiteral("não foi possível compor o PDF (fonte %1)").arg(caminho));
    if (simples)
        acrescentaMapaWinAnsi(doc(m_doc), fonte);
    else
        corrigeMapaUnicode(fonte);
    verifica("ao carregar a fonte");
    return fonte;
}

void FolhasPdf::novaFolha() {
    HPDF_Page p = HPDF_AddPage(doc(m_doc));
    if (p)
        HPDF_Page_SetSize(p, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
    verifica("ao criar uma página");
    m_folhas.push_back(p);
    m_folha = p;
}

void FolhasPdf::vaiParaFolha(int numero) {
    m_folha = m_folhas.at(numero - 1);
}

double FolhasPdf::alturaLinha(const Fonte& f) const {
    const FonteTrueType& m = *m_faces[f.negrito ? 1 : 0].metricas;
    return (m.ascendente() + m.descendente()) * f.pontos;
}

double FolhasPdf::mede(const Fonte& f, QStringView texto) const {
    const QString s = texto.toString().normalized(QString::NormalizationForm_C);
    double milesimos = 0;
    paraCada(s, [&](char32_t c) { milesimos += avanco(f.negrito, c); });
    return milesimos * f.pontos / 1000;
}

int FolhasPdf::avanco(bool negrito, char32_t c) const {
    c = imprimivel(c);
    const FonteTrueType& m = *m_faces[faceDe(c, negrito)].metricas;
    const int a = m.avanco(c);
    return a < 0 ? m.avancoSemGlifo() : a;
}

void FolhasPdf::texto(double x, double y, const Fonte& f, QStringView texto, Cor cor) {
    const QString s = texto.toString().normalized(QString::NormalizationForm_C);
    HPDF_Page p = folha(m_folha);
    const double base = py(y + m_faces[f.negrito ? 1 : 0].metricas->ascendente() * f.pontos);
    HPDF_Page_SetRGBFill(p, cor.r / 255.f, cor.g / 255.f, cor.b / 255.f);
    HPDF_Page_BeginText(p);
    // Runs of one font each, placed by the widths measured here.
    QByteArray trecho;
    int face = -1;
    bool simples = false;
    double inicio = x, fim = x;
    auto escreve = [&] {
        if (trecho.isEmpty())
            return;
        HPDF_Page_SetFontAndSize(p, static_cast<HPDF_Font>(fonteHaru(face, simples)),
                                 HPDF_REAL(f.pontos));
        HPDF_Page_TextOut(p, HPDF_REAL(px(inicio)), HPDF_REAL(base), trecho.constData());
        trecho.clear();
    };
    paraCada(s, [&](char32_t c) {
        c = imprimivel(c);
        const int faceC = faceDe(c, f.negrito);
        const uchar codigo = faceC < 2 ? codigoWinAnsi(c) : 0;
        if (faceC != face || (codigo != 0) != simples) {
            escreve();
            face = faceC;
            simples = codigo != 0;
            inicio = fim;
        }
        if (simples)
            trecho += char(codigo);
        else
            acrescentaUtf8(trecho, c);
        fim += avanco(f.negrito, c) * f.pontos / 1000;
    });
    escreve();
    HPDF_Page_EndText(p);
}

void FolhasPdf::linha(double x1, double y1, double x2, double y2, double espessura, Cor cor) {
    HPDF_Page p = folha(m_folha);
    HPDF_Page_SetLineWidth(p, HPDF_REAL(espessura));
    HPDF_Page_SetRGBStroke(p, cor.r / 255.f, cor.g / 255.f, cor.b / 255.f);
    HPDF_Page_MoveTo(p, HPDF_REAL(px(x1)), HPDF_REAL(py(y1)));
    HPDF_Page_LineTo(p, HPDF_REAL(px(x2)), HPDF_REAL(py(y2)));
    HPDF_Page_Stroke(p);
}

void FolhasPdf::retangulo(double x, double y, double largura, double altura, Cor cor) {
    HPDF_Page p = folha(m_folha);
    HPDF_Page_SetRGBFill(p, cor.r / 255.f, cor.g / 255.f, cor.b / 255.f);
    HPDF_Page_Rectangle(p, HPDF_REAL(px(x)), HPDF_REAL(py(y + altura)), HPDF_REAL(largura),
                        HPDF_REAL(altura));
    HPDF_Page_Fill(p);
}

QByteArray FolhasPdf::conclui() {
    verifica("ao desenhar");
    if (HPDF_SaveToStream(doc(m_doc)) != HPDF_OK)
        verifica("ao gravar");
    QByteArray bytes(qsizetype(HPDF_GetStreamSize(doc(m_doc))), Qt::Uninitialized);
    HPDF_UINT32 tamanho = HPDF_UINT32(bytes.size());
    HPDF_ReadFromStream(doc(m_doc), reinterpret_cast<HPDF_BYTE*>(bytes.data()), &tamanho);
    verifica("ao gravar");
    if (qsizetype(tamanho) != bytes.size())
        throw Erro(QStringLiteral("não foi possível compor o PDF (lidos %1 de %2 bytes)")
                       .arg(tamanho)
                       .arg(bytes.size()));
    return bytes;
}
