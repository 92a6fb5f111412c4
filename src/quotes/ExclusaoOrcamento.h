#pragma once

// Deletes the quote of MD->Query2's current row for good: its description,
// its four item lists and the quote row, in one transaction (on any error
// nothing is deleted and the list is read again). Afterwards the following
// quote is current, or the preceding one after the last. Then its PDFs are
// deleted from the PDF folder (Erro when one stays; the quote is gone). A closed or empty
// list raises the data set's error and deletes nothing.
void excluiOrcamentoAtual();
