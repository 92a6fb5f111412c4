/*
 * Supplies two kinds of tooltip. For a view, a filter on its viewport catches tooltip requests and
 * shows a cell's text only when it is wider than the cell. For a line edit, the tip is rebuilt at
 * each text change.
 */
#include "ui/DicaTextoCortado.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QToolTip>

namespace {

class DicaCelula : public QObject {
public:
    explicit DicaCelula(QAbstractItemView* vista) : QObject(vista), m_vista(vista) {}

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() != QEvent::ToolTip || objeto != m_vista->viewport())
            return false;
        auto* ajuda = static_cast<QHelpEvent*>(evento);
        // The request was sent to the viewport, so its position is already in the coordinates
        // indexAt expects.
        const QModelIndex i = m_vista->indexAt(ajuda->pos());
        const QString texto = i.isValid() ? i.data(Qt::DisplayRole).toString() : QString();
        // The cell's own margins take a few pixels of its width.
        const int largura = m_vista->visualRect(i).width() - 8;
        // A cell 100 pixels wide leaves 92: text of 92 gets no tip, text of 93 does. Off any cell
        // the text is empty, which also ends here.
        if (texto.isEmpty() || m_vista->fontMetrics().horizontalAdvance(texto) <= largura) {
            QToolTip::hideText();
            evento->ignore();
            return true;
        }
        // The rectangle makes the tip vanish once the mouse leaves this cell.
        QToolTip::showText(ajuda->globalPos(), texto, m_vista->viewport(), m_vista->visualRect(i));
        return true;
    }

private:
    QAbstractItemView* m_vista;
};

} // namespace

void mostraTextoCortadoNaDica(QAbstractItemView* vista) {
    vista->viewport()->installEventFilter(new DicaCelula(vista));
}

void dicaSegueTexto(QLineEdit* caixa) {
    auto atualiza = [caixa](const QString& texto) {
        QStringList partes = texto.split(QLatin1Char(';'));
        for (QString& p : partes)
            p = p.trimmed();
        // Drops the empty entries: "a; b;" splits into "a", "b" and "", and the tip has two lines.
        partes.removeAll(QString());
        caixa->setToolTip(partes.join(QLatin1Char('\n')));
    };
    QObject::connect(caixa, &QLineEdit::textChanged, caixa, atualiza);
    // The signal tells only later changes, so text already in the box needs this first run.
    atualiza(caixa->text());
}
