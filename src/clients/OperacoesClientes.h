#pragma once

#include <QList>
#include <QString>

// Work of the client windows on the data module that needs no widget.

// The statement of the trade-name search ("contains", Par0 = "%" + text + "%").
// Kept in one place so an indexed form can replace it.
extern const QString kSqlFantasiaContem;
// The same two searches over the columns without accents (Busca/IgnoraAcentos,
// on by default), with the text's accents taken off the same way.
extern const QString kSqlNomeBuscaComeca;
extern const QString kSqlFantasiaBuscaContem;

// Client search into MD->Query1: a text with a letter searches names that begin
// with it, then trade names that contain it (also those that differ only in
// accents, unless Busca/IgnoraAcentos is "nao"); a text without letters is a client
// code (ErroConversao when it is not a whole number, Query1 untouched). An empty
// text does nothing.
void pesquisaClientes(const QString& texto);

// Whether a client with this CPF or CNPJ (field "CPF" or "CNPJ", stored form) is
// stored; its name in `nome`. A query of its own: the client list stays put.
bool documentoCadastrado(const QString& campo, const QString& numero, QString* nome);

// The numbers of the client's stored quotes (a query of its own).
QList<int> orcamentosDoCliente(int codCliente);

// What the client window stores for a client: the boxes' texts, the CPF and
// CNPJ in their stored form (`formaGravada`; empty when the box is blank).
struct CadastroCliente {
    QString nome;
    QString fantasia;
    QString cpf;
    QString cnpj;
    QString observacao;
    QString indicacao;
};

// Stores `dados` into MD->QyCadClientes: a new row when `novo`, else over the
// current one. A CPF makes the client "F", a CNPJ "J" (the CNPJ wins when both
// are given); with neither the type stays as it was and both numbers are
// cleared. A row that fails to post is cancelled, never left half-written.
// Then the detail row (MD->TbCadClientesDet) follows observation and referral:
// inserted or updated while either holds text, deleted when both are empty.
// Returns the client's code.
int gravaCliente(const CadastroCliente& dados, bool novo);

// Deletes the current client of MD->QyCadClientes with its quotes (the quote
// tables by CodCliente), addresses, contacts and detail row, all in one
// transaction: on any error nothing is deleted and the client stays current.
// Afterwards the following client is current, or the preceding one after the
// last. Then the quotes' PDFs are deleted (Erro when one stays).
void excluiClienteAtual();
