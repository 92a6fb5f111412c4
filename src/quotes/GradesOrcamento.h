#pragma once

#include <QStyledItemDelegate>
#include <QVector>

class QTableView;

// How the quote windows' grids show numbers: money with the pattern "0.00",
// quantities in their shortest decimal form, never in exponent form.
class DelegadoNumero : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Forma { Valor, Quantidade };
    DelegadoNumero(Forma forma, QObject* parent);
    QString displayText(const QVariant& valor, const QLocale& local) const override;

private:
    Forma m_forma;
};

// Puts the money and quantity columns in their forms and keeps the row
// numbers whole, whatever their count of digits.
void preparaGradeOrcamento(QTableView* grade, const QVector<int>& colunasValor,
                           const QVector<int>& colunasQuantidade = {});

// Scrolls the grid to its current row (the item just added).
void mostraLinhaAtual(QTableView* grade);
