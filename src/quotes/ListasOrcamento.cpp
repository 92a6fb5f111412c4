#include "quotes/ListasOrcamento.h"

#include "data/MD.h"
#include "db/TamanhoCampo.h"

const QVector<ListaOrcamento>& listasOrcamento() {
    static const QVector<ListaOrcamento> listas = {
        {QStringLiteral("OrcServExec.tmp"), QStringLiteral("OrcServExec"),
         QStringLiteral("ServicoExec"), false, QStringLiteral("OrcamentoServicoExec")},
        {QStringLiteral("OrcMatUtil.tmp"), QStringLiteral("OrcMatUtil"),
         QStringLiteral("MaterialUtil"), true, QStringLiteral("OrcamentoMatUtilizado")},
        {QStringLiteral("OrcMatContaCli.tmp"), QStringLiteral("OrcMatContaCli"),
         QStringLiteral("MaterialContaCli"), true, QStringLiteral("OrcamentoMatContaCli")},
        {QStringLiteral("OrcServExtras.tmp"), QStringLiteral("OrcServExtra"),
         QStringLiteral("ServicoExtra"), false, QStringLiteral("OrcamentoServicoExtra")},
    };
    return listas;
}

QVector<db::FieldDef> camposDaLista(const ListaOrcamento& lista) {
    QVector<db::FieldDef> campos = {
        {QStringLiteral("NumeroLanc"), db::FieldType::Integer, 0},
        {lista.campoDescricao, db::FieldType::Text, 120},
    };
    if (lista.temQuantidade)
        campos.push_back({QStringLiteral("Quantidade"), db::FieldType::Float, 0});
    campos.push_back({QStringLiteral("Valor"), db::FieldType::Float, 0});
    return campos;
}

int tamanhoDescricao(const ListaOrcamento& lista) {
    int tamanho = 0;
    for (const db::FieldDef& f : camposDaLista(lista))
        if (f.name == lista.campoDescricao)
            tamanho = f.size;
    const int gravado = db::tamanhoCampo(kAliasRavelo, lista.tabelaGravada, lista.campoDescricao);
    if (tamanho == 0 || (gravado > 0 && gravado < tamanho))
        tamanho = gravado;
    return tamanho;
}
