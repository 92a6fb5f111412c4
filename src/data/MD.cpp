/*
 * Gives the program its shared data module and opens the permanent database behind it, from a
 * local folder or on a server. The first TMD built opens the alias if nothing has yet and becomes
 * MD. The function that reveals the stored server password has to be registered before that
 * opening.
 */
#include "data/MD.h"

#include "data/Configuracao.h"
#include "data/postgresql/BancoNoServidor.h"
#include "db/Connection.h"
#include "db/Migrations.h"

TMD* MD = nullptr;

// Kept outside any namespace, as Q_INIT_RESOURCE requires.
static void iniciaRecursos() {
    Q_INIT_RESOURCE(migracoes);
}

db::Migrations migracoesRavelo() {
    iniciaRecursos();
    return db::loadMigrations(QStringLiteral(":/migracoes"));
}

namespace {
RevelaSenha g_revelaSenha = nullptr;
} // namespace

void defineRevelaSenhaBanco(RevelaSenha revela) {
    g_revelaSenha = revela;
}

QString senhaClaraServidorBanco() {
    const QString guardada = configuracao::senhaServidorBanco();
    // Without a registered function the protected text is not passed on; the result is empty.
    return guardada.isEmpty() || !g_revelaSenha ? QString() : g_revelaSenha(guardada);
}

void abreBancoRavelo() {
    const QString servidor = configuracao::servidorBanco();
    if (servidor.isEmpty())
        db::Connection::openAlias(kAliasRavelo, configuracao::pastaBanco(), migracoesRavelo());
    else
        postgresql::abreBancoNoServidor(kAliasRavelo, servidor, senhaClaraServidorBanco());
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
    // Only the instance that MD points to clears it, so destroying another TMD leaves MD usable.
    if (MD == this)
        MD = nullptr;
}
