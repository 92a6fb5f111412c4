/*
 * Copies the tables of a Ravelo SQLite file into an empty PostgreSQL database, reading from one
 * transaction and writing in another, so that the rows arrive together or not at all. The server
 * is migrated before its transaction begins; then come the locks and the test for emptiness, the
 * match of tables and columns, the rows, the identity sequences and the commit. An error thrown on
 * the way unwinds to Conexoes, whose destructor closes both connections and so drops the
 * uncommitted rows.
 */
#include "CopiaParaPostgresql.h"

#include "Erro.h"
#include "data/postgresql/ConexaoPostgresql.h"
#include "data/postgresql/MigracoesPostgresql.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <algorithm>

namespace migrapostgresql {

namespace {

// The numbers a table takes from its identity key on insert: the sequence
// must also pass the highest of them, or a new row's number would meet one
// the file gave by hand.
const QMap<QString, QString> kNumerosDaChave{
    {QStringLiteral("cadclientes"), QStringLiteral("codcliente")},
    {QStringLiteral("orcamento"), QStringLiteral("numeroorc")}};

// The two connections, removed however the copy ends.
class Conexoes {
public:
    // Qt keeps connections in one table by name and replaces one added under a name in use; the
    // random part keeps two copies in the same process apart.
    Conexoes()
        : origem(QStringLiteral("migra-origem-") + QUuid::createUuid().toString()),
          destino(QStringLiteral("migra-destino-") + QUuid::createUuid().toString()) {}
    ~Conexoes() {
        for (const QString& nome : {origem, destino})
            if (QSqlDatabase::contains(nome)) {
                {
                    // This handle must be gone before removeDatabase, which otherwise warns that
                    // the connection is still in use; hence the inner block. The false keeps the
                    // lookup from opening a closed connection.
                    QSqlDatabase banco = QSqlDatabase::database(nome, false);
                    // Closing ends an open transaction without keeping it.
                    banco.close();
                }
                QSqlDatabase::removeDatabase(nome);
            }
    }
    Conexoes(const Conexoes&) = delete;
    Conexoes& operator=(const Conexoes&) = delete;
    const QString origem;
    const QString destino;
};

// Runs one statement and throws with its text on failure; `lado` names the side for the message.
// Forward-only must be set before exec and spares Qt from caching rows, which matters for large
// tables.
QSqlQuery executa(QSqlDatabase& banco, const QString& sql, const QString& lado) {
    QSqlQuery q(banco);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw ErroBanco(QStringLiteral("Falha ao ler ou gravar %1.\n%2\n%3")
                            .arg(lado, q.lastError().text(), sql));
    return q;
}

// The file's tables that hold derived data only: its text indexes with their
// shadow tables, the trigram counts and their table of numbers, and the
// schema version, which the server keeps its own.
bool soDoArquivo(const QString& tabela, const QSet<QString>& virtuais) {
    // The names in `virtuais` must already be in lower case, as only the table's name is lowered
    // here.
    const QString t = tabela.toLower();
    if (t.startsWith(u"sqlite_") || t == u"numeros" || t == u"versaoesquema" ||
        t.endsWith(u"trigramas"))
        return true;
    // With a virtual table "textos", "textos_data" is taken for one of its shadow tables, while
    // "textosx" is not.
    for (const QString& v : virtuais)
        if (t == v || t.startsWith(v + u'_'))
            return true;
    return false;
}

QSqlDatabase abreArquivo(const QString& arquivo, const QString& nome) {
    // Tested apart from opening, so that a wrong path gets a message of its own.
    if (!QFileInfo(arquivo).isFile())
        throw ErroBanco(QStringLiteral("O arquivo %1 não existe.").arg(arquivo));
    QSqlDatabase banco = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
    banco.setDatabaseName(arquivo);
    // The source is never written; a lock held by another program is waited for up to 5000 ms.
    banco.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!banco.open())
        throw ErroBanco(QStringLiteral("Não foi possível abrir o arquivo %1.\n%2")
                            .arg(arquivo, banco.lastError().text()));
    return banco;
}

} // namespace

