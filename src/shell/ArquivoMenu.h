#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The tree menu's text file: one node per line, its level given by the number
// of leading tabs or blanks.

struct NoMenu {
    int nivel = 0; // depth in the tree (0 = root node)
    QString texto;
    bool operator==(const NoMenu&) const = default;
};

struct LeituraMenu {
    QList<NoMenu> nos; // in display order; the nodes read before an error stay
    QString erro;      // empty when the whole file was read
};

// Text of the file: a byte-order mark (UTF-8, UTF-16 LE/BE) decides the
// encoding; without one, valid UTF-8 is UTF-8 and anything else Windows-1252.
QString decodificaMenu(const QByteArray& bytes);

// Places each line relative to the node made from the line before it; a line
// more than one level deeper stops the reading with
// "Invalid level (%d) for item "%s"".
LeituraMenu interpretaMenu(const QString& texto);

// Reads and interprets the file; `lido` is false when it is missing or cannot
// be read (the error then names the file).
struct ArquivoMenu {
    bool lido = false;
    LeituraMenu leitura;
};
ArquivoMenu leArquivoMenu(const QString& caminho);
