/*
 * Turns a MensagemEmail into the finished text of an e-mail and the envelope that carries it.
 * envelope calls monta, which writes the headers, checking the addresses it puts there, and then
 * appends either the body alone or a multipart of the body and one base64 block per attachment.
 * The text is built in memory with CRLF line ends, and nothing is kept between calls. Random parts
 * in the Message-ID and the boundary make two runs over one message differ.
 */
#include "platform/mail/MensagemMime.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QTimeZone>

#include <cstring>

namespace mime {

namespace {

// Empty text counts as printable; a tab or DEL does not.
bool soAsciiImprimivel(const QString& s) {
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// `bytes` must be a multiple of 4, because the uninitialised buffer is filled in whole 32-bit
// words: 16 gives four words and 32 hex digits.
QByteArray aleatorioHex(int bytes) {
    QByteArray b(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(b.data()), bytes / 4);
    return b.toHex();
}

// Header text must not end a line: line breaks become blanks.
QString umaLinha(QString s) {
    // The pair goes first, so that a CRLF becomes one blank and not two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// Refusing everything up to the space keeps CR and LF out, so an address cannot begin a header
// line of its own; commas and angle brackets would upset the address list syntax.
void confereEndereco(const QString& e) {
    for (QChar c : e)
        if (c.unicode() <= 0x20 || c == QLatin1Char('<') || c == QLatin1Char('>') ||
            c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('"'))
            throw ErroSmtp(QStringLiteral("Endereço de e-mail inválido: \"%1\".").arg(e));
    if (e.isEmpty() || !e.contains(QLatin1Char('@')))
        throw ErroSmtp(QStringLiteral("Endereço de e-mail inválido: \"%1\".").arg(e));
}

QByteArray nomeEEndereco(const QString& nome, const QString& endereco) {
    confereEndereco(endereco);
    if (nome.isEmpty())
        return endereco.toUtf8();
    QByteArray n;
    const QString limpo = umaLinha(nome);
    if (soAsciiImprimivel(limpo)) {
        QString q = limpo;
        // Backslashes are doubled before quotes are escaped; the other way round, the backslashes
        // added for the quotes would be doubled too.
        q.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        q.replace(QLatin1Char('"'), QLatin1String("\\\""));
        n = '"' + q.toUtf8() + '"';
    } else {
        n = palavraCodificada(limpo);
    }
    return n + " <" + endereco.toUtf8() + '>';
}

QByteArray base64EmLinhas(const QByteArray& dados) {
    const QByteArray b = dados.toBase64();
    QByteArray saida;
    // Room for a CRLF per line: 100 base64 characters make lines of 76 and 24, and 100 + 2 + 2
    // bytes are reserved and used.
    saida.reserve(b.size() + b.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76) {
        saida.append(b.constData() + i, std::min<qsizetype>(76, b.size() - i));
        saida.append("\r\n", 2);
    }
    return saida;
}

// RFC 2231 value: UTF-8''percent-encoded.
QByteArray parametroEstendido(const QString& valor) {
    QByteArray saida = "UTF-8''";
    for (unsigned char c : valor.toUtf8()) {
        // strchr also matches the terminating zero of its string, hence the separate test for a
        // zero byte. Other bytes become %XX, so "é" gives %C3%A9.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            (c != 0 && std::strchr("!#$&+-.^_`|~", c)))
            saida += char(c);
        else
            saida += '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
    }
    return saida;
}

QByteArray parteAnexo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível ler o anexo \"%1\": %2")
                       .arg(caminho, f.errorString()));
    const QByteArray conteudo = f.readAll();
    const QString nome = umaLinha(QFileInfo(caminho).fileName());
    // The type follows from the file name alone; the contents play no part in it.
    QString tipo = QMimeDatabase().mimeTypeForFile(caminho, QMimeDatabase::MatchExtension).name();
    if (tipo.isEmpty() || tipo == QLatin1String("application/x-zerosize"))
        tipo = QStringLiteral("application/octet-stream");
    QByteArray h;
    const bool simples = soAsciiImprimivel(nome) && !nome.contains(QLatin1Char('"')) &&
                         !nome.contains(QLatin1Char('\\'));
    if (simples) {
        h += "Content-Type: " + tipo.toUtf8() + "; name=\"" + nome.toUtf8() + "\"\r\n";
        h += "Content-Disposition: attachment; filename=\"" + nome.toUtf8() + "\"\r\n";
    } else {
        // The encoded-word name is for older readers; RFC 2231 is the standard form.
        h +=
            "Content-Type: " + tipo.toUtf8() + ";\r\n name=\"" + palavraCodificada(nome) + "\"\r\n";
        h += "Content-Disposition: attachment;\r\n filename*=" + parametroEstendido(nome) + "\r\n";
    }
    h += "Content-Transfer-Encoding: base64\r\n\r\n";
    return h + base64EmLinhas(conteudo);
}

QByteArray listaEnderecos(const QStringList& enderecos) {
    QByteArray saida;
    for (const QString& e : enderecos) {
        confereEndereco(e);
        // The blank after the line break marks a continuation, so the folded list remains one
        // header.
        if (!saida.isEmpty())
            saida += ",\r\n ";
        saida += e.toUtf8();
    }
    return saida;
}

} // namespace

