#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The companion programs in the data root's EXE folder.
enum class Complemento { Orcamento, Backup, TeamViewer };

QString nomeComplemento(Complemento c);            // file name, e.g. "OrcamentoRavelo"
QString arquivoComplemento(Complemento c);         // local file in the EXE folder
QString caminhoDownloadComplemento(Complemento c); // "/Complementos/Aplicativos/<name>"

// SHA-256 of a file in lower-case hex; empty when it cannot be read.
QString digestSha256(const QString& caminho);

// True when the local file exists and its digest is the expected one (an
// expected digest that is not set never matches).
bool complementoIntegro(Complemento c);

// Fetches the program into its local file and waits (no wait-message window:
// callers that want one wrap the call).
void BaixaComplemento(Complemento c);

// Checks the digest and starts the program: the report generator and the
// backup tool are waited for, the remote-support installer is not. A missing
// or mismatching file is not started, and a file that is present is deleted
// so the next use fetches it again. True when the program was started.
bool ExecutaComplemento(Complemento c);

// How a waited run of a companion program went, for telling the user.
struct ExecucaoComplemento {
    enum class Situacao { Ausente, Recusado, NaoIniciado, Terminou };
    Situacao situacao = Situacao::Ausente;
    bool saidaNormal = false; // ended by itself, not killed or crashed
    int codigoSaida = 0;
    QString erroPadrao; // what it wrote on its error output (its end)
    QString falha;      // the system's reason when it could not start
};

// ExecutaComplemento for a waited program, telling what happened: a missing
// file is not started; a mismatching one is deleted and not started. Only
// once the program is about to start does `antesDeIniciar` run (the caller
// clears what the run replaces); its error stops the start.
ExecucaoComplemento executaComplementoRelatando(Complemento c,
                                                const std::function<void()>& antesDeIniciar);
