/*
 * Loads a CSV of postal codes into the table Cep_<UF>, replacing the previous one. LeitorLinhas
 * yields the lines, classifica tells which encoding each one allows, campos splits it into four
 * fields, and importaCep checks the code and inserts the row with its text in UTF-8. Everything
 * from the drop to the index runs in one transaction, so an exception anywhere cancels the whole
 * import. Lines and fields are views into buffers that the next line reuses.
 */
#include "data/ImportacaoCep.h"

#include "Erro.h"
#include "Windows1252.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "db/InsercaoEmMassa.h"

#include <QByteArrayView>
#include <QFile>
#include <QRegularExpression>
#include <vector>

namespace {

QByteArray deCp1252(QByteArrayView bytes) {
    return windows1252::decodifica(bytes).toUtf8();
}

struct Classe {
    bool utf8 = false;       // has a valid multi-byte UTF-8 sequence
    bool invalido = false;   // has bytes that are not UTF-8
    bool indefinido = false; // has a byte Windows-1252 leaves undefined
};

// Walks the line and checks every byte above 0x7F as the start of a UTF-8 sequence. "ã" as C3 A3
// sets utf8; the single byte E3 followed by "o" lacks its continuation bytes and sets invalido.
// Plain ASCII sets nothing, as it fits both encodings.
Classe classifica(QByteArrayView linha) {
    Classe c;
    const auto* p = reinterpret_cast<const uchar*>(linha.data());
    const qsizetype n = linha.size();
    for (qsizetype i = 0; i < n;) {
        const uchar b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        uint min = 0;
        // C0 and C1 are left out because they could only begin overlong forms. `min` is the
        // smallest code point that needs this many bytes.
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            min = 0x10000;
        }
        // Keeps the payload bits of the first byte: the mask is 0x1F, 0x0F or 0x07 for one, two or
        // three continuation bytes.
        uint cp = b & (0x3F >> extra);
        bool ok = extra > 0;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Refuses overlong forms, surrogates and values beyond Unicode's last code point.
        ok = ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (ok) {
            c.utf8 = true;
            i += extra + 1;
        } else {
            c.invalido = true;
            if (!windows1252::definido(b))
                c.indefinido = true;
            // Moves on by one byte only, so a valid sequence right after a bad byte is still seen
            // and a mixed line is recognised.
            ++i;
        }
    }
    return c;
}

// Trims by narrowing the view; the bytes are neither copied nor changed.
QByteArrayView apara(QByteArrayView v) {
    while (!v.isEmpty() && (v.front() == ' ' || v.front() == '\t'))
        v = v.sliced(1);
    while (!v.isEmpty() && (v.back() == ' ' || v.back() == '\t'))
        v.chop(1);
    return v;
}

// Splits one CSV line at `sep`, honouring double-quoted fields. Returns false
// on a quote left open. The views point into `linha`, or into `copias` for
// quoted fields (whose doubled quotes are undone).
bool campos(QByteArrayView linha, char sep, std::vector<QByteArrayView>& r,
            std::vector<QByteArray>& copias) {
    r.clear();
    if (!linha.contains('"')) { // the common case: no copies at all
        qsizetype ini = 0;
        // Runs one step past the end so the last field is closed too: "a;b;" gives three fields,
        // the last one empty.
        for (qsizetype i = 0; i <= linha.size(); ++i) {
            if (i == linha.size() || linha[i] == sep) {
                r.push_back(apara(linha.sliced(ini, i - ini)));
                ini = i + 1;
            }
        }
        return true;
    }
    copias.clear();
    QByteArray atual;
    bool aspas = false;
    const auto fecha = [&] {
        copias.push_back(apara(atual).toByteArray());
        // The view points at the array's heap data, which stays in place when `copias` grows and
        // moves its elements. It is valid until the next call clears them.
        r.push_back(copias.back());
        atual.clear();
    };
    for (qsizetype i = 0; i < linha.size(); ++i) {
        const char c = linha[i];
        if (aspas) {
            if (c == '"') {
                // Inside quotes a doubled quote stands for one: "a ""b""" is read as a "b".
                if (i + 1 < linha.size() && linha[i + 1] == '"') {
                    atual += c;
                    ++i;
                } else {
                    aspas = false;
                }
            } else {
                atual += c;
            }
        } else if (c == '"' && apara(atual).isEmpty()) {
            // A quote opens a quoted field only when nothing but blanks came before it, and those
            // blanks are dropped. Later in the field it is ordinary text.
            atual.clear();
            aspas = true;
        } else if (c == sep) {
            fecha();
        } else {
            atual += c;
        }
    }
    fecha();
    return !aspas;
}

