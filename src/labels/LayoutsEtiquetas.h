#pragma once

#include "platform/relatorio/LayoutEtiquetas.h"

// The firm's label sheets: Letter, three columns of 63.76 x 25.4 mm labels,
// Courier New 8 pt. The client sheet starts lower on the page (nine rows);
// the issuer sheet takes ten rows, one whole sheet of 30 labels.
namespace etiquetas {

relatorio::LayoutEtiquetas layoutClientes();
relatorio::LayoutEtiquetas layoutEmitente();

// Lines of a label, in millimetres inside the band.
inline constexpr double kTopoLinha[] = {1.32, 5.82, 10.32, 14.82, 19.31};
inline constexpr double kEsquerda = 0.79;
inline constexpr double kLarguraLinha = 62.18;
inline constexpr double kLarguraCidade = 55.56;
inline constexpr double kEsquerdaEstado = 58.21;
inline constexpr double kLarguraEstado = 5.29;
inline constexpr double kEsquerdaCepCliente = 7.14;
inline constexpr double kEsquerdaCepEmitente = 9.26;

} // namespace etiquetas
