/*
 * Checks the quote number, then the file, then asks the desktop to open it. Each check that fails
 * shows its own message and returns false, so the caller need not report anything.
 */
#include "quotes/AberturaPdf.h"

#include "data/Caminhos.h"
#include "ui/Dialogos.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

bool abrePdfOrcamento(int numeroOrc) {
    // Zero or less stands for a quote not stored yet, which has no number to build a path from.
    if (numeroOrc <= 0) {
        dialogos::mensagem(QStringLiteral(
            "Este orçamento ainda não foi gravado: use CONCLUIR para gerar o seu PDF."));
        return false;
    }
    const QString caminho = caminhos::pdfOrcamento(numeroOrc);
    const QFileInfo arquivo(caminho);
    // A folder of that name is refused too.
    if (!arquivo.isFile()) {
        dialogos::mensagem(QStringLiteral("O PDF do orçamento n° %1 não foi encontrado. Use "
                                          "CONCLUIR para gerá-lo de novo.\n\n%2")
                               .arg(numeroOrc)
                               .arg(QDir::toNativeSeparators(caminho)));
        return false;
    }
    // True means the desktop took the request, not that the viewer finished loading the file.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo.absoluteFilePath()))) {
        dialogos::mensagem(
            QStringLiteral("Não foi possível abrir o PDF do orçamento n° %1: o sistema não tem "
                           "um programa para abrir arquivos PDF, ou ele não respondeu.\n\n%2")
                .arg(numeroOrc)
                .arg(QDir::toNativeSeparators(caminho)));
        return false;
    }
    return true;
}