// Reads a file line by line through a fixed buffer.
class LeitorLinhas {
public:
    // Keeps a reference, so the file must be open and outlive the reader.
    explicit LeitorLinhas(QFile& f) : m_arquivo(f) {}
    // The next line without its end (\n, \r\n or \r); false at the end.
    bool proxima(QByteArrayView& linha) {
        // Looks for a line end in the unread part of the buffer, and if there is none adds a block
        // and looks again. A line longer than a block just makes the buffer grow.
        for (;;) {
            const char* ini = m_buffer.constData() + m_pos;
            const qsizetype resta = m_buffer.size() - m_pos;
            qsizetype fim = -1;
            for (qsizetype i = 0; i < resta; ++i) {
                if (ini[i] == '\n' || ini[i] == '\r') {
                    fim = i;
                    break;
                }
            }
            // A \r at the buffer's end may be the first half of \r\n.
            if (fim >= 0 && !(ini[fim] == '\r' && fim + 1 == resta && !m_fim)) {
                // The view points into m_buffer and is valid only until the next call, which may
                // move the bytes.
                linha = QByteArrayView(ini, fim);
                m_pos += fim + 1;
                if (ini[fim] == '\r' && fim + 1 < resta && ini[fim + 1] == '\n')
                    ++m_pos;
                return true;
            }
            if (m_fim) {
                if (resta == 0)
                    return false;
                // The last line may lack a line end; it is handed out once, and the next call
                // finds nothing left.
                linha = QByteArrayView(ini, resta);
                m_pos = m_buffer.size();
                return true;
            }
            m_buffer.remove(0, m_pos);
            m_pos = 0;
            const qsizetype antes = m_buffer.size();
            m_buffer.resize(antes + kBloco);
            const qint64 lidos = m_arquivo.read(m_buffer.data() + antes, kBloco);
            if (lidos < 0)
                throw Erro(QStringLiteral("Não foi possível ler %1: %2")
                               .arg(m_arquivo.fileName(), m_arquivo.errorString()));
            // Cuts the buffer back to the bytes really read; a read of none marks the end of the
            // file.
            m_buffer.resize(antes + lidos);
            if (lidos == 0)
                m_fim = true;
        }
    }

private:
    static constexpr qsizetype kBloco = 1 << 20;
    QFile& m_arquivo;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_fim = false;
};

} // namespace

