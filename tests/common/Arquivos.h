#pragma once

#include <QByteArray>
#include <QString>

// What a file holds; "<ausente>" when it cannot be read, so a missing file
// never compares equal to an empty one.
QByteArray conteudo(const QString& caminho);

// The SHA-256 of some bytes in lower-case hex, as the Digest/<name> settings hold it.
QString sha256(const QByteArray& dados);

// Writes a whole file, its folder made first; the test fails when it cannot.
void escreve(const QString& caminho, const QByteArray& dados);
