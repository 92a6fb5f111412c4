#pragma once

#include <QList>

// The PDFs a quote leaves in the PDF folder (the quote and its complement).

// Deletes both of the quote's PDFs where they exist. Throws Erro naming the
// file when one stays.
void apagaPdfsOrcamento(int numeroOrc);

// The same for several quotes: tries every file, then throws Erro naming all
// that stayed.
void apagaPdfsOrcamentos(const QList<int>& numeros);
