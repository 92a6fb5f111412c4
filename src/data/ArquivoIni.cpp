/*
 * Keeps an INI file in memory on top of SimpleIni and converts it from and to bytes in
 * Windows-1252 or UTF-8. Reading runs from le to deBytes, which decodes the bytes, drops carriage
 * returns and checks the lines before the library parses them. Changes go through grava, which
 * checks the names and flattens the value first, so that the text written later reads back as the
 * same entries. Writing takes the library's text from textoSalvo, encodes it and passes the bytes
 * to gravaArquivoAtomico. Failures in reading, checking and writing are thrown as Erro.
 */
#include "data/ArquivoIni.h"

#include "Erro.h"
#include "data/GravacaoAtomica.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <string>

// The library stores the file's text as UTF-8 and this class converts at
// the edges, so none of its own character conversions is used.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

namespace {

const char* const kWindows1252 = "windows-1252";
// Tested and cut off when reading, and put in front by hand when writing UTF-8, since the library
// is asked to save without a signature.
const QByteArray kBomUtf8("\xEF\xBB\xBF");

std::string utf8(const QString& texto) {
    return texto.toStdString();
}

QString deUtf8(const char* texto) {
    return texto ? QString::fromUtf8(texto) : QString();
}

// Turns each kind of line break into a blank, so "a\r\nb" gives "a b" and "a\n\nb" keeps two
// blanks. A value without breaks comes back as it was.
QString umaLinha(QString valor) {
    const auto quebra = [](QChar c) {
        return c == u'\r' || c == u'\n' || c == QChar(0x2028) || c == QChar(0x2029) ||
               c == QChar(0x0085) || c == QChar(0x000B) || c == QChar(0x000C);
    };
    if (std::none_of(valor.cbegin(), valor.cend(), quebra))
        return valor;
    // A CR LF pair is one line break: one blank, not two.
    valor.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (const QChar quebra : {QChar(u'\r'), QChar(u'\n'), QChar(0x2028), QChar(0x2029),
                               QChar(0x0085), QChar(0x000B), QChar(0x000C)})
        valor.replace(quebra, QLatin1Char(' '));
    return valor;
}

bool temQuebra(const QString& s) {
    return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n'));
}

// Refuses names that would read back as something else: "]" ends a section header early, "=" ends
// a key early, and a key starting with "[", ";" or "#" would be taken for a header or a comment.
// The key is trimmed for the first-character tests because blanks before it do not hide its first
// character from a reader.
void confereNomes(const QString& secao, const QString& chave) {
    if (temQuebra(secao) || secao.contains(QLatin1Char(']')))
        throw Erro(QStringLiteral("Nome de seção inválido em arquivo INI: %1").arg(secao));
    const QString c = chave.trimmed();
    if (c.isEmpty() || temQuebra(chave) || chave.contains(QLatin1Char('=')) ||
        c.startsWith(QLatin1Char('[')) || c.startsWith(QLatin1Char(';')) ||
        c.startsWith(QLatin1Char('#')))
        throw Erro(QStringLiteral("Nome de chave inválido em arquivo INI: %1").arg(chave));
}

// The library skips lines it cannot read; a file the program did not expect
// must be refused instead, naming the line.
void confereLinhas(const QString& texto, const QString& origem) {
    const QStringList linhas = texto.split(QLatin1Char('\n'));
    for (int i = 0; i < linhas.size(); ++i) {
        const QString l = linhas[i].trimmed();
        if (l.isEmpty() || l.startsWith(QLatin1Char(';')) || l.startsWith(QLatin1Char('#')))
            continue;
        const bool secao = l.startsWith(QLatin1Char('[')) && l.contains(QLatin1Char(']'));
        // The position must be above 0, because the key needs at least one character: "A=" gives 1
        // and passes, "=x" gives 0 and is refused.
        const int igual = l.indexOf(QLatin1Char('='));
        // A line opening with "[" but lacking "]" is refused even when it holds "=", so a broken
        // header is not taken for a key.
        if (secao || (!l.startsWith(QLatin1Char('[')) && igual > 0))
            continue;
        throw Erro(QStringLiteral("O arquivo %1 não é um arquivo INI válido (linha %2: %3).")
                       .arg(origem.isEmpty() ? QStringLiteral("INI") : origem)
                       .arg(i + 1)
                       .arg(l.left(60)));
    }
}

} // namespace

