/*
 * Helpers for splitting and cleaning text, verifying CPF and CNPJ digits, running another program,
 * finding postal codes and naming weekdays. The text and date helpers work only on their
 * arguments. BuscaCep leaves its result in the shared MD->Query1, so MD must exist first and the
 * next use of that query replaces the match.
 */
#include "data/Rotinas.h"

#include "Erro.h"
#include "data/MD.h"
#include "db/Connection.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

QString ExtraiCampo(int posicao, const QString& separador, const QString& texto) {
    QString t = texto;
    // Turning separators into line breaks leaves a single kind of split. With separator ";" the
    // text "a;b;" gives the items a and b, so position 3 returns empty text.
    if (!separador.isEmpty())
        t.replace(separador, QStringLiteral("\r\n"), Qt::CaseInsensitive);
    if (t.isEmpty())
        return {};
    static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
    QStringList itens = t.split(quebra);
    // A line break at the very end does not start one more, empty item.
    if (itens.size() > 1 && itens.last().isEmpty())
        itens.removeLast();
    if (posicao < 1 || posicao > itens.size())
        return {};
    return itens.at(posicao - 1);
}

namespace {

// Modulo 11 over as many values as there are weights, so valores may be longer than pesos but not
// shorter. A sum of 162 leaves 8 and gives 11 - 8 = 3; remainders 0 and 1 would give 11 and 10,
// which both become 0.
int digitoVerificador(const QVector<int>& valores, const QVector<int>& pesos) {
    int soma = 0;
    for (int i = 0; i < pesos.size(); ++i)
        soma += valores[i] * pesos[i];
    const int d = 11 - soma % 11;
    return d >= 10 ? 0 : d;
}

bool ehDigito(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

bool ValidaCPF(const QString& numero) {
    if (numero.size() < 11)
        return false;
    QVector<int> d;
    for (int i = 0; i < 11; ++i) {
        if (!ehDigito(numero[i]))
            return false;
        d << numero[i].unicode() - '0';
    }
    const int c1 = digitoVerificador(d, {10, 9, 8, 7, 6, 5, 4, 3, 2});
    // The second digit is calculated over the calculated first digit, not the typed one.
    QVector<int> d2 = d.mid(0, 9);
    d2 << c1;
    const int c2 = digitoVerificador(d2, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
    return c1 == d[9] && c2 == d[10];
}

bool ValidaCNPJ(const QString& numero) {
    if (numero.size() < 14)
        return false;
    QVector<int> d;
    for (int i = 0; i < 14; ++i) {
        const QChar c = numero[i];
        const bool letra = i < 12 && c >= QLatin1Char('A') && c <= QLatin1Char('Z');
        if (!ehDigito(c) && !letra)
            return false;
        // '0' to '9' give 0 to 9 and 'A' to 'Z' give 17 to 42, so both kinds of CNPJ share one
        // formula.
        d << c.unicode() - '0';
    }
    const int c1 = digitoVerificador(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    QVector<int> d2 = d.mid(0, 12);
    d2 << c1;
    const int c2 = digitoVerificador(d2, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    return c1 == d[12] && c2 == d[13];
}

bool SemLetras(const QString& texto) {
    for (const QChar c : texto)
        if (c.isLetter())
            return false;
    return true;
}

QString RemoveSinais(const QString& texto) {
    static const QString sinais = QStringLiteral(",;^~\u00B4`_\\.-/: ");
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto)
        if (!sinais.contains(c))
            r += c;
    return r;
}

bool ExecutaEEspera(const QString& programa, const QString& argumentos, ModoJanela modo) {
    Q_UNUSED(modo); // windows of a started program are the desktop's business here
    const QFileInfo info(programa);
    if (!info.isFile() || !info.isExecutable())
        return false;
    QProcess processo;
    processo.setProgram(info.absoluteFilePath());
    processo.setArguments(QProcess::splitCommand(argumentos));
    processo.setWorkingDirectory(info.absolutePath());
    processo.setProcessChannelMode(QProcess::ForwardedChannels);
    processo.setInputChannelMode(QProcess::ForwardedInputChannel);
    processo.start();
    if (!processo.waitForStarted(-1))
        return false;
    processo.waitForFinished(-1);
    // True says that the program started and the wait ended; its exit code is not looked at.
    return true;
}

void BuscaCep(const QString& uf, const QString& cep) {
    // Closed before the checks, so an early return or the exception below does not leave an
    // earlier match to be read as this one.
    MD->Query1.close();
    static const QRegularExpression duasLetras(QStringLiteral("^[A-Z]{2}$"));
    if (!duasLetras.match(uf).hasMatch())
        return;
    const QString tabela = QStringLiteral("Cep_") + uf;
    if (!db::Connection::tableExists(QStringLiteral("RAVELO"), tabela))
        return;
    bool ok = false;
    // Compared as a number: "01310100" becomes 1310100, while a hyphen inside or an empty text
    // throws.
    const qint64 numero = cep.trimmed().toLongLong(&ok);
    if (!ok)
        throw ErroConversao(QStringLiteral("'%1' não é um valor inteiro válido").arg(cep));
    MD->Query1.clearSql();
    MD->Query1.addSql(QStringLiteral("SELECT *"));
    MD->Query1.addSql(QStringLiteral("FROM ") + tabela);
    MD->Query1.addSql(QStringLiteral("WHERE"));
    MD->Query1.addSql(QStringLiteral("(Cep) = :Par0"));
    MD->Query1.setPar0(numero);
    MD->Query1.open();
}

QString DiaDaSemana(const QDate& data) {
    static const char* const nomes[] = {"DOMINGO", "SEGUNDA", "TERÇA", "QUARTA",
                                        "QUINTA",  "SEXTA",   "SÁBADO"};
    // QDate counts Monday as 1 and Sunday as 7; the table starts on Sunday.
    return QString::fromUtf8(nomes[data.dayOfWeek() % 7]);
}
