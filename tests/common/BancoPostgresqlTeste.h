#pragma once

#include "data/postgresql/ConexaoPostgresql.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTest>
#include <QUuid>
#include <stdexcept>

// A database of its own on the test server named by RAVELO_TESTE_POSTGRESQL
// (scripts/servidor-teste-postgresql.sh), created empty with pg_trgm and
// dropped at the end, so tests run side by side without seeing each other.
// Tests skip when the variable is unset: servidorPostgresqlTeste() is empty.
inline QString servidorPostgresqlTeste() {
    return qEnvironmentVariable("RAVELO_TESTE_POSTGRESQL");
}

// In the test function itself: QSKIP returns from the function it is in.
#define RAVELO_EXIGE_POSTGRESQL()                                                                  \
    do {                                                                                           \
        if (servidorPostgresqlTeste().isEmpty())                                                   \
            QSKIP("RAVELO_TESTE_POSTGRESQL não está definida: rode com "                         \
                  "scripts/servidor-teste-postgresql.sh -- ctest ...");                            \
    } while (false)

class BancoPostgresqlTeste {
public:
    BancoPostgresqlTeste()
        : m_nome(QStringLiteral("ravelo_t_%1")
                     .arg(QUuid::createUuid().toString(QUuid::Id128).left(20))) {
        administra(
            {QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(m_nome)});
        auto parametros = postgresql::leConexao(servidorPostgresqlTeste());
        comBanco(parametros, m_nome);
        m_conexao = postgresql::escreveConexao(parametros);
        const QString nomeConexao = QStringLiteral("extensao_") + m_nome;
        {
            QSqlDatabase banco = postgresql::abreConexao(nomeConexao, m_conexao);
            QSqlQuery q(banco);
            if (!q.exec(QStringLiteral("CREATE EXTENSION pg_trgm")))
                throw std::runtime_error(q.lastError().text().toStdString());
        }
        QSqlDatabase::removeDatabase(nomeConexao);
    }
    ~BancoPostgresqlTeste() {
        try {
            administra({QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_nome)});
        } catch (const std::exception&) {
            // The server goes with its folder at the end of the run anyway.
        }
    }
    BancoPostgresqlTeste(const BancoPostgresqlTeste&) = delete;
    BancoPostgresqlTeste& operator=(const BancoPostgresqlTeste&) = delete;

    const QString& nome() const { return m_nome; }
    // The libpq connection string of this database.
    const QString& conexao() const { return m_conexao; }

private:
    static void comBanco(postgresql::ParametrosConexao& parametros, const QString& banco) {
        for (auto& p : parametros)
            if (p.first == u"dbname")
                p.second = banco;
        if (postgresql::valorConexao(parametros, QStringLiteral("dbname")).isEmpty())
            parametros.append({QStringLiteral("dbname"), banco});
    }
    // Statements run on the server's maintenance database.
    static void administra(const QStringList& comandos) {
        static QAtomicInt contador;
        auto parametros = postgresql::leConexao(servidorPostgresqlTeste());
        comBanco(parametros, QStringLiteral("postgres"));
        const QString nomeConexao =
            QStringLiteral("administracao_%1").arg(contador.fetchAndAddRelaxed(1));
        QString falha;
        {
            QSqlDatabase banco =
                postgresql::abreConexao(nomeConexao, postgresql::escreveConexao(parametros));
            QSqlQuery q(banco);
            for (const QString& c : comandos)
                if (!q.exec(c)) {
                    falha = q.lastError().text();
                    break;
                }
        }
        QSqlDatabase::removeDatabase(nomeConexao);
        if (!falha.isEmpty())
            throw std::runtime_error(falha.toStdString());
    }

    QString m_nome;
    QString m_conexao;
};
