/*
 * Sets up the quote grids: per-column delegates change only how numbers are painted, leaving the
 * model's data alone, and the row-number header is resized whenever the model reports a change in
 * its rows.
 */
#include "quotes/GradesOrcamento.h"

#include "quotes/FormatoNumeros.h"

#include <QHeaderView>
#include <QLocale>
#include <QTableView>

DelegadoNumero::DelegadoNumero(Forma forma, QObject* parent)
    : QStyledItemDelegate(parent), m_forma(forma) {}

// Parses with the default locale, not the view's `local`, since the text was written in that form.
// "12,5" shows as "12,50" for Valor and "12,5" for Quantidade; text that doesn't parse is shown by
// the base class.
QString DelegadoNumero::displayText(const QVariant& valor, const QLocale& local) const {
    // The grid's model hands the stored number on as text in the system's form.
    const QString texto = valor.toString();
    if (texto.trimmed().isEmpty())
        return texto;
    bool ok = false;
    const double numero = QLocale().toDouble(texto.trimmed(), &ok);
    if (!ok)
        return QStyledItemDelegate::displayText(valor, local);
    return m_forma == Forma::Valor ? formataValor(numero) : formataQuantidade(numero);
}

namespace {
// The row-number column as wide as the largest number it shows.
void ajustaNumeracao(QTableView* grade) {
    QHeaderView* h = grade->verticalHeader();
    const int linhas = grade->model() ? grade->model()->rowCount() : 0;
    // The minimum of 9 keeps an empty grid's column one digit wide.
    const QString maior = QString::number(qMax(linhas, 9));
    const int largura = h->fontMetrics().horizontalAdvance(maior) + 10;
    if (h->width() != largura)
        h->setFixedWidth(largura);
}
} // namespace

void preparaGradeOrcamento(QTableView* grade, const QVector<int>& colunasValor,
                           const QVector<int>& colunasQuantidade) {
    // The view doesn't own its column delegates; the grid as parent deletes them.
    for (int c : colunasValor)
        grade->setItemDelegateForColumn(c, new DelegadoNumero(DelegadoNumero::Forma::Valor, grade));
    for (int c : colunasQuantidade)
        grade->setItemDelegateForColumn(
            c, new DelegadoNumero(DelegadoNumero::Forma::Quantidade, grade));
    // The grid needs its model before this call: the connections go to this model and don't follow
    // a later setModel. With the grid as context they end when it is destroyed, so the captured
    // pointer can't dangle.
    QAbstractItemModel* m = grade->model();
    const auto ajusta = [grade] { ajustaNumeracao(grade); };
    QObject::connect(m, &QAbstractItemModel::rowsInserted, grade, ajusta);
    QObject::connect(m, &QAbstractItemModel::rowsRemoved, grade, ajusta);
    QObject::connect(m, &QAbstractItemModel::modelReset, grade, ajusta);
    QObject::connect(m, &QAbstractItemModel::layoutChanged, grade, ajusta);
    ajusta();
}

void mostraLinhaAtual(QTableView* grade) {
    const QModelIndex atual = grade->currentIndex();
    if (atual.isValid())
        grade->scrollTo(atual);
}