struct ArquivoIni::Dados {
    CSimpleIniA ini{true, false, false}; // UTF-8 store, one value per key, no multi-line values
    // Writes "Key=Value" with no blanks around the "=".
    Dados() { ini.SetSpaces(false); }
};

// The constructor, destructor and moves are defined here because unique_ptr needs the complete
// Dados to destroy it. A moved-from object holds a null d, which the other methods dereference, so
// it must be assigned again before use.
ArquivoIni::ArquivoIni() : d(std::make_unique<Dados>()) {}
ArquivoIni::~ArquivoIni() = default;
ArquivoIni::ArquivoIni(ArquivoIni&&) noexcept = default;
ArquivoIni& ArquivoIni::operator=(ArquivoIni&&) noexcept = default;

ArquivoIni ArquivoIni::le(const QString& caminho, Codificacao codificacao) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(
            QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(caminho, f.errorString()));
    return deBytes(f.readAll(), codificacao, caminho);
}

ArquivoIni ArquivoIni::deBytes(const QByteArray& dados, Codificacao codificacao,
                               const QString& origem) {
    QString texto;
    // The byte-order mark wins over the requested character set; `codificacao` decides only when
    // the mark is absent.
    if (dados.startsWith(kBomUtf8) || codificacao == Codificacao::Utf8) {
        QStringDecoder dec(QStringDecoder::Utf8);
        texto = dec.decode(dados.startsWith(kBomUtf8) ? dados.mid(kBomUtf8.size()) : dados);
        if (dec.hasError())
            throw Erro(QStringLiteral("O arquivo %1 não está em UTF-8 válido.")
                           .arg(origem.isEmpty() ? QStringLiteral("INI") : origem));
    } else {
        QStringDecoder dec(kWindows1252);
        // Whether Qt knows this code page depends on how it was built, so the converter is checked
        // before use.
        if (!dec.isValid())
            throw Erro(QStringLiteral("Código de página Windows-1252 indisponível."));
        texto = dec.decode(dados);
    }
    // Leaves "\n" as the only line end, which is what confereLinhas splits at; textoSalvo puts the
    // "\r\n" back on writing.
    texto.remove(QLatin1Char('\r'));
    confereLinhas(texto, origem);
    ArquivoIni arquivo;
    const std::string bytes = utf8(texto);
    // SimpleIni reports errors as negative codes; zero and above mean success.
    if (arquivo.d->ini.LoadData(bytes.data(), bytes.size()) < 0)
        throw Erro(QStringLiteral("Não foi possível interpretar o arquivo %1.")
                       .arg(origem.isEmpty() ? QStringLiteral("INI") : origem));
    return arquivo;
}

QStringList ArquivoIni::secoes() const {
    CSimpleIniA::TNamesDepend nomes;
    d->ini.GetAllSections(nomes);
    // The library does not hand the names over in file order; sorting by load order restores it.
    nomes.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList lista;
    for (const auto& n : nomes)
        lista << deUtf8(n.pItem);
    return lista;
}

// An unknown section gives an empty list, not an error.
QStringList ArquivoIni::chaves(const QString& secao) const {
    CSimpleIniA::TNamesDepend nomes;
    d->ini.GetAllKeys(utf8(secao).c_str(), nomes);
    nomes.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList lista;
    for (const auto& n : nomes)
        lista << deUtf8(n.pItem);
    return lista;
}

bool ArquivoIni::contemSecao(const QString& secao) const {
    return d->ini.GetSection(utf8(secao).c_str()) != nullptr;
}

// A key with an empty value ("A=") counts as present; only a missing section or key gives null.
bool ArquivoIni::contem(const QString& secao, const QString& chave) const {
    return d->ini.GetValue(utf8(secao).c_str(), utf8(chave).c_str(), nullptr) != nullptr;
}

// `padrao` stands in only for a missing key. A key that is present but empty returns the empty
// text.
QString ArquivoIni::valor(const QString& secao, const QString& chave, const QString& padrao) const {
    const char* v = d->ini.GetValue(utf8(secao).c_str(), utf8(chave).c_str(), nullptr);
    return v ? deUtf8(v) : padrao;
}

