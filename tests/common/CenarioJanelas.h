#pragma once

#include "Ambiente.h"
#include "RoteiroDialogos.h"

#include "shell/JanelaModulo.h"

#include <QCoreApplication>
#include <QList>
#include <QMdiArea>
#include <QPointer>
#include <QSize>

// A main area of its own for module windows, shown and active so that focus
// moves like on a desktop, over a temporary data root with answered message
// boxes. At the end every window still open is closed and freed, whoever
// opened it, so that no window of one test reaches the next.
class CenarioJanelas {
public:
    explicit CenarioJanelas(QSize tamanho = QSize(1100, 760));
    ~CenarioJanelas();
    CenarioJanelas(const CenarioJanelas&) = delete;
    CenarioJanelas& operator=(const CenarioJanelas&) = delete;

    // Closes every sub-window of the area and every top-level window opened
    // since the scenario began, as the user would, so that each window runs
    // its own close path (and empties its reference); what refuses to close
    // is freed all the same. Scenarios with peers of their own (servers,
    // factories) call it before letting go of them.
    void fechaJanelas();

    // Opens a module window in the area, as its menu entry does, and lets it
    // settle (FormShow has run).
    template <class T> static T* abreModulo(T*& referencia) {
        abreJanela(referencia);
        QCoreApplication::processEvents();
        return referencia;
    }

    // Runs the deletions the closed windows asked for.
    static void apagaPendentes();

    Ambiente amb;
    RoteiroDialogos roteiro;
    QMdiArea area;
    bool ok = false; // the area became the active window

private:
    QList<QWidget*> janelasAbertas() const;
    bool existiaAntes(const QWidget* janela) const;

    QList<QPointer<QWidget>> m_antes;
};
