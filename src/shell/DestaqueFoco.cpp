/*
 * Decides which control shows the focus colour and paints it through the palette. The choice goes
 * by exact class and by the chain of parents, so that editors living inside other controls are
 * left alone.
 */
#include "shell/DestaqueFoco.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Unlike qobject_cast, this rejects a subclass that has its own Q_OBJECT.
template <class T> bool exatamente(const QWidget* w) {
    return w->metaObject() == &T::staticMetaObject;
}

// The climb ends at the enclosing window, which is not itself tested.
bool dentroDe(const QWidget* w, bool (*teste)(const QWidget*)) {
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (teste(p))
            return true;
    return false;
}

} // namespace

QWidget* controleDestacavel(QWidget* w) {
    if (!w)
        return nullptr;
    if (exatamente<QLineEdit>(w)) {
        if (auto* combo = qobject_cast<QComboBox*>(w->parentWidget()))
            return exatamente<QComboBox>(combo) ? combo : nullptr;
        // Cell editors of grids and the edit lines inside other controls.
        const bool interno = dentroDe(w, [](const QWidget* p) {
            return qobject_cast<const QAbstractItemView*>(p) != nullptr ||
                   qobject_cast<const QAbstractSpinBox*>(p) != nullptr;
        });
        return interno ? nullptr : w;
    }
    if (exatamente<QPlainTextEdit>(w) || exatamente<QTextEdit>(w) || exatamente<QComboBox>(w))
        return dentroDe(w,
                        [](const QWidget* p) {
                            return qobject_cast<const QAbstractItemView*>(p) != nullptr;
                        })
                   ? nullptr
                   : w;
    return nullptr;
}

void pintaFundo(QWidget* controle, bool destacado) {
    QPalette p = controle->palette();
    // Taken from the application, since the control's own palette may still hold the green.
    const QPalette normal = QApplication::palette(controle);
    const QColor cor = destacado ? kVerdeDinheiro : normal.color(QPalette::Base);
    p.setColor(QPalette::Base, cor);
    // Many styles draw a combo box with the Button role, where Base alone would not show.
    if (qobject_cast<QComboBox*>(controle))
        p.setColor(QPalette::Button, destacado ? kVerdeDinheiro : normal.color(QPalette::Button));
    controle->setPalette(p);
}