void ArquivoIni::grava(const QString& secao, const QString& chave, const QString& valor) {
    // Checked before anything is stored, so a refused name leaves the contents unchanged.
    confereNomes(secao, chave);
    if (d->ini.SetValue(utf8(secao).c_str(), utf8(chave).c_str(), utf8(umaLinha(valor)).c_str()) <
        0)
        throw Erro(QStringLiteral("Memória insuficiente para o arquivo INI."));
}

void ArquivoIni::removeSecao(const QString& secao) {
    // A null key tells the library to delete the whole section with its keys.
    d->ini.Delete(utf8(secao).c_str(), nullptr);
}

void ArquivoIni::removeChave(const QString& secao, const QString& chave) {
    // The section stays, even when this was its last key.
    d->ini.Delete(utf8(secao).c_str(), utf8(chave).c_str());
}

void ArquivoIni::limpa() {
    d->ini.Reset();
}

bool ArquivoIni::cabeEm(Codificacao codificacao) const {
    if (codificacao == Codificacao::Utf8)
        return true;
    std::string texto;
    d->ini.Save(texto, false);
    QStringEncoder enc(kWindows1252);
    // The bytes are not needed, but the encoding has to run: hasError reports only on what the
    // encoder has already been given.
    const QByteArray bytes = enc.encode(QString::fromUtf8(texto.data(), qsizetype(texto.size())));
    Q_UNUSED(bytes);
    return enc.isValid() && !enc.hasError();
}

namespace {

QString textoSalvo(const CSimpleIniA& ini) {
    std::string salvo;
    if (ini.Save(salvo, false) < 0)
        throw Erro(QStringLiteral("Não foi possível montar o arquivo INI."));
    QString texto = QString::fromUtf8(salvo.data(), qsizetype(salvo.size()));
    // The library ends lines with "\n" on this platform. Values hold no breaks of their own, so
    // only line ends are changed.
    texto.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return texto;
}

// The text in Windows-1252; `coube` false when a character does not fit.
QByteArray em1252(const QString& texto, bool& coube) {
    QStringEncoder enc(kWindows1252);
    if (!enc.isValid())
        throw Erro(QStringLiteral("Código de página Windows-1252 indisponível."));
    QByteArray bytes = enc.encode(texto);
    coube = !enc.hasError();
    return bytes;
}

} // namespace

ArquivoIni::Codificacao ArquivoIni::salvaPreferindo1252(const QString& caminho) const {
    const QString texto = textoSalvo(d->ini);
    bool coube = false;
    const QByteArray bytes = em1252(texto, coube);
    // When `coube` is false the 1252 bytes already contain substitutes, so they are dropped and
    // the file is encoded afresh from the text.
    gravaArquivoAtomico(caminho, coube ? bytes : kBomUtf8 + texto.toUtf8());
    return coube ? Codificacao::Windows1252 : Codificacao::Utf8;
}

QByteArray ArquivoIni::conteudo(Codificacao codificacao) const {
    const QString texto = textoSalvo(d->ini);
    if (codificacao == Codificacao::Utf8)
        return kBomUtf8 + texto.toUtf8();
    bool coube = false;
    QByteArray bytes = em1252(texto, coube);
    if (!coube) {
        // Name the first character that does not fit, so the caller can tell.
        for (int i = 0; i < texto.size(); ++i) {
            // A character beyond U+FFFF takes two QChars. The pair is tested as one character, and
            // the loop then skips its second half.
            const int n = texto[i].isHighSurrogate() && i + 1 < texto.size() ? 2 : 1;
            const QString c = texto.mid(i, n);
            // A new encoder for each character, because the error state of a used one would carry
            // over to the next. For U+0416 the message shows "U+0416".
            QStringEncoder um(kWindows1252);
            const QByteArray b = um.encode(c);
            Q_UNUSED(b);
            if (um.hasError())
                throw Erro(QStringLiteral("O caractere \"%1\" (U+%2) não pode ser gravado no "
                                          "código de página Windows-1252.")
                               .arg(c)
                               .arg(c.toUcs4().value(0), 4, 16, QLatin1Char('0')));
            i += n - 1;
        }
        // Reached only if the whole text failed although each character passes on its own.
        throw Erro(
            QStringLiteral("O texto não pode ser gravado no código de página Windows-1252."));
    }
    return bytes;
}

void ArquivoIni::salva(const QString& caminho, Codificacao codificacao) const {
    // The bytes are complete before the file is touched, so a character that does not fit leaves
    // the existing file as it was.
    gravaArquivoAtomico(caminho, conteudo(codificacao));
}
