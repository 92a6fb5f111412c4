/*
 * Fills a masked CPF or CNPJ box from its stored value and vets the characters of a CNPJ box;
 * textoEdicao decides whether the value goes in whole or character by character.
 */
#include "clients/CaixasDocumento.h"

#include "clients/DocumentoMascarado.h"

#include <QLineEdit>

QValidator::State ValidadorCnpj::validate(QString& texto, int& posicao) const {
    Q_UNUSED(posicao);
    return cnpjAceitavel(texto) ? Acceptable : Invalid;
}

void mostraMascarado(QLineEdit* caixa, const QString& gravado, const QString& emBranco) {
    const QString edicao = textoEdicao(gravado, emBranco);
    caixa->clear();
    if (edicao == emBranco)
        return;
    if (edicao.size() != emBranco.size() || !edicao.contains(QLatin1Char('_'))) {
        caixa->setText(edicao);
        return;
    }
    // Partly typed: put each character back in its own position.
    for (int i = 0; i < edicao.size(); ++i) {
        if (emBranco.at(i) != QLatin1Char('_') || edicao.at(i) == QLatin1Char('_'))
            continue;
        caixa->setCursorPosition(i);
        // Selecting one position makes insert replace the blank there: in "123.4__.___-__" the 4
        // goes in at index 4.
        caixa->setSelection(i, 1);
        caixa->insert(QString(edicao.at(i)));
    }
    caixa->setCursorPosition(0);
}
