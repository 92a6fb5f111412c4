#pragma once

#include <QByteArray>
#include <QString>

// Writes a whole file through a temporary file that replaces the target only
// once complete, so a crash never leaves half a file. Throws Erro on failure.
void gravaArquivoAtomico(const QString& caminho, const QByteArray& dados);
