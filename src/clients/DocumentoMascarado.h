#pragma once

#include <QString>

// Edit texts of the CPF and CNPJ boxes when nothing has been typed in them.
inline const QString kCpfEmBranco = QStringLiteral("___.___.___-__");
inline const QString kCnpjEmBranco = QStringLiteral("__.___.___/____-__");

// Input masks of the two boxes: "_" is the blank. The CNPJ takes digits or
// letters A-Z (upper-cased) in its first twelve positions, digits in the last two.
inline const QString kMascaraCpf = QStringLiteral("999.999.999-99;_");
inline const QString kMascaraCnpj = QStringLiteral(">NN.NNN.NNN/NNNN-99;_");

// True when the box's edit text holds nothing typed (or no text at all).
bool mascaraEmBranco(const QString& textoEdicao, const QString& emBranco);

// The value stored for a box: the masked text with its punctuation, blanks
// (spaces) at positions not typed; empty when the box is wholly blank.
QString formaGravada(const QString& textoEdicao, const QString& emBranco);

// The edit text that shows a stored value: its characters in their positions,
// "_" where the stored form has a blank. A value that does not follow the
// mask's layout (say, bare digits) comes back unchanged for the box to fit.
QString textoEdicao(const QString& gravado, const QString& emBranco);

// Whether a CNPJ box's edit text holds only what the box accepts: digits,
// letters A-Z, the mask's punctuation and blanks.
bool cnpjAceitavel(const QString& textoEdicao);
