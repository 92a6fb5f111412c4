/*
 * Describes the four item lists of a quote in one table, from which other code takes table names,
 * field names and captions. Working-table layouts and the description's length limit are derived
 * from the same entries, so a list's differences are stated once.
 */
#include "quotes/ListasOrcamento.h"

#include "data/MD.h"
#include "db/TamanhoCampo.h"

// Built on the first call and shared afterwards, so the reference stays valid. The entries follow
// the order of PedidoConclusao::listas. Values are positional and many are plain strings: two
// swapped ones would still compile. excluiOrcamentoAtual deletes from each entry's tabelaGravada.
const QVector<ListaOrcamento>& listasOrcamento() {
    static const QVector<ListaOrcamento> listas = {
        {QStringLiteral("OrcServExec.tmp"), QStringLiteral("OrcServExec"),
         QStringLiteral("ServicoExec"), false, QStringLiteral("OrcamentoServicoExec"),
         &TMD::TbOrcServExec, QStringLiteral("QtdeServExec"), QStringLiteral("ServicoExecutado="),
         QStringLiteral("Serviço(s) Executado(s)"), QStringLiteral("Serviço Executado"),
         QStringLiteral("Serviços Executados"), QStringLiteral("Serviço executado")},
        {QStringLiteral("OrcMatUtil.tmp"), QStringLiteral("OrcMatUtil"),
         QStringLiteral("MaterialUtil"), true, QStringLiteral("OrcamentoMatUtilizado"),
         &TMD::TbOrcMatUtil, QStringLiteral("QtdeMatUtil"), QStringLiteral("MaterialUtilizado="),
         QStringLiteral("Material Utilizado"), QStringLiteral("Material Utilizado"),
         QStringLiteral("Materiais Utilizados"), QStringLiteral("Material utilizado")},
        {QStringLiteral("OrcMatContaCli.tmp"), QStringLiteral("OrcMatContaCli"),
         QStringLiteral("MaterialContaCli"), true, QStringLiteral("OrcamentoMatContaCli"),
         &TMD::TbOrcMatContaCli, QStringLiteral("QtdeMatContaCli"),
         QStringLiteral("MaterialContaCli="), QStringLiteral("Material por Conta do Cliente"),
         QStringLiteral("Material por Conta do Cliente"),
         QStringLiteral("Materiais por Conta do Cliente"),
         QStringLiteral("Material por conta do cliente")},
        {QStringLiteral("OrcServExtras.tmp"), QStringLiteral("OrcServExtra"),
         QStringLiteral("ServicoExtra"), false, QStringLiteral("OrcamentoServicoExtra"),
         &TMD::TbOrcServExtras, QStringLiteral("QtdeServExtra"), QStringLiteral("ServicoExtra="),
         QStringLiteral("Serviços Extras"), QStringLiteral("Serviços Extras"),
         QStringLiteral("Serviços Extras"), QStringLiteral("Serviço extra")},
    };
    return listas;
}

QVector<db::FieldDef> camposDaLista(const ListaOrcamento& lista) {
    QVector<db::FieldDef> campos = {
        {QStringLiteral("NumeroLanc"), db::FieldType::Integer, 0},
        {lista.campoDescricao, db::FieldType::Text, 120},
    };
    // Only the two material lists have this field, so Valor is at index 3 there and at index 2 in
    // the service lists; look it up by name.
    if (lista.temQuantidade)
        campos.push_back({QStringLiteral("Quantidade"), db::FieldType::Float, 0});
    campos.push_back({QStringLiteral("Valor"), db::FieldType::Float, 0});
    return campos;
}

// The smaller of the working and stored lengths, so that a description fits both tables. With 120
// in the working table, a stored 100 gives 100 and a stored 200 gives 120. A stored size of zero
// or less sets no limit, and 120 stands.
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
