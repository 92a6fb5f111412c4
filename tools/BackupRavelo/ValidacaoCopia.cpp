/*
 * Decides whether a SQLite file is a Ravelo database by comparing its tables with a reference that
 * the program's own migration scripts build in memory. The schema version is read first, since it
 * selects which scripts to run; then each reference table must be found in the file with an equal
 * set of column names. SQLite errors while opening or querying become the same refusal for the
 * user, with SQLite's own text as the detail.
 */
#include "ValidacaoCopia.h"

#include "Motivo.h"

#include <QMap>
#include <QSet>
#include <QUrl>
#include <sqlite3.h>

#include <memory>

namespace backupravelo {

namespace {

struct FechaBanco {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Banco = std::unique_ptr<sqlite3, FechaBanco>;

const QString kNaoEhRavelo = QStringLiteral(
    "O arquivo escolhido não é uma cópia do banco de dados do Ravelo; a restauração foi "
    "recusada e o banco atual continua em uso.");

// SQLite usually returns a handle even when opening fails, so it is given an owner before the
// result is tested; a null one means memory ran out. SQLITE_OPEN_URI lets the name carry
// parameters.
Banco abre(const QByteArray& nome, int modos) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(nome.constData(), &db, modos | SQLITE_OPEN_URI, nullptr);
    Banco banco(db);
    if (rc != SQLITE_OK)
        throw falha(kNaoEhRavelo, QString::fromUtf8(db ? sqlite3_errmsg(db) : "sem memória"));
    return banco;
}

// Rows of a statement, each row its columns as text.
QList<QStringList> linhas(sqlite3* db, const QString& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        throw falha(kNaoEhRavelo, QString::fromUtf8(sqlite3_errmsg(db)));
    QList<QStringList> r;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QStringList l;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            l << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
        r << l;
    }
    sqlite3_finalize(st);
    // The loop also ends on an error such as a damaged page; only SQLITE_DONE means that the rows
    // are complete.
    if (rc != SQLITE_DONE)
        throw falha(kNaoEhRavelo, QString::fromUtf8(sqlite3_errmsg(db)));
    return r;
}

// Each ordinary table and the set of its column names.
QMap<QString, QSet<QString>> tabelas(sqlite3* db) {
    QMap<QString, QSet<QString>> r;
    // The underscore is a wildcard in LIKE, hence the escape: only names that really start with
    // "sqlite_" are left out.
    for (const QStringList& t :
         linhas(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                   "name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"))) {
        QSet<QString> colunas;
        // The table name comes from the file and goes inside a quoted literal, so its single
        // quotes are doubled.
        for (const QStringList& c :
             linhas(db, QStringLiteral("SELECT name FROM pragma_table_info('%1')")
                            .arg(QString(t[0]).replace(QLatin1Char('\''), QStringLiteral("''")))))
            colunas.insert(c[0]);
        r.insert(t[0], colunas);
    }
    return r;
}

} // namespace

void confereBancoRavelo(const QString& arquivo, const db::Migrations& migracoes) {
    // The encoded URL keeps a "?" or "#" in the path from being taken for the start of the
    // parameters. With immutable=1 SQLite takes no locks and ignores any WAL file, so the file
    // must be complete by itself and must not change during the check.
    Banco copia = abre(QUrl::fromLocalFile(arquivo).toEncoded() + "?mode=ro&immutable=1",
                       SQLITE_OPEN_READONLY);
    const QMap<QString, QSet<QString>> daCopia = tabelas(copia.get());
    if (!daCopia.contains(QStringLiteral("VersaoEsquema")))
        throw falha(kNaoEhRavelo,
                    QStringLiteral("%1 não tem a tabela VersaoEsquema.").arg(arquivo));
    const QList<QStringList> v =
        linhas(copia.get(), QStringLiteral("SELECT COALESCE(MAX(Versao), 0) FROM VersaoEsquema"));
    const int versao = v.isEmpty() ? 0 : v[0][0].toInt();
    // The last migration is taken as the highest, so the list must be in ascending order of
    // number.
    const int conhecida = migracoes.isEmpty() ? 0 : migracoes.last().number;
    if (versao <= 0)
        throw falha(kNaoEhRavelo,
                    QStringLiteral("%1 não registra versão de esquema.").arg(arquivo));
    // Tested before the tables are compared, so that a newer copy gets the advice to update.
    if (versao > conhecida)
        throw falha(QStringLiteral("A cópia foi feita por uma versão mais nova do Ravelo "
                                   "(esquema %1; esta versão conhece até o esquema %2). Atualize "
                                   "o Ravelo antes de restaurá-la; o banco atual continua em uso.")
                        .arg(versao)
                        .arg(conhecida),
                    QStringLiteral("VersaoEsquema %1 em %2.").arg(versao).arg(arquivo));

    // What the scripts up to that version make, built in memory.
    Banco referencia = abre(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // Created ahead of the scripts, so the reference has this table whatever they do; its columns
    // are compared like the others.
    QString script = QStringLiteral(
        "CREATE TABLE IF NOT EXISTS VersaoEsquema (Versao INTEGER NOT NULL PRIMARY KEY);");
    // A copy at version 3 is measured against scripts 1 to 3 even if the program knows 5. The
    // newline before the semicolon ends a trailing line comment, and the semicolon closes a script
    // that lacks one.
    for (const db::Migration& m : migracoes)
        if (m.number <= versao)
            script += m.script + QStringLiteral("\n;\n");
    char* erro = nullptr;
    if (sqlite3_exec(referencia.get(), script.toUtf8().constData(), nullptr, nullptr, &erro) !=
        SQLITE_OK) {
        const QString texto = QString::fromUtf8(erro ? erro : "");
        sqlite3_free(erro);
        // A plain Erro, not kNaoEhRavelo: the scripts failed here, which says nothing about the
        // copy.
        throw Erro(QStringLiteral("O esquema de referência não pôde ser montado: %1").arg(texto));
    }
    const QMap<QString, QSet<QString>> esperadas = tabelas(referencia.get());
    for (auto t = esperadas.cbegin(); t != esperadas.cend(); ++t) {
        const auto achada = daCopia.constFind(t.key());
        if (achada == daCopia.cend())
            throw falha(kNaoEhRavelo,
                        QStringLiteral("Falta a tabela %1 em %2.").arg(t.key(), arquivo));
        // Sets are compared, so column order does not matter, but one column more or less refuses
        // the file. Types and constraints are not looked at.
        if (*achada != t.value())
            throw falha(kNaoEhRavelo,
                        QStringLiteral("A tabela %1 de %2 não tem as colunas do Ravelo.")
                            .arg(t.key(), arquivo));
    }
}

} // namespace backupravelo
