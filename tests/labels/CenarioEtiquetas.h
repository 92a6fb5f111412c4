#pragma once

#include "Ambiente.h"
#include "RoteiroDialogos.h"

#include "data/MD.h"
#include "labels/TDadosEmitenteForm1.h"
#include "labels/TMenuImpEtiquetasForm1.h"
#include "shell/JanelaModulo.h"

#include <QApplication>
#include <QMdiArea>
#include <QPrintPreviewDialog>
#include <QTest>
#include <QTimer>
#include <functional>

// A fresh database, answered message boxes and a main area of its own, shown
// and active so that focus moves like on a desktop.
class CenarioEtiquetas {
public:
    CenarioEtiquetas() {
        amb.abreMD();
        defineAreaPrincipal(&area);
        area.resize(1000, 700);
        area.show();
        QApplication::setActiveWindow(&area);
        ok = QTest::qWaitForWindowActive(&area);
    }
    ~CenarioEtiquetas() {
        if (MenuImpEtiquetasForm1)
            MenuImpEtiquetasForm1->fecha();
        if (DadosEmitenteForm1)
            DadosEmitenteForm1->fecha();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        defineAreaPrincipal(nullptr);
    }

    // Brings a window to the front in its normal state, as the user does to use it.
    static void restaura(JanelaModulo* janela) {
        janela->janela()->showNormal();
        janela->trazParaFrente();
        QCoreApplication::processEvents();
    }

    static void apagaPendentes() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Ambiente amb;
    RoteiroDialogos roteiro;
    QMdiArea area;
    bool ok = false;
};

// Looks at the next print preview to open, then closes it (a preview is
// modal: the click that opens it returns only when it closes).
class EsperaPreview {
public:
    explicit EsperaPreview(std::function<void(QPrintPreviewDialog*)> olha)
        : m_olha(std::move(olha)) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* d = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            m_timer.stop();
            ++vezes;
            m_olha(d);
            d->close();
        });
        m_timer.start();
    }
    int vezes = 0;

private:
    std::function<void(QPrintPreviewDialog*)> m_olha;
    QTimer m_timer;
};
