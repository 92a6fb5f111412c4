#include "ui/CaixasTexto.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

#include <algorithm>

ValidadorCaixa::ValidadorCaixa(bool maiusculas, QObject* parent)
    : QValidator(parent), m_maiusculas(maiusculas) {}

QValidator::State ValidadorCaixa::validate(QString& texto, int& posicao) const {
    const QString convertido = m_maiusculas ? texto.toUpper() : texto.toLower();
    // A conversion that changes the length (ß -> SS) would move the cursor off.
    if (convertido.size() == texto.size())
        texto = convertido;
    Q_UNUSED(posicao);
    return Acceptable;
}

void usaFonteFixa(QWidget* janela) {
    const QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (QLineEdit* e : janela->findChildren<QLineEdit*>())
        e->setFont(fixa);
    for (QComboBox* c : janela->findChildren<QComboBox*>())
        c->setFont(fixa);
}

void defineLarguras(QTableView* grade, const QVector<int>& caracteres) {
    const int letra = grade->fontMetrics().averageCharWidth();
    QHeaderView* cabecalho = grade->horizontalHeader();
    for (int i = 0; i < caracteres.size(); ++i) {
        // Never narrower than the column's title.
        const QString texto = grade->model()->headerData(i, Qt::Horizontal).toString();
        const int titulo = cabecalho->fontMetrics().horizontalAdvance(texto) + 16;
        grade->setColumnWidth(i, std::max(caracteres[i] * letra + 12, titulo));
    }
}

void larguraDaMascara(QLineEdit* caixa) {
    const int texto = caixa->fontMetrics().horizontalAdvance(caixa->displayText());
    caixa->setMinimumWidth(texto + 16);
    caixa->setMaximumWidth(texto + 16);
}