Contagens copiaParaPostgresql(const QString& arquivo, const QString& conexao) {
    // Declared before the handles and queries so that it is destroyed after them, when the
    // connections can be removed.
    Conexoes conexoes;
    const QString doArquivo = QStringLiteral("o arquivo %1").arg(arquivo);
    const QString doServidor = QStringLiteral("o servidor PostgreSQL");
    QSqlDatabase origem = abreArquivo(arquivo, conexoes.origem);
    // One read transaction: the rows as they were at one moment.
    if (!origem.transaction())
        throw ErroBanco(QStringLiteral("Não foi possível ler o arquivo %1.\n%2")
                            .arg(arquivo, origem.lastError().text()));

    QStringList tabelas;
    QSet<QString> virtuais;
    {
        QSqlQuery q = executa(origem,
                              QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = "
                                             "'table' ORDER BY name"),
                              doArquivo);
        while (q.next()) {
            // SQLite lists virtual tables under type 'table' as well; only the stored statement
            // tells them apart.
            if (q.value(1).toString().startsWith(u"CREATE VIRTUAL", Qt::CaseInsensitive))
                virtuais << q.value(0).toString().toLower();
            else
                tabelas << q.value(0).toString();
        }
    }
    const auto temVersao = std::any_of(tabelas.begin(), tabelas.end(), [](const QString& t) {
        return t.compare(u"VersaoEsquema", Qt::CaseInsensitive) == 0;
    });
    if (!temVersao)
        throw ErroBanco(QStringLiteral("O arquivo %1 não é um banco do Ravelo.").arg(arquivo));
    // Must come after the test for VersaoEsquema, since soDoArquivo takes that table out of the
    // list too.
    tabelas.erase(std::remove_if(tabelas.begin(), tabelas.end(),
                                 [&](const QString& t) { return soDoArquivo(t, virtuais); }),
                  tabelas.end());
    int versaoArquivo = 0;
    {
        QSqlQuery q =
            executa(origem, QStringLiteral("SELECT COALESCE(MAX(Versao), 0) FROM VersaoEsquema"),
                    doArquivo);
        if (q.next())
            versaoArquivo = q.value(0).toInt();
    }
    QMap<QString, qint64> sequenciasArquivo; // the highest key each table ever gave
    {
        // SQLite creates sqlite_sequence with the first AUTOINCREMENT table, so the file must have
        // at least one. Deleting rows does not lower its numbers.
        QSqlQuery q =
            executa(origem, QStringLiteral("SELECT name, seq FROM sqlite_sequence"), doArquivo);
        while (q.next())
            sequenciasArquivo.insert(q.value(0).toString().toLower(), q.value(1).toLongLong());
    }

    QSqlDatabase destino = postgresql::abreConexao(conexoes.destino, conexao);
    // Migrated first, so that the tables exist and the version compared below is the one after
    // migration.
    postgresql::migra(destino, postgresql::migracoes());
    const int versaoServidor = postgresql::versaoEsquema(destino);
    // An older file passes: a file at schema 5 may go to a server at 7, and columns only the
    // server has are left out of the INSERT and take their defaults.
    if (versaoArquivo > versaoServidor)
        throw ErroBanco(QStringLiteral("O arquivo %1 é de uma versão mais nova do Ravelo (esquema "
                                       "%2) que a deste programa (esquema %3).")
                            .arg(arquivo)
                            .arg(versaoArquivo)
                            .arg(versaoServidor));
    if (!destino.transaction())
        throw ErroBanco(QStringLiteral("Não foi possível iniciar a transação no servidor.\n%1")
                            .arg(destino.lastError().text()));

    // The server's tables and columns, in lower case as it keeps them.
    QMap<QString, QSet<QString>> colunasServidor;
    {
        QSqlQuery q = executa(destino,
                              QStringLiteral("SELECT table_name, column_name FROM "
                                             "information_schema.columns WHERE table_schema = "
                                             "'public' AND table_name <> 'versaoesquema'"),
                              doServidor);
        while (q.next())
            colunasServidor[q.value(0).toString()] << q.value(1).toString();
    }
    // No workstation writes while the copy runs; then none may hold a row.
    for (auto it = colunasServidor.cbegin(); it != colunasServidor.cend(); ++it) {
        // EXCLUSIVE still lets others read, and the lock lasts until the transaction ends. Locking
        // before looking leaves no gap in which a row could slip in after the test.
        executa(destino, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(it.key()),
                doServidor);
        QSqlQuery q = executa(
            destino, QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(it.key()), doServidor);
        if (q.next() && q.value(0).toBool())
            throw ErroBanco(QStringLiteral("O banco do servidor já tem dados (tabela %1): a cópia "
                                           "só é feita para um banco vazio.")
                                .arg(it.key()));
    }

    // Every table and column of the file must have its place on the server.
    QMap<QString, QStringList> colunasArquivo;
    // The whole file is matched before the first INSERT, so a missing table or column is reported
    // before any row has been sent.
    for (const QString& t : tabelas) {
        if (!colunasServidor.contains(t.toLower()))
            throw ErroBanco(
                QStringLiteral("A tabela %1 do arquivo não existe no servidor.").arg(t));
        QSqlQuery q =
            executa(origem, QStringLiteral("PRAGMA table_info(\"%1\")").arg(t), doArquivo);
        while (q.next()) {
            const QString coluna = q.value(1).toString();
            if (!colunasServidor[t.toLower()].contains(coluna.toLower()))
                throw ErroBanco(QStringLiteral("A coluna %1 da tabela %2 do arquivo não existe "
                                               "no servidor.")
                                    .arg(coluna, t));
            // The file's spelling and order are kept: the same list builds the SELECT and the
            // INSERT, and so pairs each value with its placeholder.
            colunasArquivo[t] << coluna;
        }
    }

    Contagens contagens;
    for (const QString& t : tabelas) {
        const QStringList& colunas = colunasArquivo[t];
        QStringList citadas, marcas;
        for (const QString& c : colunas) {
            citadas << QStringLiteral("\"%1\"").arg(c);
            marcas << QStringLiteral("?");
        }
        QSqlQuery insere(destino);
        // Names are quoted for SQLite but not here: PostgreSQL folds unquoted names to lower case,
        // so IdRegistro finds idregistro, while a quoted one would not.
        if (!insere.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(t, colunas.join(u", "), marcas.join(u", "))))
            throw ErroBanco(QStringLiteral("O servidor recusou a tabela %1.\n%2")
                                .arg(t, insere.lastError().text()));
        QSqlQuery le = executa(
            origem,
            QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid").arg(citadas.join(u", "), t),
            doArquivo);
        // Serves the error message only; it is -1 in a table without that column.
        const int chave = colunas.indexOf(QStringLiteral("IdRegistro"));
        qint64 linhas = 0;
        while (le.next()) {
            // Values are bound by position, and each exec makes addBindValue start again at the
            // first placeholder.
            for (int i = 0; i < colunas.size(); ++i)
                insere.addBindValue(le.value(i));
            if (!insere.exec()) {
                // A row is named by its key or, failing that, by its place: `linhas` counts the
                // accepted ones, so a refusal after 4 rows reports linha 5.
                const ErroBanco erro(
                    QStringLiteral("O servidor recusou uma linha da tabela %1 (%2).\n%3")
                        .arg(t,
                             chave >= 0
                                 ? QStringLiteral("IdRegistro %1").arg(le.value(chave).toString())
                                 : QStringLiteral("linha %1").arg(linhas + 1),
                             insere.lastError().text()));
                // Before the statement goes, which the aborted transaction would refuse.
                destino.rollback();
                throw erro;
            }
            ++linhas;
        }
        // next() returns false both at the end and on a read error; without this test a table cut
        // short would be committed as complete.
        if (le.lastError().isValid())
            throw ErroBanco(QStringLiteral("Falha ao ler a tabela %1 do arquivo.\n%2")
                                .arg(t, le.lastError().text()));
        contagens.append({t, linhas});
    }

    // Each identity sequence past every key copied and every key the file
    // ever gave (a deleted row's too), and past the numbers taken from it.
    for (auto it = colunasServidor.cbegin(); it != colunasServidor.cend(); ++it) {
        if (!it.value().contains(QStringLiteral("idregistro")))
            continue;
        // Empty for a table not in kNumerosDaChave, which then adds no third term.
        const QString numero = kNumerosDaChave.value(it.key());
        // GREATEST skips nulls in PostgreSQL, so the MAX of an empty table does no harm. With 120
        // from the file's sequence, 118 as the highest key and 300 as the highest codcliente, the
        // result is 300 and the next insert gets 301.
        QString maior = QStringLiteral("SELECT GREATEST(%1, (SELECT MAX(idregistro) FROM %2)")
                            .arg(sequenciasArquivo.value(it.key(), 0))
                            .arg(it.key());
        if (!numero.isEmpty())
            maior += QStringLiteral(", (SELECT MAX(%1) FROM %2)").arg(numero, it.key());
        maior += u')';
        QSqlQuery q = executa(destino, maior, doServidor);
        const qint64 valor = q.next() ? q.value(0).toLongLong() : 0;
        // Zero means that the table never gave a key; its sequence stays as it is, as setval
        // refuses a value below the minimum, 1 by default. A rollback does not undo setval, so it
        // runs only once every row has been accepted.
        if (valor > 0)
            executa(destino,
                    QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'idregistro'), %2)")
                        .arg(it.key())
                        .arg(valor),
                    doServidor);
    }

    // Until this succeeds other connections see none of the rows, and the counts are returned only
    // afterwards.
    if (!destino.commit())
        throw ErroBanco(QStringLiteral("O servidor PostgreSQL não confirmou a cópia.\n%1")
                            .arg(destino.lastError().text()));
    return contagens;
}

} // namespace migrapostgresql
