#pragma once

#include "DescricaoOrcamento.h"

#include <QByteArray>

// The two documents of a quote, as PDF bytes: A4 portrait, real text with
// embedded fonts, page numbers "Página X de Y".

// The quote: firm header, title with number and date, the client block, the
// services description wrapped across pages and the total.
QByteArray pdfOrcamento(const DescricaoOrcamento& d);

// The complement: the item lists as tables whose header repeats after a page
// break, then the quote's total.
QByteArray pdfComplemento(const DescricaoOrcamento& d);

// Money in pt_BR: "R$ 1.234,56".
QString formataReais(double valor);