QByteArray palavraCodificada(const QString& texto) {
    const QString limpo = umaLinha(texto);
    // Plain text goes out as one unfolded line, so the 900 limit keeps it under the 998 characters
    // RFC 5322 allows. Text holding "=?" is encoded too, since a reader could take it for an
    // encoded-word.
    if (soAsciiImprimivel(limpo) && limpo.size() <= 900 && !limpo.contains(QLatin1String("=?")))
        return limpo.toUtf8();
    // Encoded-words of at most 75 characters, never cutting a character apart.
    QByteArray saida;
    QByteArray pedaco;
    auto fecha = [&] {
        if (pedaco.isEmpty())
            return;
        // Readers drop the white space between neighbouring encoded-words, so this fold adds no
        // blank to the text.
        if (!saida.isEmpty())
            saida += "\r\n ";
        saida += "=?UTF-8?B?" + pedaco.toBase64() + "?=";
        pedaco.clear();
    };
    for (qsizetype i = 0; i < limpo.size();) {
        // A surrogate pair is converted as one unit, since neither half has a UTF-8 form of its
        // own.
        const qsizetype n = limpo.at(i).isHighSurrogate() && i + 1 < limpo.size() ? 2 : 1;
        const QByteArray ch = limpo.mid(i, n).toUtf8();
        // Thirty "é" are 60 bytes: the first word closes at 44, as two more would make 46, and the
        // second takes the other 16. A full word has 60 characters plus 12 of framing, 72 in all.
        if (pedaco.size() + ch.size() > 45) // 45 bytes are 60 base64 characters
            fecha();
        pedaco += ch;
        i += n;
    }
    fecha();
    return saida;
}

QByteArray quotedPrintable(const QByteArray& utf8) {
    // Line ends of any kind become CRLF; each line is encoded on its own.
    QByteArray normal = utf8;
    // CRLF is reduced first, or the next replacement would turn each pair into two line breaks.
    normal.replace("\r\n", "\n");
    normal.replace('\r', '\n');
    const QList<QByteArray> linhas = normal.split('\n');
    QByteArray saida;
    saida.reserve(utf8.size() * 3 / 2 + 16);
    for (qsizetype l = 0; l < linhas.size(); ++l) {
        const QByteArray& linha = linhas[l];
        QByteArray atual;
        for (qsizetype i = 0; i < linha.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(linha[i]);
            const bool ultimo = i + 1 == linha.size();
            QByteArray t;
            // A blank or tab at the end of a line is written as =20 or =09, because mail transport
            // may strip trailing white space.
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !ultimo))
                t = QByteArray(1, char(c));
            else
                t = '=' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
            // Stopping at 75 leaves room for the "=" of the soft break, which makes 76. `t` is
            // added whole, so an =XX group is never split across lines.
            if (atual.size() + t.size() > 75) {
                saida += atual + "=\r\n";
                atual.clear();
            }
            atual += t;
        }
        saida += atual;
        if (l + 1 < linhas.size())
            saida += "\r\n";
    }
    // The closing CRLF lets a boundary that follows start on its own line; an empty body yields
    // just this CRLF.
    return saida + "\r\n";
}

