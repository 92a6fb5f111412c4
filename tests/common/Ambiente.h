#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include <QTest>

// In a test function about the SQLite file itself (its name, its journal,
// its own search tables): skipped when the run is on the server engine.
#define RAVELO_SO_SQLITE()                                                                         \
    do {                                                                                           \
        if (Ambiente::noServidor())                                                                \
            QSKIP("só vale para o banco em arquivo (SQLite)");                                     \
    } while (false)

class TMD;
class BancoPostgresqlTeste;

// A data root, a settings file and a database folder of their own, in a
// temporary folder removed afterwards. With RAVELO_TESTE_MOTOR=postgresql the
// permanent database is instead a database of its own on the test server
// (RAVELO_TESTE_POSTGRESQL), dropped afterwards: the same tests then run on
// the server engine.
class Ambiente {
public:
    Ambiente();
    ~Ambiente();

    QString pasta() const { return m_dir.path(); }
    QString raiz() const;
    QString pastaBanco() const;
    QString arquivoConfiguracao() const;
    void define(const QString& chave, const QString& valor);

    // Opens the database (created on first use) and the data module MD.
    TMD* abreMD();
    void fechaMD();

    // Whether this run's permanent database is on the test server.
    static bool noServidor();
    // Makes the permanent database refuse, with `mensagem`, the rows of
    // `tabela` at `momento` ("INSERT", "UPDATE" or "DELETE") for which
    // `condicao` holds (over NEW or OLD; "" for every row): a fault injected in
    // the engine's own terms, on either engine.
    static void criaFalha(const QString& tabela, const QString& momento, const QString& condicao,
                          const QString& mensagem);
    // Removes the refusals criaFalha made.
    static void removeFalhas();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<BancoPostgresqlTeste> m_servidor;
    std::unique_ptr<TMD> m_md;
};
