#include "data/MD.h"

#include "data/Configuracao.h"
#include "db/Connection.h"
#include "db/Migrations.h"

TMD* MD = nullptr;

static void iniciaRecursos() {
    Q_INIT_RESOURCE(migracoes);
}

void abreBancoRavelo() {
    iniciaRecursos();
    db::Connection::openAlias(kAliasRavelo, configuracao::pastaBanco(),
                              db::loadMigrations(QStringLiteral(":/migracoes")));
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
