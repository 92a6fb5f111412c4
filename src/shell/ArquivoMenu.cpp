#include "shell/ArquivoMenu.h"

#include "Windows1252.h"

#include <QFile>
#include <QStringDecoder>

QString decodificaMenu(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d.decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d.decode(bytes.mid(2));
    }
    // Without a byte-order mark: UTF-8 when the bytes are valid UTF-8,
    // otherwise a Windows-1252 file from the server (the firm's Portuguese
    // texts), whatever the machine's own locale.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = utf8.decode(bytes);
    if (!utf8.hasError())
        return texto;
    return windows1252::decodifica(bytes);
}

LeituraMenu interpretaMenu(const QString& texto) {
    LeituraMenu r;
    QString t = texto;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList linhas = t.split(QLatin1Char('\n'));
    // A final line break ends the last line; it does not start an empty one.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();

    int nivelAnterior = -1; // tree depth of the node made from the previous line
    for (const QString& linha : std::as_const(linhas)) {
        int nivel = 0;
        while (nivel < linha.size() &&
               (linha[nivel] == QLatin1Char('\t') || linha[nivel] == QLatin1Char(' ')))
            ++nivel;
        const QString resto = linha.mid(nivel);
        if (nivelAnterior < 0) {
            nivel = 0; // the first line is a root node whatever its indentation
        } else if (nivel > nivelAnterior + 1) {
            r.erro = QStringLiteral("Invalid level (%1) for item \"%2\"").arg(nivel).arg(resto);
            return r;
        }
        r.nos.append({nivel, resto});
        nivelAnterior = nivel;
    }
    return r;
}

ArquivoMenu leArquivoMenu(const QString& caminho) {
    ArquivoMenu a;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        a.leitura.erro = QStringLiteral("Não foi possível abrir o arquivo de menu \"%1\": %2")
                             .arg(caminho, f.errorString());
        return a;
    }
    a.lido = true;
    a.leitura = interpretaMenu(decodificaMenu(f.readAll()));
    return a;
}