// The names are fixed English ones, as the format demands in any locale. `data` must be valid:
// days and months count from 1, hence the minus one in each index.
QByteArray dataRfc5322(const QDateTime& data) {
    static const char* dias[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* meses[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = data.date();
    const QTime t = data.time();
    const int desvio = data.offsetFromUtc() / 60;
    // The sign is written apart from the digits. An offset of -210 minutes gives '-', then 210 /
    // 60 = 03 and 210 % 60 = 30, so "-0330".
    const int absDesvio = std::abs(desvio);
    return QByteArray(dias[d.dayOfWeek() - 1]) + ", " + QByteArray::number(d.day()) + ' ' +
           meses[d.month() - 1] + ' ' + QByteArray::number(d.year()) + ' ' +
           t.toString(QStringLiteral("HH:mm:ss")).toLatin1() + ' ' + (desvio < 0 ? '-' : '+') +
           QByteArray::number(absDesvio / 60).rightJustified(2, '0') +
           QByteArray::number(absDesvio % 60).rightJustified(2, '0');
}

QByteArray monta(const MensagemEmail& m, const QDateTime& data) {
    // Blind copies alone are not enough, as the To header needs an address.
    if (m.para.isEmpty())
        throw ErroSmtp(QStringLiteral("A mensagem não tem destinatário."));
    // The domain is taken before the address is checked, but the From line below throws on a bad
    // one before the domain reaches Message-ID.
    QByteArray dominio = m.remetente.section(QLatin1Char('@'), 1).toUtf8();
    if (dominio.isEmpty())
        dominio = "localhost";
    QByteArray h;
    h += "Date: " + dataRfc5322(data) + "\r\n";
    h += "From: " + nomeEEndereco(m.nomeRemetente, m.remetente) + "\r\n";
    h += "To: " + listaEnderecos(m.para) + "\r\n";
    h += "Subject: " + palavraCodificada(m.assunto) + "\r\n";
    h += "Message-ID: <" + aleatorioHex(16) + '.' + QByteArray::number(data.toMSecsSinceEpoch()) +
         '@' + dominio + ">\r\n";
    h += "MIME-Version: 1.0\r\n";

    // This block begins with its own content headers, so it can follow the main headers directly
    // or stand behind a boundary as the first part.
    const QByteArray textoCorpo = "Content-Type: text/plain; charset=UTF-8\r\n"
                                  "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
                                  quotedPrintable(m.corpo.toUtf8());
    if (m.anexos.isEmpty())
        return h + textoCorpo;

    // "=_" cannot occur in the encoded contents: quoted-printable follows '=' with hex digits or a
    // line break, and base64 uses it only as final padding.
    const QByteArray limite = "=_Ravelo_" + aleatorioHex(12);
    QList<QByteArray> partes;
    qsizetype tamanho = 0;
    for (const QString& a : m.anexos) {
        partes << parteAnexo(a);
        tamanho += partes.last().size() + limite.size() + 8;
    }
    QByteArray corpo;
    corpo.reserve(h.size() + textoCorpo.size() + tamanho + 256);
    corpo += h;
    corpo += "Content-Type: multipart/mixed; boundary=\"" + limite + "\"\r\n\r\n";
    corpo += "This is a multi-part message in MIME format.\r\n";
    corpo += "--" + limite + "\r\n" + textoCorpo;
    for (const QByteArray& p : partes) {
        corpo += "--" + limite + "\r\n";
        corpo += p;
    }
    // The two extra hyphens mark the end of the last part.
    corpo += "--" + limite + "--\r\n";
    return corpo;
}

EnvelopeSmtp envelope(const MensagemEmail& m, const QDateTime& data) {
    EnvelopeSmtp e;
    e.remetente = m.remetente;
    e.destinatarios = m.para + m.copiaOculta;
    // monta throws on a bad header address or an unreadable attachment, so the caller gets a
    // complete envelope or none.
    e.dados = monta(m, data);
    return e;
}

} // namespace mime
