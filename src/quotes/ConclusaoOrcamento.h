#pragma once

#include "data/PdfsOrcamento.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <array>
#include <functional>

namespace db {
class Table;
}

// Completion of a quote ("CONCLUIR"): the stored rows, the report description
// for the report generator, its run, and what the send window is filled with.
// Plain code over the data module's tables; the quote wizard supplies its
// fields and its working tables.

// What the wizard hands over.
struct PedidoConclusao {
    int numeroOrcAtual = 0; // 0 for a new quote
    int codCliente = 0;     // the chosen client
    QString nomeCliente;
    QString data;      // text of MaskEdit1, dd/MM/yyyy
    QString total;     // text of Edit2
    QString descricao; // whole text of Memo1
    // The working tables Table2 … Table5 (executed services, materials used,
    // materials on the client's account, extra services), open.
    std::array<db::Table*, 4> listas{};
};

// One working row, its values already typed.
struct ItemConcluido {
    int numeroLanc = 0;
    QString descricao;
    QVariant quantidade; // null for lists without one
    QVariant valor;
};

// Every value of the request converted, ready to store.
struct OrcamentoConvertido {
    QDate data;
    double total = 0;
    std::array<QVector<ItemConcluido>, 4> itens;
};

// Converts the date and the total as the fields would, and reads the working
// rows first to last. Throws ErroConversao for an empty or unconvertible date
// or total, and Erro when two rows of one list carry the same item number.
OrcamentoConvertido converteOrcamento(const PedidoConclusao& p);

struct OrcamentoGravado {
    int numeroOrc = 0;
    int codCliente = 0; // the stored quote's client
};

// Stores the header (through MD's table), the description and the items, in
// one transaction: all of it or nothing. A stored quote (numeroOrcAtual ≠ 0)
// is updated in place, and each stored list is made the wizard's list: items
// of the same numbers updated, new ones added, the others deleted. Every row
// carries the quote's client in CodCliente.
OrcamentoGravado gravaOrcamento(const PedidoConclusao& p, const OrcamentoConvertido& c);

// Writes "Relatorio.ini" (in Windows-1252, or in UTF-8 with a byte-order mark
// when a text holds a character that code page lacks) and "Servicos.tmp"
// through `tabelaServicos` (the wizard's Table6), which is left open.
void descreveOrcamento(const OrcamentoGravado& g, const PedidoConclusao& p,
                       const OrcamentoConvertido& c, db::Table& tabelaServicos);

struct ResultadoConclusao {
    int numeroOrc = 0;
    bool pdfGerado = false; // the quote PDF exists: the send window opens
    QString pdfOrcamento;   // full path
    QString pdfComplemento; // full path, empty when the generator made none
    QString anexos() const; // "Anexar:": quote PDF, then ";" and the complement
    QStringList corpo;      // the seven lines of the message body
    QString assunto;        // "Orçamento"
    // Why no quote PDF was made (generator missing, refused, not started,
    // failed or silent), in Portuguese for the user; empty when it was made.
    QString motivoSemPdf;
};

// Runs a long step under the wait-message window (the caller's), or plainly.
using ComEspera = std::function<void(const std::function<void()>&)>;

// The whole of CONCLUIR: converts, stores, describes, fetches the report
// generator when missing (under `comEspera`), checks its digest, deletes the
// quote's old PDFs only then, runs it and waits, then tells what the send
// window needs. Errors of conversion, storing or describing are thrown before
// the generator runs; a generator missing, refused, failing or ending without
// a PDF gives pdfGerado false with its reason (the old PDFs stay when it never
// started).
ResultadoConclusao concluiOrcamento(const PedidoConclusao& p, db::Table& tabelaServicos,
                                    const ComEspera& comEspera = {});
