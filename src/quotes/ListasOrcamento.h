#pragma once

#include "db/Table.h"

#include <QString>
#include <QVector>

class TMD;

// One of a quote's four item lists, as the wizard, the completion and the
// report generator know it: its working table in the TMP folder, the
// permanent table its items are stored in, its names in "Relatorio.ini" and
// the texts it is shown under.
struct ListaOrcamento {
    QString arquivo;            // working table file in the TMP folder ("OrcServExec.tmp")
    QString indice;             // index on NumeroLanc ("OrcServExec")
    QString campoDescricao;     // "ServicoExec", ...: field, and key in the item sections
    bool temQuantidade;         // the list has a Quantidade field
    QString tabelaGravada;      // permanent table ("OrcamentoServicoExec")
    db::Table TMD::*componente; // MD's component of the permanent table
    QString secaoContagem;      // "Relatorio.ini" section of the item count ("QtdeServExec")
    QString prefixoSecao;       // item section, + NumeroLanc ("ServicoExecutado=")
    QString nome;               // the wizard's page title, and the list in messages
    QString tituloColuna;       // the wizard's grid column of the description
    QString tituloDocumento;    // heading in the complement PDF
    QString rotuloDocumento;    // the complement PDF's column of the description
};

// The four lists in page order, which is also the order they are stored,
// described and printed in: executed services, materials used, materials on
// the client's account, extra services.
const QVector<ListaOrcamento>& listasOrcamento();

// Fields of a list's working table, in order.
QVector<db::FieldDef> camposDaLista(const ListaOrcamento& lista);

// How long an item's description may be: the smaller of what its working
// table and its permanent table store.
int tamanhoDescricao(const ListaOrcamento& lista);
