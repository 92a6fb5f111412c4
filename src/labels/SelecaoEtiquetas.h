#pragma once

namespace db {
class Query;
}

// Which clients get labels.
enum class EtiquetasClientes { PessoaFisica, PessoaJuridica, Todos };

// Sets the query to the clients of that kind, in the table's own order, and
// opens it: "SELECT *", "FROM CadClientes" and, for one kind, "WHERE",
// "(Tipo) = :Par0" with Par0 "F" or "J".
void selecionaClientesEtiquetas(db::Query& query, EtiquetasClientes tipo);
