#pragma once

#include "db/Execucao.h"

#include <QString>

namespace db {

// How a live "<column> LIKE :Par0" set in the table's order reads its pages:
// the cheapest way that still yields exactly the LIKE's rows in key order.
//  - "prefix by index": a prefix with few matches, counted through the
//    column's case-less index up to `limiteDenso()`, read through the index;
//  - "prefix by table": a prefix with more matches, read by walking the table
//    in key order;
//  - "trigrams": a run of three plain characters, candidates from the column's
//    trigram index by its rarest trigrams, the LIKE deciding;
//  - "scan": nothing narrows the pattern; the set is scanned in slices of the
//    key range (VarreduraFatias) and then paged plainly;
//  - "server": an engine that chooses its own indexes (Dialeto::plansItself)
//    gets the condition as it can serve it, and pages in key order.
// Every engine-specific fragment comes from the connection's Dialeto, so a
// second engine plans with its own indexes through the same statements.
class PlanoBusca {
public:
    // The bound between the two prefix plans (matches counted).
    static void defineLimiteDenso(int correspondencias);
    static int limiteDenso();

    // The column of a "<column> LIKE :Par0" condition, or empty.
    static QString colunaDoLike(const QString& condicao);
    // The plan of `padrao` over `tabela`.`coluna`; it may count through an index.
    static PlanoBusca escolhe(const QString& conexao, const QString& tabela, const QString& coluna,
                              const QString& padrao);

    // "prefix by index", "prefix by table", "trigrams", "scan" or "server".
    QString nome() const { return m_nome; }
    // The set is read first by a slice scan.
    bool porVarredura() const { return m_varredura; }
    // The plan's own count already found no row.
    bool vazio() const { return m_vazio; }
    // A page of up to `limite` rows in key order (descending when `paraTras`),
    // after (before) the key bound to :k0 when `aposChave`. Names :Par0.
    Comando pagina(bool aposChave, bool paraTras, int limite) const;
    // A slice of a scan: up to `limite` rows in key order whose keys are after
    // :k0 and up to :k1. Names :Par0.
    Comando fatia(int limite) const;
    // The number of rows of the set. Names :Par0.
    Comando contagem() const;

private:
    QString m_nome;
    bool m_varredura = false;
    bool m_vazio = false;
    // Pages are "SELECT <m_colunas> FROM <m_origem> [AND <m_chave> > :k0]
    // ORDER BY <m_chave> LIMIT n"; m_origem ends with its WHERE condition.
    QString m_colunas;
    QString m_origem;
    QString m_chave;
    // The origin gives keys only: the page reads the rows of those keys.
    QString m_tabelaDasChaves;
    QString m_origemContagem;
    Vinculos m_vinculos; // bound to every statement of the plan
};

} // namespace db
