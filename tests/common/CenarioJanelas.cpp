#include "CenarioJanelas.h"

#include "shell/JanelaModulo.h"

#include <QApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QTest>
#include <algorithm>

CenarioJanelas::CenarioJanelas(QSize tamanho) {
    for (QWidget* w : QApplication::topLevelWidgets())
        m_antes << w;
    defineAreaPrincipal(&area);
    area.resize(tamanho);
    area.show();
    QApplication::setActiveWindow(&area);
    ok = QTest::qWaitForWindowActive(&area);
}

CenarioJanelas::~CenarioJanelas() {
    fechaJanelas();
    if (areaPrincipal() == &area)
        defineAreaPrincipal(nullptr);
}

void CenarioJanelas::apagaPendentes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool CenarioJanelas::existiaAntes(const QWidget* janela) const {
    return std::any_of(m_antes.cbegin(), m_antes.cend(),
                       [janela](const QPointer<QWidget>& w) { return w.data() == janela; });
}

// The top-level windows opened meanwhile that are still shown (or are module
// windows, shown or not), then the area's sub-windows, the latest first: a
// window goes before the one that opened it.
QList<QWidget*> CenarioJanelas::janelasAbertas() const {
    QList<QWidget*> abertas;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &area && !existiaAntes(w) && (w->isVisible() || qobject_cast<JanelaModulo*>(w)))
            abertas << w;
    const QList<QMdiSubWindow*> subjanelas = area.subWindowList();
    std::for_each(subjanelas.crbegin(), subjanelas.crend(),
                  [&abertas](QMdiSubWindow* s) { abertas << s; });
    return abertas;
}

void CenarioJanelas::fechaJanelas() {
    // A closing window may open or free another: a few rounds, each over
    // guarded pointers.
    QList<QPointer<QWidget>> vistas;
    for (int volta = 0; volta < 3; ++volta) {
        const QList<QWidget*> abertas = janelasAbertas();
        if (abertas.isEmpty())
            break;
        const QList<QPointer<QWidget>> guardadas(abertas.cbegin(), abertas.cend());
        vistas << guardadas;
        for (const QPointer<QWidget>& w : guardadas)
            if (w)
                w->close();
        apagaPendentes();
    }
    // Freed, not just hidden: a window without delete-on-close survives its
    // close, and so does one that refused it.
    for (QWidget* w : janelasAbertas())
        vistas << w;
    for (const QPointer<QWidget>& w : vistas)
        delete w.data();
    apagaPendentes();
}
