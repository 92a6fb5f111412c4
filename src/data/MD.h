#pragma once

#include "db/Migrations.h"
#include "db/Query.h"
#include "db/Table.h"

#include <QObject>

// The data module: the shared queries and tables every window works on.
class TMD : public QObject {
    Q_OBJECT
public:
    // Opens the database of the alias "RAVELO" (creating it on first use).
    explicit TMD(QObject* parent = nullptr);
    ~TMD() override;

    db::Query Query3;
    db::Query Query1;
    db::Query Query2;
    db::Query QyCadClientesEnd;
    db::Query QyCadClientesFone;
    db::Query QyCadClientes;
    db::Table TbOrcamento;
    db::Table TbOrcServicos;
    db::Table TbOrcServExec;
    db::Table TbOrcMatUtil;
    db::Table TbOrcMatContaCli;
    db::Table TbOrcServExtras;
    db::Table TbCadEmail;
    db::Table TbConfigBackup;
    db::Table TbCadEmailDig;
    db::Table TbCadClientesDet;
};

extern TMD* MD;

// The alias of the permanent database.
inline const QString kAliasRavelo = QStringLiteral("RAVELO");

// Opens the permanent database under the alias: on the server of
// Dados/Servidor when that is set, else the file in the alias's database
// folder (creating and migrating as needed).
void abreBancoRavelo();

// How the server's password kept in Dados/SenhaServidor (protected form) is
// made clear: given by the programs that hold the user's key (the
// application). Without it, libpq finds the password itself (~/.pgpass, or
// PGPASSWORD, which the application gives the companion programs it starts).
using RevelaSenha = QString (*)(const QString& guardada);
void defineRevelaSenhaBanco(RevelaSenha revela);
// The server's password in clear, empty when none is kept or none can be read.
QString senhaClaraServidorBanco();

// The schema scripts of the permanent database, in order.
db::Migrations migracoesRavelo();
