#pragma once

#include "CenarioJanelas.h"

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

// The window scenario over a fresh database.
class CenarioEtiquetas : public CenarioJanelas {
public:
    CenarioEtiquetas() : CenarioJanelas(QSize(1000, 700)) { amb.abreMD(); }

    // Brings a window to the front in its normal state, as the user does to use it.
    static void restaura(JanelaModulo* janela) {
        janela->janela()->showNormal();
        janela->trazParaFrente();
        QCoreApplication::processEvents();
    }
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
