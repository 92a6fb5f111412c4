/*
 * Looks up a column's declared size and caps the box's length with it; both limitaAoCampo
 * overloads end in limitaAoTamanho.
 */
#include "ui/LimiteCampo.h"

#include "db/TamanhoCampo.h"

#include <QComboBox>
#include <QLineEdit>

namespace {
constexpr int kSemLimite = 32767; // QLineEdit's own default
}

void limitaAoTamanho(QLineEdit* caixa, int tamanho) {
    // Zero or less lifts a limit set earlier on the same box.
    caixa->setMaxLength(tamanho > 0 ? tamanho : kSemLimite);
}

void limitaAoCampo(QLineEdit* caixa, const QString& conexao, const QString& tabela,
                   const QString& campo) {
    limitaAoTamanho(caixa, db::tamanhoCampo(conexao, tabela, campo));
}

void limitaAoCampo(QComboBox* caixa, const QString& conexao, const QString& tabela,
                   const QString& campo) {
    // A combo box that is not editable has no line edit, and nothing to limit.
    if (QLineEdit* linha = caixa->lineEdit())
        limitaAoCampo(linha, conexao, tabela, campo);
}
