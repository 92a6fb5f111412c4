/*
 * Deletes the two PDFs of each given quote, collecting failures so that one file that stays does
 * not keep the others from being tried.
 */
#include "data/PdfsOrcamento.h"

#include "Erro.h"
#include "data/Caminhos.h"

#include <QFile>
#include <QStringList>

void apagaPdfsOrcamento(int numeroOrc) {
    apagaPdfsOrcamentos({numeroOrc});
}

void apagaPdfsOrcamentos(const QList<int>& numeros) {
    QStringList ficaram;
    for (int numero : numeros) {
        for (const QString& pdf :
             {caminhos::pdfOrcamento(numero), caminhos::pdfComplemento(numero)}) {
            QFile f(pdf);
            // A missing file counts as deleted, so repeating the call is harmless.
            if (f.exists() && !f.remove())
                ficaram << pdf + QStringLiteral(": ") + f.errorString();
        }
    }
    if (!ficaram.isEmpty())
        throw Erro(QStringLiteral("Não foi possível excluir da pasta PDF: %1")
                       .arg(ficaram.join(QStringLiteral("; "))));
}
