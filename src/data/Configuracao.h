#pragma once

#include <QString>
#include <memory>

class QSettings;

// Settings of the application, in an INI file in the user's configuration
// folder. RAVELO_CONFIG names another file (tests and second installations).
namespace configuracao {

QString arquivo();
// Points the settings at another INI file from now on.
void usaArquivo(const QString& caminho);
std::unique_ptr<QSettings> abre();

QString raizDados();  // default ~/Ravelo
QString pastaBanco(); // folder of the alias "RAVELO"
// Dados/Servidor: libpq connection string of the PostgreSQL server holding the
// permanent database; empty for the SQLite file in pastaBanco().
QString servidorBanco();
// Dados/SenhaServidor: that server's password, in the protected form of
// SenhaProtegida (empty when ~/.pgpass gives it).
QString senhaServidorBanco();
QString baseDownload();                             // scheme and host of the download server
int tempoLimiteDownloadMs();                        // transfer ends after this long without data
QString digestPrograma(const QString& nomeArquivo); // expected SHA-256, hex
QString emailSuporte();
QString imagemMenu(); // picture of the main window
// Busca/IgnoraAcentos: the client search finds accented names from plain
// letters ("JOAO" finds "JOÃO"); on unless set to "nao".
bool buscaIgnoraAcentos();

// Throws Erro when the settings file cannot be written.
void grava(const QString& chave, const QString& valor);

} // namespace configuracao
