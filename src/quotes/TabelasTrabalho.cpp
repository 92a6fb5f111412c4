#include "quotes/TabelasTrabalho.h"

#include "data/Caminhos.h"
#include "db/Connection.h"
#include "db/Dialeto.h"
#include "db/Query.h"

void preparaTabelaTrabalho(db::Table& tabela, const ListaOrcamento& lista) {
    descartaTabelaTrabalho(tabela, lista);
    // The file is thrown away with the wizard: no need to wait for the disk.
    const QString conexao = db::Connection::freeTableConnection(tabela.freeTablePath());
    db::Dialeto::of(conexao).dontWaitForDisk(conexao);
    // A table just created is empty: nothing to delete row by row.
    tabela.createTable(camposDaLista(lista),
                       {{lista.indice, {QStringLiteral("NumeroLanc")}, false}});
    tabela.open();
}

void descartaTabelaTrabalho(db::Table& tabela, const ListaOrcamento& lista) {
    tabela.close();
    tabela.setFreeTablePath(caminhos::tabelaTrabalho(lista.arquivo));
    // Also removes the journal a crash may have left without the table.
    tabela.deleteTable();
}

int proximoNumeroLanc(db::Table& tabela) {
    db::Query q(nullptr, db::Connection::freeTableConnection(tabela.freeTablePath()));
    q.setSql(
        {QStringLiteral("SELECT MAX(NumeroLanc) AS Maior FROM %1").arg(tabela.tableNameSetting())});
    q.open();
    return q.fieldByName(QStringLiteral("Maior")).asInteger() + 1;
}

void lancaItem(db::Table& tabela, const ListaOrcamento& lista, const QString& descricao,
               const QString& quantidade, const QString& valor) {
    const int numero = proximoNumeroLanc(tabela);
    tabela.append();
    try {
        tabela.fieldByName(QStringLiteral("NumeroLanc")).setInteger(numero);
        tabela.fieldByName(lista.campoDescricao).setString(descricao);
        if (lista.temQuantidade)
            tabela.fieldByName(QStringLiteral("Quantidade")).setString(quantidade);
        tabela.fieldByName(QStringLiteral("Valor")).setString(valor);
        tabela.post();
    } catch (...) {
        tabela.cancel();
        throw;
    }
}
