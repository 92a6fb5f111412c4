/*
 * Writes client rows through a data set or with plain SQL, and reads the names back from an open
 * data set or straight from a database file. The file reader has a connection of its own, so it
 * sees what was committed and not what a data set still holds.
 */
#include "Registros.h"

#include "db/Connection.h"
#include "db/Query.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace registros {

int cliente(const QString& nome, const QString& fantasia, const QString& cpf, const QString& cnpj,
            const QString& tipo) {
    db::Query q;
    q.setSql({QStringLiteral("SELECT * FROM CadClientes")});
    q.open();
    q.append();
    q.fieldByName(QStringLiteral("Nome")).setString(nome);
    // An empty argument leaves its field unassigned instead of storing an empty string.
    if (!fantasia.isEmpty())
        q.fieldByName(QStringLiteral("Fantasia")).setString(fantasia);
    if (!cpf.isEmpty())
        q.fieldByName(QStringLiteral("CPF")).setString(cpf);
    if (!cnpj.isEmpty())
        q.fieldByName(QStringLiteral("CNPJ")).setString(cnpj);
    if (!tipo.isEmpty())
        q.fieldByName(QStringLiteral("Tipo")).setString(tipo);
    q.post();
    // The code is not assigned above, so it is read from the row only after the post.
    return q.fieldByName(QStringLiteral("CodCliente")).asInteger();
}

void insereCliente(const QString& nome, const QString& conexao) {
    QSqlQuery q(db::Connection::database(conexao));
    q.prepare(QStringLiteral("INSERT INTO CadClientes (Nome) VALUES (?)"));
    q.addBindValue(nome);
    // QVERIFY2 marks the test as failed but returns only from this function: the caller goes on.
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

QStringList nomes(db::Query& q) {
    if (!q.active())
        return {QStringLiteral("<fechada>")};
    QStringList r;
    for (q.first(); !q.eof(); q.next())
        r << q.fieldByName(QStringLiteral("Nome")).asString();
    q.first();
    return r;
}

QStringList nomesNoArquivo(const QString& arquivo) {
    QStringList r;
    // The path is part of the connection name, which keeps it apart from the application's
    // connections.
    const QString conexao = QStringLiteral("leitura:") + arquivo;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexao);
        db.setDatabaseName(arquivo);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(QStringLiteral("SELECT Nome FROM CadClientes ORDER BY CodCliente"), db);
            while (q.next())
                r << q.value(0).toString();
        }
    }
    // The block above ends first so that the query and the handle are destroyed: Qt warns when a
    // connection is removed while still in use.
    QSqlDatabase::removeDatabase(conexao);
    return r;
}

} // namespace registros