int importaCep(const QString& uf, const QString& arquivoCsv) {
    static const QRegularExpression duasLetras(QStringLiteral("^[A-Z]{2}$"));
    // `uf` becomes part of a table name inside the SQL text, where a bound parameter cannot stand,
    // so its form is checked before any use.
    if (!duasLetras.match(uf).hasMatch())
        throw Erro(QStringLiteral("UF inválida: '%1' (use duas letras maiúsculas).").arg(uf));
    QFile arquivo(arquivoCsv);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Erro(
            QStringLiteral("Não foi possível ler %1: %2").arg(arquivoCsv, arquivo.errorString()));

    const QString tabela = QStringLiteral("Cep_") + uf;
    const QString nadaMudou = QStringLiteral(" A importação foi cancelada; a tabela %1 não foi "
                                             "alterada.")
                                  .arg(tabela);
    int linhas = 0;
    try {
        db::Connection::transaction(kAliasRavelo, [&] {
            // Dropped inside the transaction, so a failed import leaves the old rows in place.
            db::Connection::execScript(kAliasRavelo,
                                       QStringLiteral("DROP TABLE IF EXISTS %1;").arg(tabela));
            const std::unique_ptr<db::InsercaoEmMassa> insercao = db::InsercaoEmMassa::criaTabela(
                kAliasRavelo, tabela,
                {{QStringLiteral("Cep"), QStringLiteral("INTEGER NOT NULL")},
                 {QStringLiteral("Logradouro"), QStringLiteral("VARCHAR(100)")},
                 {QStringLiteral("Bairro"), QStringLiteral("VARCHAR(60)")},
                 {QStringLiteral("Cidade"), QStringLiteral("VARCHAR(60)")}});
            // Rows are written in batches: a failure names the lines of its batch.
            const auto gravando = [&](const auto& passo) {
                try {
                    passo();
                } catch (const ErroBanco& e) {
                    if (e.causa() != ErroBanco::Causa::Outra)
                        throw; // the file's fault, not the lines'
                    const QPair<int, int> lote = insercao->loteQueFalhou();
                    throw ErroBanco(QStringLiteral("%1, linhas %2 a %3: ")
                                        .arg(arquivoCsv)
                                        .arg(lote.first)
                                        .arg(lote.second) +
                                    e.mensagem());
                }
            };

            // Stays Indefinida while the lines are plain ASCII; the first line with other
            // characters, or a byte-order mark, settles it for the whole file.
            enum class Codificacao {
                Indefinida,
                Utf8,
                Cp1252
            } codificacao = Codificacao::Indefinida;
            int primeiraNaoUtf8 = 0;
            const auto recusa = [&](int n, const QString& porque) {
                throw Erro(QStringLiteral("%1, linha %2: o arquivo não está em UTF-8 nem, sem "
                                          "ambiguidade, em Windows-1252 (%3). Grave-o em UTF-8 e "
                                          "importe de novo.")
                               .arg(arquivoCsv)
                               .arg(n)
                               .arg(porque));
            };
            LeitorLinhas leitor(arquivo);
            QByteArrayView linha;
            std::vector<QByteArrayView> c;
            std::vector<QByteArray> copias;
            for (int n = 1; leitor.proxima(linha); ++n) {
                if (n == 1 && linha.startsWith("\xEF\xBB\xBF")) {
                    linha = linha.sliced(3);
                    codificacao = Codificacao::Utf8;
                }
                // Blank lines are skipped but still counted in `n`, so messages match the file's
                // own line numbers.
                if (apara(linha).isEmpty())
                    continue;
                const Classe classe = classifica(linha);
                if (classe.invalido) {
                    if (classe.utf8)
                        recusa(n, QStringLiteral("a linha mistura UTF-8 com outra codificação"));
                    if (codificacao == Codificacao::Utf8)
                        recusa(n, QStringLiteral("a linha não é UTF-8, e as anteriores são"));
                    if (classe.indefinido)
                        recusa(n, QStringLiteral("a linha não é UTF-8 e tem bytes que o "
                                                 "Windows-1252 não define"));
                    if (codificacao == Codificacao::Indefinida)
                        primeiraNaoUtf8 = n;
                    codificacao = Codificacao::Cp1252;
                } else if (classe.utf8) {
                    if (codificacao == Codificacao::Cp1252)
                        recusa(primeiraNaoUtf8,
                               QStringLiteral("a linha não é UTF-8, e a linha %1 é").arg(n));
                    codificacao = Codificacao::Utf8;
                }

                // Chosen for each line: three semicolons are enough for four fields, so in
                // "01001-000;Rua A, B;Centro;X" the comma stays part of the text.
                const char sep = linha.count(';') >= 3 ? ';' : ',';
                const auto erro = [&] {
                    return QStringLiteral("%1, linha %2: ").arg(arquivoCsv).arg(n);
                };
                if (!campos(linha, sep, c, copias))
                    throw Erro(erro() + QStringLiteral("aspas sem fechamento."));
                if (c.size() != 4)
                    throw Erro(erro() +
                               QStringLiteral("esperados 4 campos (cep, logradouro, bairro, "
                                              "cidade), encontrados %1.")
                                   .arg(c.size()));
                // The code is stored as a number, so "01001-000" becomes 1001000. The digits are
                // counted separately because the leading zero is lost in the value.
                qint64 cep = 0;
                int digitos = 0;
                bool soDigitos = true;
                bool algumDigito = false;
                for (const char ch : c[0]) {
                    if (ch >= '0' && ch <= '9') {
                        cep = cep * 10 + (ch - '0');
                        ++digitos;
                        algumDigito = true;
                    } else if (ch != '-' && ch != '.') {
                        soDigitos = false;
                    }
                }
                if (!soDigitos || digitos != 8) {
                    // A first line with no digit in its first field is taken for column titles. It
                    // has already passed the four-field check, so titles need four columns as
                    // well.
                    if (n == 1 && !algumDigito)
                        continue; // a header line
                    const QString lido = codificacao == Codificacao::Cp1252
                                             ? QString::fromUtf8(deCp1252(c[0]))
                                             : QString::fromUtf8(c[0]);
                    throw Erro(erro() +
                               QStringLiteral("CEP inválido '%1' (são oito dígitos).").arg(lido));
                }
                // Copies the field out of the line's buffers as UTF-8. While the encoding is
                // undecided the bytes are ASCII and need no conversion.
                const auto texto = [&](int k) {
                    return codificacao == Codificacao::Cp1252 ? deCp1252(c[k]) : c[k].toByteArray();
                };
                gravando([&] { insercao->insere(n, cep, texto(1), texto(2), texto(3)); });
                ++linhas;
            }
            // Wrapped like the inserts, so an error in finishing the load also names its lines.
            gravando([&] { insercao->conclui(); });
            // Thrown inside the transaction, so a file without codes does not replace a filled
            // table with an empty one.
            if (linhas == 0)
                throw Erro(QStringLiteral("O arquivo %1 não tem nenhum CEP.").arg(arquivoCsv) +
                           nadaMudou);
            // Built once after the load: faster than keeping it up to date row by row.
            db::Connection::execScript(
                kAliasRavelo, QStringLiteral("CREATE INDEX %1_Cep ON %1 (Cep);").arg(tabela));
        });
    } catch (const ErroBanco& e) {
        // A full disk gets the note that the table is unchanged and keeps its cause for the
        // caller; other database errors pass on as they are.
        if (e.causa() == ErroBanco::Causa::DiscoCheio)
            throw ErroBanco(e.mensagem() + nadaMudou, e.causa());
        throw;
    }
    // Counts inserted rows only, without the title line and blank lines.
    return linhas;
}
