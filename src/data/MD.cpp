#include "data/MD.h"

#include "data/Configuracao.h"
#include "db/Connection.h"
#include "db/Migrations.h"

TMD* MD = nullptr;

static void iniciaRecursos() {
    Q_INIT_RESOURCE(migracoes);
}

db::Migrations migracoesRavelo() {
    iniciaRecursos();
    return db::loadMigrations(QStringLiteral(":/migracoes"));
}

void abreBancoRavelo() {
    db::Connection::openAlias(kAliasRavelo, configuracao::pastaBanco(), migracoesRavelo());
}

TMD::TMD(QObject* parent)
    : QObject(parent), TbOrcamento(nullptr, QStringLiteral("Orcamento")),
      TbOrcServicos(nullptr, QStringLiteral("OrcamentoServicos")),
      TbOrcServExec(nullptr, QStringLiteral("OrcamentoServicoExec")),
      TbOrcMatUtil(nullptr, QStringLiteral("OrcamentoMatUtilizado")),
      TbOrcMatContaCli(nullptr, QStringLiteral("OrcamentoMatContaCli")),
      TbOrcServExtras(nullptr, QStringLiteral("OrcamentoServicoExtra")),
      TbCadEmail(nullptr, QStringLiteral("CadEmail")),
      TbConfigBackup(nullptr, QStringLiteral("ConfigBackup")),
      TbCadEmailDig(nullptr, QStringLiteral("CadEmailDig")),
      TbCadClientesDet(nullptr, QStringLiteral("CadClientesDet")) {
    if (!db::Connection::isOpen(kAliasRavelo))
        abreBancoRavelo();
    if (!MD)
        MD = this;
}

TMD::~TMD() {
    if (MD == this)
        MD = nullptr;
}
