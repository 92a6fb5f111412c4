#pragma once

#include "db/Dialeto.h"

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>
#include <initializer_list>
#include <memory>

namespace db {

// Loads many rows into a new table as fast as the engine allows (each engine
// writes them its own way, see Dialeto::bulkInsert). Run it inside
// Connection::transaction: a failure then leaves nothing behind.
class InsercaoEmMassa {
public:
    // One value of a row: a whole number or a text in UTF-8.
    struct Valor {
        Valor(qint64 numero) : inteiro(numero) {}
        Valor(QByteArray utf8) : texto(std::move(utf8)), ehTexto(true) {}
        qint64 inteiro = 0;
        QByteArray texto;
        bool ehTexto = false;
    };

    // Creates `tabela` with the hidden identity key and `colunas` (name and
    // declaration in plain SQL, e.g. {"Cep", "INTEGER NOT NULL"}) and returns
    // the engine's writer for it.
    static std::unique_ptr<InsercaoEmMassa> criaTabela(const QString& conexao,
                                                       const QString& tabela,
                                                       const QVector<Dialeto::Column>& colunas);

    virtual ~InsercaoEmMassa() = default;

    // Adds a row, values in column order; `origem` names it in errors (the
    // line it came from). Rows are written in batches, so this may write
    // earlier ones; a failed write throws ErroBanco and loteQueFalhou() tells
    // which rows it held.
    virtual void insere(int origem, std::initializer_list<Valor> valores) = 0;
    // Writes the rows still pending.
    virtual void conclui() = 0;
    // Origins of the first and last rows of the batch whose write failed.
    virtual QPair<int, int> loteQueFalhou() const = 0;
};

} // namespace db
