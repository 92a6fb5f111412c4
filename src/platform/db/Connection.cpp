#include "db/Connection.h"

#include "ArquivosPrivados.h"
#include "Erro.h"
#include "db/Catalogo.h"
#include "db/Dialeto.h"
#include "db/ErroPostgresql.h"
#include "db/ErroSqlite.h"
#include "db/RestauracaoPendente.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <map>
#include <memory>
#include <sqlite3.h>

namespace db {

namespace {

QHash<QString, QString>& aliasFolders() {
    static QHash<QString, QString> folders;
    return folders;
}

// Each open connection's catalogue, dropped with the connection.
std::map<QString, std::unique_ptr<Catalogo>>& catalogues() {
    static std::map<QString, std::unique_ptr<Catalogo>> all;
    return all;
}

QString freeName(const QString& path) {
    return QStringLiteral("free:") + QFileInfo(path).absoluteFilePath();
}

void pragma(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw erroSqlite(q);
}

QSqlDatabase openFile(const QString& name, const QString& file) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        const ErroBanco e = erroSqlite(db.lastError(), file);
        const QString why = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        if (e.causa() != ErroBanco::Causa::Outra)
            throw e;
        throw ErroBanco(
            QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(file, why));
    }
    return db;
}

// A new database file is made whole under a temporary name and then put in
// place, so an interrupted creation never leaves an empty file at the
// database's path (an empty file there is refused as unusable). The file is
// owner-only; the engine gives its journal files the same permissions.
void createDatabaseFile(const QString& file) {
    const QString temp = file + QStringLiteral(".criando");
    for (const char* companion : {"", "-wal", "-shm", "-journal"})
        QFile::remove(temp + QLatin1String(companion)); // left by an interrupted creation
    const QString why = criaArquivoPrivado(temp);
    if (!why.isEmpty())
        throw ErroBanco(
            QStringLiteral("Não foi possível criar o banco de dados %1: %2").arg(file, why));
    const QString name = QStringLiteral("criando:") + file;
    try {
        QSqlDatabase db = openFile(name, temp);
        pragma(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        pragma(db, QStringLiteral("CREATE TABLE IF NOT EXISTS VersaoEsquema "
                                  "(Versao INTEGER NOT NULL PRIMARY KEY)"));
        db.close();
    } catch (const ErroBanco& e) {
        QSqlDatabase::removeDatabase(name);
        QFile::remove(temp);
        throw ErroBanco(QString(e.mensagem()).replace(temp, file), e.causa());
    }
    QSqlDatabase::removeDatabase(name);
    if (!QFile::rename(temp, file)) {
        QFile::remove(temp);
        throw ErroBanco(QStringLiteral("Não foi possível criar o banco de dados %1.").arg(file));
    }
}

void dropConnection(const QString& name) {
    esqueceComandos(name); // before the database they were prepared on goes
    catalogues().erase(name);
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

QString Connection::databaseFile(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("Ravelo.sqlite"));
}

void Connection::openAlias(const QString& alias, const QString& folder,
                           const Migrations& migrations) {
    if (isOpen(alias))
        closeAlias(alias);
    const QString file = databaseFile(folder);
    if (!criaPastaPrivada(folder))
        throw ErroBanco(
            QStringLiteral("Não foi possível criar a pasta do banco de dados %1.").arg(folder));
    // A restore cut short between its renames is finished first: its data
    // would otherwise sit under another name while a new empty file is made.
    restauracao::recupera(folder);
    const QFileInfo info(file);
    // The engine writes its journal files beside the database: a folder that
    // cannot be written is reported as such, not blamed on the file.
    if (!QFileInfo(folder).isWritable())
        throw ErroBanco(QStringLiteral("O banco de dados %1 não pode ser usado: a pasta %2 é "
                                       "somente leitura.")
                            .arg(file, QDir::toNativeSeparators(folder)),
                        ErroBanco::Causa::SomenteLeitura);
    if (info.exists() && !info.isFile())
        throw ErroBanco(
            QStringLiteral("O banco de dados %1 não é um arquivo utilizável.").arg(file));
    if (info.exists() && !info.isReadable())
        throw ErroBanco(
            QStringLiteral("Não foi possível abrir o banco de dados %1: sem acesso ao arquivo.")
                .arg(file),
            ErroBanco::Causa::SemAcesso);
    if (info.exists() && !info.isWritable())
        throw ErroBanco(
            QStringLiteral("O banco de dados %1 não pode ser gravado: o arquivo é somente leitura.")
                .arg(file),
            ErroBanco::Causa::SomenteLeitura);
    // The engine would take an empty file for a new database: the user would
    // see no clients and no warning.
    if (info.exists() && info.size() == 0)
        throw ErroBanco(QStringLiteral("O arquivo %1 está vazio (0 bytes) e não é um banco de "
                                       "dados utilizável. Ele foi mantido como está; restaure a "
                                       "última cópia de segurança.")
                            .arg(file),
                        ErroBanco::Causa::Danificado);
    if (!info.exists()) {
        const QStringList aside = restauracao::afastados(folder);
        if (!aside.isEmpty())
            throw ErroBanco(
                QStringLiteral("O banco de dados %1 não existe, mas a pasta guarda o banco que "
                               "uma restauração pôs de lado (%2). Nenhum banco novo foi criado, "
                               "para que os dados não pareçam perdidos: restaure a cópia "
                               "desejada com o BackupRavelo ou devolva esse arquivo ao nome "
                               "Ravelo.sqlite.")
                    .arg(file, aside.last()));
        createDatabaseFile(file);
    }

    QSqlDatabase db = openFile(alias, file);
    try {
        // Reading the schema fails at once on a file that is not a database.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"))) {
            const ErroBanco e = erroSqlite(probe);
            if (e.causa() != ErroBanco::Causa::Outra)
                throw e;
            throw ErroBanco(QStringLiteral("O arquivo %1 não é um banco de dados utilizável: %2")
                                .arg(file, probe.lastError().text()));
        }
        probe.finish();
        pragma(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        pragma(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
        aliasFolders().insert(alias, QFileInfo(folder).absoluteFilePath());
        migrate(alias, migrations);
    } catch (const ErroBanco& e) {
        aliasFolders().remove(alias);
        db = QSqlDatabase();
        dropConnection(alias);
        if (e.mensagem().contains(file))
            throw;
        throw ErroBanco(QStringLiteral("Banco de dados %1: %2").arg(file, e.mensagem()), e.causa());
    }
}

void Connection::closeAlias(const QString& alias) {
    aliasFolders().remove(alias);
    dropConnection(alias);
}

bool Connection::isOpen(const QString& name) {
    return QSqlDatabase::contains(name) && QSqlDatabase::database(name, false).isOpen();
}

QString Connection::folder(const QString& alias) {
    return aliasFolders().value(alias);
}

QString Connection::freeTableConnection(const QString& path) {
    const QString name = freeName(path);
    if (!isOpen(name)) {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw ErroBanco(QStringLiteral("Não foi possível criar a pasta de %1.").arg(path));
        QSqlDatabase db = openFile(name, QFileInfo(path).absoluteFilePath());
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"))) {
            const QString why = probe.lastError().text();
            probe = QSqlQuery();
            db = QSqlDatabase();
            dropConnection(name);
            throw ErroBanco(QStringLiteral("A tabela %1 não pode ser aberta: %2").arg(path, why));
        }
    }
    return name;
}

void Connection::closeFreeTable(const QString& path) {
    dropConnection(freeName(path));
}

QSqlDatabase Connection::database(const QString& name) {
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (!db.isValid() || !db.isOpen())
        throw ErroBanco(QStringLiteral("A conexão %1 não está aberta.").arg(name));
    return db;
}

namespace {

// The layer's error for a failed begin or commit on `name`.
ErroBanco transactionError(const QString& name, const QSqlDatabase& db) {
    const QSqlError error = db.lastError();
    if (db.driver()->dbmsType() != QSqlDriver::PostgreSQL) {
        // Qt's driver keeps the engine's text of a failed begin or commit but
        // not its code, which tells a full disk or a locked file: ask the
        // connection itself.
        if (sqlite3* h = conexaoSqlite(db.driver()); h && sqlite3_errcode(h) != SQLITE_OK)
            return erroSqlite(h, sqlite3_extended_errcode(h));
        return erroSqlite(error, db.databaseName());
    }
    if (Dialeto::of(name).reconnectIfLost(name))
        return erroConexaoPerdida(nomeServidor(name), error.text());
    return erroPostgresql(error);
}

} // namespace

void Connection::transaction(const QString& name, const std::function<void()>& work) {
    QSqlDatabase db = database(name);
    if (!db.transaction())
        throw transactionError(name, db);
    try {
        work();
    } catch (const ErroBanco& e) {
        // A server lost mid-way took the transaction with it; the connection
        // made again has none to roll back.
        if (e.causa() != ErroBanco::Causa::ConexaoPerdida)
            db.rollback();
        throw;
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const ErroBanco why = transactionError(name, db);
        db.rollback();
        throw why;
    }
}

// Defined here: the connection owns its catalogue, made at first use and
// dropped in dropConnection.
Catalogo& Catalogo::of(const QString& connection) {
    auto it = catalogues().find(connection);
    if (it == catalogues().end()) {
        Connection::database(connection); // refuses a connection that is not open
        it = catalogues().emplace(connection, std::make_unique<Catalogo>(connection)).first;
    }
    return *it->second;
}

bool Connection::tableExists(const QString& name, const QString& table) {
    return Catalogo::of(name).tableExists(table);
}

QString Connection::trigramIndex(const QString& name, const QString& table, const QString& column) {
    return Catalogo::of(name).trigramIndex(table, column);
}

void Connection::execScript(const QString& name, const QString& script) {
    // Forgotten before the script runs, which reads nothing of it: whatever
    // the script does to the schema, even when it fails half-way, is then
    // read afresh.
    Catalogo::of(name).forget();
    Dialeto::of(name).execScript(name, script);
}

} // namespace db
