#pragma once

#include <QHash>
#include <QString>

namespace db {
class DataSet;
}

// The address lines of a client label.
struct EnderecoEtiqueta {
    QString endereco, bairro, cidade, estado, cep;
};

// Where a client label takes its address from. The client row's own columns
// (Endereco, Bairro, Cidade, Estado, Cep) hold it in data brought from the
// old system; the client registry keeps addresses in CadClientesEnd instead
// and leaves those columns empty. A client whose columns are all empty gets
// its first stored address (storage order, the one the quote document shows
// too): street with number and complement, district, city, state and the
// postal code as 00000-000.
class EnderecosEtiquetas {
public:
    // For the current row of a CadClientes data set.
    EnderecoEtiqueta para(db::DataSet& cliente);
    // Forgets what was read (each production reads the addresses again).
    void esquece();

private:
    void carrega();

    bool m_carregado = false;
    QHash<int, EnderecoEtiqueta> m_primeiros; // CodCliente -> first stored address
};
