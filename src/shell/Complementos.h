#pragma once

#include <QByteArray>
#include <QString>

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
