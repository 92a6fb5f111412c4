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

// Opens (creating and migrating as needed) the database folder of the alias.
void abreBancoRavelo();

// The schema scripts of the permanent database, in order.
db::Migrations migracoesRavelo();
