#pragma once

#include <QString>

// The quote wizard's status text: the quote's number when it is a stored one
// (numeroOrc > 0), the client's code and name.
QString textoStatusOrcamento(int numeroOrc, int codCliente, const QString& nome);
