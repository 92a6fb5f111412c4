#pragma once

#include "db/Dialeto.h"

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>
#include <memory>
#include <utility>
#include <vector>

namespace db {

// Loads many rows into a new table as fast as the engine allows: rows are
// gathered here and written in batches, each engine its own way (see
// Dialeto::bulkInsert). Run it inside Connection::transaction: a failure then
// leaves nothing behind.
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
    InsercaoEmMassa(const InsercaoEmMassa&) = delete;
    InsercaoEmMassa& operator=(const InsercaoEmMassa&) = delete;

    // Adds a row, values in column order (moved in, not copied); `origem`
    // names it in errors (the line it came from). A full batch is written
    // at once; a failed write throws ErroBanco and loteQueFalhou() tells
    // which rows it held.
    template <typename... Valores> void insere(int origem, Valores&&... valores) {
        if (int(sizeof...(Valores)) != m_colunas)
            recusaLinha(origem, int(sizeof...(Valores)));
        (m_valores.emplace_back(std::forward<Valores>(valores)), ...);
        m_origens.push_back(origem);
        if (int(m_origens.size()) == m_lote)
            grava();
    }
    // Writes the rows still pending.
    void conclui() { grava(); }
    // Origins of the first and last rows of the batch whose write failed.
    QPair<int, int> loteQueFalhou() const { return m_falhou; }

protected:
    InsercaoEmMassa(int colunas, int lote);
    // Writes `linhas` rows whose values are `valores`, row after row; throws
    // ErroBanco when the engine refuses them.
    virtual void gravaLote(const std::vector<Valor>& valores, int linhas) = 0;

private:
    [[noreturn]] void recusaLinha(int origem, int valores) const;
    void grava();

    int m_colunas;
    int m_lote;
    std::vector<Valor> m_valores;
    std::vector<int> m_origens;
    QPair<int, int> m_falhou;
};

} // namespace db
