#include "data/ImportacaoCep.h"

#include "Erro.h"
#include "data/MD.h"
#include "db/Connection.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>

namespace {

// Splits one CSV line at `sep`, honouring double-quoted fields.
QStringList campos(const QString& linha, QChar sep, bool* ok) {
    QStringList r;
    QString atual;
    bool aspas = false;
    for (int i = 0; i < linha.size(); ++i) {
        const QChar c = linha[i];
        if (aspas) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < linha.size() && linha[i + 1] == QLatin1Char('"')) {
                    atual += c;
                    ++i;
                } else {
                    aspas = false;
                }
            } else {
                atual += c;
            }
        } else if (c == QLatin1Char('"') && atual.trimmed().isEmpty()) {
            atual.clear();
            aspas = true;
        } else if (c == sep) {
            r << atual.trimmed();
            atual.clear();
        } else {
            atual += c;
        }
    }
    r << atual.trimmed();
    *ok = !aspas;
    return r;
}

} // namespace

int importaCep(const QString& uf, const QString& arquivoCsv) {
    static const QRegularExpression duasLetras(QStringLiteral("^[A-Z]{2}$"));
    if (!duasLetras.match(uf).hasMatch())
        throw Erro(QStringLiteral("UF inválida: '%1' (use duas letras maiúsculas).").arg(uf));
    QFile arquivo(arquivoCsv);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Erro(
            QStringLiteral("Não foi possível ler %1: %2").arg(arquivoCsv, arquivo.errorString()));
    QByteArray bytes = arquivo.readAll();
    QString texto;
    {
        QStringDecoder utf8(QStringDecoder::Utf8);
        texto = utf8.decode(bytes);
        if (utf8.hasError()) // not UTF-8: the older Windows exports are Latin-1
            texto = QString::fromLatin1(bytes);
    }
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);

    const QString tabela = QStringLiteral("Cep_") + uf;
    int linhas = 0;
    db::Connection::transaction(kAliasRavelo, [&] {
        db::Connection::execScript(
            kAliasRavelo,
            QStringLiteral("DROP TABLE IF EXISTS %1;"
                           "CREATE TABLE %1 (IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "Cep INTEGER NOT NULL, Logradouro VARCHAR(100), Bairro VARCHAR(60), "
                           "Cidade VARCHAR(60));"
                           "CREATE INDEX %1_Cep ON %1 (Cep);")
                .arg(tabela));
        QSqlQuery q(db::Connection::database(kAliasRavelo));
        if (!q.prepare(QStringLiteral(
                           "INSERT INTO %1 (Cep, Logradouro, Bairro, Cidade) VALUES (?, ?, ?, ?)")
                           .arg(tabela)))
            throw ErroBanco(q.lastError().text());
        const QStringList todas = texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        for (int n = 0; n < todas.size(); ++n) {
            const QString linha = todas[n];
            if (linha.trimmed().isEmpty())
                continue;
            const QChar sep =
                linha.count(QLatin1Char(';')) >= 3 ? QLatin1Char(';') : QLatin1Char(',');
            bool ok = false;
            QStringList c = campos(linha, sep, &ok);
            const QString erro = QStringLiteral("%1, linha %2: ").arg(arquivoCsv).arg(n + 1);
            if (!ok)
                throw Erro(erro + QStringLiteral("aspas sem fechamento."));
            if (c.size() != 4)
                throw Erro(erro +
                           QStringLiteral("esperados 4 campos (cep, logradouro, bairro, cidade), "
                                          "encontrados %1.")
                               .arg(c.size()));
            QString cep = c[0];
            cep.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
            static const QRegularExpression oitoDigitos(QStringLiteral("^\\d{8}$"));
            if (!oitoDigitos.match(cep).hasMatch()) {
                if (linhas == 0 && n == 0 &&
                    !cep.contains(QRegularExpression(QStringLiteral("\\d"))))
                    continue; // a header line
                throw Erro(erro +
                           QStringLiteral("CEP inválido '%1' (são oito dígitos).").arg(c[0]));
            }
            q.addBindValue(cep.toLongLong());
            q.addBindValue(c[1]);
            q.addBindValue(c[2]);
            q.addBindValue(c[3]);
            if (!q.exec())
                throw ErroBanco(erro + q.lastError().text());
            ++linhas;
        }
    });
    return linhas;
}
