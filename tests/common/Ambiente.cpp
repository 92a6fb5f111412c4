#include "Ambiente.h"

#include "data/Configuracao.h"
#include "data/MD.h"
#include "db/Connection.h"

Ambiente::Ambiente() {
    configuracao::usaArquivo(arquivoConfiguracao());
    define(QStringLiteral("Dados/Raiz"), raiz());
    define(QStringLiteral("Dados/RAVELO"), pastaBanco());
    define(QStringLiteral("Download/Base"), QStringLiteral("http://127.0.0.1:9"));
    // Passwords under a key file of this folder, never the desktop's secret store.
    define(QStringLiteral("Senhas/Cofre"), QStringLiteral("arquivo"));
}

Ambiente::~Ambiente() {
    fechaMD();
    configuracao::usaArquivo({});
}

QString Ambiente::raiz() const {
    return m_dir.path() + QStringLiteral("/Ravelo");
}

QString Ambiente::pastaBanco() const {
    return m_dir.path() + QStringLiteral("/Banco");
}

QString Ambiente::arquivoConfiguracao() const {
    return m_dir.path() + QStringLiteral("/Ravelo.ini");
}

void Ambiente::define(const QString& chave, const QString& valor) {
    configuracao::grava(chave, valor);
}

TMD* Ambiente::abreMD() {
    if (!m_md)
        m_md = std::make_unique<TMD>();
    return m_md.get();
}

void Ambiente::fechaMD() {
    m_md.reset();
    db::Connection::closeAlias(kAliasRavelo);
}
